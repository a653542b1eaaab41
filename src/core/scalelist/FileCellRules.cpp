/*
 * Maps a file cell's column to its file extension and editor, checks and creates names typed at
 * the empty-cell prompt, and describes how an editor is started. acceptPromptedName runs the typed
 * text through isPlainFileName, withColumnExtension and a code-page round trip before it touches
 * the disk. editorStartFor uses editorFor, then adds the setting or arguments that the chosen
 * editor needs.
 */
#include "FileCellRules.h"

#include "ScaleListLayout.h"
#include "config/CodePage.h"
#include "config/FileNames.h"
#include "config/TextRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace FileCellRules {

namespace {

using namespace ScaleListLayout;

QString replaceExtension(QStringView name, QStringView extension)
{
    // Cuts at the last dot: "list.old.txt" with ".TXU" gives "list.old.TXU", and "list" gives
    // "list.TXU".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QStringView stem = dot < 0 ? name : name.first(dot);
    return stem.toString() + extension.toString();
}

bool isPlainFileName(QStringView name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (QChar c : name) {
        // Control characters, DEL and any of /\:*?"<>| make the name invalid.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringView(u"/\\:*?\"<>|").contains(c))
            return false;
    }
    return true;
}

} // namespace

bool hasExtension(QStringView name, QStringView extension)
{
    return name.endsWith(extension, Qt::CaseInsensitive);
}

QString withColumnExtension(int column, QStringView name)
{
    switch (column) {
    case ColLabelFormat1:
    case ColLabelFormat2:
        return replaceExtension(name, u".SCR");
    case ColPluFile:
        // A name that already ends in ".PLU" or ".TXP" keeps its own spelling and letter case.
        if (hasExtension(name, u".PLU") || hasExtension(name, u".TXP"))
            return name.toString();
        return replaceExtension(name, u".TXP");
    case ColUpdateFile:
        return replaceExtension(name, u".TXU");
    case ColHotkeyFile:
        return replaceExtension(name, u".KEY");
    default:
        return name.toString();
    }
}

Editor editorFor(int column, QStringView fileName)
{
    switch (column) {
    case ColLabelFormat1:
    case ColLabelFormat2:
        return Editor::LabelEditor;
    case ColPluFile:
        return Editor::PluManager;
    case ColUpdateFile:
        return hasExtension(fileName, u".TXP") || hasExtension(fileName, u".TXU") ? Editor::PluManager
                                                                                  : Editor::PluTextImport;
    case ColHotkeyFile:
        return Editor::HotkeyEditor;
    default:
        return Editor::None;
    }
}

std::optional<QByteArray> acceptPromptedName(int column, QStringView typed, const QString& workDirectory)
{
    if (!isFileColumn(column))
        return std::nullopt;
    const QString trimmedName = typed.trimmed().toString();
    if (!isPlainFileName(trimmedName))
        return std::nullopt;
    const QString name = withColumnExtension(column, trimmedName);
    // The stem before the new extension is checked too: ".txt" typed in column 10 passes as a
    // whole, but becomes ".TXU" with an empty stem, which is refused.
    if (!isPlainFileName(QStringView(name).first(name.lastIndexOf(QLatin1Char('.')))))
        return std::nullopt;
    // A character the code page cannot hold comes back different, and the name is refused.
    const QByteArray cellText = CodePage::fromText(name);
    if (CodePage::toText(cellText) != name)
        return std::nullopt;

    // An existing file, matched without regard to case, is accepted and left as it is.
    if (QFileInfo::exists(FileNames::findNoCase(workDirectory, name)))
        return cellText;
    QFile file(QDir(workDirectory).filePath(name));
    // NewOnly fails when a file of that exact name has appeared meanwhile; the created file stays
    // empty and is closed when file goes out of scope.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return std::nullopt;
    return cellText;
}

EditorStart editorStartFor(int row, int column, const QByteArray& cellText, const QString& workDirectory,
                           bool perScaleFiles)
{
    EditorStart start;
    const QString name = CodePage::toText(TextRules::trimmed(cellText));
    // An empty cell opens no editor.
    start.editor = name.isEmpty() ? Editor::None : editorFor(column, name);
    if (start.editor == Editor::None)
        return start;
    start.filePath = QDir::toNativeSeparators(FileNames::findNoCase(workDirectory, name));
    start.fileExists = QFileInfo(start.filePath).isFile();
    // The setting names the file only when it exists; otherwise the editor gets an empty value.
    const QByteArray settingValue = start.fileExists ? CodePage::fromText(start.filePath) : QByteArray();

    switch (start.editor) {
    case Editor::LabelEditor:
        start.writesSetting = true;
        start.section = "Application";
        start.key = "LabelFileName";
        start.value = settingValue;
        break;
    case Editor::PluManager:
        if (perScaleFiles) {
            // With per-scale files the editor gets the file kind and the row instead, e.g. row 5
            // in column 10 gives "U", "5".
            start.arguments = { column == ColPluFile ? QStringLiteral("D") : QStringLiteral("U"), QString::number(row) };
        } else {
            start.writesSetting = true;
            start.section = "Applition";
            start.key = "FileName";
            start.value = settingValue;
        }
        break;
    // The PLU text import and the hotkey editor get only filePath and fileExists.
    default:
        break;
    }
    return start;
}

} // namespace FileCellRules
