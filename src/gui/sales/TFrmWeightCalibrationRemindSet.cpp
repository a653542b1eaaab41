/*
 * Asks the user to calibrate the scale and to pick the next calibration date, which
 * CalibrationReminder proposes from today and stores on OK. remindIfDue() is the entry point: it
 * asks CalibrationReminder whether a reminder is due today, and only then shows the dialog
 * modally.
 */
#include "TFrmWeightCalibrationRemindSet.h"

#include "LanguageApply.h"
#include "common/DialogParts.h"
#include "common/UserDialogs.h"

#include "sales/CalibrationReminder.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFrmWeightCalibrationRemindSet::TFrmWeightCalibrationRemindSet(const QString& programFolder, const QDate& today, QWidget* parent)
    : QDialog(parent)
    , FProgramFolder(programFolder)
    , FNext(DialogParts::named<QDateEdit>(this, "dtpNextTime"))
{
    setObjectName(QStringLiteral("FrmWeightCalibrationRemindSet"));
    setWindowTitle(QStringLiteral("Calibration reminder"));
    auto* tip = DialogParts::named<QLabel>(this, "lblTip", QStringLiteral("Please carry out weight calibration!"));
    QFont large = tip->font();
    // The tip is shown bold, at twice the default point size.
    large.setPointSize(large.pointSize() * 2);
    large.setBold(true);
    tip->setFont(large);
    tip->setProperty("tag", -1); // keeps its large font when the form font is applied
    tip->setAlignment(Qt::AlignCenter);
    FNext->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    FNext->setCalendarPopup(true);
    FNext->setDate(CalibrationReminder::proposedDate(today));
    auto* ok = DialogParts::named<QPushButton>(this, "Button1", QStringLiteral("OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TFrmWeightCalibrationRemindSet::save);

    auto* next = new QHBoxLayout;
    next->addWidget(DialogParts::named<QLabel>(this, "lblNextTime", QStringLiteral("Next calibration time:")));
    next->addWidget(FNext);
    next->addStretch(1);
    next->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tip);
    layout->addSpacing(12);
    layout->addLayout(next);
    ApplyLanguage(this);
}

void TFrmWeightCalibrationRemindSet::save()
{
    QString error;
    // On a failed save the error is shown and the dialog stays open, so the user can try again or
    // close it.
    if (!CalibrationReminder::save(FProgramFolder, FNext->date(), &error)) {
        UserDialogs::message(this, UserDialogs::Kind::Error, windowTitle(), error);
        return;
    }
    accept();
}

void TFrmWeightCalibrationRemindSet::remindIfDue(const QString& programFolder, QWidget* parent)
{
    // The same date is used for the due check and for the proposed next date.
    const QDate today = QDate::currentDate();
    if (!CalibrationReminder::due(programFolder, today))
        return;
    TFrmWeightCalibrationRemindSet dialog(programFolder, today, parent);
    dialog.exec();
}
