/*
 * Lists the readable files of one folder that match a mask, sorted by name without regard to case,
 * and offers them for choosing or dragging. setDirectory() and setMask() both rebuild the list
 * through refresh(), which keeps the selected name when that file still exists. A double click, or
 * Return, Enter or Space on a selected row, emits fileChosen with the file name. A drag carries
 * the name under ScaleListGrid's file MIME type.
 */
#include "ScaleFileList.h"

#include "ScaleListGrid.h"

#include <QDir>
#include <QKeyEvent>
#include <QMimeData>

ScaleFileList::ScaleFileList(QWidget* parent)
    : QListWidget(parent)
{
    setObjectName(QStringLiteral("FileListBox1"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { emit fileChosen(item->text()); });
}

void ScaleFileList::setDirectory(const QString& folder)
{
    FDirectory = folder;
    refresh();
}

void ScaleFileList::setMask(const QString& mask)
{
    // An unchanged mask skips the rebuild.
    if (mask == FMask)
        return;
    FMask = mask;
    refresh();
}

void ScaleFileList::refresh()
{
    const QString selected = selectedFile();
    clear();
    if (FDirectory.isEmpty())
        return;
    // Several patterns are separated by semicolons, so "*.txt;*.csv" gives two filters; an empty
    // mask gives no filters, which QDir treats as matching all files.
    const QStringList filters = FMask.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QStringList names = QDir(FDirectory).entryList(filters, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    addItems(names);
    if (!selected.isEmpty())
        selectFile(selected);
}

void ScaleFileList::selectFile(const QString& name)
{
    clearSelection();
    // Matching ignores case and surrounding spaces; an unknown name leaves nothing selected.
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return;
    for (int i = 0; i < count(); ++i) {
        if (item(i)->text().compare(wanted, Qt::CaseInsensitive) == 0) {
            setCurrentRow(i);
            item(i)->setSelected(true);
            scrollToItem(item(i));
            return;
        }
    }
}

QString ScaleFileList::selectedFile() const
{
    const QList<QListWidgetItem*> items = selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
}

void ScaleFileList::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Without a selection these keys fall through to the list's normal handling.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && !selectedFile().isEmpty()) {
        emit fileChosen(selectedFile());
        return;
    }
    QListWidget::keyPressEvent(event);
}

QStringList ScaleFileList::mimeTypes() const
{
    return { QString::fromLatin1(ScaleListGrid::FileMimeType) };
}

QMimeData* ScaleFileList::mimeData(const QList<QListWidgetItem*>& items) const
{
    if (items.isEmpty())
        return nullptr;
    auto* mime = new QMimeData;
    // Only the first item is packed, since the list allows one selection at a time.
    mime->setData(QString::fromLatin1(ScaleListGrid::FileMimeType), items.first()->text().toUtf8());
    mime->setText(items.first()->text());
    return mime;
}
