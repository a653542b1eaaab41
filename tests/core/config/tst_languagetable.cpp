/*
 * Tests LanguageTable and the built-in language defaults behind it. Lookup tests write a small
 * .lng file into a temporary folder, select the code page by suffix and check GetLangText, which
 * falls back to the key itself. Fill tests run FillLanguageDefaults and read the result through
 * IniFile, requiring that every foreign line survives in order. Further tests check the built-in
 * table, the shipped English and Chinese files against it and against each other, the first start
 * through SystemSettings::load, and files with junk or NUL bytes. cleanup resets the process
 * language and code page after every test.
 */
#include "config/CodePage.h"
#include "config/IniFile.h"
#include "config/LanguageDefaults.h"
#include "config/LanguageTable.h"
#include "config/SystemSettings.h"
#include "config/TextRules.h"

#include "TestFiles.h"
#include "TestPaths.h"

#include <QDir>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Turns a UTF-8 literal into GBK bytes, so that Chinese expectations can be written as readable
// text.
QByteArray gbk(const char* utf8)
{
    return CodePage::textToGbk(QString::fromUtf8(utf8));
}

QString shippedPath(const QString& name)
{
    // The shipped language files sit two folders above the test data folder, under resources/lang.
    return QDir::cleanPath(QStringLiteral(TESSRA_TEST_DATA_DIR "/../../resources/lang/") + name);
}

// Lines of a file in their order, split at CR LF, LF or a lone CR.
QList<QByteArray> fileLines(const QByteArray& data)
{
    // For a\r\nb\rc\n the result is a, b, c. A CR LF counts as one break and a trailing break adds
    // no empty line, but two breaks in a row give an empty line between them.
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (data[i] != '\r' && data[i] != '\n')
            continue;
        lines.append(data.mid(start, i - start));
        if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < data.size())
        lines.append(data.mid(start));
    return lines;
}

bool isSubsequence(const QList<QByteArray>& part, const QList<QByteArray>& whole)
{
    // Greedy: each line of part must be found in whole after the previous match, with any lines in
    // between. {a, c} is in {a, b, c} but {c, a} is not, and an empty part always is.
    qsizetype j = 0;
    for (const QByteArray& line : part) {
        while (j < whole.size() && whole[j] != line)
            ++j;
        if (j == whole.size())
            return false;
        ++j;
    }
    return true;
}

// The value a built-in default has in a file of that language: GBK for Chinese; for English the
// active page, with characters it lacks replaced by their compatibility form.
QByteArray expectedFileValue(const LanguageDefault& entry, bool chinese)
{
    if (chinese)
        return gbk(entry.chinese);
    return CodePage::fromText(QString::fromUtf8(entry.english).normalized(QString::NormalizationForm_KC));
}

// The printf-style placeholders of a text ("%d", "%s", "%0:d", "%2.2d" ...), in order.
QStringList placeholders(const QString& text)
{
    // Matches an optional index such as 0:, then flags, width, precision and one conversion
    // letter.
    static const QRegularExpression pattern(QStringLiteral("%(\\d+:)?[-+ 0#]*\\d*(\\.\\d+)?[dsxfuc]"));
    QStringList found;
    for (const QRegularExpressionMatch& match : pattern.globalMatch(text))
        found.append(match.captured());
    return found;
}

} // namespace

class TestLanguageTable : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void unescape_data();
    void unescape();
    void escapeRoundTrip();

    void getLangText_data();
    void getLangText();
    void processGetLangText();
    void unreadableFile();

    void fillDefaults_data();
    void fillDefaults();
    void fillDefaultsCompletesAnEmptyFile_data();
    void fillDefaultsCompletesAnEmptyFile();
    void label34Repair_data();
    void label34Repair();

    void builtInTable();
    void quotedEnglishDefaults_data();
    void quotedEnglishDefaults();

    void shippedFile_data();
    void shippedFile();
    void shippedFilesAgree();

    void firstStart_data();
    void firstStart();

    void badInput_data();
    void badInput();
    void aFileWithNulBytesIsLeftAlone();
};

void TestLanguageTable::cleanup()
{
    // Both settings are process-wide: a language or a GBK page left by one test would change the
    // next.
    setProcessLanguage(nullptr);
    CodePage::select({}, false);
}

