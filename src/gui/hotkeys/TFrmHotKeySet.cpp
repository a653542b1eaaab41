/*
 * A window for editing a hotkey keyboard. It shows a scrolling grid of key panels (TRDPluKeySet,
 * one for each HotkeyBoard key), a row of buttons, and a side panel with two page groups that show
 * the first selected key's pages. load reads the PLU list and a key or layout file into FBoard.
 * Every edit acts on the keys in FSelection, changes FBoard, then calls changed(), which repaints
 * all panels and refills the side panel. FShowing is set while the side panel is filled. A
 * DataFileError is shown in a message box and ends the operation.
 */
#include "TFrmHotKeySet.h"

#include "TFrmSelectPlu.h"
#include "TRDPluKeySet.h"

#include "common/DialogParts.h"
#include "common/UserDialogs.h"

#include "config/CodePage.h"
#include "config/DataFileError.h"
#include "config/LanguageTable.h"
#include "config/SystemSettings.h"
#include "hotkeys/HotkeyKeys.h"
#include "hotkeys/HotkeyLayoutFile.h"
#include "hotkeys/HotkeyPainting.h"
#include "hotkeys/HotkeyPluList.h"
#include "images/ImageFile.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

constexpr int WheelStep = 25;
const QString LayoutFilter = QStringLiteral("Hot Key Files(*.HotKey) (*.HotKey)");
const QString PictureFilter = QStringLiteral("Pictures (*.bmp *.png *.jpg *.jpeg)");

// The keyboard scrolls by 25 pixels a wheel step.
class KeyboardScroll : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        // angleDelta is in eighths of a degree, and one notch is 120. A delta of 240 gives 2 steps
        // and scrolls up 50 pixels. A delta under 120 gives 0 steps and does not scroll.
        const int steps = event->angleDelta().y() / 120;
        verticalScrollBar()->setValue(verticalScrollBar()->value() - steps * WheelStep);
        event->accept();
    }
};

// Turns a stored KeyFont into a QFont. The family name goes through CodePage and each style bit
// sets one attribute. The colour is not part of QFont and is left out.
QFont fontOf(const KeyFont& keyFont)
{
    QFont font(CodePage::toText(keyFont.name), keyFont.size);
    font.setBold(keyFont.style & KeyFont::Bold);
    font.setItalic(keyFont.style & KeyFont::Italic);
    font.setUnderline(keyFont.style & KeyFont::Underline);
    font.setStrikeOut(keyFont.style & KeyFont::StrikeOut);
    return font;
}

KeyFont keyFontOf(const QFont& font, QRgb color)
{
    KeyFont keyFont;
    keyFont.name = CodePage::fromText(font.family());
    // pointSize() is -1 for a font sized in pixels; then the KeyFont default size is kept.
    keyFont.size = font.pointSize() > 0 ? font.pointSize() : keyFont.size;
    keyFont.style = (font.bold() ? KeyFont::Bold : 0) | (font.italic() ? KeyFont::Italic : 0) | (font.underline() ? KeyFont::Underline : 0)
        | (font.strikeOut() ? KeyFont::StrikeOut : 0);
    // The colour is passed in because the font dialog carries none; chooseFont passes the key's
    // current colour.
    keyFont.color = color;
    return keyFont;
}

// The pages an action on page (0, 1, or -1 for both) touches.
QList<int> pagesOf(int page)
{
    // For example, -1 gives {0, 1} and 1 gives {1}.
    return page < 0 ? QList<int> { 0, 1 } : QList<int> { page };
}

} // namespace

