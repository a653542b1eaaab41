/*
 * Keeps a list of users and moves it to and from a settings store: a machine registry key on
 * Windows, or users.ini in the program folder elsewhere. Load merges stored entries into the list
 * by name without regard to case, and Save writes the whole list. Both report failure through
 * finish, which records a message for lastError. Texts pass through the code page, and passwords
 * are stored as hex. ReloadUsers replaces the process manager; for a TURKEY language code it first
 * saves the default users and then loads them.
 */
#include "TUserManager.h"

#include "CodePage.h"
#include "PasswordCipher.h"
#include "TextRules.h"

#include <QDir>
#include <QSettings>

namespace {

constexpr char Group[] = "User";

QString entry(int i, const char* value)
{
    // User 3's password key becomes 'User3/Password' inside the User group.
    return QStringLiteral("User%1/%2").arg(i).arg(QLatin1String(value));
}

QByteArray readText(const QSettings& store, const QString& key)
{
    return CodePage::fromText(store.value(key).toString());
}

std::unique_ptr<TUserManager> processUsers;

} // namespace

TUserManager::TUserManager(QString programFolder)
    : FProgramFolder(std::move(programFolder))
{
}

QString TUserManager::storeName() const
{
#ifdef Q_OS_WIN
    return QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\TESSRA");
#else
    return QDir(FProgramFolder).filePath(QStringLiteral("users.ini"));
#endif
}

std::unique_ptr<QSettings> TUserManager::open() const
{
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(storeName(), QSettings::NativeFormat);
#else
    return std::make_unique<QSettings>(storeName(), QSettings::IniFormat);
#endif
}

bool TUserManager::finish(QSettings& store)
{
    store.sync();
    if (store.status() == QSettings::NoError)
        return true;
    // Access errors and format errors get different messages, each naming the store.
    FLastError = QDir::toNativeSeparators(storeName())
        + (store.status() == QSettings::AccessError ? QStringLiteral(": cannot be read or written") : QStringLiteral(": not a settings file"));
    return false;
}

bool TUserManager::Load()
{
    const std::unique_ptr<QSettings> store = open();
    // A store that fails to open is reported at once, with no users read.
    if (store->status() != QSettings::NoError)
        return finish(*store);
    store->beginGroup(QLatin1String(Group));
    // A missing or non-numeric Count gives 0, so no users are loaded.
    const int count = TextRules::toIntDef(store->value(QStringLiteral("Count")).toString().toLatin1(), 0);
    for (int i = 0; i < count; ++i) {
        const QByteArray name = TextRules::trimmed(readText(*store, entry(i, "Name")));
        // Blank names are skipped; the loop still goes on to the later entries.
        if (name.isEmpty())
            continue;
        // An existing user with the same name in any case is overwritten rather than added twice.
        TUserInfo* user = Find(name);
        if (!user)
            user = &Add();
        user->UserName = name;
        user->Description = readText(*store, entry(i, "Description"));
        // Keeps the bytes the hex text decodes to; Save turns them back into hex.
        user->PassWord = QByteArray::fromHex(store->value(entry(i, "Password")).toString().toLatin1());
        user->IsAdmin = TextRules::toIntDef(store->value(entry(i, "Admin")).toString().toLatin1(), 0) != 0;
    }
    store->endGroup();
    return finish(*store);
}

bool TUserManager::Save()
{
    const std::unique_ptr<QSettings> store = open();
    store->beginGroup(QLatin1String(Group));
    // Load reads only the entries below this Count.
    store->setValue(QStringLiteral("Count"), QString::number(FUsers.size()));
    for (int i = 0; i < FUsers.size(); ++i) {
        const TUserInfo& user = FUsers.at(i);
        store->setValue(entry(i, "Name"), CodePage::toText(user.UserName));
        store->setValue(entry(i, "Password"), QString::fromLatin1(user.PassWord.toHex()));
        store->setValue(entry(i, "Description"), CodePage::toText(user.Description));
        store->setValue(entry(i, "Admin"), user.IsAdmin ? QStringLiteral("1") : QStringLiteral("0"));
    }
    store->endGroup();
    return finish(*store);
}

TUserInfo* TUserManager::Find(QByteArrayView name)
{
    for (TUserInfo& user : FUsers)
        if (TextRules::equalsNoCase(user.UserName, name))
            return &user;
    return nullptr;
}

TUserInfo& TUserManager::Add()
{
    FUsers.append(TUserInfo());
    return FUsers.last();
}

bool TUserManager::WriteDefaultUsers()
{
    // A separate manager saves just the two defaults, so this manager's own list stays as it was.
    TUserManager defaults(FProgramFolder);
    // A failed encryption leaves the password empty rather than stopping.
    const QByteArray password = EncryptPassword(DefaultPassword).value_or(QByteArray());
    defaults.Add() = { "tessra", password, "system", true };
    defaults.Add() = { "user", password, "user", false };
    if (defaults.Save())
        return true;
    FLastError = defaults.lastError();
    return false;
}

TUserManager& UserManager()
{
    // Before ReloadUsers the folder is empty, so outside Windows the store is a relative
    // users.ini.
    if (!processUsers)
        processUsers = std::make_unique<TUserManager>(QString());
    return *processUsers;
}

QString ReloadUsers(const QString& programFolder, const QByteArray& languageCode)
{
    processUsers = std::make_unique<TUserManager>(programFolder);
    // The defaults are saved before Load so that Load reads them back; if saving fails, its
    // message is returned without loading.
    if (languageCode == "TURKEY" && !processUsers->WriteDefaultUsers())
        return processUsers->lastError();
    return processUsers->Load() ? QString() : processUsers->lastError();
}
