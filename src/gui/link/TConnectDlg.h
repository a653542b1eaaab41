#pragma once

#include <QDialog>

#include <memory>

class IniFile;
class QLineEdit;

// "Connect to...": the one scale a single-scale transfer talks to. Shows SYSTEM.CFG [Profile]
// Serial No as ScaleNumberField shows it; OK takes the text as an IP address when
// it holds a ".", else as a serial number, and writes the scale number and the mode back.
class TConnectDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int MaximumLength = 15;

    TConnectDlg(std::shared_ptr<IniFile> settings, QWidget* parent = nullptr);

    void load();
    // Shows the dialog; true when OK stored the scale.
    bool execute();
    void accept() override;

private:
    std::shared_ptr<IniFile> FSettings;
    QLineEdit* FSerialNo;
};
