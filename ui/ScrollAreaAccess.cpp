#include "ui/ScrollAreaAccess.h"

#include "ui/RoleAccessible.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>

namespace quillstead::ScrollAreaAccess {

namespace {

constexpr char namedByArea[] = "quillsteadNamedByArea";

void nameBar(QScrollBar *bar, const QString &areaName)
{
    if (!bar || (!bar->accessibleName().isEmpty() && !bar->property(namedByArea).toBool()))
        return;
    const QString name = areaName.isEmpty() ? QString() : QStringLiteral("%1 scroll bar").arg(areaName);
    // Each naming tells a screen reader of a change, the same name too: a flood of them makes it drop
    // what it is told next.
    if (bar->accessibleName() == name && bar->property(namedByArea).toBool())
        return;
    bar->setAccessibleName(name);
    bar->setProperty(namedByArea, true);
}

// The area's name is often given after it is made: the bars take it when it shows.
class BarNamer final : public QObject
{
public:
    explicit BarNamer(QAbstractScrollArea &area)
        : QObject(&area)
    {
        setObjectName(QStringLiteral("scrollAreaBarNamer"));
        area.installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *area = static_cast<QAbstractScrollArea *>(watched);
            nameBar(area->verticalScrollBar(), area->accessibleName());
            nameBar(area->horizontalScrollBar(), area->accessibleName());
        }
        return false;
    }
};

void nameBarsWhenShown(QAbstractScrollArea &area)
{
    if (!area.findChild<QObject *>(QStringLiteral("scrollAreaBarNamer"), Qt::FindDirectChildrenOnly))
        new BarNamer(area); // parent: the area
}

} // namespace

void holdControls(QAbstractScrollArea &area)
{
    area.setFocusPolicy(Qt::NoFocus);
    nameBarsWhenShown(area);
}

void scrollsByKeys(QAbstractScrollArea &area)
{
    RoleAccessible::readAs(area, QAccessible::Document);
    nameBarsWhenShown(area);
}

} // namespace quillstead::ScrollAreaAccess
