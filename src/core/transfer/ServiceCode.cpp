#include "ServiceCode.h"

#include "config/TextRules.h"
#include "link/ProgramUpdate.h"

namespace ServiceCode {

quint16 of(QDate date)
{
    // March 7 gives 307.
    const int monthDay = date.month() * 100 + date.day();
    return static_cast<quint16>((monthDay ^ date.year() ^ ProgramUpdate::ServiceConstant) & 0xFFFF);
}

bool isSet(const ScaleListSnapshot& list, QDate date)
{
    // The cell is trimmed and parsed. A non-number is treated as not set.
    const std::optional<int> number = TextRules::parseInteger(TextRules::trimmed(list.row(Row).department()));
    return number && *number == of(date);
}

} // namespace ServiceCode