void TestLanguageTable::unescape_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("gbkPage");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("two lines") << QByteArray("first\\r\\nsecond") << false << QByteArray("first\r\nsecond");
    QTest::newRow("lone n") << QByteArray("a\\nb") << false << QByteArray("a\nb");
    QTest::newRow("lone r") << QByteArray("0:Manual\\r1:No\\r2:Auto") << false << QByteArray("0:Manual\r1:No\r2:Auto");
    QTest::newRow("no escape") << QByteArray("plain text") << false << QByteArray("plain text");
    QTest::newRow("other escape kept") << QByteArray("a\\tb") << false << QByteArray("a\\tb");
    QTest::newRow("final backslash") << QByteArray("end\\") << false << QByteArray("end\\");
    // A doubled backslash is no escape of its own: the second backslash and n become LF, and the
    // first backslash stays.
    QTest::newRow("doubled backslash") << QByteArray("\\\\n") << false << QByteArray("\\\n");
    // CR escapes are resolved before LF ones. In \\rn the second backslash and r become CR, after
    // which no \n remains.
    QTest::newRow("r pass before n pass") << QByteArray("\\\\rn") << false << QByteArray("\\\rn");
    QTest::newRow("empty") << QByteArray() << false << QByteArray();
    // 0x81 0x5C is one GBK character whose second byte is a backslash.
    QTest::newRow("gbk trail backslash") << QByteArray("\x81\x5Cn\\n") << true << QByteArray("\x81\x5Cn\n");
    QTest::newRow("gbk text with escape") << gbk("第一行\\r\\n第二行") << true << gbk("第一行\r\n第二行");
    // With a single-byte page the same bytes hold a real \n escape, so 0x5C and n become LF.
    QTest::newRow("single-byte page") << QByteArray("\x81\x5Cn") << false << QByteArray("\x81\n");
}

void TestLanguageTable::unescape()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, gbkPage);
    QFETCH(QByteArray, expected);
    // The page is set first, since unescape reads the bytes by it.
    CodePage::select({}, gbkPage);
    QCOMPARE(LanguageTable::unescape(input), expected);
}

void TestLanguageTable::escapeRoundTrip()
{
    const QByteArray text("line one\r\nline two\rthree\nfour");
    const QByteArray escaped = LanguageTable::escape(text);
    // Escaped text holds no raw CR or LF, so it stays on one line of the file.
    QVERIFY(!escaped.contains('\r'));
    QVERIFY(!escaped.contains('\n'));
    // CR LF, a lone CR and a lone LF all come back as they were.
    QCOMPARE(LanguageTable::unescape(escaped), text);
}

void TestLanguageTable::getLangText_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("suffix");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QString>("expected");

    // Only [Strings] is consulted, so sOnlyElsewhere falls back to its key.
    const QByteArray file("[Strings]\r\nsButtonOK=Okay\r\nsTwoLines=first\\r\\nsecond\r\nsBlank=\r\n"
                          "[Other]\r\nsOnlyElsewhere=x\r\n");
    QTest::newRow("present") << file << QByteArray("_en") << QByteArray("sButtonOK") << QStringLiteral("Okay");
    QTest::newRow("key case ignored") << file << QByteArray("_en") << QByteArray("SBUTTONOK") << QStringLiteral("Okay");
    QTest::newRow("escapes") << file << QByteArray("_en") << QByteArray("sTwoLines") << QStringLiteral("first\r\nsecond");
    // A present but blank value gives an empty text, not the key.
    QTest::newRow("present but blank") << file << QByteArray("_en") << QByteArray("sBlank") << QString();
    QTest::newRow("missing everywhere") << file << QByteArray("_en") << QByteArray("sNoSuchKey") << QStringLiteral("sNoSuchKey");
    QTest::newRow("other section only") << file << QByteArray("_en") << QByteArray("sOnlyElsewhere") << QStringLiteral("sOnlyElsewhere");
    QTest::newRow("no file") << QByteArray() << QByteArray("_en") << QByteArray("sButtonOK") << QStringLiteral("sButtonOK");
    // With a Chinese suffix the GBK value is decoded to Unicode.
    QTest::newRow("chinese") << QByteArray("[Strings]\r\nsButtonOK=" + gbk("确定") + "\r\n") << QByteArray("_cn")
                             << QByteArray("sButtonOK") << QStringLiteral("确定");
}

void TestLanguageTable::getLangText()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, suffix);
    QFETCH(QByteArray, key);
    QFETCH(QString, expected);

    QTemporaryDir home;
    const QString path = home.filePath(LanguageTable::fileName(suffix));
    if (!file.isEmpty())
        QVERIFY(writeFile(path, file));
    // The code page follows the suffix and is set before the table is built.
    CodePage::select({}, LanguageTable::isChineseSuffix(suffix));
    const LanguageTable table(path, suffix);
    QCOMPARE(table.GetLangText(key), expected);
}

