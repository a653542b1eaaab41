/*
 * Builds the function-settings dialog as one scrolling page of five groups, each control bound by
 * a key to the FunctionPage held in FPage. Every control's change signal writes into FPage unless
 * FFilling is set. showControls, showBarcode, showDetails and applyRules raise FFilling while they
 * push FPage into the controls, so filling never writes back. prepare must run before the window
 * is shown: it takes the visibility rules for FLastScaleKind, hides what they exclude, repacks the
 * grids with reflow and shows the page from FunctionEditor::open. The barcode group edits
 * FPage.Barcode one position at a time, and done writes the page through FunctionEditor::close,
 * staying open when that fails.
 */
#include "TSetFunForm.h"

#include "LanguageApply.h"
#include "TFrmOtherBarCodeSet.h"
#include "common/DialogParts.h"
#include "common/UserDialogs.h"

#include "app/LangFormat.h"
#include "config/CodePage.h"
#include "config/IniFile.h"
#include "config/LanguageTable.h"
#include "config/SystemSettings.h"
#include "function/CustomBarcodeEditing.h"
#include "function/FunctionEditor.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QVBoxLayout>

using DialogParts::named;

namespace {

// Caption-and-control pairs per row; each pair takes two grid columns, so a full row spans six.
constexpr int kPairsPerRow = 3;
// Single check boxes per row, in both the check flow and the option flow.
constexpr int kChecksPerRow = 3;
// Weight-unit boxes per row.
constexpr int kUnitsPerRow = 7;
// FGroups is filled in the order basic, advanced, weight unit, barcode, security, and the create
// calls below index it the same way.
constexpr int kGroupCount = 5;

// A text of the editor: [Strings] "lngstr" + index, or the English text when the language file
// has none.
QString functionText(int index, const char* english)
{
    // index must lie inside FunctionDefaultTexts. Texts 1..5 are the group titles and text 0 is
    // the caption of the factory-settings tab.
    const QByteArray raw = systemSettings().FunctionDefaultTexts[static_cast<size_t>(index)];
    // A text equal to its own key counts as missing: "lngstr7" for index 7 gives the English "Date
    // format:".
    if (raw.isEmpty() || raw == "lngstr" + QByteArray::number(index))
        return QString::fromUtf8(english);
    return CodePage::toText(raw);
}

// The items of a list from a language text of "|"-separated items, or the English ones.
QStringList listItems(const char* key, const QStringList& english)
{
    const QString text = GetLangText(key);
    const QStringList items = text.split(QLatin1Char('|'));
    // A missing translation (the key comes back unchanged) or a different item count falls back to
    // English, because choice lists store the item index. For example, four paper types against
    // the five English ones give the English list.
    return text == QLatin1String(key) || items.size() != english.size() ? english : items;
}

// BarcodeLengthMessage: the built-in text is Chinese whatever the installation's page.
QString barcodeLengthMessage()
{
    const QByteArray raw = systemSettings().BarcodeLengthMessage;
    // The stored text is compared, as bytes, with the GBK form of the built-in message. Only that
    // exact text is decoded as GBK; anything else uses the installation's code page. MaxDigits
    // then fills the number's place.
    const QString text = raw == CodePage::textToGbk(u"条码总长度超过%d位,请重新调整") ? CodePage::gbkToText(raw) : CodePage::toText(raw);
    return FormatIndexed(text, { QString::number(CustomBarcodeEditing::MaxDigits) });
}

BarcodeElementTable elementTable()
{
    return BarcodeElementTable::fromSettings(systemSettings());
}

// text -1 uses english as the caption exactly as it stands, without a function text.
struct CheckText {
    const char* key;
    const char* name;
    int text; // index of the function text; -1: the control's own caption
    const char* english;
};

// Table order is the order in which the check flow lays out the boxes; key binds each box to the
// page.
const CheckText kBasicChecks[] = {
    { "Print Background", "chkPrintBackground", 25, "Print background" },
    { "Print weight unit of unit price", "chkUnitOfPrice", 26, "Print weight unit of unit price" },
    { "Print weight unit of weight", "chkUnitOfWeight", 27, "Print weight unit of weight" },
    { "Print Time", "chkPrintTime", 28, "Print time" },
    { "Use extended hotkey", "chkExtHotkey", 29, "Use extended hotkey" },
    { "Print rebate mark", "chkRebateMark", 30, "Print discount mark" },
    { "Use original price", "chkOriginalPrice", 31, "Use original price in barcode" },
    { "Print quantity", "chkPrintQuantity", 32, "Print quantity" },
    { "Update time", "chkUpdateTime", 33, "Update time when connect to PC" },
    { "Anti-wind", "chkAntiWind", 34, "Anti-wind" },
    { "Auto Name Width", "chkAutoNameWidth", 35, "Auto name width" },
    { "Total price discount", "chkTotalDiscount", 36, "Total price discount" },
    { "Use new shelf mode", "chkNewShelf", 37, "Use new shelf mode" },
    { "Lock price", "chkLockPrice", 38, "Lock price" },
    { "Rebate to 23 department", "chkRebate23", 39, "Rebate to 23 department" },
    { "No gap label", "chkNoGapLabel", 40, "No gap label" },
    { "Use Ext Shelf Time", "chkExtShelfTime", 41, "Use extended shelf time" },
    { "Use Message2", "chkUseMessage2", 42, "Use Msg1 and  msg2" },
    { "Allow zero price Rejigger", "chkZeroPrice", 43, "Allow print zero price" },
    { "Prohibit printing EAN-13 code", "chkNoEan13", 44, "Prohibit printing EAN-13 code" },
    { "Non print after enter price", "chkNoPrintAfterPrice", 45, "Non print after enter price" },
    { "DispUnitItem", "ChkDispUnitItem", -1, "Show units in the total and unit price columns" },
    { "Long Press ChangePrice", "ChkChangePrice", -1, "Long press the price key to change the price permanently" },
};

// password is the key of both the password caption and its field, so the rules hide them together;
// field is the field's object name.
struct Lock {
    const char* key;
    const char* name;
    int text;
    const char* english;
    const char* password;
    const char* field;
};

const Lock kLocks[] = {
    { "Lock system function", "chkLockSystem", 52, "Lock system function", "UnLock system password", "edtSystemPassword" },
    { "Lock account function", "chkLockAccount", 53, "Lock account function", "UnLock account password", "edtAccountPassword" },
    { "Lock discount function", "chkLockDiscount", 54, "Lock discount function", "UnLock discount password",
      "edtDiscountPassword" },
    { "Lock PLU edit function", "chkLockPluEdit", 55, "Lock PLU edit function", "UnLock PLU edit password",
      "edtPluEditPassword" },
    { "Lock change price function", "chkLockChangePrice", 56, "Lock change price function", "UnLock change price password",
      "edtChangePricePassword" },
    { "Lock tare function", "chkLockTare", 57, "Lock tare function", "UnLock tare password", "edtTarePassword" },
};

} // namespace

