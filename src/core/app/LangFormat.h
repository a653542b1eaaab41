#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

// Message texts with values: the markers "%1".."%9" of a text are replaced in one pass, so a
// value that itself holds "%2" (a file name) stays as it is. A marker without a value stays.
QString FillMarkers(const QString& text, const QStringList& values);

// FillMarkers on [Strings] key of the process language file.
QString LangFormat(QByteArrayView key, const QStringList& values);

// Texts in the notation of the language files' format strings: each conversion ("%d", "%s",
// "%x", "%f"...), with an optional argument index ("%0:d", "%2:s"), flags, width and precision,
// takes the next value, or the indexed one, as the text it already is; "%%" is a percent sign.
// A conversion without a value stays as written.
QString FormatIndexed(const QString& text, const QStringList& values);
