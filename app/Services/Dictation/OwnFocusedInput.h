#pragma once

// The text input that has the keyboard focus in this process's own windows, asked of the application
// itself: Qt hands its accessibility tree to the desktop only when accessibility was on at start, so
// a field of our own cannot be found or typed into over it.

#include <QString>

#include <optional>

namespace quillstead {

class OwnFocusedInput
{
public:
    struct Field
    {
        bool secure = false; // a password field: nothing may be typed into it
    };

    virtual ~OwnFocusedInput() = default;

    // Nothing when the focused widget is no enabled, editable text input, or none of our windows is active.
    virtual std::optional<Field> focused() const = 0;
    // At the caret, replacing the selection, as typing would; false when no field took the text.
    virtual bool insert(const QString &text) = 0;
};

} // namespace quillstead