TSetFunForm::TSetFunForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SetFunForm"));
    setWindowTitle(QStringLiteral("Set function"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    FTab = named<QTabBar>(this, "TabSet1");
    // A single tab; prepare and loadFactoryValues set its text to name the page shown.
    FTab->addTab(QString());
    FTab->setDrawBase(true);

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("pnlPage"));
    auto* pageLayout = new QVBoxLayout(page);
    const char* const groupNames[kGroupCount] = { "grpBasic", "grpAdvanced", "grpWeightUnit", "grpSetBarCode", "grpSecurity" };
    const char* const groupTitles[kGroupCount] = { "&Basic", "&Advanced", "&Weight Unit", "&Set BarCode 99", "&Security" };
    for (int i = 0; i < kGroupCount; ++i) {
        FGroups[i] = named<QGroupBox>(page, groupNames[i]);
        // Titles use function texts 1..5, so group i takes index i + 1.
        FGroups[i]->setTitle(functionText(i + 1, groupTitles[i]));
        pageLayout->addWidget(FGroups[i]);
    }
    pageLayout->addStretch(1);
    // Each create call appends its flows to FFlows; reflow below packs them while every control is
    // still visible.
    createBasic(FGroups[0]);
    createAdvanced(FGroups[1]);
    createWeightUnits(FGroups[2]);
    createBarcode(FGroups[3]);
    createSecurity(FGroups[4]);

    FScroll = named<QScrollArea>(this, "ScrollBox1");
    FScroll->setWidget(page);
    FScroll->setWidgetResizable(true);
    FScroll->setFrameShape(QFrame::NoFrame);

    auto* exportButton = named<QPushButton>(this, "btnExport", QStringLiteral("Export..."));
    auto* loadButton = named<QPushButton>(this, "btnLoad", QStringLiteral("Load..."));
    auto* defaultButton = named<QPushButton>(this, "btnDefault", QStringLiteral("default setting"));
    auto* downloadButton = named<QPushButton>(this, "btnDownload", QStringLiteral("Download SetFun"));
    auto* uploadButton = named<QPushButton>(this, "btnUpload", QStringLiteral("upload SetFun"));
    connect(downloadButton, &QPushButton::clicked, this, &TSetFunForm::requestDownload);
    auto* closeButton = named<QPushButton>(this, "btnClose", QStringLiteral("&Close"));
    connect(uploadButton, &QPushButton::clicked, this, &TSetFunForm::requestUpload);
    connect(exportButton, &QPushButton::clicked, this, &TSetFunForm::exportPage);
    connect(loadButton, &QPushButton::clicked, this, &TSetFunForm::loadPage);
    connect(defaultButton, &QPushButton::clicked, this, &TSetFunForm::loadFactoryValues);
    // Close accepts, which runs done and so writes the page before the window closes.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(exportButton);
    buttons->addWidget(loadButton);
    buttons->addWidget(defaultButton);
    buttons->addStretch(1);
    buttons->addWidget(downloadButton);
    buttons->addWidget(uploadButton);
    buttons->addWidget(closeButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FTab);
    layout->addWidget(FScroll, 1);
    layout->addLayout(buttons);

    // One extended-barcode window, made once and reused on each click.
    FExtended = new TFrmOtherBarCodeSet(this);
    reflow();
    // Called last, once every named child exists.
    ApplyLanguage(this);
}

