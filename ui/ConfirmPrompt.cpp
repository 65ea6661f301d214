/*
 * Asks for a confirmation in a modal box, or takes a scripted answer instead; the question is
 * recorded first, so lastQuestion() has it either way.
 */
#include "ui/ConfirmPrompt.h"

#include <QMessageBox>
#include <QPushButton>

namespace quillstead {

namespace {

std::optional<bool> g_nextAnswer;
std::optional<ConfirmPrompt::Question> g_lastQuestion;

} // namespace

bool ConfirmPrompt::ask(QWidget *parent, const Question &question)
{
    g_lastQuestion = question;
    // The exchange empties the answer as it takes it. The test is whether an answer exists, so a
    // scripted false also skips the box.
    if (const auto scripted = std::exchange(g_nextAnswer, std::nullopt))
        return *scripted;
    QMessageBox box(QMessageBox::Warning, QString(), question.message, QMessageBox::NoButton, parent);
    box.setInformativeText(question.informativeText);
    QPushButton *cancel = box.addButton(question.cancelText, QMessageBox::RejectRole);
    QPushButton *confirm = box.addButton(question.confirmText,
                                         question.destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    // Compared with the confirm button alone, so Escape or closing the box counts as a refusal.
    return box.clickedButton() == confirm;
}

void ConfirmPrompt::setNextAnswer(std::optional<bool> confirmed)
{
    g_nextAnswer = confirmed;
}

std::optional<ConfirmPrompt::Question> ConfirmPrompt::lastQuestion()
{
    return g_lastQuestion;
}

void ConfirmPrompt::clearLastQuestion()
{
    g_lastQuestion.reset();
}

} // namespace quillstead
