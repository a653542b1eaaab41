#pragma once

#include <QWidget>

class QPlainTextEdit;

// A window that shows a text file read-only: the day's logs, the network-test reports and
// BROADCST.LOG where the desktop has no program to open them with. A byte-order mark (UTF-8,
// UTF-16) decides the encoding; other files are read in the installation's code page.
class TextViewer : public QWidget
{
    Q_OBJECT
public:
    // The largest file shown; a log is a few hundred kilobytes a day.
    static constexpr qint64 MaximumSize = 64 * 1024 * 1024;

    // Opens a window on the file (deleted when it is closed); a file that cannot be read shows
    // why in its place.
    static TextViewer* show(const QString& path, QWidget* parent = nullptr);

    QString path() const { return FPath; }
    QString text() const;

private:
    TextViewer(const QString& path, QWidget* parent);
    void load();

    QString FPath;
    QPlainTextEdit* FText;
};
