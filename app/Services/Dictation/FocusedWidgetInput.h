#pragma once

// This process's focused line edit, text edit or plain text edit, through QApplication's focus
// widget. GUI thread.

#include "app/Services/Dictation/OwnFocusedInput.h"

namespace quillstead {

class FocusedWidgetInput final : public OwnFocusedInput
{
public:
    std::optional<Field> focused() const override;
    bool insert(const QString &text) override;
};

} // namespace quillstead