TFrmHotKeySet::TFrmHotKeySet(ImageSettings settings, int decimals, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , FSettings(std::move(settings))
    , FDecimals(decimals)
{
    setObjectName(QStringLiteral("FrmHotKeySet"));
    // With this off, closing only hides the window, so the board and file paths stay for the next
    // showing.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* keyboard = new QWidget;
    keyboard->setObjectName(QStringLiteral("ScrollBox1"));
    for (int index = 0; index < HotkeyBoard::Keys; ++index)
        FPanels[static_cast<size_t>(index)] = new TRDPluKeySet(*this, index, keyboard);
    const int step = TRDPluKeySet::Gap;
    // The keyboard has one Gap around and between the keys. For example, 3 columns of width 60
    // with a gap of 4 give 4 + 64 * 3 = 196 pixels.
    keyboard->setFixedSize(step + (TRDPluKeySet::KeyWidth + step) * HotkeyBoard::Columns,
                           step + (TRDPluKeySet::KeyHeight + step) * HotkeyBoard::Rows);
    FScroll = new KeyboardScroll(this);
    FScroll->setWidget(keyboard);

    auto* buttons = new QHBoxLayout;
    const std::pair<const char*, const char*> captions[] = {
        { "btnOpen", "Open" }, { "btnSave", "Save" }, { "btnSaveAs", "Save as" }, { "btnImport", "Import PLU hotkeys" },
        { "btnAuto", "Automatic layout" }, { "btnPreview", "Print preview" }, { "btnClose", "Close" },
    };
    for (const auto& [name, caption] : captions) {
        auto* button = DialogParts::named<QPushButton>(this, name, QString::fromLatin1(caption));
        button->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(button);
        const QByteArray id(name);
        // Dispatches on the object name, captured by value. Any name not matched above, which here
        // is only btnClose, closes the window.
        connect(button, &QPushButton::clicked, this, [this, id] {
            if (id == "btnOpen")
                openLayout();
            else if (id == "btnSave")
                save();
            else if (id == "btnSaveAs")
                saveAs();
            else if (id == "btnImport")
                importPluHotkeys();
            else if (id == "btnAuto")
                autoLayout();
            else if (id == "btnPreview")
                printPreview();
            else
                close();
        });
    }
    buttons->addStretch();

    auto* body = new QHBoxLayout;
    body->addWidget(FScroll, 1);
    body->addWidget(buildProperties());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    body->setSpacing(6);
    layout->addLayout(buttons);
    layout->addLayout(body, 1);
    buildMenu();
    resize(1100, 640);
}

// Builds the right-hand panel with one group per key page. Each lambda captures its page index, so
// the two groups feed the same methods with page 0 or 1.
QWidget* TFrmHotKeySet::buildProperties()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlProperties"));
    panel->setFixedWidth(160);
    auto* layout = new QVBoxLayout(panel);
    const char* const titles[] = { "First page", "Second page" };
    for (int page = 0; page < 2; ++page) {
        auto* group = new QGroupBox(QString::fromLatin1(titles[page]), panel);
        group->setObjectName(QStringLiteral("gbPage%1").arg(page + 1));
        PageControls& c = FPageControls[static_cast<size_t>(page)];
        c.name = new QComboBox(group);
        c.name->setObjectName(QStringLiteral("cbName"));
        c.price = new QLabel(group);
        c.price->setObjectName(QStringLiteral("lblPrice"));
        c.number = new QLineEdit(group);
        c.number->setObjectName(QStringLiteral("edtNumber"));
        auto* background = new QPushButton(QStringLiteral("Background..."), group);
        auto* font = new QPushButton(QStringLiteral("Font..."), group);
        // activated is emitted only on a user choice, not by setCurrentIndex in showProperties, so
        // refilling the list does not place a PLU.
        connect(c.name, &QComboBox::activated, this, [this, page](int index) { choosePlu(page, index); });
        connect(c.number, &QLineEdit::editingFinished, this, [this, page] {
            // Skipped while showProperties fills the controls, so the shown number is not applied
            // back to the selected keys.
            if (!FShowing)
                typePluNumber(page, FPageControls[static_cast<size_t>(page)].number->text());
        });
        connect(background, &QPushButton::clicked, this, [this, page] { chooseBackground(page); });
        connect(font, &QPushButton::clicked, this, [this, page] { chooseFont(page); });
        auto* form = new QFormLayout(group);
        form->setRowWrapPolicy(QFormLayout::WrapAllRows);
        form->addRow(QStringLiteral("PLU name"), c.name);
        form->addRow(QStringLiteral("Price"), c.price);
        form->addRow(QStringLiteral("PLU No."), c.number);
        form->addRow(background);
        form->addRow(font);
        layout->addWidget(group);
        // The "Use the second page" box sits between the two groups, and FUseSecond keeps it for
        // showProperties.
        if (page == 0) {
            FUseSecond = DialogParts::named<QCheckBox>(panel, "cbUseSecond", QStringLiteral("Use the second page"));
            connect(FUseSecond, &QCheckBox::clicked, this, &TFrmHotKeySet::setUseSecond);
            layout->addWidget(FUseSecond);
        }
    }
    layout->addStretch();
    return panel;
}

