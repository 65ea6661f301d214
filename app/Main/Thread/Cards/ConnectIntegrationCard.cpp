/*
 * Draws the API key form of a custom integration and runs one connect attempt at a time from it.
 * fill() builds the rows from the decoded payload's status, while the key field is a single widget
 * that each drawing of the form places again. A click goes through connectIntegration(), which
 * raises m_inFlight, redraws and hands the apply task to runConnect(); when that ends,
 * attemptFinished() empties the field and redraws. The outcome is not read from the task but from
 * the payload at the next drawing.
 */
#include "app/Main/Thread/Cards/ConnectIntegrationCard.h"

#include "app/Main/Thread/Cards/CardStatusRows.h"
#include "app/Main/Thread/Cards/OfficialConnectIntegrationCard.h"
#include "core/Actions/Plugins/IntegrationCardTexts.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "core/Services/Async/Async.h"
#include "ui/DesignTokens.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <utility>

namespace quillstead {

ConnectIntegrationCard::ConnectIntegrationCard(const ChatMessage &message, CardActions *actions, QWidget *parent)
    : RedrawnCard(MessageKind::connectIntegration, message, CardHue::integration(), actions, parent, CardSkin::Kind::b)
    , m_key(new QLineEdit(this)) // parent: this until placed
{
    setObjectName(QStringLiteral("connectIntegrationCard"));
    m_key->setObjectName(QStringLiteral("apiKeyField"));
    m_key->setPlaceholderText(QStringLiteral("Paste your API key"));
    // A name only: the accessible name never carries the key.
    m_key->setAccessibleName(QStringLiteral("API key"));
    m_key->setFont(AppFont::geistMono(12));
    m_key->setEchoMode(QLineEdit::Password);
    m_key->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    m_key->hide();
    // fill() never creates the field, it only places it, so this widget and the text typed so far
    // have to survive the removal of the rows around it.
    keep(m_key);
    // Only the button follows the typing: a redraw would move the focus.
    connect(m_key, &QLineEdit::textChanged, this, [this] {
        // Null while no form is drawn, which can be the case when attemptFinished() empties the
        // field and so lands here.
        if (m_connect)
            m_connect->setEnabled(canConnect());
    });
    redraw();
}

RedrawnCard *ConnectIntegrationCard::make(const ChatMessage &message, CardActions *actions,
                                          std::shared_ptr<CardServices> services, QWidget *parent)
{
    const std::optional<ConnectIntegrationPayload> payload
        = message.payload ? ProposalPayloadKinds::decodeAs<ConnectIntegrationPayload>(*message.payload) : std::nullopt;
    // A missing or undecodable payload yields no provider either and falls through to the plain
    // card, which then shows its header alone. The services are handed on just in the official
    // case.
    if (const std::optional<OfficialIntegrationProvider> provider
        = payload ? payload->officialProvider() : std::nullopt)
        return new OfficialConnectIntegrationCard(message, *provider, actions, std::move(services), parent);
    return new ConnectIntegrationCard(message, actions, parent);
}

std::optional<ConnectIntegrationPayload> ConnectIntegrationCard::payload() const
{
    return payloadAs<ConnectIntegrationPayload>();
}

// The rule depends on the status. A pending proposal needs a key that is not blank: three spaces
// trim to nothing, so Connect stays disabled. A failed one accepts the click with an empty field,
// so that Retry can lead the user to the field.
bool ConnectIntegrationCard::canConnect() const
{
    const std::optional<ConnectIntegrationPayload> integration = payload();
    if (integration && integration->status == ProposalStatus::failed)
        return canStartApproval() && !m_inFlight;
    return canStartApproval() && !m_key->text().trimmed().isEmpty();
}

void ConnectIntegrationCard::connectIntegration()
{
    const std::optional<ConnectIntegrationPayload> integration = payload();
    // The method is public, so it repeats the button's condition instead of relying on the button
    // being disabled. The status test also keeps settled or running proposals from being applied
    // again.
    if (!canConnect() || !integration
        || (integration->status != ProposalStatus::pending && integration->status != ProposalStatus::failed))
        return;
    const QString key = m_key->text().trimmed();
    // Reached on Retry with nothing typed: the focus moves to the field and no attempt starts.
    if (key.isEmpty()) {
        m_key->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Raised before the redraw, because fill() reads it to lock the field. The key was copied
    // above, so the call below does not depend on the widget any more.
    m_inFlight = true;
    redraw();
    detach(runConnect(this, actions()->apply(m_message.id, {.secret = key})), "ConnectIntegrationCard.connect");
}

// Static, with the card in a guarded pointer, since the card may be deleted during the await; a
// member coroutine would resume on a dangling this. The returned status is dropped: success and
// failure both end in attemptFinished().
QCoro::Task<void> ConnectIntegrationCard::runConnect(QPointer<ConnectIntegrationCard> card,
                                                     QCoro::Task<ProposalStatus> task)
{
    co_await task;
    if (card)
        card->attemptFinished();
}

void ConnectIntegrationCard::attemptFinished()
{
    // setText, not clear(): the undo history goes with the key.
    m_key->setText(QString());
    // Lowered before the redraw, so that a form still shown gets an enabled field again.
    m_inFlight = false;
    redraw();
}

void ConnectIntegrationCard::fill(QVBoxLayout *body)
{
    QWidget *host = skin();
    // Cleared first, because the early returns below leave a card without buttons and the
    // accessors must then answer null.
    m_connect = m_discard = nullptr;
    const std::optional<ConnectIntegrationPayload> integration = payload();
    // An empty optional equals no status, so the comparisons below are all false for an unreadable
    // payload.
    const std::optional<ProposalStatus> status = integration ? std::optional(integration->status) : std::nullopt;
    skin()->setRejected(status == ProposalStatus::rejected);
    body->addWidget(new CardBandHeader(
        {QStringLiteral("link.badge.plus"),
         QStringLiteral("Connect \u00b7 ") + (integration ? integration->name : QStringLiteral("Integration")),
         ConnectCardRules::statusText(integration), CardHue::integration(),
         status == ProposalStatus::applied || status == ProposalStatus::rejected, std::nullopt},
        host));
    if (!integration)
        return;

    auto *content = new QWidget(host);
    content->setObjectName(QStringLiteral("connectBody"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(15, 15, 15, 15);
    column->setSpacing(10);
    column->addWidget(MailCardParts::wrappedText(integration->name, AppFont::geist(14, QFont::DemiBold), AppColor::fg(),
                                                 QStringLiteral("serviceName"), content));
    column->addWidget(MailCardParts::wrappedText(integration->host, AppFont::geistMono(11), AppColor::muted(),
                                                 QStringLiteral("serviceHost"), content));
    if (integration->instructions && !integration->instructions->isEmpty())
        column->addWidget(MailCardParts::wrappedText(*integration->instructions, AppFont::geist(12.5),
                                                     AppColor::fgSoft(), QStringLiteral("connectInstructions"),
                                                     content));
    if (integration->getKeyUrl) {
        // The link may come back null even though the payload has a URL; the row is then left out.
        if (CardExternalLink *link
            = externalLink(QStringLiteral("Get your ") + integration->name + QStringLiteral(" API key \u2192"),
                           *integration->getKeyUrl, content)) {
            link->setObjectName(QStringLiteral("getKeyLink"));
            column->addWidget(link, 0, Qt::AlignLeft);
        }
    }
    // The same two statuses that connectIntegration() accepts. Other statuses get no field and no
    // footer.
    const bool form = integration->status == ProposalStatus::pending || integration->status == ProposalStatus::failed;
    if (QWidget *row
        = CardStatusRow::forStatus(integration->status,
                                   CardStatusRow::endRows(QStringLiteral("Connecting\u2026"),
                                                          QStringLiteral("Connected \u2014 I can use ")
                                                              + integration->name + QStringLiteral(" now.")),
                                   content))
        column->addWidget(row);
    if (form) {
        auto *fields = new QWidget(content);
        auto *rows = new QVBoxLayout(fields);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(8);
        // Has to be set at each drawing, as the reused field keeps the state of the previous one.
        m_key->setEnabled(!m_inFlight);
        rows->addWidget(m_key);
        // A failed proposal shows its reason and the hint to paste the key again. One that is
        // still pending but carries an error message shows that message alone and keeps its
        // Connect button.
        if (integration->status == ProposalStatus::failed) {
            rows->addWidget(CardStatusRow::failed(ConnectCardRules::failureReason(*integration), fields));
            rows->addWidget(MailCardParts::wrappedText(ConnectCardRules::pasteKeyToRetry, AppFont::geist(11.5),
                                                       AppColor::fgSoft(), QStringLiteral("retryNeeds"), fields));
        } else if (integration->errorMessage && !integration->errorMessage->isEmpty()) {
            rows->addWidget(CardStatusRow::failed(*integration->errorMessage, fields));
        }
        column->addWidget(fields);
    }
    body->addWidget(content);
    if (!form)
        return;

    CardFooterWell *footer = CardFooterWell::buttonRow(host);
    QWidget *row = footer->content();
    m_connect = new CardButton(CardButton::Look::primary,
                               integration->status == ProposalStatus::failed ? QStringLiteral("Retry")
                                                                             : QStringLiteral("Connect"),
                               std::nullopt, row);
    m_connect->setObjectName(QStringLiteral("connectButton"));
    // A fresh button knows nothing of text typed earlier, so its state is computed here and
    // afterwards kept up by the textChanged handler.
    m_connect->setEnabled(canConnect());
    connect(m_connect, &QAbstractButton::clicked, this, &ConnectIntegrationCard::connectIntegration);
    footer->add(m_connect);
    m_discard = makeRejectButton(QStringLiteral("Discard"), row);
    footer->add(m_discard);
    body->addWidget(footer);
}

} // namespace quillstead
