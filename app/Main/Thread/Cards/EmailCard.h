#pragma once

// The card of an e-mail the assistant proposes: sender account, recipients, subject, the body
// (editable, four lines until shown in full), the thread it answers, signature and footer, and
// Approve & send / Edit / Discard, then the send's progress and outcome. Every change goes through
// the card actions; view state (the approval under way, the editor, expansions, the signature the
// card fetched) survives the redraws of its own publishes.

#include "app/Main/Thread/Cards/CardServices.h"
#include "app/Main/Thread/Cards/MailCardParts.h"
#include "core/Chat/Payloads/EmailProposalPayload.h"

#include <QCoro/QCoroTask>

#include <QToolButton>

#include <optional>
#include <utility>

namespace quillstead {

class LineLimitedText;

class EmailCard final : public RedrawnCard
{
    Q_OBJECT

public:
    EmailCard(const ChatMessage &message, CardActions *actions, std::shared_ptr<CardServices> services,
              QWidget *parent = nullptr);

    bool isInFlight() const { return m_inFlight; }
    bool isBodyExpanded() const { return m_bodyExpanded; }
    CardButton *approveButton() const { return m_send.approve; }
    CardButton *retryButton() const { return m_send.retry; }
    CardButton *editButton() const { return m_send.edit; }
    CardButton *cancelButton() const { return m_send.cancel; }
    CardButton *rejectButton() const { return m_send.reject; }
    QAbstractButton *showMoreButton() const { return m_showMore; }
    QToolButton *senderMenuButton() const { return m_senderMenu; }
    // The plain signature shown; none when there is no signature row.
    std::optional<QString> effectiveSignatureText() const;

    // The active Google accounts offered as senders, in their cached order.
    QList<IntegrationsStatusParsing::AccountStatus> googleAccounts() const;
    std::optional<QString> effectiveFromEmail() const;
    // Approve and Retry.
    void approve();
    void selectFromAccount(const IntegrationsStatusParsing::AccountStatus &account);

protected:
    void fill(QVBoxLayout *body) override;
    void messageChanged() override;
    void editedTextChanged() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::optional<EmailProposalPayload> payload() const;
    bool noAddress() const;
    bool needsConfirmation() const;
    bool canApprove() const;
    void beginEdit();
    void commitEdit();
    QString storedBody() const;
    void writeBody(const QString &text);
    void proceedApprove();
    void updateShowMore();
    void fetchDefaultSignature();
    void signatureArrived(quint64 generation, const std::optional<QString> &html);
    QWidget *recipientRow(const QString &label, const QList<EmailProposalPayload::Recipient> &recipients,
                          QWidget *parent);
    QWidget *fromRow(const QString &address, QWidget *parent);
    static QCoro::Task<void> runSignature(QPointer<EmailCard> card, std::shared_ptr<CardServices> services,
                                          quint64 generation, std::optional<QString> account);
    static QCoro::Task<void> runAccountsLoad(QPointer<EmailCard> card, std::shared_ptr<CardServices> services);

    std::shared_ptr<CardServices> m_services;
    bool m_bodyExpanded = false;
    bool m_previewExpanded = false;
    std::optional<QString> m_lazySignatureHtml;
    bool m_didLazyFetchSignature = false;
    // The signature's text and the HTML it was read from: each redraw asks again, and a hostile
    // signature may be a megabyte of markup.
    mutable std::optional<std::pair<QString, QString>> m_signatureRead;
    // A newer sender choice drops what an older fetch brings.
    quint64 m_signatureGeneration = 0;
    QPointer<LineLimitedText> m_bodyText;
    QPointer<QAbstractButton> m_showMore;
    QPointer<QToolButton> m_senderMenu;
    SendActions m_send;
};

} // namespace quillstead
