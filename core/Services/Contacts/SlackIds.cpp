#include "core/Services/Contacts/SlackIds.h"

#include <algorithm>

namespace quillstead::SlackMentionPolicy {

bool looksLikeSlackId(QStringView text)
{
    // Every character must be ASCII, so code units count characters.
    if (text.size() < 9 || !QStringView(u"UWCGD").contains(text.front()))
        return false;
    return std::all_of(text.begin() + 1, text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
    });
}

} // namespace quillstead::SlackMentionPolicy
