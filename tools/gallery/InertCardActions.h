#pragma once

// What the gallery's card entries share: card actions whose every intent does nothing (nothing
// runs), and one entry per named state of a card kind.

#include "tools/gallery/GalleryRegistry.h"
#include "tools/gallery/fixtures/ScheduleCardFixtures.h"

namespace quillstead {
class CardActions;
}

namespace quillstead::gallery {

CardActions *inertCardActions();

// An entry of `view` for each state, 620 wide, the card made by `make` from the state's message.
template <typename Make>
void addCardStates(GalleryRegistry &registry, const QString &view, const QList<fixtures::NamedMessage> &states,
                   Make make)
{
    for (const fixtures::NamedMessage &state : states) {
        const ChatMessage message = state.message;
        registry.add(view, state.name, 620, [message, make] { return framed(make(message)); });
    }
}

} // namespace quillstead::gallery
