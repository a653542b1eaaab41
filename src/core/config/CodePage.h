#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The legacy code page of an installation: PLU names, messages, INI values and list files are
// bytes in it and stay bytes in the core; they are decoded only to be shown.
// The active page is SYSTEM.CFG [Language] "CodePage" when set, else GBK for an installation with
// Chinese language defaults, else windows-1252.
namespace CodePage {

QByteArray defaultName(bool chineseDefaults);
// Takes an override name (empty for none) and makes the resulting page the active one.
// An unknown name falls back to the default page and returns false.
bool select(const QByteArray& overrideName, bool chineseDefaults);
QByteArray activeName();

QString toText(QByteArrayView bytes);
QByteArray fromText(QStringView text);

// Chinese texts and GBK data are code page 936 whatever the active page is.
QString gbkToText(QByteArrayView bytes);
QByteArray textToGbk(QStringView text);

// Text of a file: a UTF-8 or UTF-16LE byte-order mark decides, else the active page.
QString decodeFile(QByteArrayView bytes);

// True when the active page is a double-byte one (GBK, Big5, Shift-JIS ...).
bool isDoubleByte();
bool isLeadByte(char c);
// At most maxBytes bytes of text without cutting a double-byte character in half.
QByteArray cutBytes(QByteArrayView text, qsizetype maxBytes);

} // namespace CodePage