void TSetFunForm::reflow()
{
    // Every widget is first taken out of the grid, so cells hidden since the last pass leave no
    // gap.
    for (const Flow& flow : std::as_const(FFlows)) {
        for (const QList<QWidget*>& cell : flow.cells) {
            for (QWidget* widget : cell)
                flow.grid->removeWidget(widget);
        }
        int index = 0;
        for (const QList<QWidget*>& cell : flow.cells) {
            // A cell is skipped when its last widget, the control, is hidden; applyRules hides the
            // caption along with it.
            if (cell.last()->isHidden())
                continue;
            const int row = index / flow.perRow;
            // Cells are packed by visible index. In a pair flow with three per row, the fifth
            // visible cell (index 4) goes to row 1, with its caption at column 2 and its control
            // at column 3.
            const int column = static_cast<int>(cell.size()) * (index % flow.perRow);
            for (qsizetype i = 0; i < cell.size(); ++i)
                flow.grid->addWidget(cell[i], row, column + static_cast<int>(i));
            ++index;
        }
        // The group's size hint has changed, so the scroll page is told to recompute its geometry.
        flow.grid->parentWidget()->updateGeometry();
    }
}

QLabel* TSetFunForm::caption(QWidget* parent, const char* key, const char* name, int text, const char* english)
{
    auto* label = named<QLabel>(parent, name, text >= 0 ? functionText(text, english) : QString::fromUtf8(english));
    // Stored under the control's key so applyRules can hide a caption together with its control.
    FCaptions.insert(key, label);
    return label;
}

void TSetFunForm::bindCheck(QCheckBox* box, const char* key)
{
    FControls.insert(key, box);
    // The key is copied into a QByteArray that the lambda owns.
    const QByteArray bound(key);
    connect(box, &QCheckBox::toggled, this, [this, bound](bool on) {
        // FFilling is set while the controls are filled from FPage, so ticks set by code are not
        // written back.
        if (!FFilling)
            FPage.setTicked(bound, on);
    });
}

QSpinBox* TSetFunForm::numberBox(QWidget* parent, const char* key, const char* name)
{
    // find must return a binding for the key; its minimum and maximum set the spin box's range.
    const FunctionBindings::Binding* binding = FunctionBindings::find(key);
    auto* box = named<QSpinBox>(parent, name);
    box->setRange(binding->minimum, binding->maximum);
    FControls.insert(key, box);
    const QByteArray bound(key);
    connect(box, &QSpinBox::valueChanged, this, [this, bound](int value) {
        if (!FFilling)
            FPage.setNumber(bound, value);
    });
    return box;
}

QComboBox* TSetFunForm::choiceBox(QWidget* parent, const char* key, const char* name, const QStringList& items)
{
    auto* box = named<QComboBox>(parent, name);
    box->addItems(items);
    FControls.insert(key, box);
    const QByteArray bound(key);
    connect(box, &QComboBox::currentIndexChanged, this, [this, bound](int index) {
        // The page stores the item index, so item order is the stored value: "0.00" in the decimal
        // list is 2. Index -1, from a cleared list, is ignored.
        if (!FFilling && index >= 0)
            FPage.setNumber(bound, index);
    });
    return box;
}

QComboBox* TSetFunForm::labelTypeBox(QWidget* parent, const char* key, const char* name)
{
    auto* box = named<QComboBox>(parent, name);
    // The empty first item stands for no label type; choosing it stores empty text.
    box->addItem(QString());
    for (const QByteArray& type : FunctionBindings::labelTypeTexts())
        box->addItem(QString::fromLatin1(type));
    FControls.insert(key, box);
    const QByteArray bound(key);
    connect(box, &QComboBox::currentIndexChanged, this, [this, bound, box](int index) {
        if (!FFilling && index >= 0)
            FPage.setText(bound, box->itemText(index).toLatin1());
    });
    return box;
}

QLineEdit* TSetFunForm::passwordField(QWidget* parent, const char* key, const char* name)
{
    auto* field = named<QLineEdit>(parent, name);
    // Only one to four digits are accepted. The field is shown in plain text and sized for five
    // zeros.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{1,4}")), field));
    field->setMaxLength(4);
    field->setEchoMode(QLineEdit::Normal);
    field->setMaximumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    FControls.insert(key, field);
    const QByteArray bound(key);
    connect(field, &QLineEdit::textChanged, this, [this, bound](const QString& text) {
        // Each edit writes the current text straight into the page.
        if (!FFilling)
            FPage.setText(bound, text.toLatin1());
    });
    // A field left empty shows the password the page keeps.
    connect(field, &QLineEdit::editingFinished, this, [this, bound, field] {
        if (field->text().isEmpty())
            field->setText(QString::fromLatin1(FPage.text(bound)));
    });
    return field;
}

