#include "InputFile.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHashFunctions>

InputFile InputFile::read(const QString& path, qint64 limit)
{
    InputFile file;
    file.FStamp.path = path;
    // The time first: a file changed while it is read then counts as new at its next reading.
    const QFileInfo info(path);
    file.FStamp.modified = info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0;
    file.FBytes = FileRead::read(path, limit, &file.FProblem);
    if (file.FBytes) {
        file.FStamp.size = file.FBytes->size();
        file.FStamp.digest = qHashBits(file.FBytes->constData(), static_cast<size_t>(file.FBytes->size()));
    } else {
        file.FStamp.problem = file.FProblem.key;
    }
    return file;
}
