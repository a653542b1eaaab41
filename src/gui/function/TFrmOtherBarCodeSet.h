#pragma once

#include "function/ExtendedBarcodes.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

// "Extended custom barcode": the ten barcodes 101..110 of BarcodeSet.db in a grid (number,
// length, format, decimals of the weight/quantity field). A key typed into a format cell is
// taken only when the format can hold it; a format is checked when its cell is left, and a
// format or length that fails is told and not taken. Save checks that every format has its
// barcode's length and writes the file; TEST writes each format again from the elements it
// makes. Closing with changes not saved asks whether to save them.
class TFrmOtherBarCodeSet : public QDialog
{
    Q_OBJECT
public:
    enum Column { RecordColumn, NumberColumn, KindColumn, FormatColumn, OffsetColumn };

    explicit TFrmOtherBarCodeSet(QWidget* parent = nullptr);

    // Loads BarcodeSet.db and shows the window modally; a file that cannot be read is told and
    // the window stays closed.
    void OpenExtendedBarcodes();
    // Loads the table without showing the window; false (told) when the file cannot be read.
    bool loadTable();

    const QList<ExtendedBarcodeRecord>& records() const { return FRecords; }
    QTableWidget* grid() const { return FGrid; }
    bool modified() const { return FModified; }

    // What the cell editors hand over; each tells a refusal and returns false.
    bool takeFormat(int row, const QString& text);
    bool takeKind(int row, int kind);
    void takeOffset(int row, int offset);

    bool save();
    void test();

    void done(int result) override;

private:
    void showRow(int row);
    bool showPT() const;
    void tell(const ExtendedBarcodes::Problem& problem);

    QList<ExtendedBarcodeRecord> FRecords;
    QTableWidget* FGrid = nullptr;
    QLabel* FPtTips = nullptr;
    bool FModified = false;
};
