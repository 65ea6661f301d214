#pragma once

// The vault request card: a site needs a login; the user types a username, a password and, if the
// site asks for one, the one-time-code setup key, and saves them to the vault. The password and the
// key live only in their masked fields and the one call that carries them; both fields are emptied
// (their undo history too) after every attempt.

#include "app/Main/Thread/Cards/MailCardParts.h"
#include "core/Chat/Payloads/VaultRequestProposalPayload.h"

class QLabel;
class QLineEdit;

namespace quillstead {

class PlainTextButton;

class VaultRequestCard final : public RedrawnCard
{
    Q_OBJECT

public:
    VaultRequestCard(const ChatMessage &message, CardActions *actions, QWidget *parent = nullptr);

    QLineEdit *usernameField() const { return m_username; }
    QLineEdit *passwordField() const { return m_password; }
    QLineEdit *totpField() const { return m_totp; }
    QAbstractButton *totpToggle() const;
    bool isTotpOpen() const { return m_totpOpen; }
    // Null when not shown.
    CardButton *saveButton() const { return m_save; }
    CardButton *discardButton() const { return m_discard; }

    void save();

protected:
    void fill(QVBoxLayout *body) override;

private:
    std::optional<VaultRequestProposalPayload> payload() const;
    bool canSave() const;
    void inputChanged();
    QLineEdit *makeField(const QString &placeholder, const QString &accessibleName, bool masked);
    void saveFinished();
    static QCoro::Task<void> runSave(QPointer<VaultRequestCard> card, QCoro::Task<ProposalStatus> task);

    QLineEdit *m_username;
    QLineEdit *m_password;
    QLineEdit *m_totp;
    PlainTextButton *m_totpToggleButton;
    bool m_totpOpen = false;
    bool m_prefilled = false;
    QPointer<CardButton> m_save;
    QPointer<CardButton> m_discard;
    QPointer<QWidget> m_warning;
    QPointer<QLabel> m_missing;
};

} // namespace quillstead
