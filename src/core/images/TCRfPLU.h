#pragma once

#include "TPLUInfo.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

struct ImageSettings;
class TRebatefile;

// The lines of a ".TXT" PLU file and the one TPLUInfo that parses them in turn. The lines are
// views into the file's text, which the object keeps.
class TCRfPLU
{
public:
    TCRfPLU(const ImageSettings& settings, const TRebatefile& rebates);

    // Takes the non-empty lines of a file's text (decoded already), replacing what was loaded.
    void load(QByteArray text);
    qsizetype count() const { return FLines.size(); }
    // Parses line i as record i + 1; nullptr when the line does not parse.
    const TPLUInfo* parse(qsizetype i);

private:
    const ImageSettings& FSettings;
    const TRebatefile& FRebates;
    QByteArray FText;
    QList<QByteArrayView> FLines;
    TPLUInfo FInfo;
};
