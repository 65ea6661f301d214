#pragma once

#include "app/Main/Thread/MessageCard.h"
#include "core/Chat/Model/ChatMessage.h"

#include <QWidget>

class QAbstractButton;

namespace quillstead {

class CardSkin;

// A task the assistant added to the user's own list: its text, when it is due (relative, red once
// overdue) and whether it is done, with one button that marks it complete or reopens it. Everything
// is read from the message each time it is drawn; the due phrase is as of that moment.
class PersonalTaskCard : public MessageCard
{
    Q_OBJECT
public:
    explicit PersonalTaskCard(const ChatMessage &message, QWidget *parent = nullptr);
    void setMessage(const ChatMessage &message);
    void setMessage(const ChatMessage &message, const ChatSession &) override { setMessage(message); }
    const ChatMessage &message() const { return m_message; }
    QAbstractButton *toggleButton() const { return m_toggle; }

Q_SIGNALS:
    void toggleRequested(const QString &messageId);

private:
    void rebuild();
    ChatMessage m_message;
    CardSkin *m_skin;
    QWidget *m_content = nullptr;
    QAbstractButton *m_toggle = nullptr;
};

} // namespace quillstead
