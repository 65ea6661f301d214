/*
 * Builds a checkable text button whose toggled signal drives both its chevron and what assistive
 * tools read.
 */
#include "ui/DisclosureButton.h"

#include "ui/RoleAccessible.h"

namespace quillstead {

DisclosureButton::DisclosureButton(const QString &text, const QFont &font, const QColor &colour, QWidget *parent)
    : SymbolTextButton({.textFont = font, .colour = colour}, parent)
{
    setText(text);
    setAccessibleName(text);
    setCheckable(true);
    connect(this, &QAbstractButton::toggled, this, &DisclosureButton::follow);
    // No toggled signal comes for the initial unchecked state, so the closed look is applied by
    // hand.
    follow(false);
}

void DisclosureButton::follow(bool open)
{
    Look next = look();
    next.trailingSymbol = open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
    setLook(next);
    RoleAccessible::readAsDisclosure(*this, open);
}

} // namespace quillstead
