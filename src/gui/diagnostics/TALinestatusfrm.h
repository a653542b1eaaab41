#pragma once

#include <QDialog>

class QTreeWidget;
class TMachineList;

// "Line status": one row per scale of the machine list that has an address, with the next run
// and the last result of its PLU download, PLU update and hotkey download tasks.
class TALinestatusfrm : public QDialog
{
    Q_OBJECT
public:
    explicit TALinestatusfrm(const TMachineList& machines, QWidget* parent = nullptr);

    void refresh();
    QTreeWidget* list() const { return FList; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    const TMachineList& FMachines;
    QTreeWidget* FList;
};