void TestLanguageTable::processGetLangText()
{
    // With no process language set, the key itself is returned.
    QCOMPARE(GetLangText("sButtonOK"), QStringLiteral("sButtonOK"));

    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("tessra_en.lng"));
    QVERIFY(writeFile(path, "[Strings]\r\nsButtonOK=Okay\r\n"));
    // This table becomes the process language that the free GetLangText reads; cleanup clears it
    // again.
    setProcessLanguage(std::make_shared<LanguageTable>(path, "_en"));
    QCOMPARE(GetLangText("sButtonOK"), QStringLiteral("Okay"));
    QCOMPARE(GetLangText("sUnknown"), QStringLiteral("sUnknown"));
}

void TestLanguageTable::unreadableFile()
{
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("tessra_en.lng"));
    // The language path is a folder, so it can be neither read nor written as a file.
    QVERIFY(QDir().mkpath(path));
    LanguageTable table(path, "_en");
    table.FillLanguageDefaults();
    QCOMPARE(table.GetLangText("sButtonOK"), QStringLiteral("sButtonOK"));
    // Filling defaults leaves the folder in place, and lookups still fall back to keys.
    QVERIFY(QFileInfo(path).isDir());
}

void TestLanguageTable::fillDefaults_data()
{
    QTest::addColumn<QByteArray>("suffix");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("expected");

    // The comment and the Foreign line both contain kept, so fillDefaults can find them
    // afterwards.
    const QByteArray blank("[Strings]\r\n; comment kept\r\nsButtonOK=\r\nForeign=kept\r\n");
    QTest::newRow("blank _en") << QByteArray("_en") << blank << QByteArray("Strings") << QByteArray("sButtonOK") << QByteArray("Ok");
    // A value of only blanks counts as blank and is filled.
    QTest::newRow("spaces only") << QByteArray("_en") << QByteArray("[Strings]\r\nsButtonOK=   \t\r\n")
                                 << QByteArray("Strings") << QByteArray("sButtonOK") << QByteArray("Ok");
    QTest::newRow("Yes kept") << QByteArray("_en") << QByteArray("[Strings]\r\nsButtonOK=Yes\r\n")
                              << QByteArray("Strings") << QByteArray("sButtonOK") << QByteArray("Yes");
    QTest::newRow("missing key _de") << QByteArray("_de") << QByteArray("[Strings]\r\nForeign=kept\r\n")
                                     << QByteArray("Strings") << QByteArray("sButtonOK") << QByteArray("Ok");
    QTest::newRow("blank _cn") << QByteArray("_cn") << blank << QByteArray("Strings") << QByteArray("sButtonOK") << gbk("确定");
    // _CN and an empty suffix count as Chinese, like _cn, and get the GBK default.
    QTest::newRow("blank _CN") << QByteArray("_CN") << blank << QByteArray("Strings") << QByteArray("sButtonOK") << gbk("确定");
    QTest::newRow("blank empty suffix") << QByteArray() << blank << QByteArray("Strings") << QByteArray("sButtonOK") << gbk("确定");
    QTest::newRow("window entry _cn") << QByteArray("_cn") << QByteArray() << QByteArray("FrmImportPluSet")
                                      << QByteArray("ChkDiv100.Caption") << gbk("导入时乘以100");
    // The table's escapes reach the file as backslash sequences, not as line breaks.
    QTest::newRow("escapes written as escapes") << QByteArray("_en") << QByteArray() << QByteArray("SetFunForm")
                                                << QByteArray("SpinEdit3.Hint") << QByteArray("0:Manual print\\r1:No print\\r2:Auto print");
    // The leading blank of this default is written as it is.
    QTest::newRow("leading blank survives") << QByteArray("_en") << QByteArray() << QByteArray("FrmOtherBarCodeSet")
                                            << QByteArray("LblFormatTips1.Caption")
                                            << QByteArray(" L:LFCode(6)            I:Code(10)          P:Price(7)");
    // The default holds a full-width comma. English values are written in the code page after
    // compatibility folding, which turns it into an ASCII comma.
    QTest::newRow("full-width comma in English") << QByteArray("_en") << QByteArray() << QByteArray("Strings")
                                                 << QByteArray("sSystemBusy")
                                                 << QByteArray("The system is busy..., please try again later!");
    // An entry whose default is empty is still written, with an empty value.
    QTest::newRow("empty default") << QByteArray("_en") << QByteArray() << QByteArray("SetFunForm")
                                   << QByteArray("ChkSYS_67_34.Caption") << QByteArray();
}

