#pragma once

#include "app/Main/Catchup/CatchupView.h"

namespace quillstead {

class Clock;
class IMessagePermissions;

// Catch-up's Messages connection sheet: the onboarding's Messages permissions sheet in its dialog,
// with this computer's answers.
class MessagesConnectSheet final : public CatchupConnectSheet
{
public:
    MessagesConnectSheet(IMessagePermissions &permissions, Clock &clock);
    void present(QWidget *host, std::function<void()> onConnected, std::function<void()> onClosed) override;

private:
    IMessagePermissions &m_permissions;
    Clock &m_clock;
};

} // namespace quillstead
