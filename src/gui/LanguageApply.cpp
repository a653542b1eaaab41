/*
 * Translates a window's texts from a language table and sets the font of a form's widgets.
 * ApplyLanguage uses the window's object name as the table section and walks every owned object.
 * For each one, WindowTranslator first renames table and tree headers by the key names in their
 * UserRole data. It then sets the caption and hint from the keys objectName.Caption and
 * objectName.Hint and loads a matching bitmap icon for tool buttons. ApplyFormFont walks the same
 * tree without menus, and the overloads without a table or settings use the process's own.
 */
#include "LanguageApply.h"

#include "sales/GridFilterTexts.h"

#include "config/CodePage.h"
#include "config/FileNames.h"
#include "config/FormFont.h"
#include "config/LanguageTable.h"
#include "config/ProgramFolder.h"
#include "config/SystemSettings.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

namespace {

// Calls visit for every object that belongs to root, depth first in creation order. Windows
// inside root belong to themselves; menus belong to root when withMenus is set.
void forEachOwned(const QObject* root, bool withMenus, const std::function<void(QObject*)>& visit)
{
    const QObjectList children = root->children();
    for (QObject* child : children) {
        // Windows below root are skipped together with their children; when withMenus is set, a
        // QMenu passes even though it is a window.
        if (const auto* widget = qobject_cast<const QWidget*>(child); widget && widget->isWindow()) {
            if (!withMenus || !qobject_cast<const QMenu*>(widget))
                continue;
        }
        visit(child);
        forEachOwned(child, withMenus, visit);
    }
}

class WindowTranslator
{
public:
    WindowTranslator(const LanguageTable& table, const QByteArray& section)
        : FTable(table)
        , FSection(section)
    {
    }

    QString text(const QByteArray& key, const QString& current) const
    {
        return FTable.text(FSection, key, current);
    }

    // A text that is not empty becomes [section] key; an empty one stays empty.
    void translate(const QByteArray& key, const QString& current, const std::function<void(const QString&)>& set) const
    {
        // An empty text is never looked up, and the setter runs only when the table gives a
        // different text.
        if (current.isEmpty())
            return;
        const QString translated = text(key, current);
        if (translated != current)
            set(translated);
    }

    void translateObject(QObject* object) const;
    void translateHeaders(QObject* object) const;

private:
    const LanguageTable& FTable;
    QByteArray FSection;
};

// The tool tip Qt gives an action that has none of its own.
QString derivedActionToolTip(const QAction* action)
{
    QString text = action->text().isEmpty() ? action->iconText() : action->text();
    text.remove(QStringLiteral("..."));
    // Mnemonic ampersands and the ellipsis are dropped: "&Open..." gives "Open", and "Save &&
    // Quit" gives "Save & Quit", because the character moved into place by a removal is skipped.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&'))
            text.remove(i, 1);
    }
    return text.trimmed();
}

bool isOnToolBar(const QAction* action)
{
    const QList<QObject*> users = action->associatedObjects();
    return std::any_of(users.begin(), users.end(), [](QObject* user) { return qobject_cast<QToolBar*>(user) != nullptr; });
}

void loadToolButtonIcon(QObject* object, const QString& name)
{
    auto* button = qobject_cast<QToolButton*>(object);
    auto* action = qobject_cast<QAction*>(object);
    // Icons go only to tool buttons and to actions shown on a tool bar; any other object keeps its
    // icon.
    if (!button && !(action && isOnToolBar(action)))
        return;
    // The icon file is the object name plus .bmp, found in the program folder regardless of case;
    // if there is no such file, nothing changes.
    const QString file = FileNames::findNoCase(ProgramFolder::path(), name + QStringLiteral(".bmp"));
    if (!QFileInfo(file).isFile())
        return;
    const QIcon icon(file);
    if (button)
        button->setIcon(icon);
    else
        action->setIcon(icon);
}

void WindowTranslator::translateObject(QObject* object) const
{
    const QString name = object->objectName();
    // Unnamed objects have no key, and Qt's internal qt_ children are left alone.
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
        return;
    loadToolButtonIcon(object, name);

    const QByteArray caption = name.toLatin1() + ".Caption";
    const QByteArray hint = name.toLatin1() + ".Hint";
    if (auto* action = qobject_cast<QAction*>(object)) {
        // Measured before the text is translated, since the derived tip follows the text. An
        // action "&Print..." with no tip of its own has the tip "Print", equal to the derived one,
        // so only its caption is translated.
        const bool ownToolTip = action->toolTip() != derivedActionToolTip(action);
        translate(caption, action->text(), [action](const QString& t) { action->setText(t); });
        if (ownToolTip)
            translate(hint, action->toolTip(), [action](const QString& t) { action->setToolTip(t); });
        return;
    }
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return;

    // Tested in this order, and only the text of the first matching type is translated.
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        translate(caption, button->text(), [button](const QString& t) { button->setText(t); });
    else if (auto* label = qobject_cast<QLabel*>(widget))
        translate(caption, label->text(), [label](const QString& t) { label->setText(t); });
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
        translate(caption, edit->text(), [edit](const QString& t) { edit->setText(t); });
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        translate(caption, group->title(), [group](const QString& t) { group->setTitle(t); });
    else if (auto* menu = qobject_cast<QMenu*>(widget))
        translate(caption, menu->title(), [menu](const QString& t) { menu->setTitle(t); });

    // A QTabWidget keeps its pages in an inner stack; the page's caption is its tab text.
    const QWidget* stack = widget->parentWidget();
    // A tab page's parent is the inner stack, whose parent is the QTabWidget; for any other widget
    // indexOf gives -1 and no tab text is set.
    if (auto* tabs = qobject_cast<QTabWidget*>(stack ? stack->parentWidget() : nullptr)) {
        const int index = tabs->indexOf(widget);
        if (index >= 0)
            translate(caption, tabs->tabText(index), [tabs, index](const QString& t) { tabs->setTabText(index, t); });
    }

    // Every named widget may get a hint, whatever its type.
    translate(hint, widget->toolTip(), [widget](const QString& t) { widget->setToolTip(t); });
}

