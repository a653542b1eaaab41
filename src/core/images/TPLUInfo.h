#pragma once

#include "TPlu.h"

#include <QByteArray>
#include <QByteArrayList>

struct ImageSettings;
class TRebatefile;

// One line of the comma-separated ".TXT" PLU file: its fields, the PLU it describes and the
// message lines that go to the ".MSG" file beside it.
class TPLUInfo
{
public:
    static constexpr int MessageLinesPerPlu = 8;

    // False when a conversion that the record needs fails (a non-numeric PLU number, label
    // number, shelf time or barcode flag, or a price that is not a whole number of cents).
    bool parse(QByteArrayView line, int recordNumber, const ImageSettings& settings, const TRebatefile& rebates);
    void copyTo(TPlu& plu) const;

    const TPlu& plu() const { return FPlu; }
    // The wrapped message lines followed by three empty ones.
    const QByteArrayList& messageLines() const { return FMessageLines; }
    // The first eight message lines, empty lines filling up: one message of the ".MSG" file.
    QByteArrayList messageGroup() const;

    // A text cut into lines of at most width bytes without splitting a double-byte character.
    static QByteArrayList wrap(QByteArrayView text, int width);
    static quint8 labelTypeFor(int labelNumber);

private:
    TPlu FPlu;
    QByteArrayList FMessageLines;
};
