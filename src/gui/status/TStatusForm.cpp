/*
 * A separate top-level window that follows a run over the scale list. It shows a grid with one row
 * per scale (number, state picture and three columns copied from the list) beside a read-only text
 * log. ShowFor resets everything, hides the main window and shows this window maximized.
 * SetRowState and the log methods are then fed during the run. RunFinished adds the tally and
 * turns Cancel into a close button, and hiding the window shows the main window again. The log
 * follows RunText splices computed by FMirror, and FLineCount tracks the widget's line count. A
 * timer advances FFrame, which the delegate reads by reference to animate the "D" picture.
 */
#include "TStatusForm.h"

#include "StatusPictures.h"

#include "app/ScaleTally.h"
#include "config/LanguageTable.h"
#include "scalelist/ScaleListLayout.h"
#include "scalelist/ScaleListModel.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

// Grid column 1 holds the state letter; column 0 holds the row number.
constexpr int kStateColumn = 1;

// Row numbers in dark blue on the face of a title cell; states as pictures.
class StatusGridDelegate : public QStyledItemDelegate
{
public:
    // The frame is held by reference, so each paint uses the form's current FFrame without being
    // told that it changed.
    StatusGridDelegate(const int& frame, QObject* parent)
        : QStyledItemDelegate(parent)
        , FFrame(frame)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() == 0) {
            painter->save();
            painter->fillRect(option.rect, option.palette.button());
            painter->setPen(option.palette.mid().color());
            painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
            painter->setPen(QColor(0, 0, 128));
            painter->drawText(option.rect, Qt::AlignCenter, index.data().toString());
            painter->restore();
            return;
        }
        if (index.column() != kStateColumn) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        plain.text.clear();
        plain.widget->style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, plain.widget);
        const QString letter = index.data().toString();
        if (letter.isEmpty())
            return;
        // The picture side is the cell's smaller dimension less 2, but at least 8.
        const int side = qMax(8, qMin(option.rect.width(), option.rect.height()) - 2);
        // Only the first character is used, as a Latin-1 char; a letter without a picture draws
        // nothing over the background.
        const QPixmap picture = StatusPictures::picture(letter.at(0).toLatin1(), FFrame, side);
        if (!picture.isNull())
            painter->drawPixmap(option.rect.center().x() - side / 2 + 1, option.rect.center().y() - side / 2 + 1, picture);
    }

private:
    const int& FFrame;
};

} // namespace

TStatusForm::TStatusForm(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window)
    , FMainWindow(mainWindow)
{
    setObjectName(QStringLiteral("StatusForm"));
    setWindowTitle(QStringLiteral("Transfer status"));

    // The five columns are the number, the state and three columns copied from the scale list.
    FGrid = new QTableWidget(RowCount, 5, this);
    FGrid->setObjectName(QStringLiteral("StatusGrid"));
    FGrid->verticalHeader()->hide();
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setWordWrap(false);
    FGrid->setItemDelegate(new StatusGridDelegate(FFrame, FGrid));
    for (int column = 0; column < 5; ++column) {
        // The titles come from the language keys StatusFieldTitle0 to StatusFieldTitle4.
        auto* title = new QTableWidgetItem(GetLangText("StatusFieldTitle" + QByteArray::number(column)));
        title->setForeground(QColor(0, 0, 128));
        FGrid->setHorizontalHeaderItem(column, title);
    }
    // Every item is created once here, so item() is never null later; the other methods only
    // change texts.
    for (int row = 0; row < RowCount; ++row) {
        for (int column = 0; column < 5; ++column)
            FGrid->setItem(row, column, new QTableWidgetItem(column == 0 ? QString::number(row + 1) : QString()));
    }

    FText = new QPlainTextEdit(this);
    FText->setObjectName(QStringLiteral("Memo1"));
    FText->setReadOnly(true);
    FText->setLineWrapMode(QPlainTextEdit::NoWrap);

    // The grid keeps its width while the log takes any extra space, and neither pane can be
    // collapsed.
    FSplitter = new QSplitter(Qt::Horizontal, this);
    FSplitter->setObjectName(QStringLiteral("Splitter1"));
    FSplitter->addWidget(FGrid);
    FSplitter->addWidget(FText);
    FSplitter->setStretchFactor(0, 0);
    FSplitter->setStretchFactor(1, 1);
    FSplitter->setChildrenCollapsible(false);

    FCancel = new QPushButton(QStringLiteral("Cancel"), this);
    FCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(FCancel, &QPushButton::clicked, this, &TStatusForm::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FSplitter, 1);
    layout->addLayout(buttons);

    // The timer starts in ShowFor and stops in RunFinished and hideEvent.
    FAnimation.setInterval(AnimationInterval);
    connect(&FAnimation, &QTimer::timeout, this, &TStatusForm::animate);
    resize(1000, 640);
}

