#pragma once

#include "core/Actions/Appliers/ReminderMessageSender.h"

#include <QStringList>

#include <stdexcept>

namespace quillstead::test {

// Records the texts an iMessage reminder sent; installed as the registered sender for the scope.
class RecordingReminderSender final : public ReminderMessageSender
{
public:
    // When set, the sender reports this and sends nothing.
    std::optional<QString> unavailable;
    // When set, a send fails with this text.
    std::optional<QString> sendFailure;
    QStringList sent;

    std::optional<QString> unavailableReason() const override { return unavailable; }
    QCoro::Task<void> sendToSelf(QString body) override
    {
        if (sendFailure)
            throw std::runtime_error(sendFailure->toStdString());
        sent.append(body);
        co_return;
    }

private:
    SharedInstance<ReminderMessageSender>::ScopedOverride m_installed{this};
};

} // namespace quillstead::test
