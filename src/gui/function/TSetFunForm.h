#pragma once

#include "function/FunctionPage.h"
#include "function/FunctionPageRules.h"

#include <QDialog>
#include <QMap>

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTabBar;
class TFrmOtherBarCodeSet;

// "Set function": the function settings of SYSTEM.CFG [Default] on one scrolling page of five
// groups (Basic, Advanced, Weight Unit, Set BarCode 99, Security), each control bound to one key
// with the editor's range and default (FunctionBindings). The page and what the buttons do live
// in core (FunctionPage, FunctionEditor); this window only binds controls to it.
//
// "Export..." saves the page to a file, "Load..." takes one exported before, "default setting"
// shows the factory values. Closing the window by any means writes the page to [Default] of
// SYSTEM.CFG; when that fails the window says why and stays open. "Download SetFun" closes the
// window and asks the main window to send the function set to the selected scales, "upload
// SetFun" to read the settings back from them.
//
// The custom barcode (type 99): six lists of the barcode elements, the detail controls of the
// current position (Length, CheckSum, Shift) and a preview with the digit count; a barcode of
// more than 26 digits is told at once.
class TSetFunForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSetFunForm(QWidget* parent = nullptr);

    // Shows the window modally with the page of SYSTEM.CFG. keepSameSetting false turns off
    // [TESSRA] and [FERRUM] "Use Same Setting" when it closes.
    void OpenFunctionEditor(bool keepSameSetting);
    // Takes the page of SYSTEM.CFG without showing the window (OpenFunctionEditor does this first).
    void prepare(bool keepSameSetting);
    // The kind of the scale read last ("LS", "LP", "LB"), for the controls that depend on it.
    void setLastScaleKind(const QByteArray& kind) { FLastScaleKind = kind; }

    const FunctionPage& page() const { return FPage; }
    // The control bound to a key (a QCheckBox, QSpinBox, QComboBox or QLineEdit); nullptr for the
    // keys kept without a control ("Heat time", "AD value", "Adjust AD value", "Server IP") and
    // for "Weight unit flag", which has one box per unit (unitBox).
    QWidget* control(QByteArrayView key) const { return FControls.value(QByteArray(key.data(), key.size())); }
    QCheckBox* unitBox(int bit) const { return FUnits[bit]; }
    QGroupBox* group(int index) const { return FGroups[index]; }
    QScrollArea* scrollArea() const { return FScroll; }
    QTabBar* tab() const { return FTab; }
    QComboBox* elementList(int position) const { return FElementLists[position]; }
    QSpinBox* lengthBox() const { return FLength; }
    QCheckBox* checkSumBox() const { return FCheckSum; }
    QSpinBox* shiftBox() const { return FShift; }
    QLabel* previewLabel(int position) const { return FPreview[position]; }
    QLabel* digitsLabel() const { return FDigits; }
    int currentPosition() const { return FPosition; }
    TFrmOtherBarCodeSet* extendedBarcodes() const { return FExtended; }

    // The buttons.
    void exportPage();
    void loadPage();
    void loadFactoryValues();
    void OpenExtendedBarcodes();
    // "Download SetFun" and "upload SetFun": close the window (the page is saved) and ask for the
    // function-set download or the parameter upload; while busy() says a run is in progress they
    // refuse with "sSystemBusy" and the window stays open.
    void requestDownload();
    void requestUpload();
    void setBusyCheck(std::function<bool()> busy) { FBusy = std::move(busy); }

    // The window's size on a screen of this free area: as wide as the page, as high as it fits;
    // the page scrolls.
    void fitInto(const QRect& available);

    // Makes position the current one of the custom barcode and shows its detail controls.
    void selectPosition(int position);

    void done(int result) override;

signals:
    // The window closed by "upload SetFun": the main window reads the scales' settings back and
    // shows the window again with them.
    void uploadRequested();
    // The window closed by "Download SetFun": the main window sends the function set.
    void downloadRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createBasic(QWidget* page);
    void createAdvanced(QWidget* page);
    void createWeightUnits(QWidget* page);
    void createBarcode(QWidget* page);
    void createSecurity(QWidget* page);
    void bindCheck(QCheckBox* box, const char* key);
    QSpinBox* numberBox(QWidget* parent, const char* key, const char* name);
    QComboBox* choiceBox(QWidget* parent, const char* key, const char* name, const QStringList& items);
    QComboBox* labelTypeBox(QWidget* parent, const char* key, const char* name);
    QLineEdit* passwordField(QWidget* parent, const char* key, const char* name);
    QLabel* caption(QWidget* parent, const char* key, const char* name, int text, const char* english);
    void showPage(const FunctionPage& page);
    void showControls();
    void showBarcode();
    void showDetails();
    void barcodeChanged();
    void applyRules();
    // Puts the shown cells of every grid next to each other, so hidden controls leave no gaps.
    void reflow();

    // A grid of cells (a caption and its control, or one check box) laid out perRow to a row.
    struct Flow {
        QGridLayout* grid = nullptr;
        int perRow = 1;
        QList<QList<QWidget*>> cells;
    };

    // False when a run is busy and the request was refused.
    bool closeForRun();

    FunctionPage FPage;
    std::function<bool()> FBusy;
    bool FClosed = false; // the last close saved the page
    QList<Flow> FFlows;
    std::optional<FunctionPageRules> FRules;
    QByteArray FLastScaleKind = "LS";
    bool FKeepSameSetting = true;
    bool FFilling = false; // controls are being set from the page
    QMap<QByteArray, QWidget*> FControls;
    QMap<QByteArray, QLabel*> FCaptions; // the caption beside a control
    std::array<QCheckBox*, 13> FUnits {};
    std::array<QGroupBox*, 5> FGroups {};
    QTabBar* FTab = nullptr;
    QScrollArea* FScroll = nullptr;
    std::array<QComboBox*, 6> FElementLists {};
    std::array<QLabel*, 6> FPreview {};
    QLabel* FLengthCaption = nullptr;
    QSpinBox* FLength = nullptr;
    QCheckBox* FCheckSum = nullptr;
    QLabel* FShiftCaption = nullptr;
    QSpinBox* FShift = nullptr;
    QLabel* FDigits = nullptr;
    QPushButton* FExtendedButton = nullptr;
    TFrmOtherBarCodeSet* FExtended = nullptr;
    int FPosition = 0;
};
