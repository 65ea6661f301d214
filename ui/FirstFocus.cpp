/*
 * Chooses the control a screen starts on by reading two dynamic properties off its widgets, so
 * these must be set before the choice is made.
 */
#include "ui/FirstFocus.h"

#include <QWidget>

namespace quillstead::FirstFocus {

namespace {

constexpr char markedProperty[] = "firstFocus";
constexpr char passedOverProperty[] = "firstFocusPassedOver";

bool canTake(const QWidget &control, const QWidget &screen)
{
    // isVisibleTo ignores whether the screen itself is shown yet.
    return (control.focusPolicy() & Qt::TabFocus) && control.isEnabled() && control.isVisibleTo(&screen);
}

} // namespace

void mark(QWidget &control)
{
    control.setProperty(markedProperty, true);
}

void passOver(QWidget &control)
{
    control.setProperty(passedOverProperty, true);
}

QWidget *of(QWidget &screen)
{
    for (QWidget *child : screen.findChildren<QWidget *>()) {
        if (child->property(markedProperty).toBool() && canTake(*child, screen))
            return child;
    }
    // The Tab chain is the order the person moves in; the first stop inside the screen is where they begin.
    for (QWidget *next = screen.nextInFocusChain(); next && next != &screen; next = next->nextInFocusChain()) {
        // The focus chain is a ring through the whole window, so widgets outside the screen are
        // skipped and the walk ends on coming back to the screen.
        if (screen.isAncestorOf(next) && canTake(*next, screen) && !next->property(passedOverProperty).toBool())
            return next;
    }
    return nullptr;
}

bool enter(QWidget &screen)
{
    QWidget *control = of(screen);
    if (!control)
        return false;
    control->setFocus(Qt::OtherFocusReason);
    return true;
}

} // namespace quillstead::FirstFocus
