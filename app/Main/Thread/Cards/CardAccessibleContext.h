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

// What the card shows beyond its name, as sentences a screen reader says (times with their separators
// as words), in the card's order, and its state: an event's time, account, attendees and description; a
// mail's recipients, subject and body; a message's addressee and text; a reminder's time. The card's
// accessible description. Empty for a message that is not a card.
QString fieldsOf(const ChatMessage &message);
// What is said as the card arrives: its summary (`summary`, or its name), when and to whom (an event's
// time and attendees, a mail's recipients; not the texts it carries) and what it waits for ("Review
// before create.").
QString arrivalOf(const ChatMessage &message, const QString &summary);

// Names the card for `context`, describes it by `fields` and its buttons by `context`, the ones it
// makes later too.
void follow(QWidget &card, const QString &context, const QString &fields = {});

// The card in an entry of the thread, named for what it acts on; none when the entry holds no card.
QWidget *cardIn(QWidget *entry);

} // namespace quillstead::CardAccessibleContext
