#include "ui/RoleAccessible.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QWidget>

namespace quillstead::RoleAccessible {

namespace {

constexpr char property[] = "quillsteadAccessibleRole";
constexpr char modalProperty[] = "quillsteadAccessibleModal";

class Reading final : public QAccessibleWidget
{
public:
    Reading(QWidget *widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.modal = widget()->property(modalProperty).toBool();
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (button() && widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString &name) override
    {
        if (name == pressAction() && button()) {
            if (widget()->isEnabled())
                button()->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    QAbstractButton *button() const { return qobject_cast<QAbstractButton *>(widget()); }
};

QAccessibleInterface *factory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    const QVariant role = widget->property(property);
    return role.isValid() ? new Reading(widget, QAccessible::Role(role.toInt())) : nullptr;
}

void mark(QWidget &widget, QAccessible::Role role, bool modal)
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
    if (widget.property(property) == QVariant(int(role)) && widget.property(modalProperty).toBool() == modal)
        return;
    widget.setProperty(property, int(role));
    widget.setProperty(modalProperty, modal);
    // A reading made before the mark (naming a widget makes one) would stay as it was.
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(&widget); made && made->role() != role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace

void readAs(QWidget &widget, QAccessible::Role role)
{
    mark(widget, role, false);
}

void readAsModal(QWidget &widget, QAccessible::Role role)
{
    mark(widget, role, true);
}

} // namespace quillstead::RoleAccessible
