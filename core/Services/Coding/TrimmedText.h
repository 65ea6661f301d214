#pragma once

#include <QString>

#include <optional>

namespace quillstead {

// The text trimmed of white space at both ends; nothing when it was absent or only white space.
inline std::optional<QString> trimmedNonEmpty(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace quillstead