void TSetFunForm::createBasic(QWidget* group)
{
    auto* layout = new QVBoxLayout(group);
    // values collects caption-and-control pairs; the lambdas below append to it by reference, and
    // their call order is the display order.
    Flow values { new QGridLayout, kPairsPerRow, {} };
    layout->addLayout(values.grid);
    const auto number = [&](const char* key, const char* name, const char* captionName, int text, const char* english) {
        values.cells.append({ caption(group, key, captionName, text, english), numberBox(group, key, name) });
    };
    const auto choice = [&](const char* key, const char* name, const char* captionName, int text, const char* english,
                            const QStringList& items) {
        values.cells.append({ caption(group, key, captionName, text, english), choiceBox(group, key, name, items) });
    };
    number("Package torlance", "spedtTolerance", "lblTolerance", 6, "Package torlance:");
    choice("Date format", "cbDateFormat", "lblDateFormat", 7, "Date format:",
           { QStringLiteral("DDMMYY"), QStringLiteral("MMDDYY"), QStringLiteral("YYMMDD") });
    QStringList labelTypes;
    for (const char* type : { "A0", "A1", "B0", "B1", "C0", "C1", "D0", "D1", "E0", "E1" })
        labelTypes.append(QString::fromLatin1(type));
    choice("Label type", "cbLabelType", "lblLabelType", 8, "Label type:", labelTypes);
    choice("Paper type", "cbPaperType", "lblPaperType", 9, "Paper type:",
           listItems("sPaperTypes", { QStringLiteral("Label"), QStringLiteral("Receipt"), QStringLiteral("No rewinder"),
                                      QStringLiteral("Label without release paper"), QStringLiteral("4") }));
    number("Barcode type", "spedtBarcodeType", "lblBarcodeType", 10, "Barcode type:");
    choice("Decimal position", "cbDecimal", "lblDecimal", 11, "Decimal position:",
           { QStringLiteral("0"), QStringLiteral("0.0"), QStringLiteral("0.00"), QStringLiteral("0.000"), QStringLiteral("0.0000") });
    number("Total price precision", "spedtPrecision", "lblPrecision", 12, "Total price precision:");
    number("Rounding", "spedtRounding", "lblRounding", 13, "Rounding:");
    choice("Year format", "cbYearFormat", "lblYearFormat", 14, "Year format:", { QStringLiteral("YY"), QStringLiteral("YYYY") });
    number("Message1", "spedtMessage1", "lblMessage1", 15, "Message1:");
    number("Message2", "spedtMessage2", "lblMessage2", 16, "Message2:");
    choice("18-Barcode", "cb18Barcode", "lbl18Barcode", 17, "Barcode print type:",
           listItems("sBarcodePrintTypes",
                     { QStringLiteral("Wide interleaved 2 of 5"), QStringLiteral("Narrow interleaved 2 of 5"), QStringLiteral("EAN-128"),
                       QStringLiteral("Narrow EAN-128"), QStringLiteral("GS1-128"), QStringLiteral("Code 39"), QStringLiteral("UPC-A"),
                       QStringLiteral("UPC-E") }));
    choice("Display darkness", "cbDarkness", "lblDarkness", 18, "Display darkness",
           listItems("sDarknessTypes", { QStringLiteral("Normal"), QStringLiteral("Dark"), QStringLiteral("Light") }));
    number("Sale date adjust", "spedtSaleDate", "lblSaleDate", 19, "Sale date adjust");
    number("Allow print zero weight", "SpinEdit3", "lblZeroWeight", 20, "print zero weight");
    number("LcdBackGround", "spedtBackLight", "Label30", 21, "Backlight level");
    number("Sleep Times", "spedtSleep", "lblSleep", 22, "Sleep time (minutes)");
    number("Number of copies", "spedtCopys", "lblCopies", 23, "Number of copies");
    number("Tick Align", "edtTicketAlign", "lblTicketAlign", 24, "Receipt name align");
    // control() must give back the spin boxes that numberBox registered under these keys for these
    // casts to hold.
    static_cast<QSpinBox*>(control("Allow print zero weight"))->setToolTip(QStringLiteral("0:Manual print\r1:No print\r2:Auto print"));
    static_cast<QSpinBox*>(control("Sleep Times"))->setToolTip(QStringLiteral("0: Off\r\n1..200: minutes"));
    static_cast<QSpinBox*>(control("Number of copies"))->setToolTip(QStringLiteral("0: Off\r\n1..100: copies"));
    static_cast<QSpinBox*>(control("Tick Align"))->setToolTip(QStringLiteral("0:Left \r\n1:Middle \r\n2:Right"));

    // Appended only after every cell is in, since the list stores a copy of the flow.
    FFlows.append(values);

    Flow checks { new QGridLayout, kChecksPerRow, {} };
    layout->addLayout(checks.grid);
    for (const CheckText& check : kBasicChecks) {
        auto* box = named<QCheckBox>(group, check.name,
                                     check.text >= 0 ? functionText(check.text, check.english) : QString::fromUtf8(check.english));
        bindCheck(box, check.key);
        checks.cells.append({ box });
    }
    FFlows.append(checks);

    // The power-on row and the type grid sit outside any flow, so reflow never moves them.
    auto* powerOn = new QHBoxLayout;
    layout->addLayout(powerOn);
    powerOn->addWidget(named<QLabel>(group, "Label35", QStringLiteral("At power-on:")));
    auto* autoPrint = named<QCheckBox>(group, "chkPwonAutoPrn", QStringLiteral("Auto print at power-on"));
    auto* paperCover = named<QCheckBox>(group, "ChkPaperCoverPrn", QStringLiteral("Paper-take sensor on at power-on"));
    bindCheck(autoPrint, "Power on Auto Print");
    bindCheck(paperCover, "Power on PaperCoverPrn");
    powerOn->addWidget(autoPrint);
    powerOn->addWidget(paperCover);
    powerOn->addStretch(1);

    // The barcode and label types of all weighed and all counted PLUs (Chinese installations).
    auto* types = new QGridLayout;
    layout->addLayout(types);
    auto* enableBarcode = named<QCheckBox>(group, "ChkEnableBarCode", QStringLiteral("Enable weight/count barcode types"));
    auto* enableLabel = named<QCheckBox>(group, "chkEnableLabelType", QStringLiteral("Enable weight/count label types"));
    bindCheck(enableBarcode, "Enable BarCodeType");
    bindCheck(enableLabel, "Enable LabelType");
    types->addWidget(enableBarcode, 0, 0);
    types->addWidget(caption(group, "All PLU Barcode Type", "Label34", -1, "ALL Weight Barcode Type"), 0, 1);
    types->addWidget(numberBox(group, "All PLU Barcode Type", "spedtAllWeightBarcode"), 0, 2);
    types->addWidget(caption(group, "All PCS BarCodeType", "Label36", -1, "ALL PCS Barcode Type"), 0, 3);
    types->addWidget(numberBox(group, "All PCS BarCodeType", "spedtAllPcsBarcode"), 0, 4);
    types->addWidget(enableLabel, 1, 0);
    types->addWidget(caption(group, "All weight LabelType", "Label37", -1, "ALL Weight Label Type"), 1, 1);
    types->addWidget(labelTypeBox(group, "All weight LabelType", "cbAllWeightLabel"), 1, 2);
    types->addWidget(caption(group, "All PCS LabelType", "Label38", -1, "ALL PCS Label Type"), 1, 3);
    types->addWidget(labelTypeBox(group, "All PCS LabelType", "cbAllPcsLabel"), 1, 4);
    // Enables or disables the named controls on each toggle. The keys are copied into a QList
    // because the initializer_list's array ends with the call.
    const auto follow = [this](QCheckBox* box, std::initializer_list<const char*> keys) {
        connect(box, &QCheckBox::toggled, this, [this, keys = QList<const char*>(keys)](bool on) {
            for (const char* key : keys)
                control(key)->setEnabled(on);
        });
    };
    follow(enableBarcode, { "All PLU Barcode Type", "All PCS BarCodeType" });
    follow(enableLabel, { "All weight LabelType", "All PCS LabelType" });

    // The system option boxes show the captions the language file gives them.
    Flow options { new QGridLayout, kChecksPerRow, {} };
    layout->addLayout(options.grid);
    for (const QByteArray& key : FunctionBindings::optionBoxKeys()) {
        auto* box = named<QCheckBox>(group, key.constData());
        box->setText(CodePage::toText(systemSettings().Language
                                          ? systemSettings().Language->rawText("SetFunForm", key + ".Caption", {})
                                          : QByteArray()));
        // Each option box binds through its binding's key, so FunctionBindings must know the
        // option key.
        bindCheck(box, FunctionBindings::find(key)->key);
        options.cells.append({ box });
    }
    FFlows.append(options);
}

