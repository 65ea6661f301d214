#pragma once

#include "tools/devbackend/ScriptedAnswers.h"

#include <QJsonObject>
#include <QString>

#include <string>
#include <vector>

namespace quillstead::devbackend {

class DevBackend;

// The Slack side of the stand-in:
//   POST /integrations/slack/token   the integrations API's Slack mint: {"access_token":
//        "xoxp-dev-<n>", "team_id", "user_id"}; the team is the body's "account" when that starts
//        with "T", else slackDevTeam; the user is slackDevSelf. 401 without a bearer or with one
//        that starts with "expired".
//   The Slack Web API on its host (tests point SLACK_API_BASE_URL here), each needing a bearer
//   (else 200 {"ok":false,"error":"not_authed"}, as Slack answers):
//   POST /api/conversations.open     {"users": id} opens "D" + the id's tail
//   GET  /api/users.info             user: the member's "profile"."real_name" (U012ABCDEF is
//                                    "Jordan Lee"; setSlackUserName adds others), else user_not_found
//   POST /api/chat.postMessage       {"channel","text","thread_ts"?}: a new message of slackDevSelf
//   GET  /api/conversations.history  channel, limit, oldest, latest, inclusive: newest first
//   GET  /api/conversations.replies  channel, ts, oldest, inclusive, limit: the parent, then its
//                                    replies oldest first (the parent only when it is in range)
// Conversations hold the messages added below or posted. Scripted answers (status and raw body)
// are played first, per route, keyed "METHOD path".
void registerSlackRoutes(DevBackend &backend);

inline const QString slackDevTeam = QStringLiteral("T0DEVTEAM1");
inline const QString slackDevSelf = QStringLiteral("U0DEVSELF1");

void scriptSlackAnswers(DevBackend &backend, const std::string &method, const std::string &path,
                        std::vector<ScriptedAnswer> answers);
void setSlackUserName(DevBackend &backend, const QString &user, const QString &name);
// A message in a conversation (a reply when `threadTs` is not empty); returns its ts, later than
// every ts the conversation held.
QString addSlackMessage(DevBackend &backend, const QString &channel, const QString &user, const QString &text,
                        const QString &threadTs = {});

// Every Web API and token request, in arrival order.
struct RecordedSlackCall
{
    std::string method;
    std::string path;
    std::string bearer;    // after "Bearer "
    QJsonObject body;      // POST bodies that were JSON objects
    httplib::Params query; // GET parameters
};
std::vector<RecordedSlackCall> slackCalls(DevBackend &backend);
// The messages chat.postMessage accepted: channel, text and thread_ts (empty when none).
struct PostedSlackMessage
{
    QString channel;
    QString text;
    QString threadTs;
    QString ts;
};
std::vector<PostedSlackMessage> slackPosts(DevBackend &backend);

} // namespace quillstead::devbackend
