/*
 * Sets the main window's object name to FerrumForm, so it translates from that section. Its title
 * comes from MainCaption via the code page, and a label showing the program folder fills the
 * centre.
 */
#include "MainWindowShell.h"

#include "config/CodePage.h"
#include "config/SystemSettings.h"

#include <QLabel>

MainWindowShell::MainWindowShell(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FerrumForm"));
    setWindowTitle(CodePage::toText(systemSettings().MainCaption));
    auto* folder = new QLabel(systemSettings().ProgramFolder, this);
    folder->setObjectName(QStringLiteral("ProgramFolderLabel"));
    setCentralWidget(folder);
    resize(800, 500);
}
