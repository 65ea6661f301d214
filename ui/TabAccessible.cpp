/*
 * Makes marked buttons answer assistive technology as page tabs, and turns Enter into a click.
 * readAsTab() installs one factory for the whole process and marks the button with a dynamic
 * property. When Qt asks for an interface, the factory looks for that mark and returns a
 * RowAccessible, which reads its text and checked state live from the button.
 */
#include "ui/TabAccessible.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QKeyEvent>

namespace quillstead::TabAccessible {

namespace {

class RowAccessible final : public QAccessibleWidget
{
public:
    explicit RowAccessible(QAbstractButton *row)
        : QAccessibleWidget(row, QAccessible::PageTab)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = row()->isChecked();
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        // An accessible name set on the widget wins over the button's text.
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return row()->text();
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled())
            names << pressAction();
        return names << QAccessibleWidget::actionNames();
    }

    void doAction(const QString &name) override
    {
        if (name != pressAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        if (widget()->isEnabled())
            row()->click();
    }

private:
    // The cast holds because the constructor takes nothing but a QAbstractButton.
    QAbstractButton *row() const { return static_cast<QAbstractButton *>(widget()); }
};

constexpr const char *marker = "quillsteadReadsAsTab";

QAccessibleInterface *factory(const QString &, QObject *object)
{
    // Null for an unmarked object lets Qt go on to its other factories.
    if (!object || !object->property(marker).toBool())
        return nullptr;
    auto *button = qobject_cast<QAbstractButton *>(object);
    return button ? new RowAccessible(button) : nullptr;
}

} // namespace

void readAsTab(QAbstractButton &button)
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
    button.setProperty(marker, true);
    // With a screen reader on, making the button checkable already made its tick-box reading.
    if (QAccessible::isActive()) {
        // Qt caches one interface per object, so one made before the mark would stay; deleting it
        // makes the next query build a tab.
        if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(&button);
            made && made->role() != QAccessible::PageTab)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

bool clickOnEnter(QAbstractButton &button, const QKeyEvent &event)
{
    // A held key repeats, and each repeat would click again; false leaves the event to the caller.
    if (event.isAutoRepeat() || (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter))
        return false;
    button.click();
    return true;
}

} // namespace quillstead::TabAccessible

namespace quillstead {

TabButton::TabButton(const QString &text, QWidget *parent)
    : QPushButton(parent)
{
    // The mark goes on first, so an interface made during the next two calls is already a tab.
    TabAccessible::readAsTab(*this);
    setText(text);
    setCheckable(true);
}

} // namespace quillstead
