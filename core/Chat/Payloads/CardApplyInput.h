#pragma once

// What an approval hands in beside the card's stored payload, for the kinds that ask the person for
// more than a yes. Every other kind reads nothing of it. The secrets go into their request only;
// nothing logs them.

#include <QString>
#include <QStringList>

#include <optional>

namespace quillstead {

struct CardApplyInput
{
    // An e-mail: send past an unverified recipient or an unfilled placeholder.
    bool overrideUnverified = false;
    // A hand-off: the sentence the assistant resumes with, else the plan's.
    std::optional<QString> resumeText;
    // A login request.
    QString username;
    QString password;
    std::optional<QString> totpSecret;
    // A connection's key.
    QString secret;
    // A save-skill offer as the person left it.
    QString skillName;
    QString skillDescription;
    QString skillInstructions;
    QStringList skillTriggers;
    bool operator==(const CardApplyInput &) const = default;
};

} // namespace quillstead
