#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

struct ScaleConfig;
struct ScaleData;
struct SimOptions;

// What a simulated scale starts with besides its memory: its unread account and its security log.
namespace SimSales {

// count sale records of the standard layout as a shop's day leaves them: names from a small list,
// unit prices, weights in several units (counted goods by the piece), two clerks, sold today from
// 08:00 on in time order. The same seed gives the same records.
QList<QByteArray> generate(int count, quint32 seed, const ScaleConfig& config, const QDate& today);

// The records of a --sales file: raw 128-byte records, the scale's unread account.
bool readFile(const QString& path, QList<QByteArray>& records, QString* error);

// Fills the scale's account from --sales or --make-sales, unless its state directory already
// holds an account (sales.bin): what a run left on the scale is what the next run starts with.
bool prepare(const SimOptions& options, const ScaleConfig& config, const QString& stateDirectory, ScaleData& data, QString* error);

// The security log page of --security-log FILE (exactly 256 bytes), unless the state directory
// keeps the page the scale was left with (securitylog.bin).
bool prepareSecurityLog(const SimOptions& options, const QString& stateDirectory, ScaleData& data, QString* error);

} // namespace SimSales
