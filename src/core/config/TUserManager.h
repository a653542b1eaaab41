#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class QSettings;

// One user of the program: name (unique without regard to case), password as cipher bytes
// (EncryptPassword), description, administrator flag.
struct TUserInfo {
    QByteArray UserName;
    QByteArray PassWord;
    QByteArray Description;
    bool IsAdmin = false;
};

using TUserInfos = QList<TUserInfo>;

// The program's users, kept in the user store: under Windows the registry key
// HKEY_LOCAL_MACHINE\Software\TESSRA\User, elsewhere the file "users.ini" in the program folder
// (group [User]): "Count", then per user i (0 .. Count − 1) "User<i>/Name", "User<i>/Password"
// (the cipher bytes in hexadecimal), "User<i>/Description" and "User<i>/Admin" ("1" or "0").
// The file is replaced whole when written, so a failed write leaves the one before.
class TUserManager
{
public:
    explicit TUserManager(QString programFolder);

    // Merges the stored users into the list: an entry without a name is skipped, an entry whose
    // name the list holds (in any letter case) updates that user, users the store does not name
    // stay. False, with lastError(), when the store cannot be read.
    bool Load();
    // Writes Count and every user in list order. Entries beyond the new count stay in the store
    // and are not loaded again. False, with lastError(), when the store cannot be written.
    bool Save();
    TUserInfo* Find(QByteArrayView name);
    TUserInfo& Add();

    const TUserInfos& users() const { return FUsers; }
    const QString& lastError() const { return FLastError; }
    // Where the users are kept (the file's path, or the registry key).
    QString storeName() const;

    // The two users written over the store's first entries at every start of a TURKEY
    // installation: "tessra" (administrator) and "user", both with DefaultPassword; Count 2.
    static constexpr char DefaultPassword[] = "2580";
    bool WriteDefaultUsers();

private:
    std::unique_ptr<QSettings> open() const;
    bool finish(QSettings& store);

    QString FProgramFolder;
    TUserInfos FUsers;
    QString FLastError;
};

// The users of the running program, made and loaded by the program's start.
TUserManager& UserManager();
// At the program's start: the default users when the installation's [Language] Code is
// "TURKEY", then the users loaded anew. Empty, or why the store could not be written or read.
QString ReloadUsers(const QString& programFolder, const QByteArray& languageCode);
