#pragma once

// The integration write card: one HTTP request the assistant wants to send through a connection the
// user made. Names the connection and shows the assistant's summary, with the method, path and whole
// body on request; without a summary, the method and path and the first top-level fields of the body
// stand in for it. Nothing is sent before Approve.

#include "app/Main/Thread/Cards/OneStepProposalCard.h"
#include "core/Chat/Payloads/IntegrationPayloads.h"

class QAbstractButton;

namespace quillstead {

class PlainTextButton;

class IntegrationWriteCard final : public OneStepProposalCard
{
    Q_OBJECT

public:
    IntegrationWriteCard(const ChatMessage &message, CardActions *actions, QWidget *parent = nullptr);

    bool isRequestShown() const { return m_showRequest; }
    // Null when not shown.
    QAbstractButton *requestToggle() const { return m_toggle; }
    QWidget *requestView() const { return m_request; }

protected:
    void fill(QVBoxLayout *body) override;

private:
    std::optional<IntegrationWritePayload> payload() const;
    QWidget *requestFacts(const IntegrationWritePayload &write, QWidget *parent);

    bool m_showRequest = false;
    QPointer<QAbstractButton> m_toggle;
    QPointer<QWidget> m_request;
};

} // namespace quillstead
