#pragma once

#include <QDialog>

#include <memory>

class IniFile;
class QTableWidget;

// "Unit value setting": the text a foreign PLU file uses for each of the 13 weight units,
// SYSTEM.CFG [WeightIDSet] "0".."12". A grid of the unit names and their texts; Enter moves to
// the next row. OK refuses two equal texts (letter case ignored, two empty texts count as
// equal), since a text must name one unit; otherwise it trims and saves all 13.
class TFrmWeightUnitSet : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmWeightUnitSet(std::shared_ptr<IniFile> settings, QWidget* parent = nullptr);

    // Shows the stored texts (the unit's own name in lower case for a missing key).
    void load();
    QTableWidget* grid() const { return FGrid; }

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void nextRow();

    std::shared_ptr<IniFile> FSettings;
    QTableWidget* FGrid;
};
