/*
 * Adds open popovers to the application's accessible children, after the windows the base class
 * lists. present() gives a popover its role and name and marks it with a dynamic property; the
 * application's interface looks for that mark whenever it is asked for its children.
 */
#include "ui/PopoverAccessible.h"

#include "ui/RoleAccessible.h"

#include <QAccessibleObject>
#include <QApplication>
#include <QWidget>

namespace quillstead::PopoverAccessible {

namespace {

constexpr char presented[] = "quillsteadPresentedPopover";

class ApplicationWithPopovers final : public QAccessibleApplication
{
public:
    int childCount() const override { return QAccessibleApplication::childCount() + int(popovers().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows)
            return QAccessibleApplication::child(index);
        const QList<QWidget *> open = popovers();
        // With 2 windows and 1 popover, index 2 becomes 0, the first popover. indexOfChild() adds
        // the window count back, so the two must keep the same order.
        index -= windows;
        return index < open.size() ? QAccessible::queryAccessibleInterface(open.at(index)) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (const int window = QAccessibleApplication::indexOfChild(child); window >= 0)
            return window;
        // An object that is not a widget casts to null, which the list does not hold, so the
        // answer is -1.
        const qsizetype at = child ? popovers().indexOf(qobject_cast<QWidget *>(child->object())) : -1;
        return at < 0 ? -1 : QAccessibleApplication::childCount() + int(at);
    }

private:
    // Gathered anew on each call, so a popover drops out once it is hidden and needs no removal.
    static QList<QWidget *> popovers()
    {
        QList<QWidget *> open;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window->windowType() == Qt::Popup && window->property(presented).toBool())
                open.append(window);
        }
        return open;
    }
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    return object == qApp && className == QLatin1String("QApplication") ? new ApplicationWithPopovers : nullptr;
}

} // namespace

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

void present(QWidget &popover, const QString &name, bool isMenu)
{
    RoleAccessible::readAs(popover, isMenu ? QAccessible::PopupMenu : QAccessible::Dialog);
    popover.setAccessibleName(name);
    popover.setProperty(presented, true);
}

} // namespace quillstead::PopoverAccessible
