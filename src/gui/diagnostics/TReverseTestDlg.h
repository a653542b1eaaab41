#pragma once

#include <QDialog>
#include <QSerialPort>

#include <memory>

class IniFile;
class QLabel;

// "Reverse test": while the dialog is shown, the configured serial port (COM and SYSTEM.CFG
// [Comm] Port, 9600 baud, 8 data bits, no parity) echoes every block it receives, so a cable and
// a scale's serial side can be tried with a loop-back. The status line says what happens; each
// time an echo has gone out the program beeps and a growing arrow shows it is still waiting.
class TReverseTestDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int MaxArrowGroups = 8;

    TReverseTestDlg(std::shared_ptr<IniFile> settings, QWidget* parent = nullptr);

    QString statusText() const;
    bool portOpen() const { return FPort.isOpen(); }
    // The device of the configured port.
    QString deviceName() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void openPort();
    void echo();
    void sent();

    std::shared_ptr<IniFile> FSettings;
    QSerialPort FPort;
    QLabel* FStatus;
    int FArrowGroups = 0;
};
