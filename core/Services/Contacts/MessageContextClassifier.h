#pragma once

#include "core/Services/Contacts/ContactResolving.h"

#include <QString>

#include <optional>

namespace quillstead::MessageContextClassifier {

// Work, personal or family from the words of a short text (the message being sent), to prefer
// contacts of that kind: a count of fixed words and phrases per category. Nothing for an absent or
// empty text, no hit, or a tie at the top; never `unknown`.
std::optional<MessageCategory> classify(const std::optional<QString> &text);

} // namespace quillstead::MessageContextClassifier
