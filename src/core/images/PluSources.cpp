/*
 * Gathers every input of one PLU pass up front. read picks the form from the extension and reads
 * the PLU file. It also reads the files the form and settings call for: messages except for TXT,
 * info always, LFZK under Chinese, rebates for TXT when one is named. It then notes whether
 * Other.FNT exists. stamps lists the stamps of all five files in one order, so two passes can be
 * compared.
 */
#include "PluSources.h"

#include "ImageSettings.h"
#include "InfoBlocks.h"
#include "LfzkList.h"
#include "SiblingFile.h"

#include "config/FileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

PluSources::Form PluSources::formOf(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("PLU"), Qt::CaseInsensitive) == 0)
        return Form::Plu;
    if (suffix.compare(QLatin1String("TXT"), Qt::CaseInsensitive) == 0)
        return Form::Txt;
    // Any extension other than PLU or TXT, including none, is read as text.
    return Form::Txp;
}

PluSources PluSources::read(const QString& path, const ImageSettings& settings)
{
    PluSources sources;
    sources.form = formOf(path);
    sources.source = InputFile::read(path, FileRead::DataLimit);
    if (sources.form != Form::Txt)
        sources.messages = InputFile::read(SiblingFile::withExtension(path, QStringLiteral("MSG")), FileRead::DataLimit);
    sources.info = InputFile::read(InfoBlocks::infoPathFor(path), FileRead::DataLimit);
    if (settings.chinese())
        sources.lfzk = InputFile::read(LfzkList::path(settings), FileRead::ImageLimit);
    if (sources.form == Form::Txt && !settings.rebateFile.isEmpty()) {
        const QString name = QString::fromLocal8Bit(settings.rebateFile);
        // A relative rebate file name is looked up in the program folder, without regard to case.
        sources.rebates = InputFile::read(QDir::isAbsolutePath(name) ? name : FileNames::findNoCase(settings.programFolder, name),
                                          FileRead::DataLimit);
    }
    sources.otherFontExists = QFile::exists(settings.imagePath(QStringLiteral("Other.FNT")));
    return sources;
}

QList<InputFile::Stamp> PluSources::stamps() const
{
    // Files left unread still take their place in the list, so each position always stands for the
    // same file.
    return { source.stamp(), messages.stamp(), info.stamp(), lfzk.stamp(), rebates.stamp() };
}