// Builds the key context menu. The third submenu passes page -1, so its actions touch both pages
// of each selected key.
void TFrmHotKeySet::buildMenu()
{
    FKeyMenu = new QMenu(this);
    FKeyMenu->setObjectName(QStringLiteral("PopupMenu1"));
    const char* const groups[] = { "First page", "Second page", "Whole key" };
    for (int group = 0; group < 3; ++group) {
        const int page = group == 2 ? -1 : group;
        QMenu* menu = FKeyMenu->addMenu(QString::fromLatin1(groups[group]));
        menu->addAction(QStringLiteral("Font..."), this, [this, page] { chooseFont(page); });
        menu->addAction(QStringLiteral("Load PLU..."), this, [this, page] { loadPlu(page); });
        menu->addAction(QStringLiteral("Background..."), this, [this, page] { chooseBackground(page); });
        menu->addAction(QStringLiteral("Clear"), this, [this, page] { clearPages(page); });
        // Price and picture are settings of the whole key, so they appear only in the both-pages
        // submenu. FShowPrice is kept so showProperties can tick it.
        if (page < 0) {
            FShowPrice = menu->addAction(QStringLiteral("Show price"), this, &TFrmHotKeySet::toggleShowPrice);
            FShowPrice->setCheckable(true);
            menu->addAction(QStringLiteral("Import picture..."), this, &TFrmHotKeySet::importPicture);
            menu->addAction(QStringLiteral("Remove picture"), this, &TFrmHotKeySet::removePicture);
        }
    }
    FKeyMenu->addSeparator();
    FKeyMenu->addAction(QStringLiteral("Select all (&Ctrl+A)"), this, &TFrmHotKeySet::selectAll);
}

// Resets the board and the PLU list before reading. On a DataFileError the message is shown and
// false is returned before the name lists are refilled or a key is selected.
bool TFrmHotKeySet::load(const QString& pluFile, const QString& keyFile)
{
    FPluFile = pluFile;
    FKeyFile = keyFile;
    setWindowTitle(QDir::toNativeSeparators(keyFile));
    FBoard.reset();
    FPlus.clear();
    try {
        // The PLU file is optional: an empty path or a missing file leaves the list empty.
        if (!pluFile.isEmpty() && QFileInfo(pluFile).isFile())
            FPlus = HotkeyPluList::read(pluFile, FSettings, FDecimals);
        if (QFileInfo(keyFile).isFile()) {
            // A key file is matched against FPlus by showKeyFile, which is why the PLU list is
            // read first. A missing key file leaves the board as reset.
            if (HotkeyLayoutFile::isLayoutFile(keyFile))
                FBoard = HotkeyLayoutFile::read(keyFile);
            else
                FBoard.showKeyFile(HotkeyKeys::readKeyFile(keyFile), FPlus);
        }
    } catch (const DataFileError& error) {
        UserDialogs::message(this, UserDialogs::Kind::Error, windowTitle(), error.message());
        return false;
    }
    // Both name lists hold every PLU in FPlus order, so a list index is an FPlus index (choosePlu
    // and showProperties rely on this).
    for (PageControls& c : FPageControls) {
        c.name->clear();
        for (const HotkeyPlu& plu : FPlus)
            c.name->addItem(CodePage::toText(plu.name));
    }
    // Selects the first key, which also repaints and fills the side panel.
    clickKey(0);
    return true;
}

void TFrmHotKeySet::changed()
{
    for (TRDPluKeySet* panel : FPanels)
        panel->update();
    showProperties();
}

// Fills the side panel from the first selected key only. With nothing selected the controls keep
// what they showed.
void TFrmHotKeySet::showProperties()
{
    const QList<int> keys = FSelection.selected();
    if (keys.isEmpty())
        return;
    const HotkeyKey& key = FBoard.key(keys.first());
    FShowing = true;
    for (int page = 0; page < 2; ++page) {
        const KeyPage& p = key.pages[static_cast<size_t>(page)];
        PageControls& c = FPageControls[static_cast<size_t>(page)];
        int listed = -1;
        // Looks for the listed PLU with the page's number; a page without a PLU stays at -1.
        for (int i = 0; i < FPlus.size() && listed < 0; ++i) {
            if (p.hasPlu() && FPlus[i].number == p.pluNumber)
                listed = i;
        }
        // An index of -1 clears the list's selection, and the page's own stored name is then put
        // in as edit text.
        c.name->setCurrentIndex(listed);
        if (listed < 0)
            c.name->setEditText(CodePage::toText(p.name));
        c.price->setText(p.hasPlu() ? QString::fromLatin1(HotkeyPluList::priceText(p.price, FDecimals)) : QString());
        c.number->setText(QString::fromLatin1(p.pluNumber));
    }
    FUseSecond->setChecked(key.isUseSecond);
    FShowPrice->setChecked(key.isShowPrice);
    FShowing = false;
}

