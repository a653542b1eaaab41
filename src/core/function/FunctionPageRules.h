#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

class FunctionPage;

// Which controls of the set-function editor an installation shows, and the values it forces
// where it hides them. Hidden controls keep their keys: the page still writes them.
class FunctionPageRules
{
public:
    struct Installation {
        QByteArray languageCode; // [Language] Code, upper case
        QByteArray scaleModel; // "LS", "LP" or "LB": the kind of the scale read last
        bool lockTareFlag = false; // [Default] "LockTareFlag"
        bool ticketAlign = false; // [Function] "IsTicketAlign"
        // The system option boxes the language file gives a caption ("ChkSYS_66_12" ...).
        QList<QByteArray> captionedOptionBoxes;
    };

    explicit FunctionPageRules(Installation installation);

    bool visible(QByteArrayView key) const;
    // The "Weight unit flag" bits whose boxes are hidden; they are cleared.
    int hiddenUnits() const { return FHiddenUnits; }
    // The custom barcode lists leave out constant II (element 10).
    bool offersConstantII() const;
    // Clears the hidden unit bits and sets the values the installation fixes: rounding rule 5
    // where "Rounding" is hidden, decimal position 2 where "Decimal position" is.
    void apply(FunctionPage& page) const;

private:
    Installation FInstallation;
    QList<QByteArray> FHidden;
    int FHiddenUnits = 0;
};