void TStatusForm::ShowFor(const ScaleListModel& list, const std::array<int, 5>& widths)
{
    using namespace ScaleListLayout;
    // These model columns fill grid columns 2, 3 and 4 in that order.
    static constexpr int kCopied[] = { ColDepartment, ColLabelScale, ColAddress };
    for (int row = 0; row < RowCount; ++row) {
        // State letters from an earlier run are cleared.
        FGrid->item(row, kStateColumn)->setText(QString());
        for (int i = 0; i < 3; ++i)
            FGrid->item(row, i + 2)->setText(list.index(row, kCopied[i]).data().toString());
    }
    // A column is never narrower than its title, which the header draws inside its margins.
    const QFontMetrics titleMetrics(FGrid->horizontalHeader()->font());
    const int headerMargin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, FGrid->horizontalHeader());
    int total = 0;
    for (int column = 0; column < 5; ++column) {
        const QString title = FGrid->horizontalHeaderItem(column)->text();
        // The caller's width is used unless the title plus header margins and 4 pixels is wider.
        const int width = qMax(widths[static_cast<size_t>(column)], titleMetrics.horizontalAdvance(title) + headerMargin + 4);
        FGrid->setColumnWidth(column, width);
        total += width;
    }
    // Rows are the font's height plus 6 pixels, but at least 20, so the state pictures have room.
    FGrid->verticalHeader()->setDefaultSectionSize(qMax(FGrid->fontMetrics().height() + 6, 20));
    FText->clear();
    FLineCount = 0;
    FMirror.clear();
    // A finished earlier run left "sClose" on the button; its saved text is put back.
    if (FRunOver)
        FCancel->setText(FCancelText);
    FRunOver = false;
    FGrid->setCurrentCell(0, kStateColumn);
    FGrid->scrollToTop();
    FFrame = 0;
    FAnimation.start();

    // The grid pane gets its columns plus scroll bar, frame and 4 pixels; the log gets the rest of
    // the window, but at least 200.
    const int gridWidth = total + FGrid->verticalScrollBar()->sizeHint().width() + 2 * FGrid->frameWidth() + 4;
    FSplitter->setSizes({ gridWidth, qMax(200, width() - gridWidth) });
    // Hidden, the main window takes no input; disabling it would disable this window too.
    if (FMainWindow) {
        // The main window's visibility is remembered, so hideEvent shows it only if ShowFor hid
        // it.
        FHidMainWindow = FMainWindow->isVisible();
        FMainWindow->hide();
    }
    showMaximized();
    raise();
    activateWindow();
}

void TStatusForm::SetRowState(int row, QChar letter)
{
    // Only rows 1 to RowCount are taken; other rows are ignored.
    if (row < 1 || row > RowCount)
        return;
    QTableWidgetItem* cell = FGrid->item(row - 1, kStateColumn);
    // A blank or null letter clears the state.
    cell->setText(letter.isSpace() || letter.isNull() ? QString() : QString(letter));
    // The row becomes current, which is also the row that animate redraws.
    FGrid->setCurrentCell(row - 1, kStateColumn);
    FGrid->scrollToItem(cell);
}

void TStatusForm::RunFinished()
{
    // A second call is ignored, so the tally is not written twice and the saved Cancel text is not
    // replaced by "sClose".
    if (FRunOver)
        return;
    FRunOver = true;
    FAnimation.stop();
    // The tally reads each 1-based row's state, and treats a row as used when any of grid columns
    // 2 to 4 is not blank.
    const ScaleTally summary = ScaleTally::of([this](int row) { return rowState(row); },
                                              [this](int row) {
                                                  for (int column = 2; column < 5; ++column) {
                                                      if (!FGrid->item(row - 1, column)->text().trimmed().isEmpty())
                                                          return true;
                                                  }
                                                  return false;
                                              });
    AddLine(summary.text());
    // The first failed row, if any, is centred in view.
    if (summary.firstFailedRow > 0) {
        FGrid->setCurrentCell(summary.firstFailedRow - 1, kStateColumn);
        FGrid->scrollToItem(FGrid->item(summary.firstFailedRow - 1, kStateColumn), QAbstractItemView::PositionAtCenter);
    }
    FCancelText = FCancel->text();
    FCancel->setText(GetLangText("sClose"));
}