void TestLanguageTable::fillDefaults()
{
    QFETCH(QByteArray, suffix);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, expected);

    QTemporaryDir home;
    const QString path = home.filePath(LanguageTable::fileName(suffix));
    if (!file.isEmpty())
        QVERIFY(writeFile(path, file));
    CodePage::select({}, LanguageTable::isChineseSuffix(suffix));
    LanguageTable table(path, suffix);
    table.FillLanguageDefaults();

    IniFile written(path);
    // The key must be present even when its value is empty.
    QVERIFY(written.valueExists(section, key));
    QCOMPARE(written.readString(section, key), expected);
    QList<QByteArray> foreignLines;
    // Every line holding kept must reappear in the written file, in the same order.
    for (const QByteArray& line : fileLines(file)) {
        if (line.contains("kept"))
            foreignLines.append(line);
    }
    QVERIFY(isSubsequence(foreignLines, fileLines(readFile(path))));
}

void TestLanguageTable::fillDefaultsCompletesAnEmptyFile_data()
{
    QTest::addColumn<QByteArray>("suffix");
    QTest::newRow("english") << QByteArray("_en");
    QTest::newRow("chinese") << QByteArray("_cn");
}

void TestLanguageTable::fillDefaultsCompletesAnEmptyFile()
{
    QFETCH(QByteArray, suffix);
    const bool chinese = LanguageTable::isChineseSuffix(suffix);
    CodePage::select({}, chinese);
    QTemporaryDir home;
    const QString path = home.filePath(LanguageTable::fileName(suffix));
    LanguageTable table(path, suffix);
    table.FillLanguageDefaults();

    IniFile written(path);
    // Every built-in entry must be written with exactly the value expectedFileValue derives for
    // the file's language.
    for (const LanguageDefault& entry : builtInLanguageDefaults()) {
        const QByteArray id = QByteArray(entry.section) + '/' + entry.key;
        QVERIFY2(written.valueExists(entry.section, entry.key), id.constData());
        QVERIFY2(written.readString(entry.section, entry.key) == expectedFileValue(entry, chinese), id.constData());
    }
    const QByteArray first = readFile(path);
    // A second fill on the completed file must leave it byte for byte the same.
    table.FillLanguageDefaults();
    QCOMPARE(readFile(path), first);
}

void TestLanguageTable::label34Repair_data()
{
    QTest::addColumn<QByteArray>("suffix");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    // Only one exact old text is replaced. Chinese old text gets Chinese new text even in an
    // English file, so the repair goes by the text found, not by the suffix.
    QTest::newRow("chinese") << QByteArray("_cn") << gbk("所有条码类型") << gbk("所有计重条码类型");
    QTest::newRow("chinese text in an English file") << QByteArray("_en") << gbk("所有条码类型") << gbk("所有计重条码类型");
    QTest::newRow("english") << QByteArray("_en") << QByteArray("barcode type of all") << QByteArray("ALL Weight Barcode Type");
    // Blanks around the old text are ignored when matching.
    QTest::newRow("english with blanks") << QByteArray("_en") << QByteArray("  barcode type of all ")
                                         << QByteArray("ALL Weight Barcode Type");
    // Matching respects case, so a differently cased text is left as it is.
    QTest::newRow("other case kept") << QByteArray("_en") << QByteArray("Barcode Type Of All") << QByteArray("Barcode Type Of All");
    QTest::newRow("own text kept") << QByteArray("_cn") << gbk("我的条码类型") << gbk("我的条码类型");
    QTest::newRow("new text kept") << QByteArray("_en") << QByteArray("ALL Weight Barcode Type") << QByteArray("ALL Weight Barcode Type");
}

void TestLanguageTable::label34Repair()
{
    QFETCH(QByteArray, suffix);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);

    QTemporaryDir home;
    const QString path = home.filePath(LanguageTable::fileName(suffix));
    QVERIFY(writeFile(path, "[SetFunForm]\r\nLabel34.Caption=" + before + "\r\n"));
    CodePage::select({}, LanguageTable::isChineseSuffix(suffix));
    LanguageTable table(path, suffix);
    table.FillLanguageDefaults();
    // The value is trimmed before the comparison, so blanks around the rewritten text do not
    // count.
    QCOMPARE(TextRules::trimmed(IniFile(path).readString("SetFunForm", "Label34.Caption")), after);
}