void TSetFunForm::createAdvanced(QWidget* group)
{
    Flow values { new QGridLayout(group), kPairsPerRow, {} };
    const auto number = [&](const char* key, const char* name, const char* captionName, int text, const char* english) {
        values.cells.append({ caption(group, key, captionName, text, english), numberBox(group, key, name) });
    };
    number("Align", "spedtAlign", "lblAlign", 46, "Align paper:");
    number("Print speed", "spedtSpeed", "lblSpeed", 47, "Print speed:");
    // The direction items are indexes 0..3, for 0°, 90°, 180° and 270°.
    values.cells.append({ caption(group, "Print direction", "lblDirection", 48, "Print direction:"),
                          choiceBox(group, "Print direction", "cbDirection",
                                    { QStringLiteral("0°"), QStringLiteral("90°"), QStringLiteral("180°"), QStringLiteral("270°") }) });
    number("Horizontal offset", "spedtOffset", "lblOffset", 49, "Horizontal Offset:");
    values.cells.append({ caption(group, "Account type", "lblAccountType", 50, "Account type:"),
                          choiceBox(group, "Account type", "cbAccountType",
                                    listItems("sAccountTypes",
                                              { QStringLiteral("Total price"), QStringLiteral("Total weight"), QStringLiteral("Piece") })) });
    number("Back step", "spedtBackStep", "lblBackStep", 51, "Back step:");
    FFlows.append(values);
}

void TSetFunForm::createWeightUnits(QWidget* group)
{
    Flow units { new QGridLayout(group), kUnitsPerRow, {} };
    for (int bit = 0; bit < FunctionBindings::UnitCount; ++bit) {
        const QByteArray name = "chkUnit" + QByteArray::number(bit);
        FUnits[bit] = named<QCheckBox>(group, name.constData(), QString::fromLatin1(FunctionBindings::unitName(bit)));
        // Each box flips one bit of the page's weight-unit number, which is read fresh each time.
        // With 5 (bits 0 and 2), ticking bit 1 gives 7; unticking bit 2 of 7 gives 3.
        connect(FUnits[bit], &QCheckBox::toggled, this, [this, bit](bool on) {
            if (FFilling)
                return;
            const int units = FPage.number(FunctionBindings::WeightUnitKey);
            FPage.setNumber(FunctionBindings::WeightUnitKey, on ? units | (1 << bit) : units & ~(1 << bit));
        });
        units.cells.append({ FUnits[bit] });
    }
    FFlows.append(units);
}

