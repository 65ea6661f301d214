#pragma once

class QColor;

namespace quillstead {

// The WCAG contrast ratio of two opaque colours, 1 to 21. AA asks 4.5:1 of text, 3:1 of large text.
double contrastRatio(const QColor &a, const QColor &b);

} // namespace quillstead
