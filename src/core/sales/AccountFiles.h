#pragma once

#include "TNewAccount.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>

// Sales as lines of both account files, made before the files are written.
struct AccountLines {
    QByteArray text;
    QByteArray sheet;

    void add(const TNewAccount& account, int priceDecimals);
};

// salelist.txt and salelist.xls in the work folder: the sales an account upload collected, one
// line each, thirteen columns joined by TAB, CR LF line ends, bytes of the legacy code page. The
// ".xls" is the same tab-separated text with readable date-times, not a spreadsheet. Both start
// with a header line. The sale text reports and the exchange with other programs read them.
//
// Several sessions of a run append to them; each appends one scale's lines as one block.
class AccountFiles
{
public:
    static constexpr char TextName[] = "salelist.txt";
    static constexpr char SheetName[] = "salelist.xls";

    AccountFiles(QString workDirectory, int priceDecimals);

    QString textPath() const;
    QString sheetPath() const;

    // A run's files start empty: both are removed. False with the reason when one cannot be.
    bool startRun(QString* error);
    // Appends the lines of accounts to both files, creating a missing or empty file with its
    // header. All or nothing: when a write fails both files are cut back to what they held.
    bool append(const QList<TNewAccount>& accounts, QString* error);
    bool append(const AccountLines& lines, QString* error);

    static QByteArray headerLine();
    static QByteArray textLine(const TNewAccount& account, int priceDecimals);
    static QByteArray sheetLine(const TNewAccount& account, int priceDecimals);

private:
    QString FWorkDirectory;
    int FPriceDecimals;
    QMutex FMutex;
};