void TSetFunForm::createBarcode(QWidget* group)
{
    auto* layout = new QVBoxLayout(group);
    auto* lists = new QGridLayout;
    layout->addLayout(lists);
    for (int i = 0; i < TCustomBarcode::Size; ++i) {
        const QByteArray name = "cbBarCode" + QByteArray::number(i + 1);
        FElementLists[i] = named<QComboBox>(group, name.constData());
        // Filtered so that focusing a list selects its position, through eventFilter.
        FElementLists[i]->installEventFilter(this);
        // activated comes only from the user, so lists filled by code do not land here. The
        // position is selected first, then the element is replaced by what chosen() builds from
        // the picked id and the old element.
        connect(FElementLists[i], &QComboBox::activated, this, [this, i](int index) {
            selectPosition(i);
            const TSetBarCode& current = FPage.Barcode.Elements[i];
            FPage.Barcode.Elements[i] =
                CustomBarcodeEditing::chosen(elementTable(), FElementLists[i]->itemData(index).toInt(), current);
            barcodeChanged();
        });
        lists->addWidget(new QLabel(QString::number(i + 1), group), 0, i);
        lists->addWidget(FElementLists[i], 1, i);
    }

    auto* details = new QHBoxLayout;
    layout->addLayout(details);
    FLengthCaption = named<QLabel>(group, "lblLength", GetLangText("sLength"));
    FLength = named<QSpinBox>(group, "spLength");
    FCheckSum = named<QCheckBox>(group, "CheckSum", GetLangText("sCheck"));
    FCheckSum->setToolTip(QStringLiteral("0:No check 1:Set Check"));
    FShiftCaption = named<QLabel>(group, "lblShift", QStringLiteral("Shift"));
    FShift = named<QSpinBox>(group, "spShift");
    // Shift is limited to 0..MaxShift; the length range is set per element in showDetails.
    FShift->setRange(0, CustomBarcodeEditing::MaxShift);
    FExtendedButton = named<QPushButton>(group, "btnOtherBarcodeSet", QStringLiteral("Extended custom barcode"));
    for (QWidget* widget : std::initializer_list<QWidget*> { FLengthCaption, FLength, FCheckSum, FShiftCaption, FShift })
        details->addWidget(widget);
    details->addStretch(1);
    details->addWidget(FExtendedButton);
    connect(FExtendedButton, &QPushButton::clicked, this, &TSetFunForm::OpenExtendedBarcodes);

    // Applies a change to the element at the current position and then redraws; it is skipped
    // while the details are being filled.
    const auto edit = [this](const std::function<void(TSetBarCode&, const BarcodeElementTable&)>& change) {
        if (FFilling)
            return;
        change(FPage.Barcode.Elements[FPosition], elementTable());
        barcodeChanged();
    };
    connect(FLength, &QSpinBox::valueChanged, this, [this, edit](int value) {
        edit([this, value](TSetBarCode& element, const BarcodeElementTable& table) {
            // When the position's list shows no item, as for an element the list does not offer,
            // the length is set to 0 rather than through setLength.
            if (FElementLists[FPosition]->currentText().isEmpty())
                element.Length = 0;
            else
                CustomBarcodeEditing::setLength(element, value, table);
        });
    });
    connect(FCheckSum, &QCheckBox::toggled, this, [edit](bool on) {
        edit([on](TSetBarCode& element, const BarcodeElementTable& table) { CustomBarcodeEditing::setCheckSum(element, on, table); });
    });
    connect(FShift, &QSpinBox::valueChanged, this, [edit](int value) {
        edit([value](TSetBarCode& element, const BarcodeElementTable& table) { CustomBarcodeEditing::setShift(element, value, table); });
    });

    auto* preview = new QHBoxLayout;
    layout->addLayout(preview);
    for (int i = 0; i < TCustomBarcode::Size; ++i) {
        const QByteArray name = "lblPreview" + QByteArray::number(i + 1);
        FPreview[i] = named<QLabel>(group, name.constData());
        FPreview[i]->setFrameShape(QFrame::StyledPanel);
        preview->addWidget(FPreview[i], 1);
    }
    FDigits = named<QLabel>(group, "lblDigits");
    preview->addWidget(FDigits);
}

void TSetFunForm::createSecurity(QWidget* group)
{
    auto* grid = new QGridLayout(group);
    int row = 0;
    for (const Lock& lock : kLocks) {
        auto* box = named<QCheckBox>(group, lock.name, functionText(lock.text, lock.english));
        bindCheck(box, lock.key);
        grid->addWidget(box, row, 0);
        const QByteArray labelName = "lblPassword" + QByteArray::number(row + 1);
        // Every password caption uses function text 59. Each is keyed by its password key, so it
        // hides with its field.
        grid->addWidget(caption(group, lock.password, labelName.constData(), 59, "Password:"), row, 1);
        grid->addWidget(passwordField(group, lock.password, lock.field), row, 2);
        ++row;
    }
    auto* onlyPluKeys = named<QCheckBox>(group, "chkOnlyPluKey", functionText(58, "Only PluKey can be used"));
    bindCheck(onlyPluKeys, "Only PluKey can be used");
    grid->addWidget(onlyPluKeys, row, 0);
    // The empty fourth column takes the spare width, keeping the three used columns at the left.
    grid->setColumnStretch(3, 1);
}

void TSetFunForm::prepare(bool keepSameSetting)
{
    FKeepSameSetting = keepSameSetting;
    // Rules come first: they depend on FLastScaleKind and decide both visibility and which
    // elements the lists offer. The page shown afterwards must find its element ids in those
    // refilled lists.
    FRules = FunctionEditor::rules(systemSettings(), FLastScaleKind);
    applyRules();
    FTab->setTabText(0, GetLangText("sUserSet"));
    showPage(FunctionEditor::open(systemSettings()));
    // Starts on position 0, so the details show the first element.
    selectPosition(0);
}

