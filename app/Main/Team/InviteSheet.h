#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QDialog;

namespace quillstead {

class ReferralPanelView;
class TeamClient;
class TeamPanelView;

// Which panel the invite sheet shows, as the backend names it for the signed-in account.
enum class InviteKind { friend_, team };

// "team" in any case gives team; any other word (blanks are not trimmed) and no word give friend_.
InviteKind inviteKindFrom(const std::optional<QString> &backendKind);

// The sheet in which the signed-in user invites people: a title, a close button and one panel,
// the team panel or the referral panel by the kind it was made with. 460 wide; its height follows
// the panel. It holds no state: each opening makes a fresh sheet and panel.
class InviteSheet : public QWidget
{
    Q_OBJECT

public:
    explicit InviteSheet(InviteKind kind, QWidget *parent = nullptr);

    // "Invite your team" or "Invite a friend": the sheet's heading and its dialog's name.
    static QString title(InviteKind kind);

    InviteKind kind() const { return m_kind; }
    // Exactly one of the two is made.
    TeamPanelView *teamPanel() const { return m_teamPanel; }
    ReferralPanelView *referralPanel() const { return m_referralPanel; }

    static constexpr int sheetWidth = 460;

Q_SIGNALS:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    InviteKind m_kind;
    TeamPanelView *m_teamPanel = nullptr;
    ReferralPanelView *m_referralPanel = nullptr;
};

// Binds the sheet's panel to the team client and starts its load.
void bindInviteSheet(InviteSheet &sheet, TeamClient &client);

// A window-modal dialog over `window` holding a fresh, bound sheet; it closes at once on the close
// button and deletes itself when closed, whatever its panel has in flight.
QDialog *presentInviteSheet(QWidget *window, TeamClient &client, InviteKind kind);

} // namespace quillstead
