/*
 * Stores a widget's role and states as dynamic properties and answers Qt's accessibility queries
 * from them through one factory. The public functions all end in mark, which installs the factory
 * on first use, writes the role and drops an interface that no longer fits; disclosures and
 * choices pass through markState, which also announces a turn. Reading looks the states up at each
 * query, so a new state needs no new interface, but its role is fixed at construction, so a new
 * role does.
 */
#include "ui/RoleAccessible.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QToolButton>
#include <QWidget>

namespace quillstead::RoleAccessible {

namespace {

// Holds the role as an int; its presence is what makes the factory answer for a widget.
constexpr char property[] = "quillsteadAccessibleRole";
constexpr char modalProperty[] = "quillsteadAccessibleModal";
// Absent for a control that neither expands nor is one of several choices.
constexpr char expandedProperty[] = "quillsteadAccessibleExpanded";
constexpr char chosenProperty[] = "quillsteadAccessibleChosen";

// Roles for which a widget that is no QAbstractButton still offers a press.
bool pressable(QAccessible::Role role)
{
    return role == QAccessible::Button || role == QAccessible::RadioButton;
}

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
        // An unset property differs from false: false reads as expandable and collapsed, unset as
        // not expandable at all.
        if (const QVariant expanded = widget()->property(expandedProperty); expanded.isValid()) {
            state.expandable = true;
            state.expanded = expanded.toBool();
            state.collapsed = !expanded.toBool();
        }
        if (const QVariant chosen = widget()->property(chosenProperty); chosen.isValid()) {
            state.checkable = true;
            state.checked = chosen.toBool();
        }
        if (QToolButton *opener = menuButton()) {
            state.hasPopup = true;
            state.pressed = opener->isDown();
        }
        return state;
    }

    // Qt's own name comes first. Only a button left without one falls back to its caption, less
    // the mnemonic mark: "&Save" reads "Save".
    QString text(QAccessible::Text t) const override
    {
        QString said = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && said.isEmpty() && button())
            said = button()->text().remove(QLatin1Char('&'));
        return said;
    }

    // A button with a menu offers to show it in place of a press, and a disabled control gets
    // neither. The conditions must match those in doAction, or an action would be listed that does
    // nothing.
    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (menuButton() && widget()->isEnabled())
            names.prepend(showMenuAction());
        else if ((button() || pressable(role())) && widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString &name) override
    {
        // Comes before the plain press, as a menu button is a QAbstractButton too and would
        // otherwise be clicked.
        if (QToolButton *opener = menuButton(); opener && (name == showMenuAction() || name == pressAction())) {
            if (opener->isEnabled())
                QMetaObject::invokeMethod(opener, &QToolButton::showMenu, Qt::QueuedConnection);
            return;
        }
        if (name == pressAction() && (button() || pressable(role()))) {
            if (!widget()->isEnabled())
                return;
            if (button()) {
                button()->click();
                return;
            }
            // A control that is no button gets the whole keystroke, so it works whether it acts on
            // the press or on the release.
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            QCoreApplication::sendEvent(widget(), &down);
            QCoreApplication::sendEvent(widget(), &up);
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    QAbstractButton *button() const { return qobject_cast<QAbstractButton *>(widget()); }

    // Looked up at each call, so a menu attached after the mark still counts. Without a menu this
    // is null and the button is pressed like another.
    QToolButton *menuButton() const
    {
        auto *opener = role() == QAccessible::ButtonMenu ? qobject_cast<QToolButton *>(widget()) : nullptr;
        return opener && opener->menu() ? opener : nullptr;
    }
};

// Null leaves the object to other factories and Qt's own reading, so unmarked widgets are
// unaffected.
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
    // A function's static is initialised once, so the factory is installed a single time however
    // many widgets are marked.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
    if (widget.property(property) == QVariant(int(role)) && widget.property(modalProperty).toBool() == modal)
        return;
    // Both properties are written before the query below, which may itself make an interface
    // through the factory and so needs the new role. A change of modality alone keeps a fitting
    // interface, since state() reads that property afresh.
    widget.setProperty(property, int(role));
    widget.setProperty(modalProperty, modal);
    // A reading made before the mark (naming a widget makes one) would stay as it was.
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(&widget);
        made && (made->role() != role || !dynamic_cast<Reading *>(made)))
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

namespace {

void markState(QWidget &widget, QAccessible::Role role, const char *name, bool on)
{
    // Read before it is overwritten, to tell a turn from a first mark. A first call with false is
    // silent, a later true is announced, and true again is silent.
    const QVariant was = widget.property(name);
    widget.setProperty(name, on);
    mark(widget, role, false);
    if (!was.isValid() || was.toBool() == on || !QAccessible::isActive())
        return;
    // In a change event the flags name what changed, not the new values. Expanded and collapsed
    // always turn together, so both are set; the new values come from state(), which already sees
    // the property written above.
    QAccessible::State turned;
    if (qstrcmp(name, expandedProperty) == 0) {
        turned.expanded = true;
        turned.collapsed = true;
    } else {
        turned.checked = true;
    }
    QAccessibleStateChangeEvent event(&widget, turned);
    QAccessible::updateAccessibility(&event);
}

} // namespace

void readAsDisclosure(QWidget &widget, bool expanded)
{
    markState(widget, QAccessible::Button, expandedProperty, expanded);
}

void readAsChoice(QWidget &widget, bool chosen)
{
    markState(widget, QAccessible::RadioButton, chosenProperty, chosen);
}

void readAsMenuButton(QToolButton &button)
{
    button.setPopupMode(QToolButton::InstantPopup);
    mark(button, QAccessible::ButtonMenu, false);
}

} // namespace quillstead::RoleAccessible
