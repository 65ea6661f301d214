#pragma once

// The card actions the gallery's cards are given: every intent does nothing, nothing runs.

namespace quillstead {
class CardActions;
}

namespace quillstead::gallery {

CardActions *inertCardActions();

} // namespace quillstead::gallery
