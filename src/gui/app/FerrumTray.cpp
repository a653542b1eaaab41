/*
 * Wraps a QSystemTrayIcon with a context menu whose commands are parented to the main window. The
 * constructor makes FerrumTray a child of the window and builds the menu. It turns both "Restore"
 * and a double-click on the icon into restoreRequested. The other commands are exposed as fields
 * for the window to connect. The remaining methods pass straight through to the icon.
 */
#include "FerrumTray.h"

#include "ProgramIcon.h"
#include "TrayMenu.h"

#include <QAction>
#include <QMainWindow>
#include <QSystemTrayIcon>

namespace {

// The window, not the tray menu, is the parent, so the commands are found among the window's
// objects when it is translated.
QAction* trayCommand(QMainWindow* window, const char* name, const QString& text)
{
    auto* action = new QAction(text, window);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

} // namespace

FerrumTray::FerrumTray(QMainWindow* window)
    : QObject(window)
    , FIcon(new QSystemTrayIcon(programIcon(), this))
    , FMenu(new TrayMenu(window))
{
    // The menu is also a child of the window, and its object name lets it take part in that
    // window's translation.
    FMenu->setObjectName(QStringLiteral("TrayMenu"));
    Restore = trayCommand(window, "NRestore", QStringLiteral("Restore"));
    About = trayCommand(window, "NAbout", QStringLiteral("About..."));
    ViewLogFile = trayCommand(window, "NViewLogFile", QStringLiteral("View log file"));
    LabelEditor = trayCommand(window, "NLabelEditor", QStringLiteral("Start label editor"));
    PluManager = trayCommand(window, "NPLUManager", QStringLiteral("Start PLU manager"));
    Close = trayCommand(window, "NClose", QStringLiteral("Close"));
    Exit = trayCommand(window, "NExitApp", QStringLiteral("Exit"));
    FMenu->addAction(Restore);
    FMenu->addSeparator();
    FMenu->addActions({ About, ViewLogFile, LabelEditor, PluManager });
    FMenu->addSeparator();
    FMenu->addActions({ Close, Exit });
    FIcon->setContextMenu(FMenu);

    connect(Restore, &QAction::triggered, this, &FerrumTray::restoreRequested);
    // Only a double-click restores; single clicks and other activations are ignored here.
    connect(FIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            emit restoreRequested();
    });
}

bool FerrumTray::available()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void FerrumTray::show()
{
    FIcon->show();
}

void FerrumTray::hide()
{
    FIcon->hide();
}

bool FerrumTray::visible() const
{
    return FIcon->isVisible();
}

void FerrumTray::setHint(const QString& text)
{
    FIcon->setToolTip(text);
}

QString FerrumTray::hint() const
{
    return FIcon->toolTip();
}
