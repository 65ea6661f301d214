#pragma once

#include "app/Main/Thread/MessageCard.h"
#include "core/Actions/Plugins/ScheduleCardRules.h"
#include "core/Chat/Model/ChatMessage.h"

#include <QAbstractButton>

#include <functional>
#include <optional>

namespace quillstead {

class CardActions;
class CardSkin;

// A message the assistant handed to another thread: who, on which channel, the opening of the
// draft and how far that thread has got. The whole card is one button that selects the linked
// thread; it is disabled while that thread is not among the user's threads.
class DelegationLinkCard : public QAbstractButton
{
    Q_OBJECT
public:
    // `linked` is what the view model knows of the linked thread, none when it is unknown.
    DelegationLinkCard(const ChatMessage &message, const std::optional<DelegationLinkRules::LinkedThread> &linked,
                       QWidget *parent = nullptr);
    // Drawn again for a changed message or a change of the linked thread.
    void update(const ChatMessage &message, const std::optional<DelegationLinkRules::LinkedThread> &linked);
    const ChatMessage &message() const { return m_message; }
    // The thread a click selects; none without a readable payload.
    std::optional<QString> linkedThreadId() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void openThreadRequested(const QString &threadId);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    ChatMessage m_message;
    std::optional<DelegationLinkRules::LinkedThread> m_linked;
    CardSkin *m_skin;
    QWidget *m_content = nullptr;
};

// The row body of a delegation link: the card, then the message's body as a bubble when it has
// one. It follows the linked thread through the chat's changes and selects it on a click.
class DelegationLinkBody : public MessageCard
{
    Q_OBJECT
public:
    using Bubble = std::function<QWidget *(const QString &text, QWidget *parent)>;
    DelegationLinkBody(const ChatMessage &message, CardActions *actions, Bubble bubble, QWidget *parent = nullptr);
    void setMessage(const ChatMessage &message, const ChatSession &thread) override;
    DelegationLinkCard *card() const { return m_card; }
    // What the chat knows of the thread the message links to; none when it is not among the threads.
    static std::optional<DelegationLinkRules::LinkedThread> linkedThread(const ChatMessage &message,
                                                                         const CardActions *actions);

private:
    void refresh(bool messageChanged);
    ChatMessage m_message;
    std::optional<DelegationLinkRules::LinkedThread> m_linked;
    CardActions *m_actions;
    Bubble m_bubble;
    DelegationLinkCard *m_card;
    QWidget *m_bodyBubble = nullptr;
};

} // namespace quillstead