QChar TStatusForm::rowState(int row) const
{
    if (row < 1 || row > RowCount)
        return {};
    const QString text = FGrid->item(row - 1, kStateColumn)->text();
    // The first character of the cell, or a null QChar when it is empty.
    return text.isEmpty() ? QChar() : text.at(0);
}

int TStatusForm::currentRow() const
{
    // With no current row Qt gives -1, so the result is 0.
    return FGrid->currentRow() + 1;
}

void TStatusForm::AddLine(const QString& text)
{
    // Each log method lets FMirror compute the splices and then replays them, which keeps the
    // widget and the mirror in step.
    apply(FMirror.addLine(text));
}

void TStatusForm::ReplaceLastLine(const QString& text)
{
    apply(FMirror.replaceLastLine(text));
}

void TStatusForm::AddScaleLine(int row, const QString& text)
{
    apply(FMirror.addScaleLine(row, text));
}

void TStatusForm::ReplaceLastScaleLine(int row, const QString& text)
{
    apply(FMirror.replaceLastScaleLine(row, text));
}

void TStatusForm::EndScale(int row)
{
    apply(FMirror.endScale(row));
}

void TStatusForm::apply(const RunText::Splices& splices)
{
    QScrollBar* scroll = FText->verticalScrollBar();
    // The log follows new text only if it was scrolled to the bottom before the change.
    const bool atEnd = scroll->value() == scroll->maximum();
    QTextDocument* document = FText->document();
    for (const RunText::Splice& splice : splices) {
        const int at = static_cast<int>(splice.at);
        const int removed = static_cast<int>(splice.removed);
        // Replacing one line with one line selects from the block's start to its end and types
        // over it, so the block and its newline stay.
        if (removed == 1 && splice.inserted.size() == 1) {
            // A counter counting up in place: only the line's text changes.
            QTextCursor cursor(document->findBlockByNumber(at));
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            cursor.insertText(splice.inserted.first());
            continue;
        }
        if (removed > 0) {
            QTextCursor cursor(document->findBlockByNumber(at));
            if (at + removed < FLineCount) {
                cursor.setPosition(document->findBlockByNumber(at + removed).position(), QTextCursor::KeepAnchor);
            } else {
                if (at > 0)
                    cursor.setPosition(document->findBlockByNumber(at - 1).position() + document->findBlockByNumber(at - 1).length() - 1);
                cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            }
            cursor.removeSelectedText();
            FLineCount -= removed;
        }
        if (splice.inserted.isEmpty())
            continue;
        const QString text = splice.inserted.join(QLatin1Char('\n'));
        QTextCursor cursor(document);
        // An empty log takes the text alone, text at the end is preceded by a newline, and text in
        // the middle is inserted before block at with a trailing newline.
        if (FLineCount == 0) {
            cursor.insertText(text);
        } else if (at >= FLineCount) {
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(QLatin1Char('\n') + text);
        } else {
            cursor.setPosition(document->findBlockByNumber(at).position());
            cursor.insertText(text + QLatin1Char('\n'));
        }
        FLineCount += static_cast<int>(splice.inserted.size());
    }
    if (atEnd)
        scroll->setValue(scroll->maximum());
}

QStringList TStatusForm::lines() const
{
    // An empty document would split into one empty string, so no lines are reported when
    // FLineCount is 0.
    if (FLineCount == 0)
        return {};
    return FText->toPlainText().split(QLatin1Char('\n'));
}

void TStatusForm::animate()
{
    // The frame wraps after FrameCount, 6 frames.
    FFrame = (FFrame + 1) % StatusPictures::FrameCount;
    const int row = FGrid->currentRow();
    // Only the current row's state cell is repainted, and only while it shows "D".
    if (row < 0 || rowState(row + 1) != QLatin1Char('D'))
        return;
    FGrid->viewport()->update(FGrid->visualItemRect(FGrid->item(row, kStateColumn)));
}

void TStatusForm::closeEvent(QCloseEvent* event)
{
    // Closing before the run is over asks it to stop; afterwards the button reads close and simply
    // closes.
    if (!FRunOver)
        emit stopRequested();
    QWidget::closeEvent(event);
}

void TStatusForm::hideEvent(QHideEvent* event)
{
    FAnimation.stop();
    // The flag is reset so a later hide does not show the main window again.
    if (FMainWindow && FHidMainWindow)
        FMainWindow->show();
    FHidMainWindow = false;
    QWidget::hideEvent(event);
}

void TStatusForm::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the window the same way Cancel does.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
