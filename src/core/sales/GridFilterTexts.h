#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The texts of the data grids' filter parts (the filter box of a column, the empty grid, the
// filter dialog and builder), by their language keys. ApplyGridFilterTexts fills them from the
// language file at start-up; until then each text is its key's English default.
namespace GridFilterTexts {

// The text of a grid filter key ("cxSFilterBoxAllCaption", "scxGridNoDataInfoText", ...).
QString text(QByteArrayView key);
// The short name of a comparison: "equals" gives "=", "does not equal" "<>", "is less than" "<",
// "is less than or equal to" "<=", "is greater than" ">", "is greater than or equal to" ">=".
QString operatorName(QByteArrayView comparison);

// Replaces every text by the language's (GetLangText of its key).
void applyLanguage();
// Every grid filter key, in the language file's order.
const QList<QByteArray>& keys();

} // namespace GridFilterTexts
