#pragma once

#include <QWidget>

namespace quillstead {

// A text that is a brand's mark (a provider's letter in its brand colour) says so with this dynamic
// property: contrast rules ask nothing of a logotype, and the gallery's contrast check lets it be.
inline constexpr char logotypeProperty[] = "logotype";

inline void markLogotype(QWidget &widget)
{
    widget.setProperty(logotypeProperty, true);
}

} // namespace quillstead
