/*
 * Gives widgets marked with a dynamic property a textless accessible interface, made by a factory
 * that Qt asks when it needs one.
 */
#include "ui/DecorativeAccessible.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace quillstead::DecorativeAccessible {

namespace {

constexpr char property[] = "quillsteadDecorative";

class DecorativeWidgetAccessible final : public QAccessibleWidget
{
public:
    explicit DecorativeWidgetAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::Client)
    {
    }

    QString text(QAccessible::Text) const override { return QString(); }
};

QAccessibleInterface *factory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    // Null for an unmarked object lets Qt go on to its other factories.
    return widget && isMarked(widget) ? new DecorativeWidgetAccessible(widget) : nullptr;
}

} // namespace

bool isMarked(const QWidget *widget)
{
    return widget->property(property).toBool();
}

void mark(QWidget *widget)
{
    // The static's initialiser runs once, so the factory is installed a single time however many
    // widgets are marked.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(property, true);
    widget->setAccessibleName(QString());
}

} // namespace quillstead::DecorativeAccessible
