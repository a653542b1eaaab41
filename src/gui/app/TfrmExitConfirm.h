#pragma once

#include <QDialog>

// Asked when the main window is closed: exit the program, send the window to the tray, or stay.
// Translates itself when created.
class TfrmExitConfirm : public QDialog
{
    Q_OBJECT
public:
    enum class Choice { Exit, Minimize, Cancel };

    explicit TfrmExitConfirm(QWidget* parent = nullptr);

    // Shows the dialog and waits; closing it counts as Cancel.
    Choice ask();

private:
    Choice FChoice = Choice::Cancel;
};
