#include "PluPreparation.h"

#include "ImageTable.h"

#include "config/LanguageTable.h"
#include "images/ImageBuildError.h"
#include "images/MessageTable.h"
#include "images/PluFile.h"
#include "images/PluImageBuilder.h"
#include "images/SiblingFile.h"
#include "status/StatusSink.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The image of the PLU pass that holds an index, by the file name the pass reports.
int indexOfPassFile(const QString& name)
{
    for (const int index : { ImageTable::Index::Plu, ImageTable::Index::Message, ImageTable::Index::Mapped, ImageTable::Index::UserFont,
                             ImageTable::Index::UserIndex }) {
        if (name.compare(QLatin1String(ImageTable::entry(index)->fileName), Qt::CaseInsensitive) == 0)
            return index;
    }
    return -1;
}

} // namespace

PluPreparation PluPreparation::build(const QString& source, const ImageSettings& settings, const ImageTarget& target, StatusLines& status)
{
    PluPreparation result;
    try {
        const QString suffix = QFileInfo(source).suffix().toUpper();
        QString pluPath = source;
        if (suffix != QLatin1String("PLU")) {
            if (suffix == QLatin1String("TXP") || suffix.isEmpty())
                MessageTable::convert(SiblingFile::withExtension(source, QStringLiteral("MSG")), source, settings);
            pluPath = PluFile::convertText(source, settings, target);
        }
        PluImageBuilder builder(settings, target);
        if (!builder.build(pluPath)) {
            status.AddLine(QDir::toNativeSeparators(pluPath) + QStringLiteral(": ") + GetLangText("sPluVersionError"));
            return result;
        }
        for (const QString& name : builder.writtenFiles()) {
            const int index = indexOfPassFile(name);
            if (index >= 0)
                result.Mask |= quint32(1) << index;
        }
    } catch (const ImageBuildError& error) {
        status.AddLine(error.message());
        return result;
    }
    result.Ok = true;
    return result;
}
