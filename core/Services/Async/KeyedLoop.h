#pragma once

#include "core/Services/Async/Cancellation.h"

#include <QString>

#include <optional>

namespace quillstead {

// The one background loop a view runs while it is shown: started again only when its key changes,
// cancelled when the view stops it or goes away.
class KeyedLoop
{
public:
    KeyedLoop() = default;
    KeyedLoop(const KeyedLoop &) = delete;
    KeyedLoop &operator=(const KeyedLoop &) = delete;
    ~KeyedLoop() { stop(); }

    bool isRunning() const { return m_source.has_value(); }

    // The token for a new loop under key, or none when one already runs under it (the running one
    // of another key is cancelled first).
    std::optional<CancellationToken> startUnlessRunning(const QString &key)
    {
        if (m_source && m_key == key)
            return std::nullopt;
        stop();
        m_source.emplace();
        m_key = key;
        return m_source->token();
    }

    void stop()
    {
        if (m_source)
            m_source->cancel();
        m_source.reset();
        m_key.clear();
    }

private:
    std::optional<CancellationSource> m_source;
    QString m_key;
};

} // namespace quillstead
