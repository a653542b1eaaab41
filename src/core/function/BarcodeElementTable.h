#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct SystemSettings;

// One element of a custom barcode (barcode type 99).
struct TSetBarCode {
    int Id = 14; // element number 1..43
    QByteArray Name; // display name, bytes of the legacy code page
    quint8 Code = 0; // the element's code in the function block
    int MaxLength = 0; // most digits the element may have
    quint8 Length = 0; // digits chosen
    bool IsWeight = false; // only the weight/quantity element
    int Shift = 0; // decimal shift of the weight/quantity element
    bool Enabled = true;
};

// The 43 barcode elements a custom barcode is built from.
class BarcodeElementTable
{
public:
    static constexpr int Count = 43;
    static constexpr int NoElementId = 14;

    // The elements with their built-in names.
    static BarcodeElementTable builtIn();
    // The built-in table with the names of [Set BarCode Language] and the SOUTH AFRICA rule applied.
    static BarcodeElementTable fromSettings(const SystemSettings& settings);

    const QList<TSetBarCode>& entries() const { return FEntries; }
    // Element by number; an unknown number gives a copy of element 14 ("NULL").
    TSetBarCode byId(int id) const;
    // Element whose trimmed name equals name; nullptr when none.
    const TSetBarCode* findByName(const QByteArray& name) const;
    // First element in table order whose Code is code; nullptr when none.
    const TSetBarCode* findByCode(quint8 code) const;

    // An element name to show: the built-in names are Chinese (code page 936) whatever the
    // installation's page; names from [Set BarCode Language] are in the installation's page.
    static QString nameText(QByteArrayView name);

private:
    QList<TSetBarCode> FEntries;
};
