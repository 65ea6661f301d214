#pragma once

// The integration write card: one HTTP request the assistant wants to send through a connection the
// user made. Names the connection, shows the method and path, the assistant's summary, the first
// top-level fields of the body and, on request, the whole body; nothing is sent before Approve.

#include "app/Main/Thread/MailCardParts.h"
#include "core/Chat/Payloads/IntegrationPayloads.h"

class QAbstractButton;

namespace quillstead {

class PlainTextButton;

class IntegrationWriteCard final : public RedrawnCard
{
    Q_OBJECT

public:
    IntegrationWriteCard(const ChatMessage &message, CardActions *actions, QWidget *parent = nullptr);

    bool isInFlight() const { return m_inFlight; }
    bool isRequestShown() const { return m_showRequest; }
    // Null when not shown.
    CardButton *approveButton() const { return m_approve; }
    CardButton *rejectButton() const { return m_reject; }
    CardButton *retryButton() const { return m_retry; }
    QAbstractButton *requestToggle() const { return m_toggle; }
    QWidget *requestView() const { return m_request; }

    // Approve and Retry.
    void approve();

protected:
    void fill(QVBoxLayout *body) override;

private:
    std::optional<IntegrationWritePayload> payload() const;
    QWidget *requestFacts(const IntegrationWritePayload &write, QWidget *parent);

    bool m_showRequest = false;
    QPointer<CardButton> m_approve;
    QPointer<CardButton> m_reject;
    QPointer<CardButton> m_retry;
    QPointer<QAbstractButton> m_toggle;
    QPointer<QWidget> m_request;
};

} // namespace quillstead
