#pragma once

#include "sales/SaleViews.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class SaleGrid;
class SaleGridModel;
class SaleReader;

// A sale detail view: the filter panel, the grid with its grouping and sums, export and the
// column choice. One window class serves the four views; each takes the name of its window
// ("FrmSaleDetailReport", "FrmKestrelSaleDetailReportForm", "FrmSingaporeSaleDetailReport",
// "FrmSingaporeSaleGSTTotalReport") for its texts and its column choice.
class TFrmSaleDetailReport : public QDialog
{
    Q_OBJECT

public:
    // Opens the database of the program folder; throws std::runtime_error when it cannot be read.
    TFrmSaleDetailReport(SaleView view, const QString& programFolder, QWidget* parent = nullptr);
    ~TFrmSaleDetailReport() override;

    // Opens the view modally; a database that cannot be opened is told in a message box.
    static void open(SaleView view, const QString& programFolder, QWidget* parent);

    SaleGridModel* model() const { return FModel.get(); }
    SaleGrid* grid() const { return FGrid; }
    void setPeriod(const QDateTime& from, const QDateTime& to);
    void query();
    // Writes the view's rows to path in the form its extension names, with a cancellable
    // progress dialog; false when nothing was written.
    bool exportTo(const QString& path);

private:
    void chooseExport();
    void chooseColumns();
    void applyColumns();

    const SaleViewDefinition& FView;
    QString FProgramFolder;
    std::shared_ptr<SaleReader> FReader;
    std::unique_ptr<SaleGridModel> FModel;
    QList<bool> FVisible;
    SaleGrid* FGrid = nullptr;
    QDateTimeEdit* FFrom = nullptr;
    QDateTimeEdit* FTo = nullptr;
    QLineEdit* FScale = nullptr;
    QLineEdit* FLfcode1 = nullptr;
    QLineEdit* FLfcode2 = nullptr;
    QLineEdit* FName = nullptr;
    QComboBox* FWeighing = nullptr;
    QCheckBox* FShowStatus = nullptr;
};
