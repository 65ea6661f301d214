/*
 * Draws a login form from the message's payload and sends what is typed as one apply call. The
 * input fields and the two-factor toggle are made once in the constructor, and fill places them
 * again in each new form, so typed text outlives a redraw; the labels and buttons around them are
 * made anew. Typing goes through inputChanged, which adjusts the current widgets without a redraw.
 * A save goes from save to runSave to saveFinished, with m_inFlight set for its length, and fill
 * then draws whatever status the payload holds.
 */
#include "app/Main/Thread/Cards/VaultRequestCard.h"

#include "core/Actions/Policy/OrgPolicy.h"

#include "app/Main/Design/PlainTextButton.h"
#include "app/Main/Thread/Cards/CardStatusRows.h"
#include "core/Actions/Plugins/ApprovalCardTexts.h"
#include "core/Actions/Plugins/VaultRequestPlan.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "core/Services/Async/Async.h"
#include "ui/DesignTokens.h"
#include "ui/RoleAccessible.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quillstead {

VaultRequestCard::VaultRequestCard(const ChatMessage &message, CardActions *actions, QWidget *parent)
    : RedrawnCard(MessageKind::vaultRequestProposal, message, CardHue::browser(), actions, parent, CardSkin::Kind::b)
    , m_username(makeField(QStringLiteral("Username or email"), QStringLiteral("Username or email"), false))
    , m_password(makeField(QStringLiteral("Password"), QStringLiteral("Password"), true))
    , m_totp(makeField(QStringLiteral("TOTP secret (base32 setup key, not a 6-digit code)"),
                       QStringLiteral("Two-factor setup key"), true))
    , m_totpToggleButton(new PlainTextButton(
          QStringLiteral("Has 2FA code?"),
          {AppFont::geist(12), AppColor::muted(), {}, {}, {}, {}, false, QStringLiteral("chevron.right"), 9},
          this)) // parent: this until placed
{
    setObjectName(QStringLiteral("vaultRequestCard"));
    m_totpToggleButton->setObjectName(QStringLiteral("totpToggle"));
    m_totpToggleButton->setAccessibleName(QStringLiteral("Has 2FA code?"));
    keep(m_totpToggleButton);
    connect(m_totpToggleButton, &QAbstractButton::clicked, this, [this] {
        m_totpOpen = !m_totpOpen;
        redraw();
    });
    // Called here and not left to the base class: while a base constructor runs, a virtual call
    // cannot reach this class's fill, and the fields it places do not exist yet.
    redraw();
}

// Runs from the constructor's initializer list, before m_save, m_warning and m_missing are
// constructed. Nothing here may change the field's text once inputChanged is connected, since that
// slot reads those pointers.
QLineEdit *VaultRequestCard::makeField(const QString &placeholder, const QString &accessibleName, bool masked)
{
    auto *field = new QLineEdit(this); // parent: this until placed
    field->setPlaceholderText(placeholder);
    // Names only: a field's accessible name never carries what was typed.
    field->setAccessibleName(accessibleName);
    field->setFont(AppFont::geistMono(12));
    if (masked) {
        field->setEchoMode(QLineEdit::Password);
        field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    }
    field->hide();
    keep(field);
    // textChanged also fires for setText, so the prefill in fill and the emptying in saveFinished
    // reach inputChanged as typing does.
    connect(field, &QLineEdit::textChanged, this, &VaultRequestCard::inputChanged);
    return field;
}

QAbstractButton *VaultRequestCard::totpToggle() const
{
    return m_totpToggleButton;
}

std::optional<VaultRequestProposalPayload> VaultRequestCard::payload() const
{
    return payloadAs<VaultRequestProposalPayload>();
}

bool VaultRequestCard::canSave() const
{
    const std::optional<VaultRequestProposalPayload> vault = payload();
    // After a failed attempt the button stays enabled even with fields empty, so that a click can
    // lead to the one that is missing; only canStartApproval, a save under way or the setup key
    // warning holds it back.
    if (vault && vault->status == ProposalStatus::failed)
        return canStartApproval() && !m_inFlight && !VaultCardRules::showsTotpWarning(m_totp->text());
    return canStartApproval()
        && VaultCardRules::canSave(m_inFlight, m_username->text(), m_password->text(), m_totp->text());
}

void VaultRequestCard::inputChanged()
{
    // Only the button and the warning follow the typing: a redraw would move the focus.
    if (m_save)
        m_save->setEnabled(canSave());
    if (m_warning)
        m_warning->setVisible(VaultCardRules::showsTotpWarning(m_totp->text()));
    if (m_missing) {
        const QString missing = VaultCardRules::missingForRetry(m_username->text(), m_password->text());
        m_missing->setText(missing);
        m_missing->setVisible(!missing.isEmpty());
    }
}