void TestLanguageTable::builtInTable()
{
    const QList<LanguageDefault>& table = builtInLanguageDefaults();
    QCOMPARE(table.size(), 373);
    QCOMPARE(builtInStringsCount(), 127);

    QHash<QByteArray, int> seen;
    for (qsizetype i = 0; i < table.size(); ++i) {
        const LanguageDefault& entry = table[i];
        const QByteArray id = QByteArray(entry.section) + '/' + entry.key;
        // Strings entries must be exactly the first builtInStringsCount entries of the table.
        QCOMPARE(QByteArray(entry.section) == "Strings", i < builtInStringsCount());
        const QString english = QString::fromUtf8(entry.english);
        const QString chinese = QString::fromUtf8(entry.chinese);
        // No default may hold a raw line break; breaks are kept as escapes.
        QVERIFY2(!english.contains(QLatin1Char('\r')) && !english.contains(QLatin1Char('\n')), id.constData());
        QVERIFY2(!chinese.contains(QLatin1Char('\r')) && !chinese.contains(QLatin1Char('\n')), id.constData());
        // Each Chinese default must survive a GBK round trip so it can be written to a Chinese
        // file.
        QVERIFY2(CodePage::gbkToText(CodePage::textToGbk(chinese)) == chinese, id.constData());
        const QString foldedEnglish = english.normalized(QString::NormalizationForm_KC);
        QStringEncoder encoder("windows-1252");
        QStringDecoder decoder("windows-1252");
        const QByteArray englishBytes = encoder.encode(foldedEnglish);
        // After compatibility folding, each English default must be exactly representable in
        // windows-1252.
        QVERIFY2(QString(decoder.decode(englishBytes)) == foldedEnglish, id.constData());
        // A default is empty in both languages or in neither.
        QVERIFY2(english.isEmpty() == chinese.isEmpty(), id.constData());
        const QByteArray lower = TextRules::asciiLower(id);
        // Ids are compared ignoring case. Only Strings/sBarCodeErrTips may appear twice, and its
        // two entries must agree in both texts.
        if (seen.contains(lower)) {
            QCOMPARE(id, QByteArray("Strings/sBarCodeErrTips"));
            QCOMPARE(QByteArray(table[seen[lower]].english), QByteArray(entry.english));
            QCOMPARE(QByteArray(table[seen[lower]].chinese), QByteArray(entry.chinese));
        }
        seen[lower] = int(i);
    }
    QCOMPARE(seen.size(), 372);

    int emptyDefaults = 0;
    for (const LanguageDefault& entry : table) {
        if (QByteArray(entry.english).isEmpty()) {
            // Only keys starting with ChkSYS_6 may have empty defaults.
            QVERIFY(QByteArray(entry.key).startsWith("ChkSYS_6"));
            ++emptyDefaults;
        }
    }
    QCOMPARE(emptyDefaults, 12);
}

void TestLanguageTable::quotedEnglishDefaults_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("english");

    // Exact English defaults, kept character for character with their spelling and spacing; each
    // \\r\\n here is a backslash sequence, not a line break.
    const QList<std::pair<const char*, const char*>> strings {
        { "sButtonOK", "Ok" },
        { "sButtonCancel", "Cancel" },
        { "sCannotEmpyReEnter", "Can not be empty, please re-enter" },
        { "InvalidNumReEnter", "The number you entered is not valid. Please re-enter" },
        { "sScaleFoundSaveYn", "found scale,Do you want to Save?" },
        { "sPluNameNotNull", "PluName Can Not be empty" },
        { "sPluNameGreaterZero", "plu name of the position must be greater than 0" },
        { "LFCodeNotNull", "LFCode can not be empty" },
        { "sLFCodeGreaterZero", "LFCode of the position must be greater than 0" },
        { "sParamNoSaveInValid", "Parameter is not saved, cannot take effect. Do you want to save it?" },
        { "sLfCodeErrTips", "The [%0:d] line of the Lfcode[%1:s] error, the value range should be %2:d to %3:d, please confirm the location is wrong Or plu file is wrong?" },
        { "sCodeLengthErrTips", "The [%0:d] line of the code[%1:s] error,The length can not be greater than [%2:d], please confirm the location is wrong Or plu file is wrong?" },
        { "sUnitPriceErrTips", "The [%0:d] line of the UnitPrice[%1:s] error, the value range should be %2:s to %3:s, please confirm the location is wrong Or plu file is wrong?" },
        { "sNofindLfcode", "Did not find the Lfcode field" },
        { "sBarcodeLenErr", "The length of [%s] can not be greater than %d" },
        { "sBarcodeMaxFieldsMore", "The number of fields in the current barcode format [%d] can not be greater than [%d] \\r\\nNote: 0..9 each calculated a field, the other count together in a field" },
        { "sBarcodeLenNotEqual", "The barcode length of [%d] is not equal to [%d] and can not be saved" },
        { "sUpdatePlutimeCannotLess", "Repeated update plu time can not be less than %d seconds" },
        { "sStopResponding", "This command will cause all the scales to stop responding!\\r\\nDo you want to continue?" },
        { "sRegenerateLFZK", "LFZK.FNT has exist,Regenerate it?" },
        { "sBroadcastAgain", "As some scales can not receive data correctly,\\r\\n do you need broadcast to these scales again?" },
        { "sSystemBusy", "The system is busy...， please try again later!" },
        { "sCusSepCannotEmpty", "Custom separator cannot be empty" },
    };
    // Each key also serves as the row name.
    for (const auto& [key, english] : strings)
        QTest::newRow(key) << QByteArray("Strings") << QByteArray(key) << QByteArray(english);
    QTest::newRow("SpinEdit3.Hint") << QByteArray("SetFunForm") << QByteArray("SpinEdit3.Hint")
                                    << QByteArray("0:Manual print\\r1:No print\\r2:Auto print");
    QTest::newRow("edtTicketAlign.Hint") << QByteArray("SetFunForm") << QByteArray("edtTicketAlign.Hint")
                                         << QByteArray("0:Left \\r\\n1:Middle \\r\\n2:Right");
    QTest::newRow("LblFormatTips1") << QByteArray("FrmOtherBarCodeSet") << QByteArray("LblFormatTips1.Caption")
                                    << QByteArray(" L:LFCode(6)            I:Code(10)          P:Price(7)");
    QTest::newRow("main caption") << QByteArray("FerrumForm") << QByteArray("Caption") << QByteArray("TESSRA");
}

