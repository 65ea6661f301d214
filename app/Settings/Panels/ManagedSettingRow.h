#pragma once

#include "core/Actions/Policy/OrgPolicy.h"

#include <QWidget>

class QCheckBox;

namespace quillstead {

class EffectivePolicyStore;

// Where the organisation turns a member setting off: a switch that stays off and cannot be used,
// the setting's title beside it, and a lock over "Managed by your organization" under it. Hidden
// (taking no space) in every other case; follows each policy the store publishes. Writes nothing.
class ManagedSettingRow final : public QWidget
{
    Q_OBJECT
public:
    ManagedSettingRow(const QString &title, ManagedToggle toggle, EffectivePolicyStore &orgPolicy,
                      QWidget *parent = nullptr);

    // The locked row is shown exactly when the user is managed and the policy turns this setting off.
    static bool isLocked(const EffectivePolicy &policy, ManagedToggle toggle);

    QCheckBox *lockedSwitch() const { return m_switch; }

private:
    void update();

    ManagedToggle m_toggle;
    EffectivePolicyStore &m_store;
    QCheckBox *m_switch;
};

} // namespace quillstead
