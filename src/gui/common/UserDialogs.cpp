/*
 * Wraps each user question in a QMessageBox, QInputDialog, QFileDialog or QFontDialog, with
 * language texts on the buttons, unless the shared script is on. In scripted mode each function
 * records its text (message, prompt, caption or font family) in shown and takes the front answer
 * off the queue. Tests therefore queue answers in the order the questions will be asked, then read
 * the record with takeShown. setScripted clears both lists every time it is called.
 */
#include "UserDialogs.h"

#include "config/LanguageTable.h"

#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace UserDialogs {

namespace {

// on switches every function to scripted mode. answers is used first-in, first-out; shown collects
// the recorded texts.
struct Script {
    bool on = false;
    QList<QVariant> answers;
    QStringList shown;
};

// A function-local static, built on first use and shared by every function here.
Script& script()
{
    static Script instance;
    return instance;
}

// An empty queue yields an invalid QVariant. That converts to false for a Yes/No question and to
// an empty string for a file dialog.
QVariant nextAnswer()
{
    return script().answers.isEmpty() ? QVariant() : script().answers.takeFirst();
}

QMessageBox::Icon iconOf(Kind kind)
{
    // Information falls through to the shared return, so any value not listed also gets the
    // Information icon.
    switch (kind) {
    case Kind::Warning:
        return QMessageBox::Warning;
    case Kind::Error:
        return QMessageBox::Critical;
    case Kind::Information:
        break;
    }
    return QMessageBox::Information;
}

QMessageBox* makeBox(QWidget* parent, Kind kind, const QString& caption, const QString& text)
{
    // The box starts with NoButton, then gets a single OK button carrying the language text
    // instead of the standard caption.
    auto* box = new QMessageBox(iconOf(kind), caption, text, QMessageBox::NoButton, parent);
    box->addButton(GetLangText("sButtonOK"), QMessageBox::AcceptRole);
    return box;
}

} // namespace

void message(QWidget* parent, Kind kind, const QString& caption, const QString& text)
{
    if (script().on) {
        script().shown.append(text);
        return;
    }
    // The box is modal, so exec returns only after it closes, and it is deleted straight away.
    QMessageBox* box = makeBox(parent, kind, caption, text);
    box->exec();
    delete box;
}

void notify(QWidget* parent, Kind kind, const QString& caption, const QString& text)
{
    if (script().on) {
        script().shown.append(text);
        return;
    }
    QMessageBox* box = makeBox(parent, kind, caption, text);
    // The box deletes itself when closed and is non-modal, so this returns at once. raise and
    // activateWindow put the box in front.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
    box->raise();
    box->activateWindow();
}

bool askYesNo(QWidget* parent, const QString& caption, const QString& text)
{
    if (script().on) {
        script().shown.append(text);
        return nextAnswer().toBool();
    }
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(GetLangText("sButtonYes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(GetLangText("sButtonNo"), QMessageBox::NoRole);
    // Yes is the default. No is the escape button, so pressing Escape or closing the box answers
    // No.
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

Answer askYesNoCancel(QWidget* parent, const QString& caption, const QString& text)
{
    if (script().on) {
        script().shown.append(text);
        const QVariant answer = nextAnswer();
        // An empty queue answers Cancel; otherwise a queued true answers Yes and false answers No.
        if (!answer.isValid())
            return Answer::Cancel;
        return answer.toBool() ? Answer::Yes : Answer::No;
    }
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(GetLangText("sButtonYes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(GetLangText("sButtonNo"), QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(GetLangText("sButtonCancel"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    // Cancel is the escape button, so Escape and the title bar both end up in the Cancel branch
    // below.
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == yes)
        return Answer::Yes;
    return box.clickedButton() == no ? Answer::No : Answer::Cancel;
}

std::optional<QString> askText(QWidget* parent, const QString& caption, const QString& prompt, const QString& initial)
{
    if (script().on) {
        script().shown.append(prompt);
        const QVariant answer = nextAnswer();
        if (!answer.isValid())
            return std::nullopt;
        return answer.toString();
    }
    QInputDialog dialog(parent);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(initial);
    dialog.setOkButtonText(GetLangText("sButtonOK"));
    dialog.setCancelButtonText(GetLangText("sButtonCancel"));
    // A rejected dialog returns nullopt, which keeps cancelling apart from accepting an empty
    // text.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

QString openFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    if (script().on) {
        script().shown.append(caption);
        // An empty queue gives an empty string, the same result a cancelled QFileDialog returns.
        return nextAnswer().toString();
    }
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString directory(QWidget* parent, const QString& caption, const QString& start)
{
    if (script().on) {
        script().shown.append(caption);
        return nextAnswer().toString();
    }
    return QFileDialog::getExistingDirectory(parent, caption, start);
}

QString saveFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    if (script().on) {
        script().shown.append(caption);
        return nextAnswer().toString();
    }
    return QFileDialog::getSaveFileName(parent, caption, folder, filter);
}

std::optional<QFont> chooseFont(QWidget* parent, const QFont& preset)
{
    if (script().on) {
        // The preset's family is recorded because the font dialog has no caption of its own.
        script().shown.append(preset.family());
        const QVariant answer = nextAnswer();
        // Only a QVariant holding a QFont counts as a choice. Anything else, including an empty
        // queue, is treated as cancelled.
        if (answer.typeId() != QMetaType::QFont)
            return std::nullopt;
        return answer.value<QFont>();
    }
    bool chosen = false;
    // chosen stays false when the user cancels, and the returned font is then ignored.
    const QFont font = QFontDialog::getFont(&chosen, preset, parent);
    if (!chosen)
        return std::nullopt;
    return font;
}

void setScripted(bool on)
{
    // Clearing on both switching on and off keeps queued answers and records from leaking into the
    // next test.
    script().on = on;
    script().answers.clear();
    script().shown.clear();
}

void queueAnswer(const QVariant& answer)
{
    script().answers.append(answer);
}

QStringList takeShown()
{
    // The record is copied first and then cleared, so each call returns only the texts shown since
    // the previous call.
    QStringList shown = script().shown;
    script().shown.clear();
    return shown;
}

} // namespace UserDialogs
