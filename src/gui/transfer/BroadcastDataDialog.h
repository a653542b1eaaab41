#pragma once

#include "transfer/BroadcastChoice.h"

#include <QByteArray>
#include <QDialog>

#include <optional>

class QCheckBox;
class QLineEdit;
class QRadioButton;

// "Broadcast data": the PLU file and the two label files to send to every scale on the serial
// line, the images to build and the scale type the images are built for. The file fields start
// with the files of the first selected row; each has a chooser that opens in the work directory
// and gives a name relative to it when the file lies there. The double-byte font is offered on
// Chinese installations only.
class BroadcastDataDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr char PluFilter[] = "PLU files (*.PLU *.TXP *.TXU *.CSV *.TXT *.plu *.txp *.txu *.csv *.txt)";
    static constexpr char LabelFilter[] = "Label files (*.SCR *.scr)";

    explicit BroadcastDataDialog(QWidget* parent = nullptr);

    // Fills the dialog from start; languageCode is SYSTEM.CFG [Language] Code (upper-case).
    void load(const BroadcastChoice& start, const QByteArray& languageCode, const QString& workDirectory);
    // Shows the dialog; the operator's choice when it was closed with OK.
    std::optional<BroadcastChoice> execute(const BroadcastChoice& start, const QByteArray& languageCode,
                                           const QString& workDirectory);
    // What the dialog shows now, as a choice.
    BroadcastChoice choice() const;

private:
    void chooseFile(QLineEdit* field, const QString& caption, const char* filter);

    QString FWorkDirectory;
    QLineEdit* FPluFile;
    QLineEdit* FLabelD0File;
    QLineEdit* FLabelD1File;
    QCheckBox* FPlu;
    QCheckBox* FLabelD0;
    QCheckBox* FLabelD1;
    QCheckBox* FFunctionSet;
    QCheckBox* FSingleFont;
    QCheckBox* FDoubleFont;
    QCheckBox* FClearAccount;
    QCheckBox* FUnits;
    QRadioButton* F1024;
    QRadioButton* F5120;
};
