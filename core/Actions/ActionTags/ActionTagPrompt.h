#pragma once

// The system prompt that teaches the model the action tags: a fixed head, then one fragment per
// taught tag, one blank line apart. The ask hotkey's label is filled in where the prompt carries
// the token; the result is what the chat transport sends as the action-tag system message.

#include <QString>
#include <QStringList>

namespace quillstead::ActionTagPrompt {

// Defined in the source file: an inline QString is initialised at start by every file that includes this.
extern const QString promptToken;

const QString &head();
// The tags whose fragments the prompt teaches, in the order it teaches them.
const QStringList &fragmentTags();
// The fragment of a taught tag; empty for any other tag.
QString fragment(const QString &tag);

// The head followed by the fragments joined with one blank line; the token left in.
QString assemble(const QStringList &fragments);
// Every token replaced by the label.
QString withHotkey(const QString &prompt, const QString &label);

// The head and every taught fragment, the token left in; assembled once per process.
const QString &assembledPrompt();
// The assembled prompt with the default label "your Ondi hotkey".
const QString &systemPrompt();

// Stores the assembled prompt with the label filled in as the prompt every chat turn sends. The
// coordinator calls it at its creation and on each change of the ask hotkey's label; since it
// starts from the token each time, labels never pile up.
void publish(const QString &assistantKeyLabel);
// The label last published; empty before the coordinator publishes one. Main thread.
QString publishedAssistantKeyLabel();

} // namespace quillstead::ActionTagPrompt
