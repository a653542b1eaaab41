#pragma once

#include <QDialog>

#include <memory>

class IniFile;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
struct SerialPortChoice;

// Communication settings ("Set parameter"): the mode (RS-232 or TCP/IP; TCP/IP disables the port
// and speed groups), the serial port, the speed and the scale's serial number or address.
// Opening shows SYSTEM.CFG [Comm] Mode, Port, BaudRate and [Profile] Serial No (ScaleNumberField);
// OK writes them, the scale number read from the field's text. Every run reads them when it
// starts, so they take effect at once.
class TCommDlg : public QDialog
{
    Q_OBJECT
public:
    TCommDlg(std::shared_ptr<IniFile> settings, QWidget* parent = nullptr);
    ~TCommDlg() override;

    // Fills the dialog from the settings; systemPorts as SerialPortChoices::systemPorts().
    void load(const QStringList& systemPorts);
    // Shows the dialog with the settings and the system's ports; true when OK stored them.
    bool execute();

    void accept() override;

private:
    void updateGroups();

    std::shared_ptr<IniFile> FSettings;
    QList<SerialPortChoice> FPorts;
    QRadioButton* FRs232;
    QRadioButton* FTcpIp;
    QGroupBox* FPortGroup;
    QGroupBox* FBaudGroup;
    QComboBox* FPort;
    QComboBox* FBaudRate;
    QLineEdit* FSerialNo;
};
