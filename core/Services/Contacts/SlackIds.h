#pragma once

#include <QStringView>

namespace quillstead::SlackMentionPolicy {

// A Slack user, channel, group or direct-message id: at least 9 characters, the first one of
// U, W, C, G or D, the rest ASCII upper-case letters or digits. The one rule for every caller:
// mention tagging, Slack targets and their repointing.
bool looksLikeSlackId(QStringView text);

} // namespace quillstead::SlackMentionPolicy
