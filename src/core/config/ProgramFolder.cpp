/*
 * Works out the program folder in resolve and keeps it in a mutex-guarded string that path()
 * returns. resolve tries the given argument first, then the TESSRA_HOME variable, then the
 * executable's folder. path() falls back to the executable's folder when resolve has not run yet.
 * takeHomeArgument removes the home option from an argument list so that its value can be passed
 * to resolve.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>

namespace ProgramFolder {

namespace {

QMutex folderMutex;
QString currentFolder;

QString withSeparator(const QString& folder)
{
    // Makes a relative folder absolute against the current directory and drops '.' and '..' parts,
    // so '/opt/x/../t' becomes '/opt/t/'.
    QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    if (!clean.endsWith(QLatin1Char('/')))
        clean += QLatin1Char('/');
    return clean;
}

QString executableFolder()
{
    // applicationDirPath needs an application object; without one the current directory is used
    // instead.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

} // namespace

QString resolve(const QString& homeArgument)
{
    QString folder = homeArgument;
    if (folder.isEmpty())
        folder = qEnvironmentVariable("TESSRA_HOME");
    if (folder.isEmpty())
        folder = executableFolder();
    QDir().mkpath(folder);
    QMutexLocker lock(&folderMutex);
    currentFolder = withSeparator(folder);
    return currentFolder;
}

QString path()
{
    QMutexLocker lock(&folderMutex);
    if (currentFolder.isEmpty())
        currentFolder = withSeparator(executableFolder());
    return currentFolder;
}

QString takeHomeArgument(QStringList& arguments)
{
    QString home;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--home") && i + 1 < arguments.size()) {
            home = arguments[i + 1];
            arguments.remove(i, 2);
            // Steps back so the element that moved into slot i is checked too; a trailing '--home'
            // with no value after it stays in the list.
            --i;
        } else if (argument.startsWith(QLatin1String("--home="))) {
            // Seven is the length of '--home=', so '--home=/data' gives '/data'; when the option
            // appears twice, the later one wins.
            home = argument.mid(7);
            arguments.removeAt(i);
            --i;
        }
    }
    return home;
}

} // namespace ProgramFolder
