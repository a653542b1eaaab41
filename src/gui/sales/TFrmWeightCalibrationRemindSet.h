#pragma once

#include <QDialog>

class QDateEdit;

// The calibration reminder: "Please carry out weight calibration!" and the next calibration date,
// six months ahead; OK writes the date to DB/CalibtrationRemind.dat, closing otherwise leaves it.
class TFrmWeightCalibrationRemindSet : public QDialog
{
    Q_OBJECT

public:
    TFrmWeightCalibrationRemindSet(const QString& programFolder, const QDate& today, QWidget* parent = nullptr);

    // Shows the reminder when it is due (checked once after start-up when the switch is on).
    static void remindIfDue(const QString& programFolder, QWidget* parent);

    QDateEdit* nextDate() const { return FNext; }

private:
    void save();

    QString FProgramFolder;
    QDateEdit* FNext;
};