void TSetFunForm::OpenFunctionEditor(bool keepSameSetting)
{
    prepare(keepSameSetting);
    if (const QScreen* screen = this->screen())
        fitInto(screen->availableGeometry());
    // The scroll area starts at the top on each opening.
    FScroll->verticalScrollBar()->setValue(0);
    exec();
}

void TSetFunForm::fitInto(const QRect& available)
{
    // Room for the title bar and the frame the window system adds.
    constexpr int kFrame = 48;
    // Controls hidden or shown since the last event loop pass count.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QWidget* page = FScroll->widget();
    const QMargins margins = layout()->contentsMargins();
    // Width is the page's full width plus a vertical scroll bar and the dialog margins. Height is
    // the dialog's hint with the scroll area's hint replaced by the page's full height.
    const int width = page->sizeHint().width() + FScroll->verticalScrollBar()->sizeHint().width() + margins.left() + margins.right();
    const int height = sizeHint().height() - FScroll->sizeHint().height() + page->sizeHint().height();
    // Clamped to the available area less kFrame: a wanted 900×1200 on a 1920×1040 area becomes
    // 900×992.
    resize(std::min(width, available.width() - kFrame), std::min(height, available.height() - kFrame));
}

void TSetFunForm::applyRules()
{
    for (auto it = FControls.cbegin(); it != FControls.cend(); ++it) {
        // A caption keyed like its control shares the control's visibility.
        const bool visible = FRules->visible(it.key());
        it.value()->setVisible(visible);
        if (QLabel* label = FCaptions.value(it.key()))
            label->setVisible(visible);
    }
    for (int bit = 0; bit < FunctionBindings::UnitCount; ++bit)
        FUnits[bit]->setVisible((FRules->hiddenUnits() & (1 << bit)) == 0);
    // Repacks the flows now that visibility has changed.
    reflow();
    const QList<int> offered = CustomBarcodeEditing::offeredIds(elementTable(), FRules->offersConstantII());
    const BarcodeElementTable table = elementTable();
    FFilling = true;
    // The lists are cleared and refilled with the offered ids as item data, so their selections
    // are gone until showBarcode sets them again.
    for (QComboBox* list : FElementLists) {
        list->clear();
        for (int id : offered)
            list->addItem(BarcodeElementTable::nameText(table.byId(id).Name), id);
    }
    FFilling = false;
}

void TSetFunForm::showPage(const FunctionPage& page)
{
    FPage = page;
    SetCustomBarcode(FPage.Barcode);
    // The controls are filled first, then the barcode group and its details.
    showControls();
    showBarcode();
}

void TSetFunForm::showControls()
{
    using FunctionBindings::Control;
    // FFilling stops every setter below from writing back into the page.
    FFilling = true;
    for (const FunctionBindings::Binding& binding : FunctionBindings::all()) {
        // If control() gives null, every cast fails and the binding is left alone.
        QWidget* widget = control(binding.key);
        if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            box->setChecked(FPage.ticked(binding.key));
        } else if (auto* number = qobject_cast<QSpinBox*>(widget)) {
            number->setValue(FPage.number(binding.key));
        } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
            if (binding.control == Control::LabelType)
                list->setCurrentIndex(std::max(0, list->findText(QString::fromLatin1(FPage.text(binding.key)))));
            else
                list->setCurrentIndex(FPage.number(binding.key));
        } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
            field->setText(QString::fromLatin1(FPage.text(binding.key)));
        }
    }
    const int units = FPage.number(FunctionBindings::WeightUnitKey);
    for (int bit = 0; bit < FunctionBindings::UnitCount; ++bit)
        FUnits[bit]->setChecked((units & (1 << bit)) != 0);
    // Enabled states are set directly because setChecked emits toggled only when the tick changes,
    // so follow's handler may not run.
    for (const char* key : { "All PLU Barcode Type", "All PCS BarCodeType" })
        control(key)->setEnabled(FPage.ticked("Enable BarCodeType"));
    for (const char* key : { "All weight LabelType", "All PCS LabelType" })
        control(key)->setEnabled(FPage.ticked("Enable LabelType"));
    FFilling = false;
}

void TSetFunForm::showBarcode()
{
    FFilling = true;
    for (int i = 0; i < TCustomBarcode::Size; ++i) {
        const TSetBarCode& element = FPage.Barcode.Elements[i];
        // findData gives -1 for an id the list does not offer, which leaves the list with no
        // current item.
        const int index = FElementLists[i]->findData(element.Id);
        FElementLists[i]->setCurrentIndex(index);
        // An element the list does not offer still shows its name.
        FElementLists[i]->setPlaceholderText(index < 0 ? BarcodeElementTable::nameText(element.Name) : QString());
    }
    FFilling = false;
    // showDetails raises FFilling itself, so it runs once the lists are done.
    showDetails();
    const CustomBarcodeEditing::Preview preview = CustomBarcodeEditing::preview(FPage.Barcode, GetLangText("sEnd"));
    for (int i = 0; i < TCustomBarcode::Size; ++i)
        FPreview[i]->setText(preview.labels[i]);
    // Shows the digits used against MaxDigits, in bold red when the barcode is too long.
    FDigits->setText(QStringLiteral("%1 / %2").arg(preview.digits).arg(CustomBarcodeEditing::MaxDigits));
    FDigits->setStyleSheet(preview.tooLong() ? QStringLiteral("color: red; font-weight: bold") : QString());
}

