/*
 * Shows one sale view as a grid that can be filtered and grouped, with export and a saved column
 * choice. The constructor picks the database: the program folder's, or for the central view a new
 * temporary file. It builds only the filter fields that the view uses and runs a first query for
 * today. Each query builds a SaleFilter from whichever fields exist; for the central view it first
 * fills the temporary file from the central store, then passes the filter to the model.
 * fetchCentral and exportTo both do their work on a QThread while a local event loop keeps the
 * window responsive.
 */
#include "TFrmSaleDetailReport.h"

#include "SaleGrid.h"
#include "TFrmGridFieldSet.h"

#include "LanguageApply.h"
#include "common/DialogParts.h"
#include "common/UserDialogs.h"

#include "config/CodePage.h"
#include "config/IniFile.h"
#include "config/LanguageTable.h"
#include "config/TConfig.h"
#include "sales/GridFieldConfig.h"
#include "sales/SaleExport.h"
#include "sales/SaleGridModel.h"
#include "sales/SaleReader.h"
#include "sales/central/CentralSnapshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>

#include <atomic>

namespace {

QString databasePath(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("DB/TESSRA.db"));
}

QString columnFile(const QString& programFolder)
{
    return QDir(programFolder).filePath(QString::fromLatin1(GridFieldConfig::FileName));
}

// Only the central view needs settings. For it, missing settings throw, which makes the
// constructor throw and open() report the message.
std::optional<CentralSettings> centralFor(SaleView view)
{
    if (view != SaleView::Central)
        return std::nullopt;
    auto settings = CentralSettings::read(GetConfig().file());
    if (!settings)
        throw std::runtime_error(GetLangText("sCentralNotSet").toStdString());
    return settings;
}

// The central view's rows live in a file of the window's own, made anew for each window.
std::unique_ptr<QTemporaryDir> centralFolderFor(const std::optional<CentralSettings>& central)
{
    if (!central)
        return nullptr;
    auto folder = std::make_unique<QTemporaryDir>();
    if (!folder->isValid())
        throw std::runtime_error(folder->errorString().toStdString());
    // The snapshot database is created in the temporary folder before the reader opens it; the
    // folder and its file are removed along with the window.
    CentralSnapshot::prepare(folder->filePath(QStringLiteral("central.db")));
    return folder;
}

} // namespace

