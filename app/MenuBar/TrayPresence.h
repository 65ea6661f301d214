#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace quillstead {

// Whether the desktop's tray host an installed tray item showed in is still there, asked every
// interval: a panel that quits or restarts takes the item with it and says nothing. GUI thread.
class TrayPresence : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultInterval{2000};

    // `probe` tells whether a host is there now; the watch starts with the host there.
    explicit TrayPresence(std::function<bool()> probe, std::chrono::milliseconds interval = defaultInterval,
                          QObject *parent = nullptr);

Q_SIGNALS:
    void availabilityChanged(bool available);

private:
    void check();

    std::function<bool()> m_probe;
    bool m_available = true;
    QTimer m_timer;
};

} // namespace quillstead
