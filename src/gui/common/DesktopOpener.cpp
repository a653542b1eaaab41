/*
 * A replaceable handler, kept in a function-local static, takes every open request while it is
 * set. Otherwise QDesktopServices opens the path as a local-file URL. openText falls back to a
 * TextViewer window whenever open reports false.
 */
#include "DesktopOpener.h"

#include "TextViewer.h"

#include <QDesktopServices>
#include <QUrl>

namespace DesktopOpener {

namespace {

std::function<bool(const QString&)>& handler()
{
    static std::function<bool(const QString&)> instance;
    return instance;
}

} // namespace

bool open(const QString& path)
{
    // A set handler's result counts as the desktop's answer, so openText's fallback follows it
    // too.
    if (handler())
        return handler()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void openText(const QString& path)
{
    if (!open(path))
        TextViewer::show(path);
}

void setHandler(std::function<bool(const QString&)> newHandler)
{
    handler() = std::move(newHandler);
}

} // namespace DesktopOpener
