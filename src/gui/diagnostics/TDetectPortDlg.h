#pragma once

#include "link/SerialPortChoices.h"

#include <QDialog>
#include <QList>

#include <memory>

class IniFile;
class PortDetector;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// "Detect port": finds the serial port a scale is attached to by connecting to the serial number
// in the field (1234 when the field holds no number): COM1 to COM4, then every other serial port
// the system has (USB adapters), each with a result field. A port that is not there or cannot be
// opened says so. It offers to make the port where a scale answered the link's. The search runs
// beside the window, which stays usable; Close ends it.
class TDetectPortDlg : public QDialog
{
    Q_OBJECT
public:
    // The serial number shown when SYSTEM.CFG has none (or a negative one).
    static constexpr qint32 DefaultSerialNo = 77343338;

    TDetectPortDlg(std::shared_ptr<IniFile> settings, QWidget* parent = nullptr);
    ~TDetectPortDlg() override;

    // Fills the field from [Profile] Serial No, lists the ports (systemPorts as
    // SerialPortChoices::systemPorts(); showing the dialog takes the system's) and clears the results.
    void load(const QStringList& systemPorts);
    void startDetect();
    bool detecting() const;
    // The result field of a port (its SerialPortChoice number); empty for a port not listed.
    QString resultText(int port) const;
    // The caption of a port's row ("COM1 :", "COM5 (/dev/ttyUSB0) :").
    QString portCaption(int port) const;
    int portCount() const { return FPorts.size(); }
    // The field's text as a decimal integer, 1234 when it is not one.
    static qint32 scaleNumberOf(const QString& text);

signals:
    // The search is over (a scale found on the port, or 0).
    void detectFinished(int port);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    int indexOf(int port) const;
    void portResult(int port, int outcome, const QString& detail);

    std::shared_ptr<IniFile> FSettings;
    std::unique_ptr<PortDetector> FDetector;
    QLineEdit* FSerialNo;
    QGridLayout* FGrid;
    QList<SerialPortChoice> FPorts;
    QList<QLabel*> FCaptions;
    QList<QLineEdit*> FResults;
    QPushButton* FDetect;
};
