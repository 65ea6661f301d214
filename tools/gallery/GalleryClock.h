#pragma once

#include "core/Services/Async/Clock.h"

namespace quillstead::gallery {

// The gallery's time: one fixed instant, so that every run draws the same pictures (message times,
// "Today", "2 h ago"). Waits still pass in real time: spinners and settling work as in the product.
class GalleryClock final : public Clock
{
public:
    static QDateTime instant();

    // Stopped at `at` (a fixture's own moment) instead of the gallery's instant.
    explicit GalleryClock(QDateTime at = instant());

    QDateTime now() const override;
    qint64 monotonicMs() const override;
    QCoro::Task<bool> sleep(std::chrono::milliseconds duration, CancellationToken token = {}) override;

private:
    QDateTime m_at;
    SystemClock m_real;
};

} // namespace quillstead::gallery
