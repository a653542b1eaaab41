#pragma once

#include <QMainWindow>

// The main window ("FerrumForm") as far as it exists yet: its caption from the language file.
class MainWindowShell : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindowShell(QWidget* parent = nullptr);
};
