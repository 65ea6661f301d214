#pragma once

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

// The texts of the referral panel.
namespace ReferralPanelCopy {

inline const QString signedOut = QStringLiteral("You're signed out. Sign in again to get your invite link.");
inline const QString loadFailed = QStringLiteral("Couldn't load your referral link. Try again later.");
inline const QString sendFailed = QStringLiteral("Couldn't send that invite. Check the email and try again.");
inline const QString unnamedReferee = QStringLiteral("Signed-up referral");
QString inviteSent(const QString &email);
// "<converted> joined · <pending> pending".
QString summary(qint64 converted, int pending);
// Every blank-separated word with its first letter in upper case and the rest in lower case.
QString capitalised(const QString &status);

} // namespace ReferralPanelCopy

// Everything the referral panel shows.
struct ReferralPanelState
{
    std::optional<ReferralStatus> referral;
    bool loading = true;
    std::optional<QString> error;
    // The load failed because no one is signed in: the way on is signing in, not loading again.
    bool signedOut = false;
    bool copied = false;
    QString inviteEmail;
    bool sending = false;
    std::optional<QString> inviteResult;
};

// The body of the invite sheet for a friend referral: the e-mail invitation, the personal link with
// its copy button, the counts and the people invited, drawn from one state value. It shows values
// and emits intents; ReferralPanelBinder runs them.
class ReferralPanelView : public QWidget
{
    Q_OBJECT

public:
    explicit ReferralPanelView(ReferralPanelState state = {}, QWidget *parent = nullptr);

    void setState(ReferralPanelState state);
    const ReferralPanelState &state() const { return m_state; }

    QLineEdit *inviteEmailField() const { return m_email; }
    InvitePill *sendButton() const { return m_send; }
    InvitePill *copyButton() const { return m_copy; }

Q_SIGNALS:
    void inviteEmailEdited(const QString &email);
    void sendRequested();
    void copyRequested();
    void reloadRequested();
    void signInRequested();

private:
    void rebuild();
    void refreshRows();

    ReferralPanelState m_state;
    QVBoxLayout *m_column;
    QWidget *m_content = nullptr; // rebuilt from the state; parent: this
    // The rows with controls outlive rebuilds so typing keeps its field; parent: this
    QWidget *m_emailRow;
    QLineEdit *m_email;
    InvitePill *m_send;
    QWidget *m_linkRow;
    QLabel *m_link;
    InvitePill *m_copy;
};

// Runs the referral panel against the team client: the load, the send with its usage event, and the
// copy to the clipboard. A child of the view: a send still reaches the backend after the view went
// away, its outcome is dropped.
class ReferralPanelBinder : public QObject
{
    Q_OBJECT

public:
    ReferralPanelBinder(ReferralPanelView &view, TeamClient &client);

    void load();

private:
    QCoro::Task<void> loading();
    void sendInvite();
    QCoro::Task<void> sending(QString email);
    void copy();
    template <typename Change>
    void change(Change &&change);

    QPointer<ReferralPanelView> m_view;
    TeamClient &m_client;
};

} // namespace quillstead
