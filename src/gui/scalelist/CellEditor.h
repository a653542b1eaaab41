#pragma once

#include <QLineEdit>

// The cell editor of the scale list: a text field that holds at most a number of bytes of the
// code page. A key that would make the text longer is refused with a beep; a paste that would
// is refused too.
class CellEditor : public QLineEdit
{
    Q_OBJECT
public:
    CellEditor(int maximumBytes, QWidget* parent = nullptr);

    int maximumBytes() const { return FMaximumBytes; }
    // Inserts text at the cursor as typing would: false (and a beep) when it does not fit.
    bool typeText(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool fits(const QString& text) const;

    int FMaximumBytes;
};
