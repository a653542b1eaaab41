/*
 * Provides a line edit for the scale list whose text is limited by its length in code page bytes,
 * not in characters. Typed keys go through typeText(), which checks the resulting text and beeps
 * on overflow; other edits, such as a paste, are checked by ByteLengthValidator.
 */
#include "CellEditor.h"

#include "config/CodePage.h"

#include <QApplication>
#include <QKeyEvent>
#include <QValidator>

namespace {

class ByteLengthValidator : public QValidator
{
public:
    ByteLengthValidator(int maximumBytes, QObject* parent)
        : QValidator(parent)
        , FMaximumBytes(maximumBytes)
    {
    }

    // There is no Intermediate state: any text over the limit is rejected outright.
    State validate(QString& input, int&) const override
    {
        return CodePage::fromText(input).size() <= FMaximumBytes ? Acceptable : Invalid;
    }

private:
    int FMaximumBytes;
};

bool isTyped(const QKeyEvent* event)
{
    const QString text = event->text();
    // Shortcuts and keys with no printable text, such as arrows or Backspace, go to QLineEdit's
    // own handling.
    if (text.isEmpty() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    for (const QChar c : text) {
        if (!c.isPrint())
            return false;
    }
    return true;
}

} // namespace

CellEditor::CellEditor(int maximumBytes, QWidget* parent)
    : QLineEdit(parent)
    , FMaximumBytes(maximumBytes)
{
    setValidator(new ByteLengthValidator(maximumBytes, this));
    setFrame(false);
}

bool CellEditor::fits(const QString& text) const
{
    return CodePage::fromText(text).size() <= FMaximumBytes;
}

bool CellEditor::typeText(const QString& text)
{
    QString after = this->text();
    int position = cursorPosition();
    // The typed text would replace the selection, so the selection is removed from the trial text
    // first. For example, with a 4-byte limit, a 4-byte text and one byte selected, a key whose
    // text converts to one byte still fits.
    if (hasSelectedText()) {
        position = selectionStart();
        after.remove(position, selectedText().size());
    }
    after.insert(position, text);
    if (!fits(after)) {
        QApplication::beep();
        return false;
    }
    insert(text);
    return true;
}

void CellEditor::keyPressEvent(QKeyEvent* event)
{
    if (isTyped(event)) {
        typeText(event->text());
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
