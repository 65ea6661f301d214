#pragma once

// The connect card of a custom integration: the user pastes the service's API key and the chat stores
// the connection and resumes the assistant. The key lives only in the masked field and the one call
// that carries it; the field is emptied (its undo history too) after every attempt. A proposal naming
// an official provider gets OfficialConnectIntegrationCard instead (make()).

#include "app/Main/Thread/Cards/CardServices.h"
#include "app/Main/Thread/Cards/MailCardParts.h"
#include "core/Chat/Payloads/IntegrationPayloads.h"

#include <memory>

class QLineEdit;

namespace quillstead {

class ConnectIntegrationCard final : public RedrawnCard
{
    Q_OBJECT

public:
    ConnectIntegrationCard(const ChatMessage &message, CardActions *actions, QWidget *parent = nullptr);

    // The official-provider card when the payload names one exactly, else this card.
    static RedrawnCard *make(const ChatMessage &message, CardActions *actions, std::shared_ptr<CardServices> services,
                             QWidget *parent = nullptr);

    QLineEdit *keyField() const { return m_key; }
    bool isInFlight() const { return m_inFlight; }
    // Null when not shown.
    CardButton *connectButton() const { return m_connect; }
    CardButton *discardButton() const { return m_discard; }

    // Connect and Retry: the trimmed key, once.
    void connectIntegration();

protected:
    void fill(QVBoxLayout *body) override;

private:
    std::optional<ConnectIntegrationPayload> payload() const;
    bool canConnect() const;
    void attemptFinished();
    static QCoro::Task<void> runConnect(QPointer<ConnectIntegrationCard> card, QCoro::Task<ProposalStatus> task);

    QLineEdit *m_key;
    QPointer<CardButton> m_connect;
    QPointer<CardButton> m_discard;
};

} // namespace quillstead
