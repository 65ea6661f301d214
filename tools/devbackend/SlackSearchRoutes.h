#pragma once

#include <QString>

#include <vector>

namespace quillstead::devbackend {

class DevBackend;

// The Slack search tool in its context mode: POST "/v1/tools/slack_search" with {"mode":"context",
// "channel_id", "before_ts", "limit", "thread_ts"?, "account"?} answers the messages before
// "before_ts" (in the thread when "thread_ts" is given), at most "limit", oldest first, each with
// "ts", "username", "text" and "from_me", and "context_has_more". The channel "C0CONTEXT" holds 12
// messages (ts 1700000001.000100 to 1700000012.000100); the thread 1700000005.000100 in it holds 7
// replies (1700000005.000200 to ...800). Any other channel answers 404. 401 without a bearer token.
void registerSlackSearchRoutes(DevBackend &backend);

enum class SlackSearchScript {
    unauthorizedOnce, // 401
    notFound,         // 404
    rateLimited,      // 429
    firstWithoutTs,   // the page as usual, its first message without "ts"
    malformed,        // a message without "from_me"
};
// Used by the next requests, one each.
void scriptSlackSearchAnswers(DevBackend &backend, std::vector<SlackSearchScript> scripts);

} // namespace quillstead::devbackend
