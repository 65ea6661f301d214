#pragma once

#include "core/Services/Http/HttpClient.h"
#include "tests/support/LoopbackServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QString>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace quillstead::test {

// A loopback chat API whose message uploads to one thread wait until the test lands them, one after
// another in the order it picks: the order in which a server may apply overlapping requests, made
// repeatable. A landed upload answered with a 2xx status becomes the copy the server keeps; other
// requests of the chat API answer 404.
class HeldUploadsPeer
{
public:
    explicit HeldUploadsPeer(const QString &threadId)
        : m_path("/chat/sessions/" + threadId.toStdString() + "/messages")
    {
        m_server.handle("POST", m_path, [this](const httplib::Request &request, httplib::Response &response) {
            hold(request, response);
        });
    }

    // What is still held is answered 503, so the server can stop.
    ~HeldUploadsPeer()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
    }

    QString baseUrl() const { return m_server.url().toString(); }

    int held() const
    {
        std::lock_guard lock(m_mutex);
        return int(m_held.size());
    }

    // Uploads of this client to the thread that have not been answered yet, arrived or not.
    int openUploads() const
    {
        int open = 0;
        for (const QNetworkReply *reply : HttpClient::networkManager()->findChildren<QNetworkReply *>()) {
            open += reply->isRunning() && reply->url().port() == m_server.port()
                && reply->url().path().toStdString() == m_path;
        }
        return open;
    }

    // Every upload arrived so far, in arrival order.
    std::vector<QJsonObject> received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }

    using Rank = std::function<int(const QJsonObject &)>;
    // The status that answers an upload.
    using Answer = std::function<int(const QJsonObject &)>;

    // Lands every held upload, highest `rank` first (ties in arrival order), each answered before
    // the next is let go.
    void land(const Rank &rank, const Answer &answer = ok)
    {
        std::unique_lock lock(m_mutex);
        std::vector<std::shared_ptr<Held>> order = std::exchange(m_held, {});
        std::stable_sort(order.begin(), order.end(),
                         [&](const auto &a, const auto &b) { return rank(a->body) > rank(b->body); });
        for (const std::shared_ptr<Held> &upload : order) {
            upload->status = answer(upload->body);
            upload->state = Held::State::landing;
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return upload->state == Held::State::answered; });
        }
    }

    // When all this client's open uploads have arrived, lands them as `land` does; true when it did.
    bool landWhenAllArrived(const Rank &rank, const Answer &answer = ok)
    {
        const int open = openUploads();
        if (open == 0 || held() != open)
            return false;
        land(rank, answer);
        return true;
    }

    // The copy of the message the server keeps.
    std::optional<QJsonObject> kept(const QString &messageId) const
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_kept.find(messageId);
        return found == m_kept.end() ? std::nullopt : std::optional<QJsonObject>(found->second);
    }

private:
    static int ok(const QJsonObject &) { return 200; }

    struct Held
    {
        enum class State { waiting, landing, answered };
        QJsonObject body;
        State state = State::waiting;
        int status = 200;
    };

    void hold(const httplib::Request &request, httplib::Response &response)
    {
        auto upload = std::make_shared<Held>();
        upload->body = QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
        std::unique_lock lock(m_mutex);
        m_received.push_back(upload->body);
        m_held.push_back(upload);
        m_changed.wait(lock, [&] { return upload->state == Held::State::landing || m_stopping; });
        if (upload->state != Held::State::landing) {
            std::erase(m_held, upload);
            response.status = 503;
            return;
        }
        if (upload->status / 100 == 2)
            m_kept[upload->body.value(QLatin1String("id")).toString()] = upload->body;
        response.status = upload->status;
        response.set_content(R"({"ok":true})", "application/json");
        upload->state = Held::State::answered;
        m_changed.notify_all();
    }

    std::string m_path;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::shared_ptr<Held>> m_held; // arrived, not yet landing, in arrival order
    std::vector<QJsonObject> m_received;
    std::map<QString, QJsonObject> m_kept;
    bool m_stopping = false;
    LoopbackServer m_server; // last: it stops, and its handlers end, before the state above goes
};

} // namespace quillstead::test
