#include "ui/Announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace quillstead {

namespace {

constexpr char marker[] = "quillsteadAnnouncer";

class AnnouncerAccessible final : public QAccessibleWidget
{
public:
    explicit AnnouncerAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::Notification)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.focusable = false;
        return state;
    }
};

QAccessibleInterface *factory(const QString &, QObject *object)
{
    if (!object || !object->property(marker).toBool())
        return nullptr;
    auto *widget = qobject_cast<QWidget *>(object);
    return widget ? new AnnouncerAccessible(widget) : nullptr;
}

} // namespace

Announcer::Announcer(QWidget *window)
    : QWidget(window)
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
    setProperty(marker, true);
    setObjectName(QStringLiteral("announcer"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 1, 1);
    hide();
    m_gather.setSingleShot(true);
    m_gather.setInterval(gathering);
    connect(&m_gather, &QTimer::timeout, this, &Announcer::say);
}

void Announcer::announce(const QString &sentence)
{
    if (sentence.trimmed().isEmpty())
        return;
    m_waiting.append(sentence.trimmed());
    m_gather.start();
}

void Announcer::say()
{
    const QString sentence = m_waiting.join(QLatin1Char(' '));
    m_waiting.clear();
    m_last = sentence;
    setAccessibleName(sentence);
    // A screen reader reads a notification when it starts showing: each sentence shows it anew.
    hide();
    if (parentWidget() && parentWidget()->isVisible())
        show();
    Q_EMIT announced(sentence);
}

} // namespace quillstead
