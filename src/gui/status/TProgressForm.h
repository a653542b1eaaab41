#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// The small progress window of the broadcast ("Down loading..."): a status line, the current and
// total packet counters, a bar, Cancel (which asks the run to stop) and, after an error, OK in
// Cancel's place. While it is shown the main window takes no input.
class TProgressForm : public QDialog
{
    Q_OBJECT
public:
    enum State { Running = 0, ErrorShown = 1, ClosedByUser = 2 };

    explicit TProgressForm(QWidget* mainWindow);

    // Shows the window with both counters at 0 and the state Running.
    void ShowProgress();
    // An error beeps, shows the text on red in the status line and as the caption and offers OK;
    // any other text shows normally with Cancel. Ignored once the user has closed the window.
    void ShowStatus(bool isError, const QString& text);
    void SetTotal(int n);
    void SetCurrent(int n);

    State state() const { return FState; }
    QString statusText() const;
    QString currentText() const;
    QString totalText() const;
    int barValue() const;
    int barMaximum() const;

signals:
    void stopRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void closeByUser(bool stop);

    QLabel* FStatus;
    QLabel* FCurrent;
    QLabel* FTotal;
    QProgressBar* FBar;
    QPushButton* FCancel;
    QPushButton* FOk;
    State FState = Running;
};
