/*
 * Reads and writes which columns of a sale view are visible, as one boolean key per column (its
 * component name + ".Visible") in the view's section of an IniFile.
 */
#include "GridFieldConfig.h"

#include "config/IniFile.h"

namespace GridFieldConfig {

QList<bool> load(const IniFile& file, const SaleViewDefinition& view)
{
    QList<bool> visible;
    for (const SaleColumn& column : view.columns) {
        const QByteArray key = SaleViewDefinition::componentName(column) + ".Visible";
        // The result lines up with view.columns: offered columns take the file's value with the
        // designed one as default, others always keep the design.
        visible << (column.offered ? file.readBool(view.section, key, column.visible) : column.visible);
    }
    return visible;
}

bool save(IniFile& file, const SaleViewDefinition& view, const QList<bool>& visible)
{
    // All keys go in one batch written by commitBatch; the loop stops at the shorter of the two
    // lists.
    file.beginBatch();
    for (qsizetype i = 0; i < view.columns.size() && i < visible.size(); ++i) {
        const SaleColumn& column = view.columns.at(i);
        if (column.offered)
            file.writeBool(view.section, SaleViewDefinition::componentName(column) + ".Visible", visible.at(i));
    }
    return file.commitBatch();
}

} // namespace GridFieldConfig
