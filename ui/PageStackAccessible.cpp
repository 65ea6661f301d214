/*
 * Registers an accessibility factory that gives a QStackedWidget the plain Client role.
 */
#include "ui/PageStackAccessible.h"

#include <QAccessibleWidget>
#include <QStackedWidget>

namespace quillstead::PageStackAccessible {

namespace {

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    // Qt asks with each class name up the inheritance chain, so a subclass gets here too unless
    // its own name was answered first.
    if (className != QLatin1String("QStackedWidget"))
        return nullptr;
    auto *stack = qobject_cast<QStackedWidget *>(object);
    return stack ? new QAccessibleWidget(stack, QAccessible::Client) : nullptr;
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

} // namespace quillstead::PageStackAccessible
