/*
 * Wraps a provider's widget group in a row that shows what the organisation's policy does to it.
 * The constructor, setConnected() and the store's policyChanged signal all end in update(), which
 * works out one badge from the policy and the connected flag, then derives the fade, the enabled
 * state and the caption from that badge.
 */
#include "app/Main/Integrations/PolicyProviderRow.h"

#include "core/Actions/Policy/EffectivePolicyStore.h"
#include "ui/ChromeFade.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillstead {

PolicyProviderRow::PolicyProviderRow(QWidget *group, QString providerId, EffectivePolicyStore &policy, QWidget *parent)
    : QWidget(parent)
    , m_group(group)
    , m_providerId(std::move(providerId))
    , m_policy(policy)
{
    setObjectName(QStringLiteral("policyRow-") + m_providerId);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // The layout makes the group a child of this row, so the row deletes it.
    column->addWidget(m_group);
    m_caption = new QWidget(this);
    m_caption->setObjectName(QStringLiteral("policyCaption"));
    auto *line = new QHBoxLayout(m_caption);
    line->setContentsMargins(14, 0, 0, 0);
    line->setSpacing(5);
    QLabel *symbol = textLabel(SymbolGlyphs::text(u"building.2"), SymbolGlyphs::font(10), AppColor::muted(),
                               QStringLiteral("policyCaptionSymbol"), m_caption);
    line->addWidget(symbol);
    m_captionText
        = textLabel(QString(), AppFont::geist(11), AppColor::muted(), QStringLiteral("policyCaptionText"), m_caption);
    line->addWidget(m_captionText, 1);
    column->addWidget(m_caption);
    connect(&m_policy, &EffectivePolicyStore::policyChanged, this, &PolicyProviderRow::update);
    update();
}

void PolicyProviderRow::setConnected(bool connected)
{
    // exchange() stores the new value and returns the old one: going from false to true updates, a
    // second true does nothing.
    if (std::exchange(m_connected, connected) != connected)
        update();
}

// Hides QWidget::update(): a call by this name works out the badge again rather than asking for a
// repaint.
void PolicyProviderRow::update()
{
    const EffectivePolicy &policy = m_policy.policy();
    m_badge = policy.managed ? policy.badge(m_providerId, m_connected) : PolicyProviderBadge::none;
    // A turned-off group is disabled and fades whole; a suspended one is still read, so only its chrome fades.
    if (m_badge == PolicyProviderBadge::turnedOff) {
        // The chrome goes back to full first, or a group moving from suspended to turned off would
        // carry the 0.6 fade as well as the 0.5 one.
        fadeChrome(*m_group, 1.0);
        auto *effect = new QGraphicsOpacityEffect(m_group); // parent: the group, which takes it
        effect->setOpacity(0.5);
        m_group->setGraphicsEffect(effect);
    } else {
        // Clearing the effect also deletes it, which is why turning off makes a new one each time.
        m_group->setGraphicsEffect(nullptr);
        fadeChrome(*m_group, m_badge == PolicyProviderBadge::suspended ? 0.6 : 1.0);
    }
    m_group->setEnabled(m_badge != PolicyProviderBadge::turnedOff);
    m_captionText->setText(OrgPolicyCopy::badgeText(m_badge));
    m_caption->setVisible(m_badge != PolicyProviderBadge::none);
}

} // namespace quillstead
