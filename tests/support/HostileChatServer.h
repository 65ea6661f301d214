#pragma once

#include "tests/support/LoopbackServer.h"

#include <QString>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace quillstead::test {

// A chat gateway that misbehaves the ways a real one can, on the chat-completions route of a
// loopback peer. Each open takes the next answer given (the last one repeats).
class HostileChatServer
{
public:
    enum class Mode {
        reply,       // a short whole reply: "ok" and "[DONE]"
        rateLimited, // 429 with `retryAfter` (no header when empty) and a JSON error body
        silent,      // accepts and never answers, not even the head, until the server stops
        stalled,     // the head and `text` as one delta, then nothing until the server stops
        dropped,     // `text` as one delta, then the connection drops without ending the body
        drip,        // `text` as one delta and "[DONE]", a byte at a time as the test releases them
        huge,        // "A very long answer:", then 8,000-character deltas up to `bytes` of body, then
                     // "[DONE]"; made as it goes out, never held whole, at `bytesPerSecond` (0: as fast
                     // as the connection takes it). With `oneEvent` all of it is a single delta whose
                     // line never ends.
        exactly,     // 200 with `text` as the whole body, of `contentType`: a portal's page, JSON of
                     // another shape, an event stream that says nothing
    };

    // What a captive portal or a filtering proxy answers in the gateway's place.
    static inline const std::string signInPage
        = "<!DOCTYPE html><html><head><title>Sign in to the network</title></head><body><form "
          "action=\"/login\"><input name=\"room\"><button>Connect</button></form></body></html>";
    static inline const std::string otherJson = R"({"kind":"unrelated","items":[]})";

    struct Answer
    {
        Mode mode = Mode::reply;
        std::string retryAfter;
        std::string text = "partial";
        qint64 bytes = 0;
        qint64 bytesPerSecond = 0;
        bool oneEvent = false;
        std::string contentType = "text/event-stream";
    };

    HostileChatServer();

    void answer(std::vector<Answer> answers);
    // Drip: lets this many more bytes go out.
    void release(int bytes);

    QString host() const; // "127.0.0.1:<port>"
    int opens() const;
    // Body bytes written so far, over every open.
    qint64 bytesSent() const { return m_sent; }

    static std::string delta(const std::string &text);

private:
    Answer next();
    void respond(const Answer &answer, httplib::Response &response);

    LoopbackServer m_peer;
    mutable std::mutex m_mutex;
    std::vector<Answer> m_answers{Answer{}};
    size_t m_next = 0;
    std::atomic<qint64> m_sent{0};
    std::atomic<qint64> m_released{0};
};

} // namespace quillstead::test
