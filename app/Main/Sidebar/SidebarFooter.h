#pragma once

#include "app/Coordinator/AppCoordinatorTypes.h"
#include "core/Services/Http/BackendReachability.h"

#include <QWidget>

#include <optional>

class QLabel;
class QMenu;
class QToolButton;

namespace quillstead {

class AppCoordinator;
class LineLimitedText;
class MemoryDigestRow;
class SettingsSheetPresenter;
class SetupTasksModel;

// The texts and rules of the account row and its menu.
namespace SidebarFooterRules {
// "Ready", "Setting up…", "Confirm send…" …; "Can't reach Ondi" in place of "Ready" and
// "Connecting…" while the backend does not answer.
QString statusText(const CoordinatorPhase &phase, BackendReachability::State backend);
// The dot beside the status word: live green once started and answered, the muted grey while it
// still connects, red while nothing answers.
enum class Dot { live, connecting, unreachable };
Dot dot(const CoordinatorPhase &phase, BackendReachability::State backend);
// "team" in any letter case is a team; anything else, or none, a friend.
bool invitesTeam(const std::optional<QString> &inviteKind);
// The rail was hidden while an integration or the helpers tour is still missing.
bool offersFinishSetup(bool railDismissed, bool integrationsConnected, bool helpersTourSeen);
// "<WEB_BASE_URL>/settings/account", the base unchanged; none without a base.
std::optional<QUrl> manageAccountURL(const QString &webBase);
} // namespace SidebarFooterRules

// The bottom of the sidebar: the memory digest row over the account row (initials, name, the
// assistant's status word and the menu of setup, settings, integrations, invitations, account,
// help, tour, diagnostics and log out). The settings sheet is presented from here. The menu is
// rebuilt each time it opens, so its items follow the setup flags and the invite kind.
class SidebarFooter final : public QWidget
{
    Q_OBJECT
public:
    SidebarFooter(AppCoordinator &coordinator, SetupTasksModel &setup, BackendReachability &backend,
                  QWidget *parent = nullptr);

    LineLimitedText *nameLabel() const { return m_name; }
    QLabel *statusLabel() const { return m_status; }
    QLabel *initialsLabel() const { return m_initials; }
    QToolButton *menuButton() const { return m_more; }
    MemoryDigestRow *digestRow() const { return m_digest; }
    SettingsSheetPresenter *settingsPresenter() const { return m_settings; }
    // The menu as it would open now (the caller owns it).
    QMenu *buildMenu(QWidget *parent);

Q_SIGNALS:
    // "Invite team" or "Invite friend"; the main window opens the invitation sheet.
    void inviteRequested(bool team);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void fillMenu(QMenu *menu);

    AppCoordinator &m_coordinator;
    SetupTasksModel &m_setup;
    BackendReachability &m_backend;
    MemoryDigestRow *m_digest = nullptr;
    QWidget *m_account = nullptr;
    QLabel *m_initials = nullptr;
    LineLimitedText *m_name = nullptr;
    QLabel *m_status = nullptr;
    QWidget *m_dot = nullptr;
    QToolButton *m_more = nullptr;
    SettingsSheetPresenter *m_settings = nullptr;
};

} // namespace quillstead
