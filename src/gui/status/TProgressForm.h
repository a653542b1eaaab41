#pragma once

#include <QDialog>

class ProgressModel;
class QLabel;
class QProgressBar;
class QPushButton;

// The small progress window of the broadcast ("Down loading..."), the view of a ProgressModel
// that the run fills: a status line, the current and total packet counters, a bar, Cancel (which
// asks the run to stop) and, after an error, OK in Cancel's place. An error beeps and shows on
// red, also as the caption. While it is shown the main window takes no input.
class TProgressForm : public QDialog
{
    Q_OBJECT
public:
    TProgressForm(ProgressModel& model, QWidget* mainWindow);

    QString statusText() const;
    QString currentText() const;
    QString totalText() const;
    int barValue() const;
    int barMaximum() const;

signals:
    // Cancel: the run in progress is to stop.
    void stopRequested();

protected:
    void reject() override;

private:
    void showProgress();
    void showStatus(bool isError, const QString& text);
    void showCounters(int current, int total);
    void closeByUser(bool stop);

    ProgressModel& FModel;
    QLabel* FStatus;
    QLabel* FCurrent;
    QLabel* FTotal;
    QProgressBar* FBar;
    QPushButton* FCancel;
    QPushButton* FOk;
};
