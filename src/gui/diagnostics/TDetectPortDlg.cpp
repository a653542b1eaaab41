#include "TDetectPortDlg.h"

#include "common/UserDialogs.h"

#include "config/IniFile.h"
#include "config/LanguageTable.h"
#include "config/TextRules.h"
#include "diagnostics/PortDetector.h"
#include "link/ScaleNumber.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TDetectPortDlg::TDetectPortDlg(std::shared_ptr<IniFile> settings, QWidget* parent)
    : QDialog(parent)
    , FSettings(std::move(settings))
    , FDetector(std::make_unique<PortDetector>())
{
    setObjectName(QStringLiteral("DetectPortDlg"));
    setWindowTitle(QStringLiteral("Detect port"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* grid = new QGridLayout;
    auto* serialLabel = new QLabel(QStringLiteral("Label scale S/N:"), this);
    serialLabel->setObjectName(QStringLiteral("lblSerialNo"));
    FSerialNo = new QLineEdit(this);
    FSerialNo->setObjectName(QStringLiteral("edtSerialNo"));
    FSerialNo->setMaxLength(10);
    serialLabel->setBuddy(FSerialNo);
    grid->addWidget(serialLabel, 0, 0);
    grid->addWidget(FSerialNo, 0, 1);
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(QStringLiteral("COM%1 :").arg(i + 1), this);
        label->setObjectName(QStringLiteral("lblCOM%1").arg(i + 1));
        FResults[i] = new QLineEdit(this);
        FResults[i]->setObjectName(QStringLiteral("edtCOM%1").arg(i + 1));
        FResults[i]->setReadOnly(true);
        FResults[i]->setFocusPolicy(Qt::NoFocus);
        grid->addWidget(label, i + 1, 0);
        grid->addWidget(FResults[i], i + 1, 1);
    }
    grid->setColumnStretch(1, 1);

    FDetect = new QPushButton(QStringLiteral("Detect"), this);
    FDetect->setObjectName(QStringLiteral("btnDetect"));
    FDetect->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FDetect);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    setMinimumWidth(340);

    connect(FDetect, &QPushButton::clicked, this, &TDetectPortDlg::startDetect);
    connect(close, &QPushButton::clicked, this, &TDetectPortDlg::reject);
    connect(FDetector.get(), &PortDetector::portTesting, this,
            [this](int port) { FResults[port - 1]->setText(GetLangText("sTest") + QStringLiteral("...")); });
    connect(FDetector.get(), &PortDetector::portResult, this, &TDetectPortDlg::portResult);
    connect(FDetector.get(), &PortDetector::finished, this, [this](int port) {
        FDetect->setEnabled(true);
        emit detectFinished(port);
    });
}

TDetectPortDlg::~TDetectPortDlg() = default;

qint32 TDetectPortDlg::scaleNumberOf(const QString& text)
{
    return TextRules::parseInteger(text.toLatin1()).value_or(DefaultScaleNo);
}

void TDetectPortDlg::load()
{
    qint32 serialNo = FSettings ? FSettings->readInteger("Profile", "Serial No", DefaultSerialNo) : DefaultSerialNo;
    if (serialNo < 0)
        serialNo = DefaultSerialNo;
    FSerialNo->setText(QString::number(serialNo));
    for (QLineEdit* result : FResults)
        result->clear();
    FDetect->setEnabled(!FDetector->isRunning());
}

bool TDetectPortDlg::detecting() const
{
    return FDetector->isRunning();
}

QString TDetectPortDlg::resultText(int port) const
{
    return port >= 1 && port <= 4 ? FResults[port - 1]->text() : QString();
}

void TDetectPortDlg::startDetect()
{
    FDetect->setEnabled(false);
    for (QLineEdit* result : FResults)
        result->clear();
    const int retryDelay = FSettings ? FSettings->readInteger("Comm", "Retry delay", 800) : 800;
    const int baudRate = FSettings ? FSettings->readInteger("Comm", "BaudRate", 0) : 0;
    if (!FDetector->start(scaleNumberOf(FSerialNo->text()), retryDelay, baudRate))
        FDetect->setEnabled(true);
}

void TDetectPortDlg::portResult(int port, bool found)
{
    if (!found) {
        FResults[port - 1]->setText(GetLangText("sNoScaleFound"));
        return;
    }
    FResults[port - 1]->setText(GetLangText("sScaleFound"));
    if (UserDialogs::askYesNo(this, windowTitle(), GetLangText("sScaleFoundSaveYn")) && FSettings
        && !FSettings->writeInteger("Comm", "Port", port)) {
        UserDialogs::message(this, UserDialogs::Kind::Error, windowTitle(),
                             GetLangText("sSettingsWriteError") + QStringLiteral("\n") + FSettings->lastError());
    }
}

void TDetectPortDlg::showEvent(QShowEvent* event)
{
    load();
    QDialog::showEvent(event);
}

void TDetectPortDlg::closeEvent(QCloseEvent* event)
{
    FDetector->stop();
    QDialog::closeEvent(event);
}

void TDetectPortDlg::reject()
{
    FDetector->stop();
    QDialog::reject();
}
