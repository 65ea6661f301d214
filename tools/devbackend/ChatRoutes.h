#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace quillstead::devbackend {

class DevBackend;

// The stand-in agent gateway ("POST /v1/chat/completions", an event stream) and the chat sessions
// API ("/chat/sessions…", "/v1/route-project"). Unscripted turns answer with two agent runs: a
// working line, a "tool_use" and a "tool_result" event, then U+001E and "<final>" with an echo of the
// last user message in a short markdown answer (markdownReply), usage and "[DONE]"; a last user
// message that asks for a proposal card (ScriptedReplies::kCardPhrase) gets a reply carrying its tag.
// While the instance is not running the gateway answers 503.

struct GatewayChunk
{
    std::string data;
    int pauseBeforeMs = 0;
};

// One scripted answer of the gateway: an error status with a body, or a stream of chunks, optionally
// cut (the connection dropped without ending the body) after `cutAfterChunks` chunks, or held after
// `holdAfterChunks`: nothing more is written and the connection stays open until the server stops,
// so that a test can take the server away at a known point of a reply.
struct GatewayAnswer
{
    int status = 200;
    std::string body;
    std::vector<GatewayChunk> chunks;
    int cutAfterChunks = -1;
    int holdAfterChunks = -1;

    static GatewayAnswer error(int status, std::string body = R"({"error":"scripted failure"})");
    static GatewayAnswer stream(std::vector<GatewayChunk> chunks, int cutAfterChunks = -1);
};

// Event-stream pieces, each a complete block with its closing empty line.
namespace Sse {
std::string delta(const QString &text);
std::string toolUse(const QJsonObject &block);
std::string toolResult(const QJsonObject &block);
std::string usage(int promptTokens, int completionTokens);
std::string error(const QString &message);
std::string done();
} // namespace Sse

// The next chat turns get these answers in order; later ones get the default reply.
void scriptGatewayAnswers(DevBackend &backend, std::vector<GatewayAnswer> answers);

// Unscripted replies to a last user message that starts with `prefix` are held after half their
// chunks (GatewayAnswer::holdAfterChunks); the stand-in says on its standard error when it holds one.
// An empty prefix holds none.
void holdRepliesTo(DevBackend &backend, const QString &prefix);

// One scripted answer of the chat sessions API or project routing: a status and a body as given.
struct ChatApiAnswer
{
    int status = 200;
    std::string body;
};

// The next calls under "/chat/sessions" and "/v1/route-project" get these answers in order, before
// any check and without touching the stored records; later calls are served as usual.
void scriptChatApiAnswers(DevBackend &backend, std::vector<ChatApiAnswer> answers);

// Stored records exactly as given (sealed "title_ciphertext" and "body_ciphertext" included), as if
// another device had uploaded them: a session under its "id", a message under its session (replacing
// one with the same "id"), listed by later reads.
void seedChatSession(DevBackend &backend, const QJsonObject &record);
void seedChatMessage(DevBackend &backend, const QString &sessionId, const QJsonObject &record);
// Ids that later message reads of the session report under "deleted_ids".
void seedDeletedMessageIds(DevBackend &backend, const QString &sessionId, const QStringList &ids);
// The default reply's text pieces for a last user message (runs split by U+001E, "<final>" answer:
// markdownReply() with its link to this backend at `baseUrl`).
std::vector<QString> defaultReplyDeltas(const QString &lastUserMessage, const QString &baseUrl);

} // namespace quillstead::devbackend