// The initialisers run in the header's declaration order, and each one relies on it: settings
// first, then their folder, then the database path from that folder, then the reader and the model
// on that path.
TFrmSaleDetailReport::TFrmSaleDetailReport(SaleView view, const QString& programFolder, QWidget* parent)
    : QDialog(parent)
    , FView(saleView(view))
    , FProgramFolder(programFolder)
    , FCentral(centralFor(view))
    , FCentralFolder(centralFolderFor(FCentral))
    , FDatabase(FCentralFolder ? FCentralFolder->filePath(QStringLiteral("central.db")) : databasePath(programFolder))
    , FReader(std::make_shared<SaleReader>(FDatabase))
    , FModel(std::make_unique<SaleGridModel>(FReader))
{
    setObjectName(QString::fromLatin1(FView.section));
    setWindowTitle(FView.windowCaption());
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // GstTotal is the only view without the PLU code and name fields. Kestrel has neither the
    // scale nor those fields, but gets a weighing type choice and a status switch.
    const bool detail = view != SaleView::GstTotal;
    const bool kestrel = view == SaleView::Kestrel;

    auto* panel = new QGridLayout;
    FFrom = DialogParts::named<QDateTimeEdit>(this, "dtpFrom");
    FTo = DialogParts::named<QDateTimeEdit>(this, "dtpTo");
    for (QDateTimeEdit* edit : { FFrom, FTo }) {
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        edit->setCalendarPopup(true);
    }
    panel->addWidget(DialogParts::named<QLabel>(this, "FromLBL", QStringLiteral("SaleTime:")), 0, 0);
    panel->addWidget(FFrom, 0, 1);
    panel->addWidget(DialogParts::named<QLabel>(this, "ToLBL", QStringLiteral("To:")), 0, 2);
    panel->addWidget(FTo, 0, 3);
    if (!kestrel) {
        FScale = DialogParts::named<QLineEdit>(this, "edtScaleNo");
        panel->addWidget(DialogParts::named<QLabel>(this, "ScaleNoLBL", QStringLiteral("Scale IP:")), 0, 4);
        panel->addWidget(FScale, 0, 5);
    }
    if (FCentral) {
        FShop = DialogParts::named<QLineEdit>(this, "edtShop");
        panel->addWidget(DialogParts::named<QLabel>(this, "ShopLBL", QStringLiteral("Shop:")), 1, 4);
        panel->addWidget(FShop, 1, 5);
    }
    if (detail && !kestrel) {
        FLfcode1 = DialogParts::named<QLineEdit>(this, "LFCode1Ed");
        FLfcode2 = DialogParts::named<QLineEdit>(this, "LFCode2Ed");
        for (QLineEdit* edit : { FLfcode1, FLfcode2 }) {
            // Each code accepts up to nine digits and may be left empty.
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), edit));
            edit->setMaximumWidth(90);
        }
        auto* range = new QHBoxLayout;
        range->addWidget(FLfcode1);
        range->addWidget(new QLabel(QStringLiteral("-"), this));
        range->addWidget(FLfcode2);
        FName = DialogParts::named<QLineEdit>(this, "edtPluName");
        panel->addWidget(DialogParts::named<QLabel>(this, "LFCodeLBL", QStringLiteral("LFCode:")), 1, 0);
        panel->addLayout(range, 1, 1);
        panel->addWidget(DialogParts::named<QLabel>(this, "Label1", QStringLiteral("PlU Name:")), 1, 2);
        panel->addWidget(FName, 1, 3);
    }
    if (kestrel) {
        FWeighing = DialogParts::named<QComboBox>(this, "cbbDataType");
        // The item order must match SaleFilter::Weighing, because query() casts the current index
        // straight to it.
        FWeighing->addItems({ GetLangText("sAll"), GetLangText("sErrWeight"), GetLangText("sNormal") });
        FShowStatus = DialogParts::named<QCheckBox>(this, "CheckBox1", QStringLiteral("Show the status column"));
        panel->addWidget(DialogParts::named<QLabel>(this, "lbldatatype", QStringLiteral("Data type:")), 1, 0);
        panel->addWidget(FWeighing, 1, 1);
        panel->addWidget(FShowStatus, 1, 3);
        // Toggling the status switch only re-applies the columns; it runs no new query.
        connect(FShowStatus, &QCheckBox::toggled, this, &TFrmSaleDetailReport::applyColumns);
    }
    // The empty seventh column takes the spare width, which keeps the fields packed to the left.
    panel->setColumnStretch(6, 1);

    auto* queryButton = DialogParts::named<QPushButton>(this, "Button1", QStringLiteral("Query"));
    auto* closeButton = DialogParts::named<QPushButton>(this, "Button2", QStringLiteral("Close"));
    auto* exportButton = DialogParts::named<QPushButton>(this, "Button3", QStringLiteral("Export"));
    auto* columnsButton = DialogParts::named<QPushButton>(this, "btnFieldSet", QStringLiteral("Columns..."));
    queryButton->setDefault(true);
    connect(queryButton, &QPushButton::clicked, this, &TFrmSaleDetailReport::query);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(exportButton, &QPushButton::clicked, this, &TFrmSaleDetailReport::chooseExport);
    connect(columnsButton, &QPushButton::clicked, this, &TFrmSaleDetailReport::chooseColumns);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : { queryButton, exportButton, columnsButton, closeButton })
        buttons->addWidget(button);
    buttons->addStretch(1);

    auto* top = new QHBoxLayout;
    top->addLayout(panel, 1);
    top->addLayout(buttons);

    FGrid = new SaleGrid(FModel.get(), this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(FGrid, 1);

    const IniFile columns(columnFile(programFolder));
    // The saved column choice is read once here; chooseColumns() updates it and saves it.
    FVisible = GridFieldConfig::load(columns, FView);
    ApplyLanguage(this);
    setPeriod(QDateTime(QDate::currentDate(), QTime(0, 0, 0)), QDateTime(QDate::currentDate(), QTime(23, 59, 59)));
    // The central view shows its columns, empty, also when the store cannot be read; after a
    // failed query any view keeps the rows of its last one.
    if (FCentral)
        FModel->setQuery(SaleQuery(FView.view, SaleFilter::today(QDate::currentDate())));
    // The first query uses the full period of today that was just set.
    query();
    resize(1100, 640);
}

