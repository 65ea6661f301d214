/*
 * Gives the sidebar's rows their accessible reading and their Enter key. install() registers a
 * factory with Qt, which asks it for an interface by class name. A row gets a RowAccessible, which
 * reads name and selection from the live button and turns the press action into click().
 * clickOnEnter() ends in the same click() for a key event.
 */
#include "app/Main/Sidebar/SidebarRowAccessible.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QKeyEvent>

namespace quillstead::SidebarRowAccessible {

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
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return row()->text();
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled())
            names << pressAction();
        // A disabled row offers just the inherited actions; otherwise the press comes first.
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
    QAbstractButton *row() const { return static_cast<QAbstractButton *>(widget()); }
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    // The names are compared whole, namespace included, so renaming or moving either class needs
    // the same change here.
    if (className != QLatin1String("quillstead::NavRow") && className != QLatin1String("quillstead::ProjectRow"))
        return nullptr;
    auto *row = qobject_cast<QAbstractButton *>(object);
    return row ? new RowAccessible(row) : nullptr;
}

} // namespace

void install()
{
    // The static's initializer runs once, so repeated calls register one factory.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

bool clickOnEnter(QAbstractButton &row, const QKeyEvent &event)
{
    // A held key clicks once: its repeats return false, as other keys do.
    if (event.isAutoRepeat() || (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter))
        return false;
    row.click();
    return true;
}

} // namespace quillstead::SidebarRowAccessible
