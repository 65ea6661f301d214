#include "tools/gallery/GalleryClock.h"

namespace quillstead::gallery {

QDateTime GalleryClock::instant()
{
    // A Thursday afternoon, in the week the fixtures' events and reminders are set in.
    return QDateTime(QDate(2026, 1, 15), QTime(15, 40), Qt::UTC);
}

GalleryClock::GalleryClock(QDateTime at)
    : m_at(std::move(at))
{
}

QDateTime GalleryClock::now() const
{
    return m_at;
}

qint64 GalleryClock::monotonicMs() const
{
    return m_real.monotonicMs();
}

QCoro::Task<bool> GalleryClock::sleep(std::chrono::milliseconds duration, CancellationToken token)
{
    return m_real.sleep(duration, std::move(token));
}

} // namespace quillstead::gallery
