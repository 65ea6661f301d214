#pragma once

// What the gallery's card entries share: card actions whose every intent does nothing (nothing
// runs), and one entry per named state of a card kind.

#include "app/Main/Thread/Cards/UnreadableCardNotice.h"
#include "tools/gallery/GalleryRegistry.h"
#include "tools/gallery/fixtures/ScheduleCardFixtures.h"

namespace quillstead {
class CardActions;
}

namespace quillstead::gallery {

CardActions *inertCardActions();

// What a message row shows for the message: the card made by `make`, or the notice that stands in for
// a card whose payload cannot be read.
template <typename Make>
QWidget *cardOrNotice(const ChatMessage &message, Make make)
{
    if (UnreadableCardNotice::replacesCard(message))
        return new UnreadableCardNotice(message.resolvedKind());
    return make(message);
}

// An entry of `view` for each state, 620 wide, as cardOrNotice shows the state's message.
template <typename Make>
void addCardStates(GalleryRegistry &registry, const QString &view, const QList<fixtures::NamedMessage> &states,
                   Make make)
{
    for (const fixtures::NamedMessage &state : states) {
        const ChatMessage message = state.message;
        registry.add(view, state.name, 620, [message, make] { return framed(cardOrNotice(message, make)); });
    }
}

} // namespace quillstead::gallery
