#include "TProgressForm.h"

#include "status/ProgressModel.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TProgressForm::TProgressForm(ProgressModel& model, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , FModel(model)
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
    FBar->setRange(0, 0);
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

    connect(FCancel, &QPushButton::clicked, this, [this] { closeByUser(true); });
    connect(FOk, &QPushButton::clicked, this, [this] { closeByUser(false); });
    connect(&FModel, &ProgressModel::shown, this, &TProgressForm::showProgress);
    connect(&FModel, &ProgressModel::statusChanged, this, &TProgressForm::showStatus);
    connect(&FModel, &ProgressModel::countersChanged, this, &TProgressForm::showCounters);
    connect(&FModel, &ProgressModel::closed, this, &QDialog::hide);
}

void TProgressForm::showProgress()
{
    FStatus->clear();
    FStatus->setPalette(QPalette());
    FCancel->show();
    FOk->hide();
    showCounters(0, 0);
    show();
    raise();
}

void TProgressForm::showStatus(bool isError, const QString& text)
{
    // A text that comes in after the user closed the window is not shown.
    if (FModel.state() == ProgressModel::Closed)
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
        FOk->setDefault(true);
    } else {
        FStatus->setPalette(QPalette());
        FOk->hide();
        FCancel->show();
    }
}

void TProgressForm::showCounters(int current, int total)
{
    FCurrent->setText(QString::number(current));
    FTotal->setText(QString::number(total));
    FBar->setRange(0, total);
    FBar->setValue(qBound(0, current, total));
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
    if (stop)
        emit stopRequested();
    FModel.CloseByUser();
}

void TProgressForm::reject()
{
    closeByUser(FModel.state() != ProgressModel::ErrorShown);
}
