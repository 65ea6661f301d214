#pragma once

// How many times each widget was shown and hidden while one of these is alive. A widget tells the
// desktop's accessibility bridge of each (ObjectShow / ObjectHide), which a screen reader must read
// through; those events themselves reach no handler here, since the test platform has no screen reader
// to make accessibility active. Header-only.

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QObject>

namespace quillstead::test {

class ShowHideCounts final : public QObject
{
public:
    ShowHideCounts() { QCoreApplication::instance()->installEventFilter(this); }

    int shows(const QObject *widget) const { return m_counts.value(widget).shows; }
    int hides(const QObject *widget) const { return m_counts.value(widget).hides; }
    int allShows() const { return m_allShows; }
    int allHides() const { return m_allHides; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool show = event->type() == QEvent::Show;
        if ((!show && event->type() != QEvent::Hide) || !watched->isWidgetType() || event->spontaneous())
            return false;
        if (!m_counts.contains(watched)) {
            // A widget made later at a gone one's address starts at nothing.
            connect(watched, &QObject::destroyed, this, [this, watched] { m_counts.remove(watched); });
        }
        Count &count = m_counts[watched];
        ++(show ? count.shows : count.hides);
        ++(show ? m_allShows : m_allHides);
        return false;
    }

private:
    struct Count
    {
        int shows = 0;
        int hides = 0;
    };
    QHash<const QObject *, Count> m_counts;
    int m_allShows = 0;
    int m_allHides = 0;
};

} // namespace quillstead::test
