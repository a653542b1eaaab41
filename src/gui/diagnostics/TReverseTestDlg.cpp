/*
 * Echoes everything that arrives on one serial port. Showing the dialog opens the port named by
 * [Comm] Port at 9600 baud, 8 data bits, no parity and one stop bit. Each block that arrives is
 * written straight back, and once the port has nothing left to send it beeps and redraws the
 * waiting line. Hiding the dialog closes the port, so each showing starts again with a fresh open.
 */
#include "TReverseTestDlg.h"

#include "app/LangFormat.h"
#include "config/IniFile.h"
#include "config/LanguageTable.h"
#include "link/SerialPortName.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TReverseTestDlg::TReverseTestDlg(std::shared_ptr<IniFile> settings, QWidget* parent)
    : QDialog(parent)
    , FSettings(std::move(settings))
{
    setObjectName(QStringLiteral("ReverseTestDlg"));
    setWindowTitle(QStringLiteral("Reverse test"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    FStatus = new QLabel(QStringLiteral("Waiting..."), this);
    FStatus->setObjectName(QStringLiteral("StatusLabel"));
    FStatus->setMinimumWidth(FStatus->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 32);
    FStatus->setWordWrap(true);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("BitBtn1"));
    connect(close, &QPushButton::clicked, this, &TReverseTestDlg::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FStatus);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    // readyRead drives echo and bytesWritten drives sent, so each echo ends in one beep only after
    // all of its bytes have gone out.
    connect(&FPort, &QSerialPort::readyRead, this, &TReverseTestDlg::echo);
    connect(&FPort, &QSerialPort::bytesWritten, this, &TReverseTestDlg::sent);
}

QString TReverseTestDlg::statusText() const
{
    return FStatus->text();
}

QString TReverseTestDlg::deviceName() const
{
    // With no settings, or no [Comm] Port key, port 2 is used, so the name handed on is "COM2".
    const int port = FSettings ? FSettings->readInteger("Comm", "Port", 2) : 2;
    return serialDeviceName(QStringLiteral("COM%1").arg(port), FSettings.get());
}

void TReverseTestDlg::openPort()
{
    // Reset on each open so that the first finished echo of a session shows the waiting text with
    // no arrows.
    FArrowGroups = 0;
    const QString device = deviceName();
    FPort.setPortName(device);
    FPort.setBaudRate(QSerialPort::Baud9600);
    FPort.setDataBits(QSerialPort::Data8);
    FPort.setParity(QSerialPort::NoParity);
    FPort.setStopBits(QSerialPort::OneStop);
    FPort.setFlowControl(QSerialPort::NoFlowControl);
    // An empty device name counts as a failed open, and the status then shows the device and the
    // port's last error text.
    if (device.isEmpty() || !FPort.open(QIODevice::ReadWrite)) {
        FStatus->setText(LangFormat("sPortOpenError", { device, FPort.errorString() }));
        return;
    }
    FStatus->setText(GetLangText("Waiting"));
}

void TReverseTestDlg::echo()
{
    const QByteArray received = FPort.readAll();
    if (received.isEmpty())
        return;
    FPort.write(received);
    FStatus->setText(GetLangText("RevAndSenddata"));
}

void TReverseTestDlg::sent()
{
    // bytesWritten can fire several times for one echo; only the call that leaves nothing queued
    // beeps and moves the arrow.
    if (FPort.bytesToWrite() > 0)
        return;
    QApplication::beep();
    FStatus->setText(GetLangText("Waiting") + QString(QStringLiteral(">>>")).repeated(FArrowGroups));
    // Cycles through 0 to MaxArrowGroups: after a line with 8 groups (24 arrows) the count wraps
    // to 0, and the next line has none.
    FArrowGroups = (FArrowGroups + 1) % (MaxArrowGroups + 1);
}

void TReverseTestDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The port is reopened only when it is closed; hideEvent closes it, so a dialog shown again
    // opens it anew.
    if (!FPort.isOpen())
        openPort();
}

void TReverseTestDlg::hideEvent(QHideEvent* event)
{
    FPort.close();
    QDialog::hideEvent(event);
}
