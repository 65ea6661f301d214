/*
 * Draws the connect card of one provider and keeps it in step with that provider's accounts.
 * refresh() takes a new number from m_request and starts runRefresh(), which awaits the account
 * labels and hands them to answered(); that stores them in m_labels and redraws, and fill() lays
 * the card out from state(). Showing the card and the closing of the integrations sheet both start
 * a refresh, while hiding it only raises the number, so an answer still on its way no longer
 * matches. Connect and Manage link no account themselves: they emit integrationsRequested on the
 * shared CardActions.
 */
#include "app/Main/Thread/Cards/OfficialConnectIntegrationCard.h"

#include "app/Main/Design/IntegrationBrandBadge.h"
#include "app/Main/Thread/Cards/CardStatusRows.h"
#include "core/Actions/Plugins/IntegrationCardTexts.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Diagnostics/Analytics.h"
#include "ui/DesignTokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

#include <exception>
#include <utility>

namespace quillstead {

// m_services is never null after this, so displayName(), fill() and refresh() use it unchecked.
OfficialConnectIntegrationCard::OfficialConnectIntegrationCard(const ChatMessage &message,
                                                               OfficialIntegrationProvider provider,
                                                               CardActions *actions,
                                                               std::shared_ptr<CardServices> services, QWidget *parent)
    : RedrawnCard(MessageKind::connectIntegration, message, CardHue::integration(), actions, parent, CardSkin::Kind::b)
    , m_provider(provider)
    , m_services(services ? std::move(services) : NullCardServices::shared())
{
    setObjectName(QStringLiteral("officialConnectCard"));
    // The sheet closing is the moment a connection made there can show; its opening changes nothing.
    if (actions)
        connect(actions, &CardActions::integrationsSheetClosed, this, &OfficialConnectIntegrationCard::refresh);
    // A virtual call made from the base constructor would not reach this class's fill(), so the
    // first drawing is started here, with m_labels still unset.
    redraw();
}

std::optional<ConnectIntegrationPayload> OfficialConnectIntegrationCard::payload() const
{
    return payloadAs<ConnectIntegrationPayload>();
}

IntegrationsFocus::CardState OfficialConnectIntegrationCard::state() const
{
    // A payload that can't be read counts as not rejected. m_labels has two empty forms: unset
    // while no answer has come, and an empty list once one came without accounts or the read
    // failed.
    const std::optional<ConnectIntegrationPayload> connect = payload();
    return IntegrationsFocus::cardState(connect && connect->status == ProposalStatus::rejected, m_labels);
}

QString OfficialConnectIntegrationCard::displayName() const
{
    // The catalog's name wins; the provider's built-in name stands in when the catalog has no
    // entry for it.
    const std::optional<IntegrationsCatalog::Entry> entry = m_services->catalogEntry(rawValue(m_provider));
    return entry ? entry->displayName : quillstead::displayName(m_provider);
}

void OfficialConnectIntegrationCard::showEvent(QShowEvent *event)
{
    RedrawnCard::showEvent(event);
    // Spontaneous events come from the window system, such as a minimised window being restored;
    // the accounts are not asked for again then.
    if (!event->spontaneous())
        refresh();
}

// A spontaneous hide leaves the running request valid. showEvent() starts no new one when the
// window comes back, so dropping the answer here would leave the card without it.
void OfficialConnectIntegrationCard::hideEvent(QHideEvent *event)
{
    RedrawnCard::hideEvent(event);
    // A card gone from view drops the answer it waits for.
    if (!event->spontaneous())
        ++m_request;
}

void OfficialConnectIntegrationCard::refresh()
{
    // Example: the first show makes this 1, a hide makes it 2 and the next show 3. If the answer
    // to request 1 arrives after that, answered() sees 1 against 3 and ignores it.
    const quint64 request = ++m_request;
    detach(runRefresh(this, request, m_services, rawValue(m_provider)), "OfficialConnectIntegrationCard.refresh");
}

// Static, with its arguments taken by value, because it can outlive the card: the coroutine holds
// its own share of the services, and the QPointer turns null when the card is destroyed.
QCoro::Task<void> OfficialConnectIntegrationCard::runRefresh(QPointer<OfficialConnectIntegrationCard> card,
                                                             quint64 request, std::shared_ptr<CardServices> services,
                                                             QString providerId)
{
    std::optional<QList<std::optional<QString>>> labels;
    try {
        QList<std::optional<QString>> listed = co_await services->connectedAccountLabels(providerId);
        labels = std::move(listed);
    } catch (const std::exception &) {
        // Any failure offers Connect again; nothing else is reported.
        labels.reset();
    }
    // The card may have been destroyed during the await, so it is looked at only now.
    if (card)
        card->answered(request, std::move(labels));
}

void OfficialConnectIntegrationCard::answered(quint64 request, std::optional<QList<std::optional<QString>>> labels)
{
    // The newest request wins: an older answer arriving late could turn "connected" back.
    if (request != m_request)
        return;
    // A failed read is stored as an empty list and not left unset, so it counts as an answer
    // without accounts. It also replaces labels from an earlier successful read.
    m_labels = labels ? std::move(labels) : std::optional(QList<std::optional<QString>>());
    redraw();
}

void OfficialConnectIntegrationCard::fill(QVBoxLayout *body)
{
    using Kind = IntegrationsFocus::CardState::Kind;
    QWidget *host = skin();
    // Cleared first because no state makes all three buttons; the accessors then give null for
    // those this drawing leaves out.
    m_connect = m_notNow = m_manage = nullptr;
    const IntegrationsFocus::CardState now = state();
    const QString name = displayName();
    const QString providerId = rawValue(m_provider);
    skin()->setRejected(now.kind == Kind::dismissed);
    body->addWidget(new CardBandHeader({QStringLiteral("link.badge.plus"), QStringLiteral("Connect \u00b7 ") + name,
                                        ConnectCardRules::officialStatusWord(now), CardHue::integration(),
                                        now.kind == Kind::dismissed, std::nullopt},
                                       host));

    auto *content = new QWidget(host);
    content->setObjectName(QStringLiteral("officialConnectBody"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(15, 15, 15, 15);
    column->setSpacing(10);
    auto *identity = new QWidget(content);
    auto *identityRow = new QHBoxLayout(identity);
    identityRow->setContentsMargins(0, 0, 0, 0);
    identityRow->setSpacing(12);
    // The entry may be missing: the badge is still made from the id, and only the description line
    // is left out.
    const std::optional<IntegrationsCatalog::Entry> entry = m_services->catalogEntry(providerId);
    identityRow->addWidget(new IntegrationBrandBadge(providerId, entry, 36, identity));
    auto *names = new QVBoxLayout;
    names->setSpacing(3);
    names->addWidget(MailCardParts::wrappedText(name, AppFont::geist(14, QFont::DemiBold), AppColor::fg(),
                                                QStringLiteral("providerName"), identity));
    if (entry && !entry->description.isEmpty())
        names->addWidget(MailCardParts::wrappedText(entry->description, AppFont::geist(12), AppColor::muted(),
                                                    QStringLiteral("providerDescription"), identity));
    identityRow->addLayout(names, 1);
    column->addWidget(identity);
    switch (now.kind) {
    case Kind::checking:
        column->addWidget(CardStatusRow::executing(QStringLiteral("Checking your connection\u2026"), content));
        break;
    case Kind::notConnected:
        column->addWidget(MailCardParts::wrappedText(ConnectCardRules::officialText(name), AppFont::geist(12),
                                                     AppColor::fgSoft(), QStringLiteral("officialText"), content));
        break;
    case Kind::connected:
        column->addWidget(CardStatusRow::applied(ConnectCardRules::connectedText(now.label), content));
        break;
    case Kind::dismissed:
        column->addWidget(CardStatusRow::rejected(QStringLiteral("Dismissed"), content));
        break;
    }
    body->addWidget(content);
    // A card that is still checking or was dismissed has nothing to press, so it ends without a
    // footer.
    if (now.kind != Kind::notConnected && now.kind != Kind::connected)
        return;

    CardFooterWell *footer = CardFooterWell::buttonRow(host);
    QWidget *row = footer->content();
    CardActions *cards = actions();
    // Copied to a local so that the click handlers capture the value and not the card.
    const OfficialIntegrationProvider provider = m_provider;
    if (now.kind == Kind::notConnected) {
        m_connect = new CardButton(CardButton::Look::primary, QStringLiteral("Connect ") + name, std::nullopt, row);
        m_connect->setObjectName(QStringLiteral("connectButton"));
        m_connect->setEnabled(cards);
        connect(m_connect, &QAbstractButton::clicked, this, [cards, provider] {
            Analytics::shared().capture(OfficialIntegrationProviders::cardConnectClickedEvent,
                                        cardConnectClickedProperties(provider));
            if (cards)
                Q_EMIT cards->integrationsRequested(rawValue(provider), true);
        });
        footer->add(m_connect);
        // "Not now" is the shared reject button under another label. Once the message's payload
        // reads as rejected, state() passes that on and the card is drawn without buttons.
        m_notNow = makeRejectButton(QStringLiteral("Not now"), row);
        footer->add(m_notNow);
    } else {
        m_manage = MailCardParts::ghost(QStringLiteral("Manage"), row);
        m_manage->setObjectName(QStringLiteral("manageButton"));
        m_manage->setEnabled(cards);
        connect(m_manage, &QAbstractButton::clicked, this, [cards, provider] {
            if (cards)
                Q_EMIT cards->integrationsRequested(rawValue(provider), false);
        });
        footer->add(m_manage);
    }
    body->addWidget(footer);
}

} // namespace quillstead
