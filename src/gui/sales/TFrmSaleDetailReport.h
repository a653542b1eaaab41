#pragma once

#include "sales/SaleViews.h"
#include "sales/central/CentralSettings.h"

#include <QDialog>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class SaleGrid;
class SaleGridModel;
class SaleReader;
struct SaleFilter;
class QTemporaryDir;

// A sale detail view: the filter panel, the grid with its grouping and sums, export and the
// column choice. One window class serves the four views; each takes the name of its window
// ("FrmSaleDetailReport", "FrmKestrelSaleDetailReportForm", "FrmSingaporeSaleDetailReport",
// "FrmSingaporeSaleGSTTotalReport") for its texts and its column choice. The central view
// ("FrmCentralSaleDetailReport") shows the standard columns with the shop of each sale, read from
// the chain's central store of SYSTEM.CFG [Central] at each query, and can be narrowed to a shop.
class TFrmSaleDetailReport : public QDialog
{
    Q_OBJECT

public:
    // Opens the database of the program folder, or for the central view a file for the central
    // store's rows; throws std::runtime_error when it cannot be read or no central store is set.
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

    // Reads the central store's rows of the filter into the view's file, off the window's thread;
    // false after telling the user why not.
    bool fetchCentral(const SaleFilter& filter);

    const SaleViewDefinition& FView;
    QString FProgramFolder;
    std::optional<CentralSettings> FCentral;
    std::unique_ptr<QTemporaryDir> FCentralFolder;
    QString FDatabase;
    std::shared_ptr<SaleReader> FReader;
    std::unique_ptr<SaleGridModel> FModel;
    QList<bool> FVisible;
    SaleGrid* FGrid = nullptr;
    QDateTimeEdit* FFrom = nullptr;
    QDateTimeEdit* FTo = nullptr;
    QLineEdit* FScale = nullptr;
    QLineEdit* FShop = nullptr;
    QLineEdit* FLfcode1 = nullptr;
    QLineEdit* FLfcode2 = nullptr;
    QLineEdit* FName = nullptr;
    QComboBox* FWeighing = nullptr;
    QCheckBox* FShowStatus = nullptr;
};
