#pragma once

class PgConnection;

// The tables of the central store, made and brought up to date by the program: Sales and
// SalesMaster with every column of the shop's own tables, each row keyed by its shop and the
// identity its shop gave the sale (ShopId, SaleOrigin, SaleNo), so a row sent twice is stored
// once; WeighUnitTable for the unit names; TessraSchema with the version of these tables.
// Indexes serve queries by period, shop, scale and PLU.
namespace CentralSchema {

inline constexpr int Version = 1;

// Brings the store to Version. Shops that start at once take turns (an advisory lock held for
// the length of the change); a store at Version is only read. Throws CentralError, also for a
// store made by a newer program.
void ensure(PgConnection& connection);

} // namespace CentralSchema