void TSetFunForm::showDetails()
{
    const TSetBarCode& element = FPage.Barcode.Elements[FPosition];
    const CustomBarcodeEditing::Details details = CustomBarcodeEditing::detailsOf(element);
    // FFilling keeps setRange and setValue, which may clamp and emit valueChanged, from writing
    // back.
    FFilling = true;
    FLengthCaption->setVisible(details.length);
    FLength->setVisible(details.length);
    if (details.length) {
        FLengthCaption->setText(GetLangText(details.lengthCaptionKey));
        FLength->setToolTip(details.lengthHintKey.isEmpty() ? QString() : GetLangText(details.lengthHintKey));
        // The range is set before the value so the value is not clamped to the previous element's
        // range. With 1..5 still set, a length of 8 under a new 1..10 range would show as 5.
        FLength->setRange(details.lengthMinimum, details.lengthMaximum);
        FLength->setValue(CustomBarcodeEditing::shownLength(element));
    }
    FCheckSum->setVisible(details.checkSum);
    FCheckSum->setChecked(CustomBarcodeEditing::checkSumTicked(element));
    FShiftCaption->setVisible(details.shift);
    FShift->setVisible(details.shift);
    FShift->setValue(element.Shift);
    FFilling = false;
}

void TSetFunForm::selectPosition(int position)
{
    // Out-of-range positions are pinned: -1 selects 0, and Size selects the last position.
    FPosition = std::clamp(position, 0, TCustomBarcode::Size - 1);
    showDetails();
}

void TSetFunForm::barcodeChanged()
{
    SetCustomBarcode(FPage.Barcode);
    showBarcode();
    // A second preview, without end text, is built only to test the length. The change is kept;
    // the warning only reports it.
    if (CustomBarcodeEditing::preview(FPage.Barcode, {}).tooLong())
        UserDialogs::message(this, UserDialogs::Kind::Warning, windowTitle(), barcodeLengthMessage());
}

bool TSetFunForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        for (int i = 0; i < TCustomBarcode::Size; ++i) {
            // Focus on an element list selects its position, and the event is still passed on.
            if (watched == FElementLists[i])
                selectPosition(i);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TSetFunForm::exportPage()
{
    const QString path = UserDialogs::saveFileName(this, QStringLiteral("Export"), systemSettings().ProgramFolder,
                                                   QStringLiteral("Settings (*.ini *.cfg);;All files (*)"));
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return;
    QString error;
    if (!FunctionEditor::exportFile(FPage, path, &error))
        UserDialogs::message(this, UserDialogs::Kind::Error, windowTitle(), error);
}

void TSetFunForm::loadPage()
{
    const QString path = UserDialogs::openFileName(this, QStringLiteral("Load"), systemSettings().ProgramFolder,
                                                   QStringLiteral("Settings (*.ini *.cfg);;All files (*)"));
    if (path.isEmpty())
        return;
    QString error;
    // The current page goes along to the loader; on failure the page shown stays as it was.
    const std::optional<FunctionPage> loaded = FunctionEditor::loadFile(systemSettings(), FPage, path, &error);
    if (!loaded) {
        UserDialogs::message(this, UserDialogs::Kind::Error, windowTitle(), error);
        return;
    }
    showPage(*loaded);
}

void TSetFunForm::loadFactoryValues()
{
    // Factory values replace the page only on screen; they are written when the window closes.
    showPage(FunctionEditor::factoryValues(systemSettings()));
    FTab->setTabText(0, functionText(0, "Factory settings"));
}

void TSetFunForm::OpenExtendedBarcodes()
{
    // Runs the barcode window's own load and modal loop; that window reads and writes its own
    // file, apart from FPage.
    FExtended->OpenExtendedBarcodes();
}

bool TSetFunForm::closeForRun()
{
    // FBusy is optional; when it is set and returns true, the window stays open and nothing is
    // requested.
    if (FBusy && FBusy()) {
        UserDialogs::message(this, UserDialogs::Kind::Information, windowTitle(), GetLangText("sSystemBusy"));
        return false;
    }
    // Cleared first, so that only a call to done that wrote the page, reached here through accept,
    // sets it.
    FClosed = false;
    accept();
    // When the page could not be saved the window said why and stays open.
    return FClosed;
}

void TSetFunForm::requestDownload()
{
    // The download is requested only after the page has been written and the window closed.
    if (closeForRun())
        emit downloadRequested();
}

void TSetFunForm::requestUpload()
{
    // The upload is requested only after the page has been written and the window closed.
    if (closeForRun())
        emit uploadRequested();
}

void TSetFunForm::done(int result)
{
    QString error;
    // Every way out (Close, Escape, the title bar or closeForRun) arrives here through accept or
    // reject, so each one writes the page with FKeepSameSetting.
    if (!FunctionEditor::close(FPage, systemSettings(), FKeepSameSetting, &error)) {
        UserDialogs::message(this, UserDialogs::Kind::Error, windowTitle(),
                             GetLangText("sSettingsWriteError") + QStringLiteral("\n") + error);
        // Returning before QDialog::done keeps the window open and leaves FClosed false.
        return;
    }
    FClosed = true;
    QDialog::done(result);
}
