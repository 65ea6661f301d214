#pragma once

// The card of a delegation draft: who it goes to, the assistant's warnings, the text (editable), an
// attachment line and Send. Sending and edits go through the card actions; the card redraws from
// the message the row hands it, keeping its sending flag, editor and failure text.

#include "app/Main/Thread/Cards/MailCardParts.h"
#include "core/Actions/Plugins/PluginDispatch.h"
#include "core/Chat/Payloads/DelegationPayloads.h"

#include <QCoro/QCoroTask>

namespace quillstead {

class DraftCard final : public RedrawnCard
{
    Q_OBJECT

public:
    DraftCard(const ChatMessage &message, CardActions *actions, QWidget *parent = nullptr);

    bool isSending() const { return m_sending; }
    const std::optional<QString> &sendError() const { return m_sendError; }
    // The buttons as now drawn; null when not shown.
    CardButton *sendButton() const { return m_send; }
    CardButton *editButton() const { return m_edit; }
    CardButton *cancelButton() const { return m_cancel; }

    // The Send button's action.
    void send();

protected:
    void fill(QVBoxLayout *body) override;
    void messageChanged() override;
    void editedTextChanged() override;

private:
    std::optional<DraftPayload> payload() const;
    QString storedBody() const;
    bool needsConfirmation() const;
    bool canAct() const;
    void beginEdit();
    void commitEdit();
    void writeBody(const QString &text);
    void proceedSend();
    void sendFinished(const std::optional<PluginDispatch::Result> &result);
    static QCoro::Task<void> runSend(QPointer<DraftCard> card, QPointer<CardActions> actions, QString messageId,
                                     bool overrideUnverified);

    bool m_sending = false;
    std::optional<QString> m_sendError;
    QPointer<CardButton> m_send;
    QPointer<CardButton> m_edit;
    QPointer<CardButton> m_cancel;
};

} // namespace quillstead
