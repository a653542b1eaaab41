/*
 * Builds the communication settings dialog, fills it from the settings file and writes it back on
 * OK. The constructor only lays out the widgets; load, which execute calls before exec, fills
 * FPorts, the port box and the fields. FPorts and the port box list the same choices in the same
 * order, so accept maps the chosen index straight back to a SerialPortChoice. The radio buttons
 * only enable or disable the port and speed groups; the mode is read from them again on OK.
 */
#include "TCommDlg.h"

#include "ScaleNumberField.h"

#include "common/DialogParts.h"
#include "common/UserDialogs.h"

#include "config/IniFile.h"
#include "config/LanguageTable.h"
#include "link/ScaleNumber.h"
#include "link/SerialPortChoices.h"
#include "link/TPBusComm.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using DialogParts::named;

TCommDlg::TCommDlg(std::shared_ptr<IniFile> settings, QWidget* parent)
    : QDialog(parent)
    , FSettings(std::move(settings))
{
    setObjectName(QStringLiteral("CommDlg"));
    setWindowTitle(QStringLiteral("Set parameter"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* modeGroup = named<QGroupBox>(this, "ModeRG");
    modeGroup->setTitle(QStringLiteral("&Mode"));
    FRs232 = named<QRadioButton>(modeGroup, "rbRS232");
    FRs232->setText(QStringLiteral("RS-232"));
    FTcpIp = named<QRadioButton>(modeGroup, "rbTCPIP");
    FTcpIp->setText(QStringLiteral("TCP/IP"));
    auto* modeLayout = new QHBoxLayout(modeGroup);
    modeLayout->addWidget(FRs232);
    modeLayout->addWidget(FTcpIp);
    modeLayout->addStretch(1);

    FPortGroup = named<QGroupBox>(this, "GroupBox1");
    FPortGroup->setTitle(QStringLiteral("&Port"));
    FPort = named<QComboBox>(FPortGroup, "cbPort");
    FPort->setMinimumContentsLength(18);
    (new QVBoxLayout(FPortGroup))->addWidget(FPort);

    FBaudGroup = named<QGroupBox>(this, "GroupBox2");
    FBaudGroup->setTitle(QStringLiteral("&Baud rate"));
    FBaudRate = named<QComboBox>(FBaudGroup, "cbBaudRate");
    // The stored BaudRate is an index into BaudRateTable, one entry per speed, not a speed itself.
    for (const int speed : TPBusComm::BaudRateTable)
        FBaudRate->addItem(QString::number(speed));
    (new QVBoxLayout(FBaudGroup))->addWidget(FBaudRate);

    auto* serialLabel = named<QLabel>(this, "lblSerialNo");
    serialLabel->setText(QStringLiteral("Scale S/N"));
    FSerialNo = named<QLineEdit>(this, "edtSerialNo");
    FSerialNo->setMaxLength(16);
    serialLabel->setBuddy(FSerialNo);

    auto* buttons = DialogParts::okCancelButtons(this);

    auto* serial = new QHBoxLayout;
    serial->addWidget(serialLabel);
    serial->addWidget(FSerialNo, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(modeGroup);
    layout->addWidget(FPortGroup);
    layout->addWidget(FBaudGroup);
    layout->addLayout(serial);
    layout->addStretch(1);
    layout->addWidget(buttons);
    setMinimumWidth(320);

    // Connecting only TCP/IP's toggled is enough: both radio buttons share one parent and exclude
    // each other, so choosing RS-232 unchecks TCP/IP and fires this signal too.
    connect(FTcpIp, &QRadioButton::toggled, this, &TCommDlg::updateGroups);
}

TCommDlg::~TCommDlg() = default;

void TCommDlg::load(const QStringList& systemPorts)
{
    const IniFile* settings = FSettings.get();
    // Mode 1 means TCP/IP; any other value, or no settings at all, means RS-232.
    const bool tcpIp = settings && settings->readInteger("Comm", "Mode", 0) == 1;
    (tcpIp ? FTcpIp : FRs232)->setChecked(true);

    FPorts = SerialPortChoices::list(settings, systemPorts);
    // Port 2 is the default when the key or the settings are missing.
    const int selected = SerialPortChoices::indexOf(FPorts, settings ? settings->readInteger("Comm", "Port", 2) : 2, settings);
    FPort->clear();
    for (const SerialPortChoice& choice : FPorts)
        FPort->addItem(choice.Number == 0 ? GetLangText("sPortNone") : choice.text());
    FPort->setCurrentIndex(selected);

    const int baudRate = settings ? settings->readInteger("Comm", "BaudRate", 0) : 0;
    // A stored index outside the list, say 9 when there are fewer speeds, falls back to the first
    // speed.
    FBaudRate->setCurrentIndex(baudRate >= 0 && baudRate < FBaudRate->count() ? baudRate : 0);

    const qint32 serialNo = settings ? settings->readInteger("Profile", "Serial No", DefaultScaleNo) : DefaultScaleNo;
    FSerialNo->setText(ScaleNumberField::text(serialNo, tcpIp));
    // Called directly because setChecked emits no toggled when TCP/IP's checked state does not
    // change, and the groups must still match the mode.
    updateGroups();
}

bool TCommDlg::execute()
{
    load(SerialPortChoices::systemPorts());
    return exec() == QDialog::Accepted;
}

void TCommDlg::updateGroups()
{
    const bool serial = !FTcpIp->isChecked();
    FPortGroup->setEnabled(serial);
    FBaudGroup->setEnabled(serial);
}

void TCommDlg::accept()
{
    if (!FSettings) {
        QDialog::accept();
        return;
    }
    const bool tcpIp = FTcpIp->isChecked();
    // The text decides the number whatever mode is chosen: text holding a dot is read as an
    // address, any other text as a serial number.
    const qint32 serialNo = ScaleNumberField::number(FSerialNo->text());
    FSettings->beginBatch();
    FSettings->writeInteger("Comm", "Mode", tcpIp ? 1 : 0);
    FSettings->writeInteger("Comm", "BaudRate", FBaudRate->currentIndex());
    FSettings->writeInteger("Profile", "Serial No", serialNo);
    const int port = FPort->currentIndex();
    // With no port entry selected (index -1), the port is left unwritten.
    if (port >= 0 && port < FPorts.size())
        SerialPortChoices::write(*FSettings, FPorts[port]);
    // On a failed write the dialog stays open and shows the file's last error, so the user can try
    // again or cancel.
    if (!FSettings->commitBatch()) {
        UserDialogs::message(this, UserDialogs::Kind::Error, windowTitle(),
                             GetLangText("sSettingsWriteError") + QStringLiteral("\n") + FSettings->lastError());
        return;
    }
    QDialog::accept();
}
