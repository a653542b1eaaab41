#pragma once

#include "hotkeys/HotkeyBoard.h"
#include "hotkeys/KeySelection.h"
#include "images/ImageSettings.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QScrollArea;
class TRDPluKeySet;

// "Hotkeys": the PLUs of a scale row's PLU file laid out on the scale's 112 keys, each with a
// first page and, optionally, a second one. Opened from the scale list's hotkey cell with that
// row's PLU file and hotkey file. Save writes the row's file: a key file (224 lines, "-1" for an
// empty page), or the layout with colours, fonts and pictures when the row names a ".HotKey"
// file. Save as writes the same to a file the operator names. The overlay prints at the
// keyboard's physical size.
class TFrmHotKeySet : public QWidget
{
    Q_OBJECT
public:
    TFrmHotKeySet(ImageSettings settings, int decimals, QWidget* parent = nullptr);

    // Reads the PLU file and the key file (or layout) and selects key 1; false, with the
    // message shown, when one of them cannot be read.
    bool load(const QString& pluFile, const QString& keyFile);
    QString keyFile() const { return FKeyFile; }

    const HotkeyBoard& board() const { return FBoard; }
    const KeySelection& selection() const { return FSelection; }
    const QList<HotkeyPlu>& plus() const { return FPlus; }
    TRDPluKeySet* keyPanel(int index) const { return FPanels[static_cast<size_t>(index)]; }
    QMenu* keyMenu() const { return FKeyMenu; }

    // Selection gestures of the key panels.
    void clickKey(int index);
    void ctrlClickKey(int index);
    void shiftClickKey(int index);
    void dragToKey(int from, int to);
    void selectAll();
    void showKeyMenu(const QPoint& at);

    // The buttons.
    bool save();
    bool saveAs();
    void openLayout();
    void importPluHotkeys();
    void autoLayout();
    void printPreview();
    // The overlay on a printer (or a PDF printer), from the page's corner.
    void printTo(QPrinter& printer) const;

    // The pop-up menu's actions on every selected key; page 0, 1, or -1 for the whole key.
    void loadPlu(int page);
    void clearPages(int page);
    void chooseBackground(int page);
    void chooseFont(int page);
    void toggleShowPrice();
    void importPicture();
    void removePicture();

    // The property panel: a PLU of the list (by position) or a typed PLU number on a page of
    // every selected key; the second page switched on or off for them.
    void choosePlu(int page, int listIndex);
    void typePluNumber(int page, const QString& number);
    void setUseSecond(bool on);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildMenu();
    QWidget* buildProperties();
    void showProperties();
    void changed();
    bool writeTo(const QString& path);

    ImageSettings FSettings;
    int FDecimals;
    QString FPluFile;
    QString FKeyFile;
    HotkeyBoard FBoard;
    KeySelection FSelection;
    QList<HotkeyPlu> FPlus;
    std::array<TRDPluKeySet*, HotkeyBoard::Keys> FPanels {};
    QScrollArea* FScroll;
    QMenu* FKeyMenu;
    QAction* FShowPrice;
    struct PageControls {
        QComboBox* name = nullptr;
        QLabel* price = nullptr;
        QLineEdit* number = nullptr;
    };
    std::array<PageControls, 2> FPageControls;
    QCheckBox* FUseSecond;
    bool FShowing = false;
};
