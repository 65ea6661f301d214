#pragma once

// What a card shows when its message's details cannot be read (missing, cut off, of a newer
// shape): the same small card for every kind, naming the kind and saying in one sentence what
// happened and what to do, in place of a card that would stand half-empty.

#include "core/Chat/Model/ChatModels.h"

#include <QWidget>

namespace quillstead {

namespace UnreadableCardCopy {

inline const QString sentence = QStringLiteral("Ondi couldn't read this card's details; ask Ondi to make it again.");
// A reply keeps its words when its details are unreadable; the sender shown is then the thread's.
inline const QString replySource = QStringLiteral("Ondi couldn't read where this reply came from.");
// What a person calls the kind's card: "Calendar event", "Email", "Linear issue"…
QString kindName(MessageKind kind);
// The label the kind's card heads with when it knows nothing of its payload: "Gmail", "Integration · write"…
QString headerLabel(MessageKind kind);

} // namespace UnreadableCardCopy

class UnreadableCardNotice final : public QWidget
{
    Q_OBJECT

public:
    explicit UnreadableCardNotice(MessageKind kind, QWidget *parent = nullptr);

    // Whether the message's card has nothing of its own to show: a card kind that lives on its
    // payload, and the payload is absent or does not decode. Kinds whose card shows the message
    // itself (a draft's text, a result titled by its body, a delivery, a reply) keep their card
    // while the message has text of its own.
    static bool replacesCard(const ChatMessage &message);

    MessageKind kind() const { return m_kind; }

private:
    MessageKind m_kind;
};

} // namespace quillstead
