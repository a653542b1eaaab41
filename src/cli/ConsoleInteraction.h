#pragma once

#include "CommandLine.h"

#include "workflow/Interaction.h"

#include <QStringList>
#include <QTextStream>

#include <atomic>
#include <optional>

// Interaction for tessra-cli: questions take the answer of --yes or --no, else are asked on the
// terminal, else (input not a terminal) answered No; messages and the files a run hands over are
// printed on the error stream, so the output stream carries only the status text. Quiet, only
// warnings, errors and questions left without an answer are printed. A question waiting on the
// terminal is answered No by CancelPending (Ctrl+C), and so is every later one.
class ConsoleInteraction : public Interaction
{
public:
    enum class Answer { Ask, Yes, No };

    ConsoleInteraction(QTextStream& err, Answer answer, bool quiet = false);

    // "--yes" and "--no": the answer to every question of an unattended run.
    static QList<CommandOption> answerOptions();
    // The answer the command line gives; nothing when both are given.
    static std::optional<Answer> answerOf(const CommandLine& line);

    bool AskYesNo(Kind kind, const QString& caption, const QString& text) override;
    void ShowMessage(Kind kind, const QString& caption, const QString& text) override;
    void OpenFile(const QString& path) override;
    // From any thread (the Ctrl+C handler): the question on the terminal ends with No.
    void CancelPending() override { FCancelled.store(true); }

private:
    // The answer typed on the terminal; nothing when the input ended or the run was cancelled.
    std::optional<bool> readAnswer();

    QTextStream& FErr;
    Answer FAnswer;
    bool FQuiet;
    std::atomic<bool> FCancelled { false };
};
