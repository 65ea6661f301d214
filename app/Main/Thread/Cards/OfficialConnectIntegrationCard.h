#pragma once

// The connect card of a provider the product signs in to itself (Google, Microsoft, Slack, Linear,
// Attio): never asks for a key; opens the integrations sheet on the provider, and shows whether it
// is connected by asking for the provider's accounts when shown and whenever the sheet closes.

#include "app/Main/Thread/Cards/CardServices.h"
#include "app/Main/Thread/Cards/MailCardParts.h"
#include "core/Actions/Integrations/IntegrationsRowPlan.h"
#include "core/Chat/Payloads/IntegrationPayloads.h"

#include <memory>

namespace quillstead {

class OfficialConnectIntegrationCard final : public RedrawnCard
{
    Q_OBJECT

public:
    // `services`: null reads as NullCardServices (no accounts can be read, so "official").
    OfficialConnectIntegrationCard(const ChatMessage &message, OfficialIntegrationProvider provider,
                                   CardActions *actions, std::shared_ptr<CardServices> services,
                                   QWidget *parent = nullptr);

    OfficialIntegrationProvider provider() const { return m_provider; }
    IntegrationsFocus::CardState state() const;
    QString displayName() const;
    // Null when not shown.
    CardButton *connectButton() const { return m_connect; }
    CardButton *notNowButton() const { return m_notNow; }
    CardButton *manageButton() const { return m_manage; }

    // Asks for the provider's accounts; only the newest request's answer is used.
    void refresh();

protected:
    void fill(QVBoxLayout *body) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    std::optional<ConnectIntegrationPayload> payload() const;
    void answered(quint64 request, std::optional<QList<std::optional<QString>>> labels);
    static QCoro::Task<void> runRefresh(QPointer<OfficialConnectIntegrationCard> card, quint64 request,
                                        std::shared_ptr<CardServices> services, QString providerId);

    OfficialIntegrationProvider m_provider;
    std::shared_ptr<CardServices> m_services;
    std::optional<QList<std::optional<QString>>> m_labels;
    quint64 m_request = 0;
    QPointer<CardButton> m_connect;
    QPointer<CardButton> m_notNow;
    QPointer<CardButton> m_manage;
};

} // namespace quillstead
