#pragma once

#include <QWidget>

namespace quillstead {

// A widget placed over its siblings on purpose, and not found so by its kind (it takes clicks and
// leaves part of its parent bare), says so with this dynamic property: the gallery's check then lets
// it cover their text.
inline constexpr char coversSiblingsProperty[] = "coversSiblingsByDesign";

inline void markCoversSiblings(QWidget &widget)
{
    widget.setProperty(coversSiblingsProperty, true);
}

} // namespace quillstead
