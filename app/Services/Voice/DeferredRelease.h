#pragma once

#include <QCoreApplication>
#include <QTimer>

#include <functional>
#include <memory>

namespace quillstead {

// Keeps a retired object alive for a grace period and lets it go on the main thread afterwards, so a
// capture thread still finishing its last buffer never meets a destroyed session.
class DeferredRelease
{
public:
    using Schedule = std::function<void(double seconds, std::function<void()> work)>;

    // The default schedule runs the work on the main thread's event loop after the interval.
    explicit DeferredRelease(double gracePeriod, Schedule schedule = mainThreadSchedule())
        : m_gracePeriod(gracePeriod)
        , m_schedule(std::move(schedule))
    {
    }

    template <typename T>
    void retire(std::shared_ptr<T> object)
    {
        auto box = std::make_shared<std::shared_ptr<void>>(std::move(object));
        m_schedule(m_gracePeriod, [box] { box->reset(); });
    }

    double gracePeriod() const { return m_gracePeriod; }

    static Schedule mainThreadSchedule()
    {
        return [](double seconds, std::function<void()> work) {
            QTimer::singleShot(int(seconds * 1000), QCoreApplication::instance(), std::move(work));
        };
    }

private:
    double m_gracePeriod;
    Schedule m_schedule;
};

} // namespace quillstead
