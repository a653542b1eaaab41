/*
 * Builds a modal exit question with three buttons (Exit, Minimize and Cancel) beside a question
 * icon. Each button stores its Choice in FChoice before it closes the dialog. ask resets FChoice
 * to Cancel, runs exec and returns whatever a button stored. A dialog closed by Escape or the
 * title bar therefore reports Cancel.
 */
#include "TfrmExitConfirm.h"

#include "LanguageApply.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TfrmExitConfirm::TfrmExitConfirm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmExitConfirm"));
    setWindowTitle(QStringLiteral("Confirm"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    auto* text = new QLabel(QStringLiteral("Are you sure you want to exit?"), this);
    text->setObjectName(QStringLiteral("Label1"));
    auto* exitButton = new QPushButton(QStringLiteral("Exit"), this);
    exitButton->setObjectName(QStringLiteral("btnOk"));
    auto* minimizeButton = new QPushButton(QStringLiteral("Minimize"), this);
    minimizeButton->setObjectName(QStringLiteral("btnMinimized"));
    auto* cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("btnCancel"));
    // Cancel is the default button, so pressing Enter keeps the program running rather than
    // exiting it.
    cancelButton->setDefault(true);

    auto* message = new QHBoxLayout;
    message->addWidget(icon);
    message->addWidget(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(exitButton);
    buttons->addWidget(minimizeButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(message);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    // Exit and Minimize both accept the dialog, so the exec result cannot tell them apart; only
    // FChoice does.
    connect(exitButton, &QPushButton::clicked, this, [this] { FChoice = Choice::Exit; accept(); });
    connect(minimizeButton, &QPushButton::clicked, this, [this] { FChoice = Choice::Minimize; accept(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { FChoice = Choice::Cancel; reject(); });

    // This runs only after every control exists and carries its object name, so the language texts
    // and the 9-point form font reach all of them.
    ApplyLanguage(this);
    ApplyFormFont(this, 9);
}

TfrmExitConfirm::Choice TfrmExitConfirm::ask()
{
    // Reset here so that an answer from an earlier showing does not survive a dialog closed
    // without a button.
    FChoice = Choice::Cancel;
    exec();
    return FChoice;
}
