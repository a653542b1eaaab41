/*
 * Builds the one-field "Connect to..." dialog, which edits the stored scale number and derives the
 * link mode from what is typed. execute calls load before exec, so the field always starts from
 * the current settings.
 */
#include "TConnectDlg.h"

#include "ScaleNumberField.h"

#include "common/DialogParts.h"
#include "common/UserDialogs.h"

#include "config/IniFile.h"
#include "config/LanguageTable.h"
#include "link/ScaleNumber.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TConnectDlg::TConnectDlg(std::shared_ptr<IniFile> settings, QWidget* parent)
    : QDialog(parent)
    , FSettings(std::move(settings))
{
    setObjectName(QStringLiteral("ConnectDlg"));
    setWindowTitle(QStringLiteral("Connect to..."));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* label = new QLabel(QStringLiteral("Serial No.:"), this);
    label->setObjectName(QStringLiteral("lblSerialNo"));
    FSerialNo = new QLineEdit(this);
    FSerialNo->setObjectName(QStringLiteral("edtSerialNo"));
    FSerialNo->setMaxLength(MaximumLength);
    // Wide enough for the longest dotted address plus a margin; that address is exactly
    // MaximumLength, 15 characters.
    FSerialNo->setMinimumWidth(FSerialNo->fontMetrics().horizontalAdvance(QStringLiteral("255.255.255.255")) + 16);
    label->setBuddy(FSerialNo);

    auto* buttons = DialogParts::okCancelButtons(this);

    auto* field = new QHBoxLayout;
    field->addWidget(label);
    field->addWidget(FSerialNo, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(field);
    layout->addWidget(buttons);
}

void TConnectDlg::load()
{
    // The stored mode picks how the number is shown; mode 1 means TCP/IP.
    const bool tcpIp = FSettings && FSettings->readInteger("Comm", "Mode", 0) == 1;
    const qint32 serialNo = FSettings ? FSettings->readInteger("Profile", "Serial No", DefaultScaleNo) : DefaultScaleNo;
    FSerialNo->setText(ScaleNumberField::text(serialNo, tcpIp));
}

bool TConnectDlg::execute()
{
    load();
    return exec() == QDialog::Accepted;
}

void TConnectDlg::accept()
{
    if (FSettings) {
        // Unlike the communication dialog, this one sets the mode from the text: a dot writes mode
        // 1 (TCP/IP), any other text writes mode 0.
        const bool isIP = ScaleNumberField::isAddress(FSerialNo->text());
        FSettings->beginBatch();
        FSettings->writeInteger("Profile", "Serial No", ScaleNumberField::number(FSerialNo->text()));
        FSettings->writeInteger("Comm", "Mode", isIP ? 1 : 0);
        // A failed write keeps the dialog open with the error; without settings, OK only closes
        // the dialog.
        if (!FSettings->commitBatch()) {
            UserDialogs::message(this, UserDialogs::Kind::Error, windowTitle(),
                                 GetLangText("sSettingsWriteError") + QStringLiteral("\n") + FSettings->lastError());
            return;
        }
    }
    QDialog::accept();
}
