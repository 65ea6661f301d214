#pragma once

#include "core/Services/Account/OrgAccess.h"
#include "core/Services/Account/TeamView.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace quillstead {

class InvitePill;
class TeamClient;

// The texts of the team panel.
namespace TeamPanelCopy {

inline const QString loadFailed = QStringLiteral("Couldn't load your team. Check your connection and try again.");
inline const QString inviteFailed = QStringLiteral("Couldn't send that invite. Check the email and try again.");
inline const QString requestFailed = QStringLiteral("Couldn't send your request. Try again later.");
inline const QString autoJoinFailed = QStringLiteral("Couldn't update auto-join.");
inline const QString joined = QStringLiteral("You've joined the team.");
inline const QString requested = QStringLiteral("Request sent — an admin will approve you.");
QString inviteSent(const QString &link);
QString removeFailed(const QString &email);
QString approveFailed(const QString &email);
QString denyFailed(const QString &email);
// "Your team[ at <domain>] is already on Ondi."
QString orgExists(const std::optional<QString> &domain);
// The outcome line of a join request by its status word (compared exactly); none for other words.
std::optional<QString> joinOutcome(const QString &status);

} // namespace TeamPanelCopy

// Everything the team panel shows.
struct TeamPanelState
{
    std::optional<TeamView> team;
    std::optional<OrgMembership> membership;
    bool loading = true;
    std::optional<QString> error;
    // The error came from an action on a shown team: it is drawn under the team until the next load.
    bool errorBesideTeam = false;
    QString inviteEmail;
    std::optional<QString> inviteResult;
    bool working = false;

    // The membership's permission decides; without one, the record's is_admin.
    bool canManage() const;
};

// The body of the invite sheet for a team: members, invitations, requests to join and automatic
// approval, drawn from one state value. It shows values and emits intents; TeamPanelBinder runs them.
class TeamPanelView : public QWidget
{
    Q_OBJECT

public:
    explicit TeamPanelView(TeamPanelState state = {}, QWidget *parent = nullptr);

    void setState(TeamPanelState state);
    const TeamPanelState &state() const { return m_state; }

    QLineEdit *inviteEmailField() const { return m_email; }
    InvitePill *inviteButton() const { return m_invite; }

Q_SIGNALS:
    void inviteEmailEdited(const QString &email);
    void inviteRequested();
    void removeRequested(const quillstead::TeamView::Member &member);
    void requestJoinRequested();
    void approveRequested(const quillstead::TeamView::JoinRequest &request);
    void denyRequested(const quillstead::TeamView::JoinRequest &request);
    void autoJoinRequested(bool enabled);
    void reloadRequested();

private:
    void rebuild();
    void refreshInviteBox();
    void addMemberView(const TeamView &team);
    void addTeamlessView(const TeamView &team);
    void addInviteBox(const QString &heading);
    QWidget *requestRow(const TeamView::JoinRequest &request);
    QWidget *memberRow(const TeamView::Member &member);
    void add(QWidget *item);

    TeamPanelState m_state;
    QVBoxLayout *m_column;
    QWidget *m_content = nullptr; // rebuilt from the state; parent: this
    // The invite box outlives rebuilds so typing keeps its field; parent: this
    QWidget *m_inviteBox;
    QLabel *m_inviteHeading;
    QLineEdit *m_email;
    InvitePill *m_invite;
    QLabel *m_inviteResult;
};

// Runs the team panel against the team client: the load when shown and after each change, the
// actions, their log lines and texts. Lives as long as the view (its child); a late answer after the
// view went away is dropped.
class TeamPanelBinder : public QObject
{
    Q_OBJECT

public:
    TeamPanelBinder(TeamPanelView &view, TeamClient &client);

    // Reads the membership and the team record.
    void load();

private:
    QCoro::Task<void> loading();
    QCoro::Task<void> inviting(QString email);
    // A change that reloads on success; on failure its text becomes the panel's error.
    QCoro::Task<void> changing(QCoro::Task<void> call, const char *what, QString failure, bool ownsWorking);
    QCoro::Task<void> requestingJoin();
    void invite();
    void remove(TeamView::Member member);
    void requestJoin();
    void approve(TeamView::JoinRequest request);
    void deny(TeamView::JoinRequest request);
    void setAutoJoin(bool enabled);
    template <typename Change>
    void change(Change &&change);

    QPointer<TeamPanelView> m_view;
    TeamClient &m_client;
};

} // namespace quillstead
