#include "ui/RoleAccessible.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace quillstead::RoleAccessible {

namespace {

constexpr char property[] = "quillsteadAccessibleRole";

QAccessibleInterface *factory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    const QVariant role = widget->property(property);
    return role.isValid() ? new QAccessibleWidget(widget, QAccessible::Role(role.toInt())) : nullptr;
}

} // namespace

void readAs(QWidget &widget, QAccessible::Role role)
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
    if (widget.property(property) == QVariant(int(role)))
        return;
    widget.setProperty(property, int(role));
    // A reading made before the mark (naming a widget makes one) would stay as it was.
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(&widget); made && made->role() != role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace quillstead::RoleAccessible
