#pragma once

#include <QObject>

class QAction;
class QMainWindow;
class QSystemTrayIcon;
class TrayMenu;

// The tray icon of the main window: shown while the window is minimised to the tray, hidden when
// it is restored. A double-click or "Restore" brings the window back; the menu also offers About,
// the day's log, the label editor, the PLU manager, Close and Exit (which ends the program at once).
// The menu's commands belong to the main window, so they are translated with it.
class FerrumTray : public QObject
{
    Q_OBJECT
public:
    explicit FerrumTray(QMainWindow* window);

    static bool available();
    void show();
    void hide();
    bool visible() const;
    void setHint(const QString& text);
    QString hint() const;
    TrayMenu* menu() const { return FMenu; }

    QAction* Restore = nullptr;
    QAction* About = nullptr;
    QAction* ViewLogFile = nullptr;
    QAction* LabelEditor = nullptr;
    QAction* PluManager = nullptr;
    QAction* Close = nullptr;
    QAction* Exit = nullptr;

signals:
    void restoreRequested();

private:
    QSystemTrayIcon* FIcon;
    TrayMenu* FMenu;
};
