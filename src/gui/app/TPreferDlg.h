#pragma once

#include "app/Preferences.h"

#include <QDialog>
#include <QString>

#include <array>
#include <memory>

class IniFile;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QTableWidget;

// "Preferences": the work folder, display and LFZK options, the user weight unit texts, the
// scale font faces, the schedule, the TCP/IP exchange, FTP and the external programs, in one
// tabbed dialog. Opening reads every value from SYSTEM.CFG; OK checks the schedule (an update
// repeated more often than every 30 s is refused and the dialog stays open), writes every value
// back (the FTP password enciphered) and tells the main window through applied(); Cancel
// changes nothing.
class TPreferDlg : public QDialog
{
    Q_OBJECT
public:
    enum Tab { General, Users, WeightUnit, ScaleFonts, Schedule, TcpIp, Ftp, ExternalProgram, TabCount };

    TPreferDlg(std::shared_ptr<IniFile> settings, QString programFolder, QWidget* parent = nullptr);

    // Reads every value into the controls and shows the tabs of the installation.
    // exchangeClientsReady: the FTP and TCP clients could be made at start-up.
    void load(const QByteArray& languageCode, const QByteArray& area, bool showTraceCode, bool exchangeClientsReady = true);
    // The values the controls hold.
    Preferences values() const;
    QTabWidget* tabs() const { return FTabs; }
    // Whether the tab is shown for this installation.
    bool tabShown(Tab tab) const;
    void showTab(Tab tab);

    void accept() override;

signals:
    // OK stored these values; the full-code option changed when fullCodeChanged.
    void applied(const Preferences& values, bool fullCodeChanged);

private:
    QWidget* generalTab();
    QWidget* weightUnitTab();
    QWidget* scaleFontsTab();
    QWidget* scheduleTab();
    QWidget* tcpipTab();
    QWidget* ftpTab();
    QWidget* externalProgramTab();
    void chooseDirectory(QLineEdit* field);
    void browseProgram(QLineEdit* field);
    void executeProgram(QLineEdit* field);
    void showSample();

    struct JobControls {
        QCheckBox* enabled = nullptr;
        QSpinBox* hour = nullptr;
        QSpinBox* minute = nullptr;
        QCheckBox* repeat = nullptr;
        QSpinBox* minutes = nullptr;
        QSpinBox* seconds = nullptr; // update jobs only
    };

    std::shared_ptr<IniFile> FSettings;
    QString FProgramFolder;
    QByteArray FLanguageCode;
    Preferences FLoaded;
    QTabWidget* FTabs;
    std::array<QWidget*, TabCount> FPages {};
    std::array<bool, TabCount> FShown {};

    QLineEdit* FWorkDir;
    QSpinBox* FDecimal;
    QCheckBox* FFullCode;
    QComboBox* FRebateWay;
    QComboBox* FHotkeyWay;
    QCheckBox* FFilterPlu;
    QLabel* FTraceCodeLabel;
    QLineEdit* FTraceCodeDir;
    QWidget* FTraceCodeButton;
    QSpinBox* FParallel;
    QTableWidget* FUnits;
    // The faces the lists showed after loading: a face that is not installed shows as another
    // one, and the stored name stays unless the operator chose a face.
    QString FShownSbcsFace;
    QString FShownDbcsFace;
    QFontComboBox* FSbcsFace;
    QComboBox* FSbcsWeight;
    QFontComboBox* FDbcsFace;
    QComboBox* FDbcsWeight;
    QLabel* FSample;
    QWidget* FDbcsGroup;
    std::array<JobControls, TimedJobCount> FJobs;
    QCheckBox* FAutoUpdate;
    QCheckBox* FUseTcpip;
    QLineEdit* FTcpAddress;
    QSpinBox* FTcpPort;
    QCheckBox* FUseFtp;
    QLineEdit* FFtpHost;
    QSpinBox* FFtpPort;
    QLineEdit* FFtpUser;
    QLineEdit* FFtpPassword;
    QLineEdit* FFtpDir;
    QComboBox* FFtpMode;
    QCheckBox* FStartExternal;
    QLineEdit* FApp1;
    QLineEdit* FApp2;
};
