#pragma once

#include "sales/SaleTextReport.h"

#include <QFrame>

class QDateEdit;
class QLineEdit;
class QTimeEdit;

// The sale report's selection panel on the main window: the period, a scale and a PLU number
// range. OK writes SalesR1.txt from the work folder's salelist.txt, opens it and hides the panel;
// Cancel hides it.
class SaleReportPanel : public QFrame
{
    Q_OBJECT

public:
    SaleReportPanel(QWidget* parent = nullptr);

    // Shows the panel with today's period.
    void start(const QString& programFolder, const QString& workDirectory);
    SaleTextReport::Selection selection() const;
    // Writes and opens the report; false (after telling why) when it was not written.
    bool run();

private:
    QString FProgramFolder;
    QString FWorkDirectory;
    QDateEdit* FDate1;
    QTimeEdit* FTime1;
    QDateEdit* FDate2;
    QTimeEdit* FTime2;
    QLineEdit* FScale;
    QLineEdit* FLfcode1;
    QLineEdit* FLfcode2;
};
