/*
 * Searches serial ports for a label scale with a given serial number. load runs on each showing:
 * it reads the saved serial number and builds one caption and one read-only result field per port
 * that PortDetector::portsToTry returns. startDetect hands those ports and the comm settings to
 * the PortDetector. Its portTesting, portResult and finished signals write into the matching row,
 * found through indexOf by port number. A found port can be saved to the settings. Closing or
 * rejecting the dialog stops the search.
 */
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

namespace {

// Ports numbered up to this get a plain "COMn :" caption.
constexpr int kNamedPorts = 4;

QString captionOf(const SerialPortChoice& port)
{
    // For example, Number 3 gives "COM3 :", while Number 7 gives the choice's own text followed by
    // " :".
    if (port.Number <= kNamedPorts)
        return QStringLiteral("COM%1 :").arg(port.Number);
    return port.text() + QStringLiteral(" :");
}

} // namespace

// settings may be null. Every read then falls back to its default, and a found port is not saved.
TDetectPortDlg::TDetectPortDlg(std::shared_ptr<IniFile> settings, QWidget* parent)
    : QDialog(parent)
    , FSettings(std::move(settings))
    , FDetector(std::make_unique<PortDetector>())
{
    setObjectName(QStringLiteral("DetectPortDlg"));
    setWindowTitle(QStringLiteral("Detect port"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    FGrid = new QGridLayout;
    auto* serialLabel = new QLabel(QStringLiteral("Label scale S/N:"), this);
    serialLabel->setObjectName(QStringLiteral("lblSerialNo"));
    FSerialNo = new QLineEdit(this);
    FSerialNo->setObjectName(QStringLiteral("edtSerialNo"));
    FSerialNo->setMaxLength(10);
    serialLabel->setBuddy(FSerialNo);
    FGrid->addWidget(serialLabel, 0, 0);
    FGrid->addWidget(FSerialNo, 0, 1);
    FGrid->setColumnStretch(1, 1);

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
    layout->addLayout(FGrid);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    setMinimumWidth(340);

    connect(FDetect, &QPushButton::clicked, this, &TDetectPortDlg::startDetect);
    connect(close, &QPushButton::clicked, this, &TDetectPortDlg::reject);
    // A signal for a port that has no row is ignored, because indexOf returns -1.
    connect(FDetector.get(), &PortDetector::portTesting, this, [this](int port) {
        if (const int i = indexOf(port); i >= 0)
            FResults[i]->setText(GetLangText("sTest") + QStringLiteral("..."));
    });
    // The outcome travels as an int and is cast back to PortDetector::Outcome inside portResult.
    connect(FDetector.get(), &PortDetector::portResult, this,
            [this](int port, PortDetector::Outcome outcome, const QString& detail) { portResult(port, int(outcome), detail); });
    // Detect comes back only when the search finishes, so a second search cannot start while one
    // is running.
    connect(FDetector.get(), &PortDetector::finished, this, [this](int port) {
        FDetect->setEnabled(true);
        emit detectFinished(port);
    });
}

TDetectPortDlg::~TDetectPortDlg() = default;

// Text that does not parse as an integer gives DefaultScaleNo.
qint32 TDetectPortDlg::scaleNumberOf(const QString& text)
{
    return TextRules::parseInteger(text.toLatin1()).value_or(DefaultScaleNo);
}

void TDetectPortDlg::load(const QStringList& systemPorts)
{
    // Missing settings or a negative saved number both fall back to DefaultSerialNo.
    qint32 serialNo = FSettings ? FSettings->readInteger("Profile", "Serial No", DefaultSerialNo) : DefaultSerialNo;
    if (serialNo < 0)
        serialNo = DefaultSerialNo;
    FSerialNo->setText(QString::number(serialNo));
    // The serial-number field is refreshed even during a running search; only the rows are left
    // alone.
    if (FDetector->isRunning())
        return; // the rows belong to the search in progress
    // The old row widgets are deleted before rebuilding, so a reopened dialog does not stack a
    // second set of rows.
    qDeleteAll(FCaptions);
    qDeleteAll(FResults);
    FCaptions.clear();
    FResults.clear();
    FPorts = PortDetector::portsToTry(FSettings.get(), systemPorts);
    for (const SerialPortChoice& port : FPorts) {
        auto* caption = new QLabel(captionOf(port), this);
        // Names follow the port number; for example, port 3 gives lblCOM3 and edtCOM3.
        caption->setObjectName(QStringLiteral("lblCOM%1").arg(port.Number));
        auto* result = new QLineEdit(this);
        result->setObjectName(QStringLiteral("edtCOM%1").arg(port.Number));
        result->setReadOnly(true);
        result->setFocusPolicy(Qt::NoFocus);
        // Row 0 holds the serial-number field, so the first port goes on row 1.
        const int row = static_cast<int>(FResults.size()) + 1;
        FGrid->addWidget(caption, row, 0);
        FGrid->addWidget(result, row, 1);
        FCaptions.append(caption);
        FResults.append(result);
    }
    FDetect->setEnabled(true);
}

int TDetectPortDlg::indexOf(int port) const
{
    // A linear search by port number that returns the row index, or -1 when the port is not
    // listed.
    for (int i = 0; i < FPorts.size(); ++i) {
        if (FPorts[i].Number == port)
            return i;
    }
    return -1;
}

bool TDetectPortDlg::detecting() const
{
    return FDetector->isRunning();
}

QString TDetectPortDlg::resultText(int port) const
{
    const int i = indexOf(port);
    // An unlisted port gives an empty string rather than an out-of-range access.
    return i >= 0 ? FResults[i]->text() : QString();
}

QString TDetectPortDlg::portCaption(int port) const
{
    const int i = indexOf(port);
    return i >= 0 ? FCaptions[i]->text() : QString();
}

void TDetectPortDlg::startDetect()
{
    // Detect is disabled and old results are cleared before the new run starts.
    FDetect->setEnabled(false);
    for (QLineEdit* result : FResults)
        result->clear();
    // Without settings, or without these keys, the retry delay is 800 and the baud rate is 0.
    const int retryDelay = FSettings ? FSettings->readInteger("Comm", "Retry delay", 800) : 800;
    const int baudRate = FSettings ? FSettings->readInteger("Comm", "BaudRate", 0) : 0;
    // If start reports failure, Detect is enabled again at once.
    if (!FDetector->start(FPorts, scaleNumberOf(FSerialNo->text()), retryDelay, baudRate))
        FDetect->setEnabled(true);
}

void TDetectPortDlg::portResult(int port, int outcome, const QString& detail)
{
    const int i = indexOf(port);
    if (i < 0)
        return;
    // The three failure outcomes write their text and return; only Found falls through. For
    // CannotOpen the detail is also set as the field's tooltip.
    switch (PortDetector::Outcome(outcome)) {
    case PortDetector::Outcome::NoAnswer:
        FResults[i]->setText(GetLangText("sNoScaleFound"));
        return;
    case PortDetector::Outcome::NotPresent:
        FResults[i]->setText(GetLangText("sPortNotPresent"));
        return;
    case PortDetector::Outcome::CannotOpen:
        FResults[i]->setText(GetLangText("sOpenPortError") + QStringLiteral(": ") + detail);
        FResults[i]->setToolTip(detail);
        return;
    case PortDetector::Outcome::Found:
        break;
    }
    FResults[i]->setText(GetLangText("sScaleFound"));
    // The question is asked before the settings are checked. The port is written only on Yes with
    // settings present, and a failed write shows lastError.
    if (UserDialogs::askYesNo(this, windowTitle(), GetLangText("sScaleFoundSaveYn")) && FSettings
        && !SerialPortChoices::write(*FSettings, FPorts[i])) {
        UserDialogs::message(this, UserDialogs::Kind::Error, windowTitle(),
                             GetLangText("sSettingsWriteError") + QStringLiteral("\n") + FSettings->lastError());
    }
}

void TDetectPortDlg::showEvent(QShowEvent* event)
{
    // System ports are read again on every showing.
    load(SerialPortChoices::systemPorts());
    QDialog::showEvent(event);
}

void TDetectPortDlg::closeEvent(QCloseEvent* event)
{
    // Stops the search when the window is closed from its title bar.
    FDetector->stop();
    QDialog::closeEvent(event);
}

void TDetectPortDlg::reject()
{
    // Stops the search on the Close button or Escape, both of which reject the dialog.
    FDetector->stop();
    QDialog::reject();
}
