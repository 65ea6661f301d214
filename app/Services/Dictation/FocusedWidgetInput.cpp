/*
 * Both methods look up the focused widget afresh through editableFocus() and so apply the same
 * rule, an enabled, writable editor of one of three Qt classes, with nothing remembered between a
 * focused() and a later insert().
 */
#include "app/Services/Dictation/FocusedWidgetInput.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace quillstead {

namespace {

template <typename Edit>
Edit *editable(QWidget *widget)
{
    auto *edit = qobject_cast<Edit *>(widget);
    return edit && !edit->isReadOnly() ? edit : nullptr;
}

// The focus widget when it is a text input that takes typing.
QWidget *editableFocus()
{
    QWidget *widget = QApplication::focusWidget();
    if (!widget || !widget->isEnabled())
        return nullptr;
    if (editable<QLineEdit>(widget) || editable<QTextEdit>(widget) || editable<QPlainTextEdit>(widget))
        return widget;
    return nullptr;
}

// Password, NoEcho and PasswordEchoOnEdit all count as secure. Null gives false, which is how the
// two multi-line editors come out as not secure.
bool isSecure(const QLineEdit *line)
{
    return line && line->echoMode() != QLineEdit::Normal;
}

} // namespace

std::optional<OwnFocusedInput::Field> FocusedWidgetInput::focused() const
{
    QWidget *widget = editableFocus();
    if (!widget)
        return std::nullopt;
    return Field{isSecure(qobject_cast<QLineEdit *>(widget))};
}

bool FocusedWidgetInput::insert(const QString &text)
{
    QWidget *widget = editableFocus();
    if (auto *line = qobject_cast<QLineEdit *>(widget)) {
        if (isSecure(line))
            return false;
        // Read before insert(), which replaces the selection. With a length limit of 3, adding "d"
        // to "abc" changes nothing and returns false; putting "abc" over a selected "abc" changes
        // nothing either but returns true.
        const QString replaced = line->selectedText();
        const QString before = line->text();
        line->insert(text);
        // A validator or the length limit may refuse the words; a selection of the same words took them unchanged.
        return line->text() != before || replaced == text;
    }
    if (auto *edit = qobject_cast<QTextEdit *>(widget)) {
        edit->insertPlainText(text);
        edit->ensureCursorVisible();
        return true;
    }
    if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
        plain->insertPlainText(text);
        plain->ensureCursorVisible();
        return true;
    }
    return false;
}

} // namespace quillstead
