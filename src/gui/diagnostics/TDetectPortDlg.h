#pragma once

#include <QDialog>

#include <array>
#include <memory>

class IniFile;
class PortDetector;
class QLineEdit;
class QPushButton;

// "Detect port": finds the COM port (COM1 to COM4) a scale is attached to by connecting to the
// serial number in the field (1234 when the field holds no number), and offers to make that port
// the link's. The search runs beside the window, which stays usable; Close ends it.
class TDetectPortDlg : public QDialog
{
    Q_OBJECT
public:
    // The serial number shown when SYSTEM.CFG has none (or a negative one).
    static constexpr qint32 DefaultSerialNo = 77343338;

    TDetectPortDlg(std::shared_ptr<IniFile> settings, QWidget* parent = nullptr);
    ~TDetectPortDlg() override;

    // Fills the field from [Profile] Serial No and clears the results.
    void load();
    void startDetect();
    bool detecting() const;
    QString resultText(int port) const;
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
    void portResult(int port, bool found);

    std::shared_ptr<IniFile> FSettings;
    std::unique_ptr<PortDetector> FDetector;
    QLineEdit* FSerialNo;
    std::array<QLineEdit*, 4> FResults {};
    QPushButton* FDetect;
};
