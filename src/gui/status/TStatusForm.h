#pragma once

#include "status/RunText.h"

#include <QWidget>
#include <QTimer>

#include <array>

class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTableWidget;
class ScaleListModel;

// The transfer status window ("Transfer status"): one row per scale list row with the row
// number, the state picture of the row and the department, label-scale and address texts, and
// beside it the running text of the run, with a movable divider between them.
// It opens maximised while the main window is hidden; closing it (Cancel, Esc or
// the close box) asks the run to stop and brings the main window back. An "in progress" state
// turns every 300 ms. When the run is over the window says how the scales ended, selects the
// first failed row, and its Cancel button becomes Close (closing then stops nothing).
class TStatusForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int AnimationInterval = 300;
    static constexpr int RowCount = 98;

    explicit TStatusForm(QWidget* mainWindow);

    // Shows the window for a run: the texts of every row copied from the scale list, the states
    // and the text cleared, row 1 selected, the animation running. widths: the widths of the
    // scale list columns 0, 1, 2, 4 and 6 (a column whose title is wider takes the title's).
    void ShowFor(const ScaleListModel& list, const std::array<int, 5>& widths);

    // The state letter of a row (1..98): 'S', 'D', 'E', 'O', or a blank to clear it. The row
    // becomes the current row.
    void SetRowState(int row, QChar letter);
    QChar rowState(int row) const;
    int currentRow() const;
    // The run is over: one line with the count of scales done, failed and skipped, the first
    // failed row selected and shown, Cancel turned into Close.
    void RunFinished();
    bool runOver() const { return FRunOver; }
    QPushButton* cancelButton() const { return FCancel; }
    // The text as the run's status keeps it (TextStatusSink's signals, applied in order): the
    // run's own lines, every finished scale's block in row order, then the lines of the scales at
    // work.
    void AddLine(const QString& text);
    void ReplaceLastLine(const QString& text);
    void AddScaleLine(int row, const QString& text);
    void ReplaceLastScaleLine(int row, const QString& text);
    void EndScale(int row);
    QStringList lines() const;
    int animationFrame() const { return FFrame; }
    bool animating() const { return FAnimation.isActive(); }

    QTableWidget* grid() const { return FGrid; }
    QPlainTextEdit* textPane() const { return FText; }

signals:
    // The user closed the window: the run in progress is to stop.
    void stopRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void animate();
    // Brings the text pane up to date with the mirror's change.
    void apply(const RunText::Splices& splices);

    QWidget* FMainWindow;
    QTableWidget* FGrid;
    QPlainTextEdit* FText;
    QSplitter* FSplitter;
    QPushButton* FCancel;
    QTimer FAnimation;
    int FFrame = 0;
    int FLineCount = 0;
    RunText FMirror; // the text the pane shows, kept to place each change
    bool FHidMainWindow = false;
    bool FRunOver = false;
    QString FCancelText;
};
