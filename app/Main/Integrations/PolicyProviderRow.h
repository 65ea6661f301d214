#pragma once

#include "core/Actions/Policy/OrgPolicy.h"

#include <QString>
#include <QWidget>

class QLabel;

namespace quillstead {

class EffectivePolicyStore;

// A provider group as the organisation's policy leaves it: turned off (faded to half and not
// usable), suspended (faded, still usable) or read-only, each with a caption under the group. An
// unmanaged policy leaves the group as it is. Follows the store's changes.
class PolicyProviderRow : public QWidget
{
    Q_OBJECT

public:
    PolicyProviderRow(QWidget *group, QString providerId, EffectivePolicyStore &policy, QWidget *parent = nullptr);

    QWidget *group() const { return m_group; }
    PolicyProviderBadge badge() const { return m_badge; }
    // Whether the group has an account; a blocked provider is suspended once it has one.
    void setConnected(bool connected);

private:
    void update();

    QWidget *m_group;
    QString m_providerId;
    EffectivePolicyStore &m_policy;
    bool m_connected = false;
    PolicyProviderBadge m_badge = PolicyProviderBadge::none;
    QWidget *m_caption = nullptr;
    QLabel *m_captionText = nullptr;
};

} // namespace quillstead