void TestLanguageTable::quotedEnglishDefaults()
{
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, english);
    const QList<LanguageDefault>& table = builtInLanguageDefaults();
    const auto it = std::find_if(table.begin(), table.end(), [&](const LanguageDefault& entry) {
        return section == entry.section && key == entry.key;
    });
    QVERIFY(it != table.end());
    QCOMPARE(QByteArray(it->english), english);
    // The main window caption is the same text in both languages.
    if (key == "Caption")
        QCOMPARE(QByteArray(it->chinese), english);
}

void TestLanguageTable::shippedFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("english") << QStringLiteral("tessra_en.lng") << false;
    QTest::newRow("chinese") << QStringLiteral("tessra_cn.lng") << true;
}

void TestLanguageTable::shippedFile()
{
    QFETCH(QString, name);
    QFETCH(bool, chinese);
    const QString path = shippedPath(name);
    const QByteArray data = readFile(path);
    QVERIFY2(!data.isEmpty(), qPrintable(path));
    // The file in the source tree must equal its copy in the resources under :/lang/.
    QCOMPARE(readFile(QStringLiteral(":/lang/") + name), data);

    QVERIFY(data.endsWith("\r\n"));
    // Every LF must follow a CR and every CR must precede an LF, so the file uses CR LF only.
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (data[i] == '\n')
            QVERIFY2(i > 0 && data[i - 1] == '\r', qPrintable(QStringLiteral("bare LF at byte %1").arg(i)));
        if (data[i] == '\r')
            QVERIFY2(i + 1 < data.size() && data[i + 1] == '\n', qPrintable(QStringLiteral("bare CR at byte %1").arg(i)));
    }
    // The whole file must decode in its page without error or replacement characters: GBK for
    // Chinese, windows-1252 for English.
    QStringDecoder decoder(chinese ? "GBK" : "windows-1252");
    const QString text = decoder.decode(data);
    QVERIFY(!decoder.hasError());
    QVERIFY(!text.contains(QChar::ReplacementCharacter));

    CodePage::select({}, chinese);
    const IniFile file(path);
    for (const LanguageDefault& entry : builtInLanguageDefaults()) {
        const QByteArray id = QByteArray(entry.section) + '/' + entry.key;
        QVERIFY2(file.valueExists(entry.section, entry.key), id.constData());
        const QByteArray value = file.readString(entry.section, entry.key);
        QVERIFY2(value == expectedFileValue(entry, chinese), id.constData());
        // A value may be empty only where the built-in English default is empty.
        QVERIFY2(!value.isEmpty() || QByteArray(entry.english).isEmpty(), id.constData());
    }

    // Keys outside the built-in table that the shipped files must still provide, non-blank after
    // trimming.
    QList<QByteArray> furtherKeys { "saskrebuildfnt", "sConnect", "sSerialNo", "sPrepareFunctionSet", "sUploadAccount",
                                    "sCommunicateError", "sError", "sOK", "sDisconnect", "sStartAt" };
    // lngstr0 up to FunctionDefaultTextCount - 1, then StatusFieldTitle0 to 4, sFerrumFieldTitle0
    // to 11 and sFerrumFieldtips1 to 11.
    for (int i = 0; i < SystemSettings::FunctionDefaultTextCount; ++i)
        furtherKeys.append("lngstr" + QByteArray::number(i));
    for (int i = 0; i <= 4; ++i)
        furtherKeys.append("StatusFieldTitle" + QByteArray::number(i));
    for (int i = 0; i <= 11; ++i)
        furtherKeys.append("sFerrumFieldTitle" + QByteArray::number(i));
    for (int i = 1; i <= 11; ++i)
        furtherKeys.append("sFerrumFieldtips" + QByteArray::number(i));
    for (const QByteArray& key : furtherKeys)
        QVERIFY2(!TextRules::trimmed(file.readString("Strings", key)).isEmpty(), key.constData());
}

