/*
 * Shows one setting as a switch that is off and disabled, with a lock caption under it, for as
 * long as the organisation's policy locks that setting. The constructor builds the widgets once
 * and fixes their state. From then on only the row's visibility changes, which update() works out
 * from the store's current policy, once at construction and again on each policyChanged.
 */
#include "app/Settings/Panels/ManagedSettingRow.h"

#include "core/Actions/Policy/EffectivePolicyStore.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillstead {

ManagedSettingRow::ManagedSettingRow(const QString &title, ManagedToggle toggle, EffectivePolicyStore &orgPolicy,
                                     QWidget *parent)
    : QWidget(parent)
    , m_toggle(toggle)
    , m_store(orgPolicy)
{
    setObjectName(QStringLiteral("managedSettingRow"));
    // Read as one element: the setting, and that the organisation holds it.
    setAccessibleName(title + QStringLiteral(", off. ") + OrgPolicyCopy::managedCaption);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    m_switch = new QCheckBox(title, this);
    m_switch->setObjectName(QStringLiteral("managedSettingSwitch"));
    m_switch->setAccessibleName(title);
    m_switch->setFont(AppFont::geist(13));
    m_switch->setChecked(false);
    m_switch->setEnabled(false);
    column->addWidget(m_switch);
    auto *caption = new QHBoxLayout;
    caption->setSpacing(5);
    QLabel *lock = textLabel(SymbolGlyphs::text(u"lock.fill"), SymbolGlyphs::font(9), AppColor::muted(),
                             QStringLiteral("managedSettingLock"), this);
    caption->addWidget(lock, 0, Qt::AlignVCenter);
    caption->addWidget(textLabel(OrgPolicyCopy::managedCaption, AppFont::geist(11), AppColor::muted(),
                                 QStringLiteral("managedSettingCaption"), this),
                       0, Qt::AlignVCenter);
    caption->addStretch();
    column->addLayout(caption);

    connect(&m_store, &EffectivePolicyStore::policyChanged, this, &ManagedSettingRow::update);
    // The signal reports later changes only, so the policy already in force has to be read here.
    update();
}

// Both conditions are needed: a lock in a policy whose managed flag is false does not count.
bool ManagedSettingRow::isLocked(const EffectivePolicy &policy, ManagedToggle toggle)
{
    return policy.managed && policy.isLocked(toggle);
}

// Has the name of QWidget::update(), so a plain update() call in this class sets visibility and
// schedules no repaint.
void ManagedSettingRow::update()
{
    const bool locked = isLocked(m_store.policy(), m_toggle);
    // A row not yet placed in a panel is left unhidden rather than shown: showing it would open a
    // window of its own.
    if (!locked || !isWindow())
        setHidden(!locked);
}

} // namespace quillstead
