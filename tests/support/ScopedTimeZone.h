#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <time.h>

namespace quillstead::test {

// This process's wall clock runs in `zone` (an Olson name) for the life of the guard, as if the
// computer were set to it; the zone before comes back afterwards.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char *zone)
        : m_hadZone(qEnvironmentVariableIsSet("TZ"))
        , m_before(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_hadZone)
            qputenv("TZ", m_before);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    bool m_hadZone;
    QByteArray m_before;
};

} // namespace quillstead::test