void TestLanguageTable::shippedFilesAgree()
{
    CodePage::select({}, false);
    const IniFile english(shippedPath(QStringLiteral("tessra_en.lng")));
    const IniFile chinese(shippedPath(QStringLiteral("tessra_cn.lng")));
    QCOMPARE(chinese.sectionNames(), english.sectionNames());
    int keys = 0;
    for (const QByteArray& section : english.sectionNames()) {
        QCOMPARE(chinese.keyNames(section), english.keyNames(section));
        for (const QByteArray& key : english.keyNames(section)) {
            const QByteArray id = section + '/' + key;
            // The English side is read as Latin-1 and the Chinese side decoded from GBK; only the
            // ASCII placeholders and escapes are compared between them.
            const QString en = QString::fromLatin1(english.readString(section, key));
            const QString cn = CodePage::gbkToText(chinese.readString(section, key));
            // Placeholders must match in order, and the counts of \r and \n escapes must be equal,
            // so each translation keeps its format arguments and line layout.
            QVERIFY2(placeholders(cn) == placeholders(en), id.constData());
            QVERIFY2(cn.count(QStringLiteral("\\r")) == en.count(QStringLiteral("\\r")), id.constData());
            QVERIFY2(cn.count(QStringLiteral("\\n")) == en.count(QStringLiteral("\\n")), id.constData());
            ++keys;
        }
    }
    QVERIFY(keys > 369 + 100);
}

void TestLanguageTable::firstStart_data()
{
    QTest::addColumn<QByteArray>("systemCfg");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("shipped");

    // Without SYSTEM.CFG the English file is chosen and comes out equal to the shipped one.
    QTest::newRow("no SYSTEM.CFG") << QByteArray() << QStringLiteral("tessra_en.lng") << false << QStringLiteral("tessra_en.lng");
    QTest::newRow("_cn") << QByteArray("[Language]\r\nlngstr=_cn\r\n") << QStringLiteral("tessra_cn.lng") << true
                         << QStringLiteral("tessra_cn.lng");
    // An empty lngstr gives the suffix-less file name, with the Chinese shipped content.
    QTest::newRow("empty suffix") << QByteArray("[Language]\r\nlngstr=\r\n") << QStringLiteral("tessra.lng") << true
                                  << QStringLiteral("tessra_cn.lng");
    // Nothing is shipped for _de, so its file is checked only against the built-in defaults, in
    // English form.
    QTest::newRow("_de, nothing shipped") << QByteArray("[Language]\r\nlngstr=_de\r\n") << QStringLiteral("tessra_de.lng")
                                          << false << QString();
}

void TestLanguageTable::firstStart()
{
    QFETCH(QByteArray, systemCfg);
    QFETCH(QString, fileName);
    QFETCH(bool, chinese);
    QFETCH(QString, shipped);

    QTemporaryDir home;
    if (!systemCfg.isEmpty())
        QVERIFY(writeFile(home.filePath(QStringLiteral("SYSTEM.CFG")), systemCfg));
    const QString path = home.filePath(fileName);

    // load picks the language file and creates it on the first start.
    const SystemSettings first = SystemSettings::load(home.path());
    QCOMPARE(QFileInfo(first.LanguageFile).fileName(), fileName);
    QCOMPARE(first.MainCaption, QByteArray("TESSRA"));
    const QByteArray afterFirst = readFile(path);
    QVERIFY(!afterFirst.isEmpty());
    // When a shipped file exists, the new file is an exact copy of it.
    if (!shipped.isEmpty())
        QCOMPARE(afterFirst, readFile(shippedPath(shipped)));

    const IniFile file(path);
    for (const LanguageDefault& entry : builtInLanguageDefaults()) {
        const QByteArray id = QByteArray(entry.section) + '/' + entry.key;
        QVERIFY2(file.valueExists(entry.section, entry.key), id.constData());
        QVERIFY2(file.readString(entry.section, entry.key) == expectedFileValue(entry, chinese), id.constData());
    }
    if (!shipped.isEmpty()) {
        // Settings texts come from the new file, so they equal its values.
        QCOMPARE(first.AskRebuildFontText, file.readString("Strings", "saskrebuildfnt"));
        QCOMPARE(first.FunctionDefaultTexts[0], file.readString("Strings", "lngstr0"));
    }

    // A second start leaves the file byte for byte as the first one wrote it.
    SystemSettings::load(home.path());
    QCOMPARE(readFile(path), afterFirst);
}

