#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class QWidget;

// The message boxes, text prompts and file dialogs of the desktop program. Buttons carry the
// language texts ("sButtonOK", "sButtonCancel", "sButtonYes", "sButtonNo").
//
// Tests switch to scripted answers: nothing is shown, every text is recorded, and each question
// takes the next queued answer (a bool for Yes/No, a QString for a prompt or a file dialog; an
// empty queue answers No, Cancel or no file; a font dialog takes a queued QFont). A Yes/No/Cancel
// question takes a bool for Yes or No; an empty queue answers Cancel.
namespace UserDialogs {

enum class Kind { Information, Warning, Error };
enum class Answer { Yes, No, Cancel };

void message(QWidget* parent, Kind kind, const QString& caption, const QString& text);
// A message that does not wait: the box stays open beside the window until it is closed.
void notify(QWidget* parent, Kind kind, const QString& caption, const QString& text);
bool askYesNo(QWidget* parent, const QString& caption, const QString& text);
// Closing the box answers Cancel.
Answer askYesNoCancel(QWidget* parent, const QString& caption, const QString& text);
std::optional<QString> askText(QWidget* parent, const QString& caption, const QString& prompt, const QString& initial = {});
QString openFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
QString saveFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
// A folder chosen in the directory dialog opened at start; empty when cancelled.
QString directory(QWidget* parent, const QString& caption, const QString& start);
// A font dialog preset with a font; nothing when it is cancelled (scripted: a queued QFont).
std::optional<QFont> chooseFont(QWidget* parent, const QFont& preset);

// Test seam.
void setScripted(bool on);
void queueAnswer(const QVariant& answer);
// The texts shown (message, prompt or caption of a file dialog) since the last call; clears them.
QStringList takeShown();

} // namespace UserDialogs
