/*
 * Marks headings with a dynamic property and later searches a screen, itself first and then its
 * descendants, for a marked one that is shown and has words.
 */
#include "ui/ScreenTitle.h"

#include <QLabel>
#include <QTextDocumentFragment>
#include <QWidget>

namespace quillstead::ScreenTitle {

namespace {

constexpr char markedProperty[] = "screenTitle";

// An accessible name wins over a label's text, and rich text is read without its tags.
QString words(const QWidget &widget)
{
    if (!widget.accessibleName().isEmpty())
        return widget.accessibleName();
    if (const auto *label = qobject_cast<const QLabel *>(&widget))
        return Qt::mightBeRichText(label->text()) ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                                                  : label->text();
    return {};
}

} // namespace

void mark(QWidget &heading)
{
    heading.setProperty(markedProperty, true);
}

QString of(const QWidget &screen)
{
    QList<const QWidget *> candidates{&screen};
    for (const QWidget *child : screen.findChildren<QWidget *>())
        candidates.append(child);
    for (const QWidget *child : std::as_const(candidates)) {
        // isVisibleTo asks whether the heading would show once `screen` does, so the screen need
        // not be visible yet. A heading without words is passed over for the next.
        if (child->property(markedProperty).toBool() && child->isVisibleTo(&screen)) {
            if (const QString said = words(*child).simplified(); !said.isEmpty())
                return said;
        }
    }
    return screen.accessibleName().simplified();
}

} // namespace quillstead::ScreenTitle
