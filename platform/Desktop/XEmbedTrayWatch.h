#pragma once

#include <QByteArray>
#include <QObject>

#include <memory>

namespace quillstead {

// Whether an XEmbed tray (a system-tray manager of the X server) is there, learnt from the X server's
// own announcements rather than by asking it on a timer: a manager broadcasts MANAGER on the root
// window when it takes its screen's tray selection, and its window's destruction says it went. An idle
// run makes no round trip. The base class is the fake tests drive; open() gives the real one.
class XEmbedTrayWatch : public QObject
{
    Q_OBJECT
public:
    // On a connection of its own to the X server named (the environment's DISPLAY when empty), so that
    // the events it selects are nobody else's; null where no X server answers.
    static std::unique_ptr<XEmbedTrayWatch> open(const QByteArray &displayName = {});

    explicit XEmbedTrayWatch(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    bool isPresent() const { return m_present; }

Q_SIGNALS:
    void presenceChanged(bool present);

protected:
    void setPresent(bool present)
    {
        if (present == m_present)
            return;
        m_present = present;
        Q_EMIT presenceChanged(present);
    }

private:
    bool m_present = false;
};

} // namespace quillstead
