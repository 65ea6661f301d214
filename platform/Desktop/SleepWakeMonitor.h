#pragma once

#include <QObject>

namespace quillstead {

// Tells when the machine has woken from sleep. Lives on the main thread.
class SleepWakeMonitor : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Whether wake-ups can be seen at all.
    virtual bool isAvailable() const = 0;

Q_SIGNALS:
    void didWake();
};

// logind's PrepareForSleep(false) on the system bus. Unavailable when no system bus or logind
// answers.
class LogindSleepWakeMonitor final : public SleepWakeMonitor
{
    Q_OBJECT
public:
    explicit LogindSleepWakeMonitor(QObject *parent = nullptr);
    bool isAvailable() const override { return m_connected; }

private Q_SLOTS:
    void onPrepareForSleep(bool start);

private:
    bool m_connected = false;
};

// Wake-ups played by hand; unavailable otherwise.
class InMemorySleepWakeMonitor final : public SleepWakeMonitor
{
    Q_OBJECT
public:
    using SleepWakeMonitor::SleepWakeMonitor;
    bool isAvailable() const override { return false; }
    void simulateWake() { Q_EMIT didWake(); }
};

} // namespace quillstead
