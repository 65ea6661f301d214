#include "core/Services/Http/BackendReachability.h"

#include "core/Services/Config/SharedInstance.h"

namespace quillstead {

BackendReachability &BackendReachability::shared()
{
    return SharedInstance<BackendReachability>::get();
}

void BackendReachability::record(const HttpResponse &response)
{
    if (!response.cancelled)
        noteAnswered(response.headReceived());
}

void BackendReachability::noteAnswered(bool answered)
{
    const State now = answered ? State::reachable : State::unreachable;
    if (now == m_state)
        return;
    m_state = now;
    Q_EMIT changed();
}

} // namespace quillstead
