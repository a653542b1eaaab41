#pragma once

#include "hotkeys/HotkeyBoard.h"

#include <QDialog>
#include <QList>

class QLineEdit;
class QTableWidget;

// The PLU choice window of the hotkey editor: the PLUs of the file with a check box, number,
// name and price; the search field shows only the PLUs whose name or number holds its text. OK
// with nothing checked says so and stays open.
class TFrmSelectPlu : public QDialog
{
    Q_OBJECT
public:
    TFrmSelectPlu(const QList<HotkeyPlu>& plus, QWidget* parent = nullptr);

    // The checked PLUs in list order.
    QList<int> checked() const;
    QLineEdit* search() const { return FSearch; }
    QTableWidget* table() const { return FTable; }

    void accept() override;

private:
    void filter(const QString& text);

    QLineEdit* FSearch;
    QTableWidget* FTable;
};
