#pragma once

// The card of a Slack message the assistant proposes: to whom, the message it answers in a thread,
// the text with its mentions of directory members highlighted, and Approve & send / Edit / Discard,
// then the send's progress and outcome. View state (the approval under way, the editor, the open
// quote, the mention ranges) survives the redraws of its own publishes.

#include "app/Main/Thread/Cards/CardServices.h"
#include "app/Main/Thread/Cards/MailCardParts.h"
#include "core/Chat/Payloads/SlackProposalPayload.h"
#include "core/Services/Contacts/SlackMentionTagger.h"

#include <QCoro/QCoroTask>

class QLabel;

namespace quillstead {

class SlackCard final : public RedrawnCard
{
    Q_OBJECT

public:
    SlackCard(const ChatMessage &message, CardActions *actions, std::shared_ptr<CardServices> services,
              QWidget *parent = nullptr);

    bool isInFlight() const { return m_inFlight; }
    CardButton *approveButton() const { return m_send.approve; }
    CardButton *retryButton() const { return m_send.retry; }
    CardButton *editButton() const { return m_send.edit; }
    CardButton *cancelButton() const { return m_send.cancel; }
    CardButton *rejectButton() const { return m_send.reject; }
    const QList<SlackMentionTagger::CharacterRange> &mentionSpans() const { return m_mentionSpans; }
    // The body as drawn (its head, for a long one): rich text with the mention runs tinted.
    QString highlightedBody() const;
    // Approve and Retry.
    void approve();

    // Decoded payloads of every Slack card by message id, checked against the bytes; emptied whole
    // past 200 entries.
    static qsizetype payloadCacheSize();
    static void clearPayloadCache();

protected:
    void fill(QVBoxLayout *body) override;
    void messageChanged() override;
    void editedTextChanged() override;

private:
    std::optional<SlackProposalPayload> payload() const;
    bool canApprove() const;
    void beginEdit();
    void commitEdit();
    QString storedBody() const;
    void writeBody(const QString &text);
    void refreshMentionHighlights();
    static QCoro::Task<void> runMentions(QPointer<SlackCard> card, std::shared_ptr<CardServices> services,
                                         QString body);

    std::shared_ptr<CardServices> m_services;
    bool m_previewExpanded = false;
    QList<SlackMentionTagger::CharacterRange> m_mentionSpans;
    // The body the ranges were asked for: a refresh starts only when it changes.
    std::optional<QString> m_mentionKey;
    SendActions m_send;
};

} // namespace quillstead
