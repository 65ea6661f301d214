#pragma once

#include <QString>

namespace quillstead {

// The action-tag system prompt every chat turn sends first. The coordinator assigns it on the main
// thread; the chat transport reads it. Each access reads or replaces the whole text.
namespace ChatSystemPrompts {

QString actionTagPrompt();
void setActionTagPrompt(const QString &prompt);

} // namespace ChatSystemPrompts

} // namespace quillstead