QByteArray headerName(const QVariant& data)
{
    // Header items carry their key name in UserRole data; a header without one keeps its text.
    return data.toString().toLatin1();
}

void WindowTranslator::translateHeaders(QObject* object) const
{
    // Column headers use the key name.Caption and row headers name.Properties.Caption, both in the
    // window's section.
    if (auto* table = qobject_cast<QTableWidget*>(object)) {
        for (int column = 0; column < table->columnCount(); ++column) {
            QTableWidgetItem* item = table->horizontalHeaderItem(column);
            const QByteArray name = item ? headerName(item->data(Qt::UserRole)) : QByteArray();
            if (!name.isEmpty())
                translate(name + ".Caption", item->text(), [item](const QString& t) { item->setText(t); });
        }
        for (int row = 0; row < table->rowCount(); ++row) {
            QTableWidgetItem* item = table->verticalHeaderItem(row);
            const QByteArray name = item ? headerName(item->data(Qt::UserRole)) : QByteArray();
            if (!name.isEmpty())
                translate(name + ".Properties.Caption", item->text(), [item](const QString& t) { item->setText(t); });
        }
    } else if (auto* tree = qobject_cast<QTreeWidget*>(object)) {
        QTreeWidgetItem* header = tree->headerItem();
        // A tree without a header item is skipped by the loop condition.
        for (int column = 0; header && column < header->columnCount(); ++column) {
            const QByteArray name = headerName(header->data(column, Qt::UserRole));
            if (!name.isEmpty())
                translate(name + ".Caption", header->text(column),
                          [header, column](const QString& t) { header->setText(column, t); });
        }
    }
}

} // namespace

void ApplyLanguage(QWidget* window, const LanguageTable& table)
{
    // The window's object name is the table section, so an unnamed window is not translated.
    if (!window || window->objectName().isEmpty())
        return;
    const WindowTranslator translator(table, window->objectName().toLatin1());
    translator.translate("Caption", window->windowTitle(), [window](const QString& t) { window->setWindowTitle(t); });
    // Headers are renamed before the object's own caption; menus owned by the window are reached
    // here because withMenus is true.
    forEachOwned(window, true, [&translator](QObject* object) {
        translator.translateHeaders(object);
        translator.translateObject(object);
    });
}

void ApplyLanguage(QWidget* window)
{
    // Without a loaded language table, nothing changes.
    if (const std::shared_ptr<LanguageTable> table = processLanguage())
        ApplyLanguage(window, *table);
}

void ApplyLanguageAll()
{
    const std::shared_ptr<LanguageTable> table = processLanguage();
    if (!table)
        return;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        // Menus are skipped here; a menu owned by a window is translated in that window's section.
        if (!qobject_cast<QMenu*>(window))
            ApplyLanguage(window, *table);
    }
}

void ApplyGridFilterTexts()
{
    GridFilterTexts::applyLanguage();
}

void ApplyFormFont(QWidget* form, int size, const IniFile& settings)
{
    ApplyFormFont(form, readFormFont(settings, size));
}

void ApplyFormFont(QWidget* form, const FormFont& font)
{
    if (!form)
        return;
    // The font name is converted through CodePage once, for all widgets.
    const QString family = CodePage::toText(font.name);
    // Windows inside the form, menus included, keep their fonts.
    forEachOwned(form, false, [&](QObject* object) {
        auto* widget = qobject_cast<QWidget*>(object);
        // A widget whose tag property is -1 keeps its own font.
        if (!widget || widget->property("tag").toInt() == -1)
            return;
        QFont widgetFont = widget->font();
        widgetFont.setFamily(family);
        // A size of zero or less changes only the family.
        if (font.size > 0)
            widgetFont.setPointSize(font.size);
        widget->setFont(widgetFont);
    });
}

void ApplyFormFont(QWidget* form, int size)
{
    // Uses the loaded system settings file if there is one; otherwise the program folder's
    // SYSTEM.CFG is read for this call.
    const std::shared_ptr<IniFile> settings = systemSettings().SettingsFile;
    if (settings) {
        ApplyFormFont(form, size, *settings);
        return;
    }
    const IniFile defaults(ProgramFolder::path() + QStringLiteral("SYSTEM.CFG"));
    ApplyFormFont(form, size, defaults);
}
