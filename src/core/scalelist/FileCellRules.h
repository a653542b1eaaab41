#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// What the space key does on a file cell of the scale list (columns 7..11): open the editor of a
// named file, or ask for a new file name, give it the column's extension and create the file.
// Extension tests ignore letter case.
namespace FileCellRules {

// Language keys of the file-name prompt.
inline constexpr char PromptTitleKey[] = "sInputFileName";
inline constexpr char PromptTextKey[] = "sPleaseInputFileName";
inline constexpr char InvalidNameKey[] = "sInvalidFileName";

enum class Editor { None, LabelEditor, PluManager, PluTextImport, HotkeyEditor };

bool hasExtension(QStringView name, QStringView extension);

// The typed name with its extension replaced by the column's (or added when it has none):
// ".SCR" for columns 7 and 8, ".TXP" for column 9 unless the name ends in ".PLU" or ".TXP",
// ".TXU" for column 10, ".KEY" for column 11. Any other column keeps the name.
QString withColumnExtension(int column, QStringView name);

// The editor a file cell opens for its file: the label editor for 7 and 8, the PLU manager for 9
// and for a ".TXP" or ".TXU" file in 10 (another file there goes through the PLU text import),
// the hotkey editor for 11.
Editor editorFor(int column, QStringView fileName);

// Takes the name typed at the prompt of an empty file cell. The name (with the column's
// extension) must be a plain file name: not empty, no folder part, no character that a file
// name cannot hold, and representable in the code page. When no file of that name exists in the
// work directory, an empty one is created there; an existing file is never touched. Returns
// the cell text, or nothing when the name is invalid or the file cannot be created (the
// prompt then says InvalidNameKey and asks again).
std::optional<QByteArray> acceptPromptedName(int column, QStringView typed, const QString& workDirectory);

// How an editor is started from a file cell of a row.
struct EditorStart {
    Editor editor = Editor::None;
    QString filePath; // the cell's file in the work directory (found without regard to case)
    bool fileExists = false;
    // A SYSTEM.CFG value written before the start, telling the program which file to open.
    bool writesSetting = false;
    QByteArray section;
    QByteArray key;
    QByteArray value;
    QStringList arguments;
};

// The label editor gets [Application] LabelFileName; the PLU manager gets [Applition] FileName
// (the full path when the file exists, else empty), or with per-scale files on no setting and
// the arguments "D" (column 9) or "U" (column 10) and the row number.
EditorStart editorStartFor(int row, int column, const QByteArray& cellText, const QString& workDirectory,
                           bool perScaleFiles);

} // namespace FileCellRules
