#pragma once

class IniFile;
class LanguageTable;
struct FormFont;
class QWidget;

// Translates a window from its section of the language file. The section is the window's
// objectName; a window without one is left as it is.
// - The window title becomes [section] "Caption", only when the title is not empty.
// - Every object of the window whose objectName N is not empty, in creation order (the order of
//   QObject::children(), depth first). Other windows inside it (dialogs with this window as
//   parent) are not part of it: they translate from their own sections. Menus are part of it.
//   Qt's own inner objects (names starting with "qt_") are passed over, their children not.
//   - A QToolButton, or a QAction shown on a QToolBar, whose file N + ".bmp" exists in the
//     program folder takes its icon from that file.
//   - A text that is not empty becomes [section] N + ".Caption": the text of a QAbstractButton,
//     QLabel, QLineEdit or QAction, the title of a QGroupBox or QMenu, and the tab text of a
//     QTabWidget page.
//   - A tool tip that is not empty becomes [section] N + ".Hint". A QAction counts as having
//     one only when its tool tip differs from the one Qt derives from its text.
// - Grid columns: header items are not QObjects, so they carry their name in their data under
//   Qt::UserRole (a QString). A QTableWidget horizontal header item or a QTreeWidget header
//   column with a name N and a title that is not empty takes [section] N + ".Caption"; a
//   QTableWidget vertical header item is the property row of a vertical grid and takes
//   [section] N + ".Properties.Caption". Nothing else is done for them.
// Every value is unescaped and decoded from the code page; a missing key keeps the current text.
void ApplyLanguage(QWidget* window, const LanguageTable& table);
// The same with the process language file; nothing happens before the settings are loaded.
void ApplyLanguage(QWidget* window);
// ApplyLanguage for every window that exists now (called once, when the main window is first
// shown). Menus are translated with the window that owns them; a menu without a parent window
// is not translated.
void ApplyLanguageAll();

// Called at program start, after the settings are loaded.
void ApplyGridFilterTexts();

// The font of SYSTEM.CFG [Font Option] ("Arial", 9 by default; a size above 0 wins over the
// stored one) on every widget of the form whose "tag" property is not -1. Other windows inside
// the form and menus keep their fonts. Qt chooses glyphs by Unicode, so "FontCharset" has no
// effect here.
void ApplyFormFont(QWidget* form, int size);
void ApplyFormFont(QWidget* form, int size, const IniFile& settings);
// The same with a font already read (the main window reads its own defaults).
void ApplyFormFont(QWidget* form, const FormFont& font);
