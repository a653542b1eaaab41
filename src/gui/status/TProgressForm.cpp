/*
 * A window-modal progress dialog whose state FState decides what closing means. ShowProgress
 * resets the dialog to Running. ShowStatus switches between Running and ErrorShown and swaps
 * Cancel for Ok. Cancel, Ok, Escape (through reject) and the title bar all close through
 * closeByUser, which emits stopRequested for Cancel, or for Escape and the title bar while the
 * state is Running. Once the state is ClosedByUser, later ShowStatus calls are ignored. SetTotal
 * and SetCurrent keep the labels and the bar in step.
 */
#include "TProgressForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TProgressForm::TProgressForm(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("ProgressForm"));
    setWindowTitle(QStringLiteral("Down loading..."));
    // Modal to the main window only: the main window takes no input while it is shown.
    setWindowModality(Qt::WindowModal);

    FStatus = new QLabel(this);
    FStatus->setObjectName(QStringLiteral("lblStatus"));
    FStatus->setAutoFillBackground(true);
    FStatus->setMinimumHeight(FStatus->fontMetrics().height() + 8);
    FStatus->setContentsMargins(4, 2, 4, 2);
    auto* currentCaption = new QLabel(QStringLiteral("Current package:"), this);
    currentCaption->setObjectName(QStringLiteral("lblCurrentCaption"));
    FCurrent = new QLabel(QStringLiteral("0"), this);
    FCurrent->setObjectName(QStringLiteral("lblCurrentCount"));
    auto* totalCaption = new QLabel(QStringLiteral("Total Packages:"), this);
    totalCaption->setObjectName(QStringLiteral("lblTotalCaption"));
    FTotal = new QLabel(QStringLiteral("0"), this);
    FTotal->setObjectName(QStringLiteral("lblTotalCount"));
    FBar = new QProgressBar(this);
    FBar->setObjectName(QStringLiteral("ProgressBar1"));
    // A 0..0 range shows the bar as a busy indicator until SetTotal gives a positive total.
    FBar->setRange(0, 0);
    FBar->setValue(0);
    FCancel = new QPushButton(QStringLiteral("Cancel"), this);
    FCancel->setObjectName(QStringLiteral("btnCancel"));
    FOk = new QPushButton(QStringLiteral("Ok"), this);
    FOk->setObjectName(QStringLiteral("btnOK"));
    FOk->hide();

    auto* counters = new QGridLayout;
    counters->addWidget(currentCaption, 0, 0);
    counters->addWidget(FCurrent, 0, 1);
    counters->addWidget(totalCaption, 1, 0);
    counters->addWidget(FTotal, 1, 1);
    counters->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FCancel);
    buttons->addWidget(FOk);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FStatus);
    layout->addLayout(counters);
    layout->addWidget(FBar);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    // Cancel asks the run to stop; Ok appears only after an error and just closes the dialog.
    connect(FCancel, &QPushButton::clicked, this, [this] { closeByUser(true); });
    connect(FOk, &QPushButton::clicked, this, [this] { closeByUser(false); });
}

void TProgressForm::ShowProgress()
{
    FState = Running;
    FStatus->clear();
    // The default palette removes any red left from an earlier error.
    FStatus->setPalette(QPalette());
    FCancel->show();
    FOk->hide();
    // SetTotal(0) puts both counters back to 0 and the bar back to busy.
    SetTotal(0);
    show();
    raise();
}

void TProgressForm::ShowStatus(bool isError, const QString& text)
{
    // Once the user has closed the window, later messages from the run neither change it nor show
    // it again.
    if (FState == ClosedByUser)
        return;
    FStatus->setText(text);
    setWindowTitle(text);
    if (isError) {
        QApplication::beep();
        QPalette red = FStatus->palette();
        red.setColor(QPalette::Window, QColor(220, 40, 40));
        red.setColor(QPalette::WindowText, Qt::white);
        FStatus->setPalette(red);
        FCancel->hide();
        FOk->show();
        // Ok becomes the default button, so Enter closes the error.
        FOk->setDefault(true);
        FState = ErrorShown;
    } else {
        FStatus->setPalette(QPalette());
        FOk->hide();
        FCancel->show();
        FState = Running;
    }
}

void TProgressForm::SetTotal(int n)
{
    FCurrent->setText(QStringLiteral("0"));
    // A total of zero or less shows as 0 and leaves the bar busy.
    FTotal->setText(QString::number(n > 0 ? n : 0));
    FBar->setRange(0, n > 0 ? n : 0);
    FBar->setValue(0);
}

void TProgressForm::SetCurrent(int n)
{
    FCurrent->setText(QString::number(n));
    // The label shows n as given, but the bar value is clamped: with a total of 10, SetCurrent(12)
    // shows "12" and fills the bar to 10.
    FBar->setValue(qBound(FBar->minimum(), n, FBar->maximum()));
}

QString TProgressForm::statusText() const
{
    return FStatus->text();
}

QString TProgressForm::currentText() const
{
    return FCurrent->text();
}

QString TProgressForm::totalText() const
{
    return FTotal->text();
}

int TProgressForm::barValue() const
{
    return FBar->value();
}

int TProgressForm::barMaximum() const
{
    return FBar->maximum();
}

void TProgressForm::closeByUser(bool stop)
{
    FState = ClosedByUser;
    if (stop)
        emit stopRequested();
    // The dialog is hidden, not deleted, so ShowProgress can show it again.
    hide();
}

void TProgressForm::closeEvent(QCloseEvent* event)
{
    // The title bar's close asks for a stop only while Running; after an error it just closes. The
    // guard keeps a second close from repeating stopRequested.
    if (FState != ClosedByUser)
        closeByUser(FState == Running);
    QDialog::closeEvent(event);
}

void TProgressForm::reject()
{
    // Escape reaches reject; it follows the same rule as the title bar instead of QDialog's
    // default.
    closeByUser(FState == Running);
}
