#include "tests/support/HostileChatServer.h"

#include <algorithm>
#include <memory>

namespace quillstead::test {

namespace {

constexpr const char *route = "/v1/chat/completions";
constexpr auto stallLimit = std::chrono::hours(1); // ended by the server's stop long before
const std::string doneBlock = "data: [DONE]\n\n";

// 8,000 characters of plain words, written again and again.
const std::string &longWords()
{
    static const std::string words = [] {
        std::string text;
        while (text.size() < 8000)
            text += "many words ";
        text.resize(8000);
        return text;
    }();
    return words;
}

const std::string &longDelta()
{
    static const std::string block = HostileChatServer::delta(longWords());
    return block;
}

// The opening of a delta whose text goes on in later pieces.
const std::string openDelta = "data: {\"choices\":[{\"delta\":{\"content\":\"";

} // namespace

HostileChatServer::HostileChatServer()
{
    m_peer.handle("POST", route,
                  [this](const httplib::Request &, httplib::Response &response) { respond(next(), response); });
}

void HostileChatServer::answer(std::vector<Answer> answers)
{
    std::lock_guard lock(m_mutex);
    m_answers = std::move(answers);
    m_next = 0;
}

void HostileChatServer::release(int bytes)
{
    m_released += bytes;
}

QString HostileChatServer::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_peer.port());
}

int HostileChatServer::opens() const
{
    return m_peer.count("POST", route);
}

std::string HostileChatServer::delta(const std::string &text)
{
    return "data: {\"choices\":[{\"delta\":{\"content\":\"" + text + "\"}}]}\n\n";
}

HostileChatServer::Answer HostileChatServer::next()
{
    std::lock_guard lock(m_mutex);
    const Answer answer = m_answers.at(std::min(m_next, m_answers.size() - 1));
    ++m_next;
    return answer;
}

void HostileChatServer::respond(const Answer &answer, httplib::Response &response)
{
    // Providers write one piece per call; `written` counts what this open has sent.
    const auto write = [this](httplib::DataSink &sink, const std::string &piece, qint64 &written) {
        if (!sink.write(piece.data(), piece.size()))
            return false;
        written += qint64(piece.size());
        m_sent += qint64(piece.size());
        return true;
    };

    switch (answer.mode) {
    case Mode::reply: {
        response.set_content(delta("ok") + doneBlock, "text/event-stream");
        m_sent += qint64(response.body.size());
        return;
    }
    case Mode::exactly:
        response.set_content(answer.text, answer.contentType);
        m_sent += qint64(response.body.size());
        return;
    case Mode::rateLimited:
        response.status = 429;
        if (!answer.retryAfter.empty())
            response.set_header("Retry-After", answer.retryAfter);
        response.set_content(R"({"error":{"message":"rate limited","type":"rate_limit_error"}})", "application/json");
        return;
    case Mode::silent:
        m_peer.pause(stallLimit);
        return;
    case Mode::stalled:
    case Mode::dropped: {
        const std::string first = delta(answer.text);
        const bool stalls = answer.mode == Mode::stalled;
        auto written = std::make_shared<qint64>(0);
        response.set_chunked_content_provider("text/event-stream", [=, this](size_t, httplib::DataSink &sink) {
            if (*written == 0)
                return write(sink, first, *written);
            if (stalls)
                m_peer.pause(stallLimit);
            return false; // drops the connection without the terminating chunk
        });
        return;
    }
    case Mode::drip: {
        const std::string body = delta(answer.text) + doneBlock;
        auto written = std::make_shared<qint64>(0);
        response.set_chunked_content_provider("text/event-stream", [=, this](size_t, httplib::DataSink &sink) {
            if (*written == qint64(body.size())) {
                sink.done();
                return true;
            }
            while (m_sent >= m_released) {
                if (!m_peer.pause(std::chrono::milliseconds(1)))
                    return false;
            }
            return write(sink, body.substr(size_t(*written), 1), *written);
        });
        return;
    }
    case Mode::huge: {
        const qint64 limit = answer.bytes;
        const qint64 rate = answer.bytesPerSecond;
        const auto started = std::chrono::steady_clock::now();
        auto written = std::make_shared<qint64>(0);
        auto finished = std::make_shared<bool>(false);
        response.set_chunked_content_provider("text/event-stream", [=, this](size_t, httplib::DataSink &sink) {
            if (*finished) {
                sink.done();
                return true;
            }
            if (rate > 0) {
                const auto due = started + std::chrono::microseconds(*written * 1'000'000 / rate);
                const auto ahead
                    = std::chrono::duration_cast<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
                if (ahead.count() > 0 && !m_peer.pause(ahead))
                    return false;
            }
            if (*written == 0)
                return write(sink, answer.oneEvent ? openDelta + "A very long answer:" : delta("A very long answer:"),
                             *written);
            if (*written < limit)
                return write(sink, answer.oneEvent ? longWords() : longDelta(), *written);
            *finished = true;
            return write(sink, doneBlock, *written);
        });
        return;
    }
    }
}

} // namespace quillstead::test
