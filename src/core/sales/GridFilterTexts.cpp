/*
 * Supplies the captions of the grid filter controls by key. A process-wide table starts from the
 * English defaults, and applyLanguage replaces each with the language table's text; text returns
 * the key itself when it is not in the table. operatorName maps comparison names to symbols
 * without the table. One mutex guards the table for text and applyLanguage.
 */
#include "GridFilterTexts.h"

#include "config/LanguageTable.h"

#include <QHash>
#include <QMutex>

namespace {

struct Entry {
    const char* key;
    const char* english;
};

// The keys applyLanguage looks up, in the order keys() returns them.
constexpr Entry Defaults[] = {
    { "cxSFilterBoxCustomCaption", "(Custom...)" },
    { "cxSFilterOperatorIsNull", "is blank" },
    { "cxSFilterOperatorIsNotNull", "is not blank" },
    { "scxGridNoDataInfoText", "<No data to display>" },
    { "scxGridFilterIsEmpty", "<Filter is empty>" },
    { "cxSFilterBoxAllCaption", "(All)" },
    { "cxSFilterBoxBlanksCaption", "(Blanks)" },
    { "cxSFilterBoxNonBlanksCaption", "(Non blanks)" },
    { "cxSFilterDialogCaption", "Custom filter" },
    { "cxSFilterDialogRows", "Show rows where:" },
    { "cxSFilterDialogOperationAnd", "AND" },
    { "cxSFilterDialogOperationOr", "OR" },
    { "cxSFilterControlDialogCaption", "Filter builder" },
    { "cxSFilterControlDialogOpenDialogCaption", "Open a saved filter" },
    { "cxSFilterControlDialogSaveDialogCaption", "Save the filter to a file" },
    { "cxSFilterControlDialogActionSaveCaption", "&Save as..." },
    { "cxSFilterControlDialogActionSaveHint", "Save as|Saves the filter under a new name" },
    { "cxSFilterControlDialogActionOpenCaption", "&Open..." },
    { "cxSFilterControlDialogActionOpenHint", "Open|Opens a saved filter" },
    { "cxSFilterControlDialogActionApplyCaption", "&Apply" },
    { "cxSFilterControlDialogActionOkCaption", "OK" },
    { "cxSFilterControlDialogActionCancelCaption", "Cancel" },
    { "cxSFilterDialogSingleCharacter", "to represent any single character" },
    { "cxSFilterDialogCharactersSeries", "to represent any series of characters" },
    { "cxSFilterBoolOperatorNotAnd", "NOT AND" },
    { "cxSFilterBoolOperatorNotOr", "NOT OR" },
    { "cxSFilterRootButtonCaption", "Filter" },
    { "cxSFilterAddCondition", "Add &condition" },
    { "cxSFilterAddGroup", "Add &group" },
    { "cxSFilterRemoveRow", "&Remove row" },
    { "cxSFilterClearAll", "Clear &all" },
    { "cxSFilterFooterAddCondition", "press the button to add a new condition" },
    { "cxSFilterGroupCaption", "applies to the following conditions" },
    { "cxSFilterRootGroupCaption", "<root>" },
    { "cxSFilterControlNullString", "<empty>" },
    { "cxSFilterErrorBuilding", "The filter cannot be built from this source" },
    { "cxSFilterDialogInvalidValue", "Invalid value" },
    { "cxSFilterDialogUse", "Use" },
    { "cxSFilterOperatorLike", "like" },
    { "cxSFilterOperatorNotLike", "not like" },
    { "cxSFilterOperatorBetween", "between" },
    { "cxSFilterOperatorNotBetween", "not between" },
    { "cxSFilterOperatorInList", "in" },
    { "cxSFilterOperatorNotInList", "not in" },
    { "scxGridFilterCustomizeButtonCaption", "Customize..." },};

// Comparison names and their symbols; applyLanguage leaves them untranslated.
constexpr Entry Operators[] = {
    { "equals", "=" },
    { "does not equal", "<>" },
    { "is less than", "<" },
    { "is less than or equal to", "<=" },
    { "is greater than", ">" },
    { "is greater than or equal to", ">=" },
};

// Function-local statics are initialised once on first use, even with several threads calling.
QMutex& lock()
{
    static QMutex mutex;
    return mutex;
}

QHash<QByteArray, QString>& table()
{
    // Filled from Defaults on the first call only.
    static QHash<QByteArray, QString> texts = [] {
        QHash<QByteArray, QString> t;
        for (const Entry& entry : Defaults)
            t.insert(entry.key, QString::fromUtf8(entry.english));
        return t;
    }();
    return texts;
}

} // namespace

namespace GridFilterTexts {

QString text(QByteArrayView key)
{
    QMutexLocker locker(&lock());
    // An unknown key comes back as its own Latin-1 text.
    return table().value(key.toByteArray(), QString::fromLatin1(key));
}

QString operatorName(QByteArrayView comparison)
{
    // A linear search; "is less than" gives "<", any other text comes back unchanged.
    for (const Entry& entry : Operators)
        if (comparison == entry.key)
            return QString::fromLatin1(entry.english);
    return QString::fromLatin1(comparison);
}

void applyLanguage()
{
    QMutexLocker locker(&lock());
    // Every default is overwritten with whatever GetLangText returns for its key.
    for (const Entry& entry : Defaults)
        table().insert(entry.key, GetLangText(entry.key));
}

const QList<QByteArray>& keys()
{
    // Built once, on the first call.
    static const QList<QByteArray> all = [] {
        QList<QByteArray> k;
        for (const Entry& entry : Defaults)
            k << entry.key;
        return k;
    }();
    return all;
}

} // namespace GridFilterTexts
