/*
 * Answers the workflow's prompts when nobody is present. Each question is logged together with its
 * No answer and returns false. Each message is logged with a prefix chosen by its kind. A written
 * file is only announced, never opened.
 */
#include "ServiceInteraction.h"

#include "ServiceLog.h"

#include <QDir>

bool ServiceInteraction::AskYesNo(Kind, const QString& caption, const QString& text)
{
    FLog.record(QStringLiteral("%1: %2 no (unattended: every question is answered No)").arg(caption, text));
    return false;
}

void ServiceInteraction::ShowMessage(Kind kind, const QString& caption, const QString& text)
{
    // The prefix is chosen by the integer value of the kind, so the first entry is used for the
    // first kind.
    static const char* const prefixes[] = { "", "warning: ", "error: " };
    FLog.record(QLatin1String(prefixes[static_cast<int>(kind)]) + caption + QStringLiteral(": ") + text);
}

void ServiceInteraction::OpenFile(const QString& path)
{
    // Uses tell, not record, so --quiet hides this line and the day's log never gets it.
    FLog.tell(QStringLiteral("file written: ") + QDir::toNativeSeparators(path));
}
