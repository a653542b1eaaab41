#pragma once

#include "CentralSettings.h"

#include "sales/SaleQuery.h"

#include <QString>

// The central store's sales of a period, for the shops' common view: the rows that match the
// filter (and the shop, when one is given) are read from the store and written into a sales
// database file of their own, the shop's own tables with the shop of each row (Sales.ShopId).
// The view, its grouping, sums and exports then read that file as they read the shop's database.
// Texts come back into the installation's code page.
namespace CentralSnapshot {

// Makes the file at path, with its tables and the shop column, when missing. Throws
// std::runtime_error.
void prepare(const QString& path);

// Replaces the rows of the file at path (made when missing) by the store's; returns how many.
// Throws CentralError when the store fails, std::runtime_error when the file does.
qint64 fill(const CentralSettings& settings, const SaleFilter& filter, const QByteArray& shopId, const QString& path);

// The filter the view applies to the file: the period alone, the rest was the store's to apply.
SaleFilter viewFilter(const SaleFilter& filter);

} // namespace CentralSnapshot
