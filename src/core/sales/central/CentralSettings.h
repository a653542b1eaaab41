#pragma once

#include "PgConnection.h"

#include <QByteArray>

#include <optional>

class IniFile;

// Where the shop's sales go besides its own database: SYSTEM.CFG [Central] "URL", a PostgreSQL
// connection string ("postgresql://tessra@head-office/sales" or "host=... dbname=..."), and
// "ShopId", the name the head office knows the shop by. The password comes from the standard
// PostgreSQL password file, from the URL, or enciphered with the program's password cipher in
// [Central] "Pass". Without URL or ShopId there is no central store.
struct CentralSettings {
    // An unreachable server must not hold the upload's end or the command for long.
    static constexpr int ConnectTimeoutSeconds = 5;

    QByteArray url;
    QByteArray shopId;
    QByteArray password; // deciphered; empty: the password file's or the URL's

    // Nothing when [Central] lacks URL or ShopId.
    static std::optional<CentralSettings> read(const IniFile& file);

    PgConnection::Parameters connectionParameters() const;
    // Names the server and shop whose confirmations the local database keeps (a digest: the
    // URL may hold a password).
    QByteArray target() const;
};
