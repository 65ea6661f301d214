#pragma once

#include "core/Services/Http/HttpClient.h"

#include <QObject>

namespace quillstead {

// Whether the backend answered the latest request sent to it: any HTTP answer counts, whatever its
// status; a request that got none (refused, lost, timed out) means the backend cannot be reached
// now. A cancelled request says nothing. Fed by every backend call; main thread.
class BackendReachability final : public QObject
{
    Q_OBJECT
public:
    enum class State { unknown, reachable, unreachable };

    using QObject::QObject;

    static BackendReachability &shared();

    State state() const { return m_state; }
    void record(const HttpResponse &response);
    // For a request read as it arrives: whether its head came.
    void noteAnswered(bool answered);

Q_SIGNALS:
    // Sent only when the state changes.
    void changed();

private:
    State m_state = State::unknown;
};

} // namespace quillstead
