#pragma once

// What a screen reader hears a thread card is: its kind and what it acts on ("Email to Sam: Lunch").
// The card reads as a group of that name, and each of its buttons carries it as its description, so
// the "Discard" of one card is told from another's.

#include "core/Chat/Model/ChatMessage.h"

#include <QString>

class QWidget;

namespace quillstead::CardAccessibleContext {

// Empty for a message that is not a card; the kind's name alone when the payload says nothing more.
QString of(const ChatMessage &message);

// Names the card for `context` and describes its buttons by it, the ones it makes later too.
void follow(QWidget &card, const QString &context);

// The card in an entry of the thread, named for what it acts on; none when the entry holds no card.
QWidget *cardIn(QWidget *entry);

} // namespace quillstead::CardAccessibleContext
