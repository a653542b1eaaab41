#pragma once

#include "TPLUInfo.h"

#include <QByteArrayList>
#include <QString>

struct ImageSettings;
class TRebatefile;

// The lines of a ".TXT" PLU file and the one TPLUInfo that parses them in turn.
class TCRfPLU
{
public:
    TCRfPLU(const ImageSettings& settings, const TRebatefile& rebates);

    // Reads the file's non-empty lines, replacing what was loaded before. Throws ImageBuildError
    // when the file cannot be read.
    void load(const QString& path);
    // The same from the file's text (decoded already).
    void loadText(QByteArrayView text);
    qsizetype count() const { return FLines.size(); }
    // Parses line i as record i + 1; nullptr when the line does not parse.
    const TPLUInfo* parse(qsizetype i);
    // Eight message lines per PLU in file order; a line that does not parse keeps its group empty
    // so that every later message still has the number of its PLU.
    void writeMessageFile(const QString& path);
    // The lines writeMessageFile writes.
    QByteArrayList messageLines();

private:
    const ImageSettings& FSettings;
    const TRebatefile& FRebates;
    QByteArrayList FLines;
    TPLUInfo FInfo;
};
