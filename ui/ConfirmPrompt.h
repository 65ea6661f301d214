#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace quillstead {

// A modal warning with a cancel and a confirm button, Cancel being the default (Return cancels).
// Tests set the next answer instead of showing it, and read what was asked.
class ConfirmPrompt
{
public:
    struct Question
    {
        QString message;
        QString informativeText;
        QString cancelText;
        QString confirmText;
        // The confirm button is shown as destructive (a removal that cannot be undone).
        bool destructive = false;
    };

    // True only when the user chose the confirm button.
    static bool ask(QWidget *parent, const Question &question);

    // The next ask() answers this without showing anything; cleared by that ask.
    static void setNextAnswer(std::optional<bool> confirmed);
    // The question of the last ask(), shown or answered.
    static std::optional<Question> lastQuestion();
    static void clearLastQuestion();
};

} // namespace quillstead