// Each of the selection methods below hands the input to FSelection and then refreshes through
// changed().
void TFrmHotKeySet::clickKey(int index)
{
    FSelection.click(index);
    changed();
}

void TFrmHotKeySet::ctrlClickKey(int index)
{
    FSelection.ctrlClick(index);
    changed();
}

void TFrmHotKeySet::shiftClickKey(int index)
{
    FSelection.shiftClick(index);
    changed();
}

void TFrmHotKeySet::dragToKey(int from, int to)
{
    FSelection.drag(from, to);
    changed();
}

void TFrmHotKeySet::selectAll()
{
    FSelection.selectAll();
    changed();
}

void TFrmHotKeySet::showKeyMenu(const QPoint& at)
{
    FKeyMenu->popup(at);
}

void TFrmHotKeySet::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Writes the layout format when isLayoutFile accepts the path, otherwise key file text. This is
// the same test load uses to read it back.
bool TFrmHotKeySet::writeTo(const QString& path)
{
    try {
        ImageFile::save(path, HotkeyLayoutFile::isLayoutFile(path) ? HotkeyLayoutFile::format(FBoard) : FBoard.keyFileText());
    } catch (const DataFileError& error) {
        UserDialogs::message(this, UserDialogs::Kind::Error, windowTitle(), error.message());
        return false;
    }
    return true;
}

bool TFrmHotKeySet::save()
{
    return writeTo(FKeyFile);
}

bool TFrmHotKeySet::saveAs()
{
    const QString path = UserDialogs::saveFileName(this, QStringLiteral("Save as"), QFileInfo(FKeyFile).absolutePath(),
                                                   QStringLiteral("Key Files (*.KEY);;") + LayoutFilter);
    // A cancelled dialog gives an empty path and returns false without writing.
    return !path.isEmpty() && writeTo(path);
}

// Replaces the whole board with the chosen layout. The PLU list and the selection are kept.
void TFrmHotKeySet::openLayout()
{
    const QString path = UserDialogs::openFileName(this, QStringLiteral("Open"), QFileInfo(FKeyFile).absolutePath(), LayoutFilter);
    if (path.isEmpty())
        return;
    try {
        FBoard = HotkeyLayoutFile::read(path);
    } catch (const DataFileError& error) {
        UserDialogs::message(this, UserDialogs::Kind::Error, windowTitle(), error.message());
        return;
    }
    changed();
}

void TFrmHotKeySet::importPluHotkeys()
{
    if (!UserDialogs::askYesNo(this, windowTitle(), GetLangText("sConfirmImportPluKey")))
        return;
    FBoard.importPluHotkeys(FPlus);
    changed();
}

void TFrmHotKeySet::autoLayout()
{
    FBoard.autoLayout(FPlus);
    changed();
}

// Paints the board at the page origin with the printer's logical DPI, so the overlay is scaled to
// the printer's resolution.
void TFrmHotKeySet::printTo(QPrinter& printer) const
{
    printer.setFullPage(true);
    QPainter painter(&printer);
    HotkeyPainting::paintOverlay(painter, FBoard, printer.logicalDpiX(), printer.logicalDpiY(), QPointF(0, 0));
}

void TFrmHotKeySet::printPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("FrmHotKeyPreview"));
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) { printTo(*target); });
    preview.exec();
}

