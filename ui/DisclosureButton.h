#pragma once

#include "ui/SymbolTextButton.h"

namespace quillstead {

// A checkable text that opens and closes what follows it: its trailing chevron points right while closed
// and down while open, and assistive tools hear a disclosure. The cards' own look for this, in place of
// the style's triangle, so every "show more" of the product opens the same way.
class DisclosureButton : public SymbolTextButton
{
    Q_OBJECT

public:
    DisclosureButton(const QString &text, const QFont &font, const QColor &colour, QWidget *parent = nullptr);

private:
    void follow(bool open);
};

} // namespace quillstead
