/*
 * Exercises TUserManager on a users.ini placed in a temporary home. It covers merging on load, the
 * saved layout, the TURKEY start made through ReloadUsers and the shared UserManager(), and the
 * error text when the store cannot be written. writeStore puts the text in place before any
 * manager reads the folder. names turns the loaded users into a list, in their order, for
 * comparison.
 */
#include "TempHome.h"

#include "config/PasswordCipher.h"
#include "config/TUserManager.h"

#include <QDir>
#include <QSettings>
#include <QTest>

// The users' store ("users.ini" in the program folder): loading merges by name without regard to
// case and skips nameless entries, saving writes Count and the users in order, the TURKEY start
// writes the two default users over the first entries.
namespace {

void writeStore(const TempHome& home, const QByteArray& text)
{
    home.write(QStringLiteral("users.ini"), text);
}

QStringList names(const TUserManager& users)
{
    QStringList list;
    for (const TUserInfo& user : users.users())
        list << QString::fromLatin1(user.UserName);
    return list;
}

} // namespace

class TestUserManager : public QObject
{
    Q_OBJECT

private slots:
    void loadMergesByName()
    {
        TempHome home;
        // The store keeps the cipher as hex. Reading it back must give a PassWord that
        // DecryptPassword turns into 1234.
        const QByteArray cipher = EncryptPassword("1234")->toHex();
        writeStore(home, "[User]\nCount=4\nUser0\\Name=Anna\nUser0\\Description=first\n"
                         "User1\\Name=\nUser1\\Description=no name\n"
                         "User2\\Name=ANNA\nUser2\\Description=later\nUser2\\Admin=1\nUser2\\Password="
                             + cipher + "\nUser3\\Name=Bo\n");
        TUserManager users(home.path());
        // A user added before Load stays first, so Load merges into the list it has instead of
        // replacing it.
        users.Add().UserName = "Kept";
        QVERIFY2(users.Load(), qPrintable(users.lastError()));
        // User1 has no name and is skipped. User2, ANNA, matches Anna and takes its place with its
        // own name, description, admin flag and password, so four entries give three users.
        QCOMPARE(names(users), (QStringList { "Kept", "ANNA", "Bo" }));
        // Find ignores case too: "anna" finds ANNA.
        const TUserInfo* anna = users.Find("anna");
        QVERIFY(anna);
        QCOMPARE(anna->Description, QByteArray("later"));
        QVERIFY(anna->IsAdmin);
        QCOMPARE(DecryptPassword(anna->PassWord), QByteArray("1234"));
        QVERIFY(!users.Find("Carl"));
    }

    void saveWritesCountAndUsersInOrder()
    {
        TempHome home;
        writeStore(home, "[User]\nCount=3\nUser0\\Name=A\nUser1\\Name=\nUser2\\Name=C\n");
        TUserManager users(home.path());
        QVERIFY(users.Load());
        QCOMPARE(names(users), (QStringList { "A", "C" }));
        QVERIFY2(users.Save(), qPrintable(users.lastError()));

        QSettings store(home.file(QStringLiteral("users.ini")), QSettings::IniFormat);
        // The nameless entry was dropped on load, so Save writes Count=2 and renumbers C as User1,
        // with Admin written as 0.
        QCOMPARE(store.value(QStringLiteral("User/Count")).toString(), QStringLiteral("2"));
        QCOMPARE(store.value(QStringLiteral("User/User0/Name")).toString(), QStringLiteral("A"));
        QCOMPARE(store.value(QStringLiteral("User/User1/Name")).toString(), QStringLiteral("C"));
        QCOMPARE(store.value(QStringLiteral("User/User1/Admin")).toString(), QStringLiteral("0"));
        // The old third entry stays, beyond the count.
        QCOMPARE(store.value(QStringLiteral("User/User2/Name")).toString(), QStringLiteral("C"));
        // Reading the saved store again gives the same two users; the leftover User2 adds none.
        TUserManager again(home.path());
        QVERIFY(again.Load());
        QCOMPARE(names(again), (QStringList { "A", "C" }));
    }

    void turkeyStartsWithTheDefaultUsers_data()
    {
        QTest::addColumn<QByteArray>("languageCode");
        QTest::addColumn<QStringList>("loaded");
        QTest::newRow("TURKEY") << QByteArray("TURKEY") << QStringList { "tessra", "user" };
        QTest::newRow("ENGLISH") << QByteArray("ENGLISH") << QStringList { "Ali", "Bea", "Cem" };
    }
    void turkeyStartsWithTheDefaultUsers()
    {
        QFETCH(QByteArray, languageCode);
        QFETCH(QStringList, loaded);
        TempHome home;
        writeStore(home, "[User]\nCount=3\nUser0\\Name=Ali\nUser1\\Name=Bea\nUser2\\Name=Cem\n");
        // ReloadUsers returns an empty text on success and fills the shared UserManager(), which
        // each row reloads.
        QCOMPARE(ReloadUsers(home.path(), languageCode), QString());
        // Under TURKEY the list holds just the two defaults and Cem is not loaded; under ENGLISH
        // the three stored users stay.
        QCOMPARE(names(UserManager()), loaded);
        if (languageCode == "TURKEY") {
            const TUserInfo* admin = UserManager().Find("tessra");
            QVERIFY(admin && admin->IsAdmin);
            QCOMPARE(admin->Description, QByteArray("system"));
            QCOMPARE(DecryptPassword(admin->PassWord), QByteArray(TUserManager::DefaultPassword));
            QVERIFY(!UserManager().Find("user")->IsAdmin);
            QSettings store(home.file(QStringLiteral("users.ini")), QSettings::IniFormat);
            // The stored third entry is still in the file after the defaults are written.
            QCOMPARE(store.value(QStringLiteral("User/User2/Name")).toString(), QStringLiteral("Cem"));
        }
    }

    void aStoreThatCannotBeWrittenIsNamed()
    {
        TempHome home;
        // A folder named users.ini makes the file impossible to write, and the error must name it.
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("users.ini")));
        TUserManager users(home.path());
        users.Add().UserName = "A";
        QVERIFY(!users.Save());
        QVERIFY2(users.lastError().contains(QStringLiteral("users.ini")), qPrintable(users.lastError()));
        // ReloadUsers under TURKEY writes the store too, so it fails with the same file named.
        const QString error = ReloadUsers(home.path(), "TURKEY");
        QVERIFY2(error.contains(QStringLiteral("users.ini")), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestUserManager)
#include "tst_usermanager.moc"