// With one page, every selected key gets the first checked PLU on that page. With -1, page 0 gets
// the first checked PLU and page 1 gets the second when two or more are checked. For example,
// checked {3, 7} with page -1 puts PLU 3 on page 0 and PLU 7 on page 1.
void TFrmHotKeySet::loadPlu(int page)
{
    TFrmSelectPlu choice(FPlus, this);
    if (choice.exec() != QDialog::Accepted)
        return;
    const QList<int> chosen = choice.checked();
    for (int index : FSelection.selected()) {
        if (page >= 0) {
            FBoard.placePlu(index, page, FPlus[chosen.first()]);
            continue;
        }
        FBoard.placePlu(index, 0, FPlus[chosen.first()]);
        if (chosen.size() >= 2)
            FBoard.placePlu(index, 1, FPlus[chosen[1]]);
    }
    changed();
}

// page is passed on unchanged, so -1 clears both pages through FBoard.clear.
void TFrmHotKeySet::clearPages(int page)
{
    for (int index : FSelection.selected())
        FBoard.clear(index, page);
    changed();
}

void TFrmHotKeySet::chooseBackground(int page)
{
    const QList<int> keys = FSelection.selected();
    if (keys.isEmpty())
        return;
    // The dialog starts from the first selected key's colour, using page 0 when page is -1.
    // Cancelling gives an invalid colour and changes nothing.
    const QColor colour = QColorDialog::getColor(QColor(FBoard.key(keys.first()).pages[static_cast<size_t>(std::max(page, 0))].background), this);
    if (!colour.isValid())
        return;
    for (int index : keys) {
        for (int p : pagesOf(page))
            FBoard.key(index).pages[static_cast<size_t>(p)].background = colour.rgb();
    }
    changed();
}

void TFrmHotKeySet::chooseFont(int page)
{
    const QList<int> keys = FSelection.selected();
    if (keys.isEmpty())
        return;
    // The chosen font keeps the first selected key's colour, so every selected key ends up with
    // that colour too.
    const KeyFont& current = FBoard.key(keys.first()).pages[static_cast<size_t>(std::max(page, 0))].font;
    const std::optional<QFont> font = UserDialogs::chooseFont(this, fontOf(current));
    if (!font)
        return;
    for (int index : keys) {
        for (int p : pagesOf(page))
            FBoard.key(index).pages[static_cast<size_t>(p)].font = keyFontOf(*font, current.color);
    }
    changed();
}

void TFrmHotKeySet::toggleShowPrice()
{
    const QList<int> keys = FSelection.selected();
    if (keys.isEmpty())
        return;
    // The new value is the inverse of the first selected key's flag, applied to all. For example,
    // if the first key shows the price, every selected key stops showing it.
    const bool on = !FBoard.key(keys.first()).isShowPrice;
    for (int index : keys)
        FBoard.key(index).isShowPrice = on;
    changed();
}

void TFrmHotKeySet::importPicture()
{
    // The picture path is stored as chosen, and each selected key is marked both used and showing
    // its image.
    const QString picture = UserDialogs::openFileName(this, QStringLiteral("Import picture"), QFileInfo(FKeyFile).absolutePath(), PictureFilter);
    if (picture.isEmpty())
        return;
    for (int index : FSelection.selected()) {
        HotkeyKey& key = FBoard.key(index);
        key.imagePath = picture;
        key.isShowImage = true;
        key.isUse = true;
    }
    changed();
}

void TFrmHotKeySet::removePicture()
{
    for (int index : FSelection.selected()) {
        FBoard.key(index).imagePath.clear();
        FBoard.key(index).isShowImage = false;
    }
    changed();
}

// An index outside the list, such as -1 from a cleared selection, is ignored.
void TFrmHotKeySet::choosePlu(int page, int listIndex)
{
    if (listIndex < 0 || listIndex >= FPlus.size())
        return;
    for (int index : FSelection.selected())
        FBoard.placePlu(index, page, FPlus[listIndex]);
    changed();
}

// The typed number is trimmed and matched against the PLU numbers; " 12 " matches "12". The first
// match is placed, and no match changes nothing.
void TFrmHotKeySet::typePluNumber(int page, const QString& number)
{
    const QByteArray wanted = number.trimmed().toLatin1();
    for (int i = 0; i < FPlus.size(); ++i) {
        if (FPlus[i].number == wanted) {
            choosePlu(page, i);
            return;
        }
    }
}

// Applies the check box state to every selected key, not only the one shown in the panel.
void TFrmHotKeySet::setUseSecond(bool on)
{
    for (int index : FSelection.selected())
        FBoard.key(index).isUseSecond = on;
    changed();
}
