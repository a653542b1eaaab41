#pragma once

#include "InputFile.h"

#include <QList>
#include <QString>

struct ImageSettings;

// Every file one PLU pass reads, read once before the pass starts: the pass is built from these
// bytes, and their stamps tell one pass's inputs from another's.
struct PluSources {
    // How the PLU file is read: ".PLU" as the binary file, ".TXT" through TCRfPLU, any other as
    // ".TXP" text.
    enum class Form { Txp, Txt, Plu };

    Form form = Form::Txp;
    InputFile source; // the PLU file
    // The ".MSG" file beside it; not read for a ".TXT" file, whose conversion writes it.
    InputFile messages;
    InputFile info; // the ".INFO" file beside it
    InputFile lfzk; // LFZK.DAT or LFZKFULL.DAT, under the Chinese language code only
    InputFile rebates; // [Applition] REBATEFILE, for a ".TXT" file when one is named
    // Whether Other.FNT is in the program folder: a Chinese pass in China draws one only when not.
    bool otherFontExists = false;

    static Form formOf(const QString& path);
    static PluSources read(const QString& path, const ImageSettings& settings);

    // The stamps of every file read, in a fixed order.
    QList<InputFile::Stamp> stamps() const;
};
