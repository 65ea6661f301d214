#pragma once

#include "tools/devbackend/DevBackend.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace quillstead::devbackend::transport {

inline bool hasBearer(const httplib::Request &request)
{
    const std::string value = request.get_header_value("Authorization");
    return value.rfind("Bearer ", 0) == 0 && value.size() > 7;
}

inline void replyError(httplib::Response &response, int status, const QString &message)
{
    DevBackend::replyJson(response, status, {{QStringLiteral("error"), message}});
}

inline std::optional<QJsonObject> jsonBody(const httplib::Request &request)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(request.body), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// State of one area per backend, found by the backend's address; registering again starts fresh.
template <typename State>
class PerBackend
{
public:
    std::shared_ptr<State> create(const DevBackend &backend)
    {
        auto state = std::make_shared<State>();
        std::lock_guard lock(m_mutex);
        m_states[&backend] = state;
        return state;
    }
    std::shared_ptr<State> of(const DevBackend &backend)
    {
        std::lock_guard lock(m_mutex);
        return m_states[&backend];
    }
    // Runs `change` on the backend's state under the state's own mutex; nothing when the area was
    // never registered on that backend.
    template <typename Change>
    void with(const DevBackend &backend, Change &&change)
    {
        if (const std::shared_ptr<State> state = of(backend)) {
            std::lock_guard lock(state->mutex);
            change(*state);
        }
    }

private:
    std::mutex m_mutex;
    std::map<const DevBackend *, std::shared_ptr<State>> m_states;
};

} // namespace quillstead::devbackend::transport
