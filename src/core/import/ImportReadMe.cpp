/*
 * Provides the import instructions file. path builds its name from the program folder and the
 * language suffix. ensure writes the built-in text there only when no file exists. The built-in
 * text is one of two fixed line tables, chosen by the suffix, with each line ended by CR LF.
 */
#include "ImportReadMe.h"

#include "config/CodePage.h"
#include "config/TextRules.h"

#include <QFileInfo>
#include <QSaveFile>

namespace {

// One line per entry; the empty entry becomes a blank line.
const char* const kEnglish[] = {
    "This feature can be imported into different manufacturers of PLU, operating instructions are as follows",
    "1 set the separator (you can open the PLU file of other manufacturers to see what the symbol as a separate)",
    "2 select the project you want to import (hook as effective)",
    "3 set a good position (to calculate the corresponding project in other manufacturers PLU file number)",
    "4 Click the \"save\" button",
    "5 click the \"import\" button",
    "",
    "Weight Units are imported into two ways",
    "1. Fixed unit:",
    "    This way after the introduction of all the plu are the same unit",
    "2. Import the file by importing the unit:",
    "   Operation is as follows",
    "  a. Check the \"Quality units\" check box",
    "  b. Click the \"Unit value setting\"",
    "  c. In the Unit Value setting interface, enter the values represented by each unit in other businesses such as KG-> 4, or KG-> ",
    "KG",
    "  d. Click \"OK\" to save",
};

// Kept as UTF-8 source text and converted to GBK when the text is built.
const char* const kChinese[] = {
    "本功能可以导入其他厂家的PLU，操作说明如下",
    "1 设置分隔符（可以打开其他厂家的PLU文件，查看用什么符号作为分隔）",
    "2 选择要导入的项目（打勾为有效）",
    "3 设置好位置（计算对应项目在其他厂家PLU文件中的序号）",
    "4 点击“保存”按钮",
    "5 点击“导入”按钮",
    "",
    "重量单位有两种导入方式",
    "1. 固定单位：",
    "    这种方式导入后所有PLU都是同一个单位",
    "2. 按导入文件中的单位导入：",
    "   操作如下",
    "  a. 勾选“重量单位”复选框",
    "  b. 点击“单位值设置”",
    "  c. 在单位值设置界面中，输入其他厂家各单位所代表的值，例如 KG-> 4，或 KG-> ",
    "KG",
    "  d. 点击“确定”保存",
};

} // namespace

namespace ImportReadMe {

QString path(const QString& programFolder, const QByteArray& languageSuffix)
{
    QString folder = programFolder;
    // A separator is added only when missing; an empty folder gives a path relative to the current
    // directory.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("ImportReadMe") + CodePage::toText(languageSuffix) + QStringLiteral(".txt");
}

QByteArray builtInText(const QByteArray& languageSuffix)
{
    // Compared after lowering ASCII letters, so "_CN" and "_cn" both pick Chinese; every other
    // suffix, empty included, picks English.
    const bool chinese = TextRules::asciiLower(languageSuffix) == "_cn";
    QByteArray text;
    if (chinese) {
        for (const char* line : kChinese)
            text += CodePage::textToGbk(QString::fromUtf8(line)) + "\r\n";
    } else {
        for (const char* line : kEnglish)
            text += QByteArray(line) + "\r\n";
    }
    return text;
}

QString ensure(const QString& programFolder, const QByteArray& languageSuffix, QString* error)
{
    const QString file = path(programFolder, languageSuffix);
    // An existing file is returned without being read or rewritten.
    if (QFileInfo::exists(file))
        return file;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves no partial file.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(builtInText(languageSuffix)) < 0 || !out.commit()) {
        // error may be null when the caller needs only the empty result.
        if (error)
            *error = out.errorString();
        return {};
    }
    return file;
}

} // namespace ImportReadMe