void TestLanguageTable::badInput_data()
{
    QTest::addColumn<QByteArray>("file");

    QByteArray junk;
    // A fixed seed gives the same junk on every run.
    QRandomGenerator random(20261210);
    // Bytes 1 to 255: a NUL byte makes the file no text at all (see aFileWithNulBytesIsLeftAlone).
    for (int i = 0; i < 4096; ++i)
        junk += char(1 + random.bounded(255));
    QTest::newRow("binary junk") << QByteArray("[Strings]\r\nsKnown=value\r\n" + junk + "\r\n[Other]\r\nx=y\r\n");
    // Two lines of 100 KiB each, the first without an equals sign and the second with one.
    QTest::newRow("100 kB line") << QByteArray("[Strings]\r\n" + QByteArray(100 * 1024, 'x') + "\r\nsKnown=value\r\nsLong="
                                               + QByteArray(100 * 1024, 'y') + "\r\n");
    QTest::newRow("keys without =") << QByteArray("[Strings]\r\njust a key\r\nsKnown=value\r\nanother\r\n");
    // sMissing is only in the second [Strings] block, which lookups ignore, so it falls back to
    // its key.
    QTest::newRow("duplicated sections") << QByteArray("[Strings]\r\nsKnown=value\r\n[Other]\r\na=b\r\n"
                                                       "[Strings]\r\nsMissing=only in the second copy\r\n");
    QTest::newRow("no final newline") << QByteArray("[Strings]\r\nsKnown=value");
    // The lone CR ends first=1, so sKnown starts a line of its own.
    QTest::newRow("LF and lone CR") << QByteArray("[Strings]\nfirst=1\rsKnown=value\n");
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[Strings]\r\nsKnown=value\r\n");
    // The unclosed header still opens Strings, since sKnown must be found; the lines [, = and ==
    // are junk.
    QTest::newRow("unclosed header") << QByteArray("[Strings\r\nsKnown=value\r\n[\r\n=\r\n==\r\n");
}

void TestLanguageTable::badInput()
{
    QFETCH(QByteArray, file);

    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("tessra_en.lng"));
    QVERIFY(writeFile(path, file));
    CodePage::select({}, false);
    LanguageTable table(path, "_en");
    QCOMPARE(table.GetLangText("sKnown"), QStringLiteral("value"));
    QCOMPARE(table.GetLangText("sMissing"), QStringLiteral("sMissing"));

    table.FillLanguageDefaults();
    const QByteArray after = readFile(path);
    // Every original line, junk included, must still be present in order after the fill.
    QVERIFY(isSubsequence(fileLines(file), fileLines(after)));
    QCOMPARE(table.GetLangText("sKnown"), QStringLiteral("value"));
    // Missing defaults were filled, both in Strings and in other sections reached through text.
    QCOMPARE(table.GetLangText("sButtonOK"), QStringLiteral("Ok"));
    QCOMPARE(table.text("FerrumForm", "Caption", {}), QStringLiteral("TESSRA"));
}

// A language file holding NUL bytes is no text: it is read as an unreadable one is (texts show
// by their keys, and the start-up report says why), and the texts it lacks are not appended to it.
void TestLanguageTable::aFileWithNulBytesIsLeftAlone()
{
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("tessra_en.lng"));
    // sizeof - 1 keeps the embedded NULs and drops only the terminator.
    static const char withNul[] = "[Strings]\r\nsButtonOK=Okay\r\nsNul=a\0b\r\n\0\0\0\r\n";
    const QByteArray file(withNul, sizeof(withNul) - 1);
    QVERIFY(writeFile(path, file));
    CodePage::select({}, false);
    LanguageTable table(path, "_en");
    table.FillLanguageDefaults();
    // Even sButtonOK=Okay is not used: a file with NUL bytes is treated as unreadable.
    QCOMPARE(table.GetLangText("sButtonOK"), QStringLiteral("sButtonOK"));
    // The file is left byte for byte as it was.
    QCOMPARE(readFile(path), file);
}

QTEST_GUILESS_MAIN(TestLanguageTable)
#include "tst_languagetable.moc"
