#pragma once

// The body of a message of a card kind. The row hands a changed message (or thread) of the same kind
// to the card it already shows instead of building the body again, so what the card holds for the
// user (a running approval, the editor and its working text, expansions, fetched values) survives
// the publishes its own actions cause.

#include "core/Chat/Model/ChatModels.h"

#include <QWidget>

namespace quillstead {

class MessageCard : public QWidget
{
    Q_OBJECT

public:
    MessageCard(MessageKind kind, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_kind(kind)
    {
    }

    MessageKind kind() const { return m_kind; }
    // The same message id and kind, changed; the card redraws from it.
    virtual void setMessage(const ChatMessage &message, const ChatSession &thread) = 0;

private:
    MessageKind m_kind;
};

} // namespace quillstead
