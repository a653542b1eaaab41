/*
 * Reads the central store's settings from the ini file and turns them into libpq connection
 * parameters and a key for the local confirmation marks.
 */
#include "CentralSettings.h"

#include "config/IniFile.h"
#include "config/PasswordCipher.h"

#include <QCryptographicHash>

std::optional<CentralSettings> CentralSettings::read(const IniFile& file)
{
    CentralSettings s;
    // URL and ShopId are trimmed before the emptiness test, so a value of blanks only counts as
    // missing.
    s.url = file.readString("Central", "URL").trimmed();
    s.shopId = file.readString("Central", "ShopId").trimmed();
    if (s.url.isEmpty() || s.shopId.isEmpty())
        return std::nullopt;
    s.password = PasswordCipher::fromStoredForm(file.readString("Central", "Pass").trimmed());
    return s;
}

PgConnection::Parameters CentralSettings::connectionParameters() const
{
    PgConnection::Parameters parameters { { "dbname", url }, { "application_name", "tessra" } };
    // A connect_timeout written in the URL wins; otherwise the default is added.
    if (!url.contains("connect_timeout"))
        parameters.append({ "connect_timeout", QByteArray::number(ConnectTimeoutSeconds) });
    if (!password.isEmpty())
        parameters.append({ "password", password });
    return parameters;
}

QByteArray CentralSettings::target() const
{
    // Hash of URL and shop joined by a newline. Changing either one names a new target, whose
    // marks start afresh.
    return QCryptographicHash::hash(url + '\n' + shopId, QCryptographicHash::Sha256).toHex();
}
