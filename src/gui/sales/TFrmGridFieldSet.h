#pragma once

#include "sales/SaleViews.h"

#include <QDialog>

class QListWidget;

// The column choice of a sale view: every column offered, checked when shown. OK keeps the
// choice (the caller writes it to GrdFieldcfg.cfg); Close drops it.
class TFrmGridFieldSet : public QDialog
{
    Q_OBJECT

public:
    TFrmGridFieldSet(const SaleViewDefinition& view, const QList<bool>& visible, QWidget* parent = nullptr);
    QList<bool> visible() const;

private:
    const SaleViewDefinition& FView;
    QList<bool> FVisible;
    QListWidget* FList;
};
