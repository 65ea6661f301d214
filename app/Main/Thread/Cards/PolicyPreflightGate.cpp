#include "app/Main/Thread/Cards/PolicyPreflightGate.h"

#include "app/Main/Design/PlainTextButton.h"
#include "app/Main/Thread/Cards/CardStatusRows.h"
#include "app/Main/Thread/Cards/DecodedPayloads.h"
#include "core/Actions/Policy/EffectivePolicyStore.h"
#include "ui/DesignTokens.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quillstead {

namespace {

// Whether the card still waits, read from the payload the card itself decoded (a hostile one may be
// megabytes); the bytes are read as JSON only where that decode has no status to give.
bool waiting(MessageKind kind, const std::optional<QByteArray> &payload)
{
    if (!payload)
        return false;
    if (const std::optional<ChatPayload> &decoded = DecodedPayloads::of(kind, *payload)) {
        const std::optional<bool> pending = std::visit(
            [](const auto &value) -> std::optional<bool> {
                if constexpr (requires { value.status == ProposalStatus::pending; })
                    return value.status == ProposalStatus::pending;
                else
                    return std::nullopt;
            },
            *decoded);
        if (pending)
            return *pending;
    }
    return PreflightGateRules::isPending(payload);
}

} // namespace

PolicyPreflightGate::PolicyPreflightGate(QPointer<CardActions> cards, QWidget *parent)
    : QWidget(parent)
    , m_cards(std::move(cards))
    , m_store(&EffectivePolicyStore::shared())
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("policyPreflightGate"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(6);
    connect(m_store, &EffectivePolicyStore::policyChanged, this, &PolicyPreflightGate::evaluate);
    connect(m_store, &EffectivePolicyStore::fetchStateChanged, this, &PolicyPreflightGate::evaluate);
}

void PolicyPreflightGate::setContent(QWidget *content)
{
    m_content = content;
    if (content)
        m_layout->insertWidget(0, content);
    // A new body is made enabled and undimmed: the decision is laid on it again.
    apply();
}

void PolicyPreflightGate::setMessage(const ChatMessage &message)
{
    m_messageId = message.id;
    m_kind = message.resolvedKind();
    m_payload = message.payload;
    evaluate();
}

void PolicyPreflightGate::evaluate()
{
    // The common row (a kind no preflight table names) reads nothing more.
    PreflightGateDecision decided;
    if (m_store && PreflightGateRules::isGatedKind(m_kind))
        decided = PreflightGateRules::decide(m_store->policy(), m_store->fetchState(), m_kind,
                                             [this] { return waiting(m_kind, m_payload); });
    if (decided == m_decision)
        return;
    m_decision = decided;
    apply();
}

void PolicyPreflightGate::apply()
{
    using State = PreflightGateDecision::State;
    const bool inert = m_decision.state != State::ungated;
    if (m_content) {
        // Disabled, the card takes no pointer, keyboard focus or assistive action.
        m_content->setEnabled(!inert);
        const bool dimmed = m_decision.state == State::blocked;
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_content->graphicsEffect());
        if (dimmed && !effect) {
            auto *fade = new QGraphicsOpacityEffect(m_content); // owned by the content once set
            fade->setOpacity(0.5);
            m_content->setGraphicsEffect(fade);
        } else if (!dimmed && effect) {
            m_content->setGraphicsEffect(nullptr);
        }
    }

    delete m_notice;
    m_notice = nullptr;
    m_dismiss = nullptr;
    if (m_decision.state != State::blocked)
        return;
    m_notice = new QWidget(this); // parent: this
    m_notice->setObjectName(QStringLiteral("policyGateNotice"));
    auto *row = new QHBoxLayout(m_notice);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(CardStatusRow::policyNotice(m_decision.reason, m_notice), 0, Qt::AlignVCenter);
    auto *dismiss = new PlainTextButton(QStringLiteral("Dismiss"),
                                        {AppFont::geist(11.5), AppColor::muted(), {}, {}, {}, {}}, m_notice);
    dismiss->setObjectName(QStringLiteral("policyGateDismiss"));
    dismiss->setAccessibleName(QStringLiteral("Dismiss"));
    connect(dismiss, &QAbstractButton::clicked, this, [this] {
        if (m_cards && m_decision.state == PreflightGateDecision::State::blocked)
            m_cards->rejectProposal(m_messageId);
    });
    row->addWidget(dismiss, 0, Qt::AlignVCenter);
    row->addStretch();
    m_dismiss = dismiss;
    m_layout->addWidget(m_notice);
}

} // namespace quillstead