TFrmSaleDetailReport::~TFrmSaleDetailReport() = default;

void TFrmSaleDetailReport::open(SaleView view, const QString& programFolder, QWidget* parent)
{
    std::unique_ptr<TFrmSaleDetailReport> window;
    try {
        window = std::make_unique<TFrmSaleDetailReport>(view, programFolder, parent);
    } catch (const std::exception& error) {
        const QString where = view == SaleView::Central ? QString() : QDir::toNativeSeparators(databasePath(programFolder)) + QStringLiteral(": ");
        UserDialogs::message(parent, UserDialogs::Kind::Error, saleView(view).windowCaption(), where + QString::fromUtf8(error.what()));
        return;
    }
    window->exec();
}

void TFrmSaleDetailReport::setPeriod(const QDateTime& from, const QDateTime& to)
{
    FFrom->setDateTime(from);
    FTo->setDateTime(to);
}

void TFrmSaleDetailReport::query()
{
    // Fields that this view does not build stay null, so their filter members keep the defaults of
    // SaleFilter.
    SaleFilter filter;
    filter.from = FFrom->dateTime();
    filter.to = FTo->dateTime();
    if (FScale)
        filter.scale = CodePage::fromText(FScale->text().trimmed());
    if (FLfcode1) {
        filter.lfcodeFirst = FLfcode1->text();
        filter.lfcodeLast = FLfcode2->text();
        filter.pluName = CodePage::fromText(FName->text());
    }
    if (FWeighing)
        filter.weighing = static_cast<SaleFilter::Weighing>(FWeighing->currentIndex());
    if (FCentral) {
        if (!fetchCentral(filter))
            return;
        // For the central view the rows have just been copied into the window's own file, and the
        // filter applied to that copy comes from viewFilter.
        filter = CentralSnapshot::viewFilter(filter);
    }
    // The grouping is read before setQuery and set again after it, so the user's grouping carries
    // over to the new rows.
    const QList<int> grouping = FModel->grouping();
    try {
        FModel->setQuery(SaleQuery(FView.view, filter));
        FModel->setGrouping(grouping);
    } catch (const std::exception& error) {
        UserDialogs::message(this, UserDialogs::Kind::Error, windowTitle(), QString::fromUtf8(error.what()));
    }
    // Columns are applied even after a failed query.
    applyColumns();
}

bool TFrmSaleDetailReport::fetchCentral(const SaleFilter& filter)
{
    // The shop text is read and converted before the thread starts, because Qt widgets must be
    // used only on their own thread.
    const QByteArray shop = CodePage::fromText(FShop->text().trimmed());
    QString error;
    // The lambda captures by reference, which is sound because this function waits for the thread
    // before returning. Only the first line of an error message is kept.
    QThread* worker = QThread::create([&] {
        try {
            CentralSnapshot::fill(*FCentral, filter, shop, FDatabase);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what()).section(QLatin1Char('\n'), 0, 0);
        }
    });
    // Disabling the window blocks input, such as a second query, while the local event loop keeps
    // it painting.
    setEnabled(false);
    QEventLoop loop;
    // finished is emitted from the worker thread, so the quit is queued to this thread and still
    // reaches loop.exec() if the worker ends before the loop starts.
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    // wait() ensures the thread has fully ended before it is deleted.
    worker->wait();
    delete worker;
    setEnabled(true);
    if (error.isEmpty())
        return true;
    UserDialogs::message(this, UserDialogs::Kind::Error, windowTitle(), error);
    return false;
}