void VaultRequestCard::save()
{
    const std::optional<VaultRequestProposalPayload> vault = payload();
    // Checked again here because save is public and can be called without the button. A second
    // call during a save stops at canSave, as m_inFlight is set.
    if (!canSave() || !vault || (vault->status != ProposalStatus::pending && vault->status != ProposalStatus::failed))
        return;
    // A failed card can get here with a gap, as its button does not wait for the fields. A
    // username of only spaces counts as empty and gets the focus first; with a username present
    // the focus goes to the password.
    if (!VaultCardRules::missingForRetry(m_username->text(), m_password->text()).isEmpty()) {
        (m_username->text().trimmed().isEmpty() ? m_username : m_password)->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString username = m_username->text().trimmed();
    // Passed as typed, unlike the username: spaces at the ends of a password can be part of it.
    const QString password = m_password->text();
    const QString key = VaultCardRules::normalizedTotp(m_totp->text());
    const std::optional<QString> totp = key.isEmpty() ? std::nullopt : std::optional<QString>(key);
    // Set before the redraw, which reads it to disable the fields and the button. The values were
    // copied out above, so the call does not depend on the fields.
    m_inFlight = true;
    redraw();
    detach(
        runSave(this, actions()->apply(m_message.id, {.username = username, .password = password, .totpSecret = totp})),
        "VaultRequestCard.save");
}

// Static and holding a QPointer, so the coroutine does not touch a card that was deleted during
// the wait. The returned status is dropped: the card draws the status in its payload, not this
// one.
QCoro::Task<void> VaultRequestCard::runSave(QPointer<VaultRequestCard> card, QCoro::Task<ProposalStatus> task)
{
    co_await task;
    if (card)
        card->saveFinished();
}

// The username stays for a retry. With "ana" typed and the attempt failed, the redraw calls
// missingForRetry with "ana" and an empty password, so the fields have to be emptied before it.
void VaultRequestCard::saveFinished()
{
    // setText, not clear(): the fields' undo history goes with the text.
    m_password->setText(QString());
    m_totp->setText(QString());
    m_inFlight = false;
    redraw();
}

void VaultRequestCard::fill(QVBoxLayout *body)
{
    QWidget *host = skin();
    // Dropped first, because the prefill below sets text and so calls inputChanged, which must not
    // touch widgets of the previous body.
    m_save = m_discard = nullptr;
    m_warning = nullptr;
    m_missing = nullptr;
    const std::optional<VaultRequestProposalPayload> vault = payload();
    const std::optional<ProposalStatus> status = vault ? std::optional(vault->status) : std::nullopt;
    skin()->setRejected(status == ProposalStatus::rejected);
    body->addWidget(
        new CardBandHeader({QStringLiteral("lock.shield"),
                            QStringLiteral("Vault \u00b7 ") + (vault ? vault->site : QStringLiteral("Login")),
                            VaultCardRules::statusText(vault), CardHue::browser(),
                            status == ProposalStatus::applied || status == ProposalStatus::rejected, std::nullopt},
                           host));
    if (!vault)
        return;
    // Done once per card, from the first readable payload, even if it suggests no username.
    // Otherwise each redraw would write over what the user typed or bring back a suggestion they
    // had deleted.
    if (!m_prefilled) {
        m_prefilled = true;
        if (vault->suggestedUsername)
            m_username->setText(*vault->suggestedUsername);
    }

    auto *content = new QWidget(host);
    content->setObjectName(QStringLiteral("vaultBody"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(15, 15, 15, 15);
    column->setSpacing(10);
    column->addWidget(MailCardParts::wrappedText(VaultRequestPlan::headline(vault->site),
                                                 AppFont::geist(14, QFont::DemiBold), AppColor::fg(),
                                                 QStringLiteral("vaultHeadline"), content));
    if (vault->reason && !vault->reason->isEmpty())
        column->addWidget(MailCardParts::wrappedText(*vault->reason, AppFont::geist(12.5), AppColor::fgSoft(),
                                                     QStringLiteral("vaultReason"), content));
    // Refused by the organisation: its notice and Discard, no form to try again with.
    const bool refused
        = vault->status == ProposalStatus::failed && OrgPolicyCopy::isBlockedMessage(vault->errorMessage);
    const bool form = vault->status == ProposalStatus::pending || (vault->status == ProposalStatus::failed && !refused);
    if (QWidget *row = CardStatusRow::forStatus(
            vault->status, CardStatusRow::endRows(VaultCardRules::savingText, VaultCardRules::savedText), content))
        column->addWidget(row);
    if (form) {
        auto *fields = new QWidget(content);
        fields->setObjectName(QStringLiteral("vaultForm"));
        auto *rows = new QVBoxLayout(fields);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(8);
        for (QLineEdit *field : {m_username, m_password})
            rows->addWidget(field);
        // The toggle outlives the redraw, so its chevron and its accessible state have to be set
        // again from m_totpOpen.
        m_totpToggleButton->setLook({AppFont::geist(12),
                                     AppColor::muted(),
                                     {},
                                     {},
                                     {},
                                     {},
                                     false,
                                     m_totpOpen ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                                     9});
        RoleAccessible::readAsDisclosure(*m_totpToggleButton, m_totpOpen);
        rows->addWidget(m_totpToggleButton, 0, Qt::AlignLeft);
        // While the section is closed the key field is not placed but keeps its text, which save
        // still reads.
        if (m_totpOpen) {
            auto *section = new QWidget(fields);
            auto *sectionRows = new QVBoxLayout(section);
            sectionRows->setContentsMargins(0, 4, 0, 0);
            sectionRows->setSpacing(4);
            sectionRows->addWidget(m_totp);
            sectionRows->addWidget(MailCardParts::wrappedText(
                QStringLiteral("The long setup key from the site's authenticator-app screen "
                               "\u2014 it lets Ondi pass 2FA on its own."),
                AppFont::geist(11), AppColor::muted2(), QStringLiteral("totpNote"), section));
            rows->addWidget(section);
        }
        // Shown even with the section closed: the key typed there still blocks saving.
        QLabel *warning = MailCardParts::wrappedText(VaultCardRules::totpWarning, AppFont::geist(11),
                                                     AppColor::dangerFg(), QStringLiteral("totpWarning"), fields);
        warning->setVisible(VaultCardRules::showsTotpWarning(m_totp->text()));
        m_warning = warning;
        rows->addWidget(warning);
        if (vault->errorMessage && !vault->errorMessage->isEmpty())
            rows->addWidget(CardStatusRow::failed(*vault->errorMessage, fields));
        // Only a failed card needs this line: its button is enabled with fields missing, whereas a
        // pending card goes by VaultCardRules::canSave.
        if (vault->status == ProposalStatus::failed) {
            const QString missing = VaultCardRules::missingForRetry(m_username->text(), m_password->text());
            m_missing = MailCardParts::wrappedText(missing, AppFont::geist(11.5), AppColor::fgSoft(),
                                                   QStringLiteral("retryNeeds"), fields);
            m_missing->setVisible(!missing.isEmpty());
            rows->addWidget(m_missing);
        }
        rows->addWidget(MailCardParts::wrappedText(VaultCardRules::footnote, AppFont::geist(11), AppColor::muted2(),
                                                   QStringLiteral("vaultFootnote"), fields));
        // Runs on each redraw that shows the form, so fields disabled for a save are enabled again
        // once m_inFlight is false.
        for (QLineEdit *field : {m_username, m_password, m_totp})
            field->setEnabled(!m_inFlight);
        column->addWidget(fields);
    }
    if (refused && vault->errorMessage)
        column->addWidget(CardStatusRow::failed(*vault->errorMessage, content));
    body->addWidget(content);
    if (refused) {
        CardFooterWell *footer = CardFooterWell::buttonRow(host);
        m_discard = makeRejectButton(QStringLiteral("Discard"), footer->content());
        footer->add(m_discard);
        body->addWidget(footer);
        return;
    }
    if (!form)
        return;

    CardFooterWell *footer = CardFooterWell::buttonRow(host);
    QWidget *row = footer->content();
    m_save = new CardButton(CardButton::Look::primary,
                            vault->status == ProposalStatus::failed ? QStringLiteral("Retry")
                                                                    : QStringLiteral("Save login"),
                            std::nullopt, row);
    m_save->setObjectName(QStringLiteral("saveButton"));
    // The state at build time; from here inputChanged keeps it in step with the typing until the
    // next redraw.
    m_save->setEnabled(canSave());
    connect(m_save, &QAbstractButton::clicked, this, &VaultRequestCard::save);
    footer->add(m_save);
    m_discard = makeRejectButton(QStringLiteral("Discard"), row);
    footer->add(m_discard);
    body->addWidget(footer);
}

} // namespace quillstead
