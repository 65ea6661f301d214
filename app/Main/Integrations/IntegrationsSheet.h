#pragma once

#include "app/Main/Integrations/IntegrationsSheetController.h"

#include <QWidget>

#include <map>
#include <optional>

class QDialog;
class QScrollArea;
class QVBoxLayout;

namespace quillstead {

class AppleIMessageGroup;
class EffectivePolicyStore;
class IMessagePermissions;
class PolicyProviderRow;
class ProviderGroupView;

// The sheet in which the user manages the accounts the assistant may use: one group per provider of
// the catalogue, each under the organisation's policy, then the Apple group. A request that names a
// provider rings its group and scrolls to it; its controller may connect it at once. 560 by 620.
class IntegrationsSheet : public QWidget
{
    Q_OBJECT

public:
    static constexpr int sheetWidth = 560;
    static constexpr int sheetHeight = 620;
    static inline const QString introText = QStringLiteral(
        "Connect the places you message your coworkers \u2014 multiple accounts per provider are supported. "
        "Tokens stay on your dedicated instance \u2014 this computer never sees them.");

    IntegrationsSheet(std::optional<IntegrationsSheetRequest> request, IntegrationsSheetController::Dependencies deps,
                      EffectivePolicyStore &policy, IMessagePermissions &permissions, QWidget *parent = nullptr);

    IntegrationsSheetController &controller() const { return *m_controller; }
    // The group of a catalogue entry, by its id; null when the catalogue has none.
    ProviderGroupView *group(const QString &providerId) const;
    PolicyProviderRow *policyRow(const QString &providerId) const;
    AppleIMessageGroup *appleGroup() const { return m_apple; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // The group ringed for the request; null without one.
    QWidget *focusRing() const { return m_ring; }

    // Brings the requested provider's group to the top of the scroll area.
    void scrollToFocus();

Q_SIGNALS:
    void closeRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuildGroups();
    void updateGroup(const QString &providerId);
    QWidget *makeGroup(const IntegrationsCatalog::Entry &entry);

    IntegrationsSheetController *m_controller; // parent: this
    EffectivePolicyStore &m_policy;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_groupsColumn = nullptr;
    AppleIMessageGroup *m_apple = nullptr;
    QWidget *m_ring = nullptr;
    std::map<QString, ProviderGroupView *> m_groups;
    std::map<QString, PolicyProviderRow *> m_rows;
    bool m_shownOnce = false;
};

// A dialog over `parent` holding a fresh sheet, closed by its close button; not yet opened.
QDialog *makeIntegrationsSheetDialog(QWidget *parent, std::optional<IntegrationsSheetRequest> request,
                                     IntegrationsSheetController::Dependencies deps, EffectivePolicyStore &policy,
                                     IMessagePermissions &permissions);

// What "Connect" on the Apple group opens while this computer cannot grant the Messages permissions.
QDialog *makeIMessageUnavailableDialog(QWidget *parent);

} // namespace quillstead