void TFrmSaleDetailReport::applyColumns()
{
    // The status switch shows the status column on top of the saved choice without changing
    // FVisible, so unchecking it brings back the saved state. FShowStatus exists only in the
    // Kestrel view.
    QList<bool> shown = FVisible;
    const int status = FView.indexOf("Status");
    if (status >= 0 && FShowStatus && FShowStatus->isChecked())
        shown[status] = true;
    FGrid->setVisibleColumns(shown);
}

void TFrmSaleDetailReport::chooseColumns()
{
    TFrmGridFieldSet dialog(FView, FVisible, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    FVisible = dialog.visible();
    IniFile file(columnFile(FProgramFolder));
    // A failed save is reported, but the new choice is still applied in this window.
    if (!GridFieldConfig::save(file, FView, FVisible))
        UserDialogs::message(this, UserDialogs::Kind::Error, windowTitle(), file.lastError());
    applyColumns();
}

void TFrmSaleDetailReport::chooseExport()
{
    const QString path = UserDialogs::saveFileName(this, windowTitle(), QString(),
                                                   QStringLiteral("xlsx (*.xlsx);;html (*.htm);;xml (*.xml);;txt (*.txt)"));
    if (!path.isEmpty())
        exportTo(path);
}

bool TFrmSaleDetailReport::exportTo(const QString& path)
{
    // The format comes from the path's extension; an unknown extension is reported with just the
    // path.
    const auto format = SaleExport::formatFor(path);
    if (!format) {
        UserDialogs::message(this, UserDialogs::Kind::Error, windowTitle(), QDir::toNativeSeparators(path));
        return false;
    }
    QProgressDialog progress(QDir::toNativeSeparators(path), GetLangText("sButtonCancel"), 0, 100, this);
    progress.setWindowModality(Qt::WindowModal);
    // The dialog appears only when the export takes longer than 400 ms.
    progress.setMinimumDuration(400);
    std::atomic<bool> cancelled = false;
    // The atomic flag is set on this thread by Cancel and read by the worker's progress callback.
    connect(&progress, &QProgressDialog::canceled, this, [&cancelled] { cancelled = true; });

    // The export reads on a connection of its own, off the window's thread.
    const SaleQuery query = FModel->query();
    const QList<int> grouping = FModel->grouping();
    const QList<bool> visible = FVisible;
    const QString database = FDatabase;
    SaleExport::Result result;
    // Query, grouping, flags and database path are copied into the lambda, so the worker never
    // touches the model. Path, format, result and the progress objects are captured by reference
    // and stay valid because this function waits for the thread.
    QThread* worker = QThread::create([&, query, grouping, visible, database] {
        try {
            SaleReader reader(database);
            SaleExport exporter(reader, query, grouping, visible);
            result = exporter.write(path, *format, [&progress, &cancelled](qint64 done, qint64 total) {
                // For example, 250 done of 1000 gives 25; a zero total gives 100.
                const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
                // The dialog lives on the window's thread, so its value is set through a queued
                // call rather than directly from the worker.
                QMetaObject::invokeMethod(&progress, [&progress, percent] { progress.setValue(percent); }, Qt::QueuedConnection);
                // Returning false tells the exporter to stop once Cancel has been pressed.
                return !cancelled.load();
            });
        } catch (const std::exception& error) {
            result.error = QString::fromUtf8(error.what());
        }
    });
    QEventLoop loop;
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    worker->wait();
    delete worker;
    // reset() closes the progress dialog before any error message appears.
    progress.reset();
    // A cancelled export shows no message.
    if (!result.written && !result.cancelled)
        UserDialogs::message(this, UserDialogs::Kind::Error, windowTitle(),
                             QDir::toNativeSeparators(path) + QStringLiteral(": ") + GetLangText("sFileWriteError") + QStringLiteral(": ") + result.error);
    return result.written;
}
