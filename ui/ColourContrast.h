#pragma once

#include <QColor>

#include <utility>

namespace quillstead {

// The WCAG contrast ratio of two opaque colours, 1 to 21. AA asks 4.5:1 of text, 3:1 of large text.
double contrastRatio(const QColor &a, const QColor &b);

// The opaque colour `level` (0 to 1) of the way from `from` to `to`: `to` laid over `from` at that opacity.
QColor blended(const QColor &from, const QColor &to, qreal level);

// Two colours darkened alike (hue and saturation kept) just enough to stand out from a lighter one by
// `ratio`: the ends of a gradient under a light text centred on it, read over the gradient's middle half
// where such a text lies, or a dark text's colour given as both ends. As they are where they already do.
std::pair<QColor, QColor> darkenedAgainst(const QColor &light, std::pair<QColor, QColor> ends, double ratio);

} // namespace quillstead
