#pragma once

#include <QListWidget>

// The file list beside the scale list grid ("FileListBox1"): the files of the work directory
// that match the mask of the grid's current column ("*.SCR", "*.PLU;*.TXP;*.TXT", ...), letter
// case ignored. Double-click, Enter or space choose the selected file; a file can be dragged
// onto the grid.
class ScaleFileList : public QListWidget
{
    Q_OBJECT
public:
    explicit ScaleFileList(QWidget* parent = nullptr);

    void setDirectory(const QString& folder);
    QString directory() const { return FDirectory; }
    // Masks separated by ";".
    void setMask(const QString& mask);
    QString mask() const { return FMask; }
    // Reads the directory again.
    void refresh();
    // Clears the selection and selects the file of that name (letter case ignored), if listed.
    void selectFile(const QString& name);
    QString selectedFile() const;

signals:
    void fileChosen(const QString& name);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
    QStringList mimeTypes() const override;

private:
    QString FDirectory;
    QString FMask;
};
