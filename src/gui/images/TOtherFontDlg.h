#pragma once

#include <QByteArrayList>
#include <QDialog>
#include <QString>

class QLineEdit;
class QListWidget;

// The rare-character list (OtherFnt.txt in the program folder): the characters outside GB2312
// that get glyphs of their own on the scales. The PLU image build extends the list by itself;
// here it is edited by hand. "Add" (or Enter in the field) puts the trimmed text of the field on
// the list unless it is there already and empties the field; "Delete" removes the selected line;
// "Save" writes the list, one character a line; "Exit" closes without saving.
class TOtherFontDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TOtherFontDlg(QString programFolder, QWidget* parent = nullptr);

    // Shows the lines of OtherFnt.txt (none when the file is not there).
    void load();
    // The list as shown, in the installation's code page.
    QByteArrayList characters() const { return FCharacters; }
    QLineEdit* input() const { return FInput; }
    QListWidget* list() const { return FList; }

    void addInput();
    void deleteSelected();
    // Writes OtherFnt.txt; an emptied list empties the file, so characters deleted here are
    // gone from the next other-font pack. False, with the reason shown, when it cannot be written.
    bool save();

private:
    void refill();

    QString FPath;
    QByteArrayList FCharacters;
    QLineEdit* FInput;
    QListWidget* FList;
};
