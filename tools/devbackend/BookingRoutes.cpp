/*
 * Answers the public booking page lookup from per-backend state that tests fill by token. Each
 * request is logged, takes any pending delay and is resolved to a raw body, a view or nothing
 * while the lock is held; waiting and replying come afterwards, on copies. The setters, the delay
 * call and the target log all work on the state that registerBookingRoutes creates.
 */
#include "tools/devbackend/BookingRoutes.h"

#include "tools/devbackend/Routes.h"
#include "tools/devbackend/TransportRouteSupport.h"

#include <QHash>
#include <QJsonArray>

#include <thread>

namespace quillstead::devbackend {

namespace {

using namespace transport;

struct BookingState
{
    std::mutex mutex;
    QHash<QString, QJsonObject> views;
    QHash<QString, QByteArray> rawBodies;
    std::optional<std::chrono::milliseconds> delay;
    QStringList targets;
};

PerBackend<BookingState> g_booking;

QJsonObject slot(const char *start, const char *end)
{
    return {{QStringLiteral("start"), QString::fromLatin1(start)}, {QStringLiteral("end"), QString::fromLatin1(end)}};
}

} // namespace

QJsonObject bookingViewFixture()
{
    // The slots write their times in three ways: UTC in whole seconds, UTC with milliseconds, and
    // a local time with an offset. The last starts at 04:00 UTC on 3 June, which is still 2 June
    // in Pacific time.
    return {{QStringLiteral("event_title"), QStringLiteral("Intro call")},
            {QStringLiteral("duration_min"), 30},
            {QStringLiteral("time_zone"), QStringLiteral("America/Los_Angeles")},
            {QStringLiteral("window_start"), QStringLiteral("2026-06-01T16:00:00Z")},
            {QStringLiteral("window_end"), QStringLiteral("2026-06-03T01:00:00Z")},
            {QStringLiteral("slots"),
             QJsonArray{slot("2026-06-01T16:00:00Z", "2026-06-01T16:30:00Z"),
                        slot("2026-06-01T17:30:00.000Z", "2026-06-01T18:00:00.000Z"),
                        slot("2026-06-02T21:00:00-07:00", "2026-06-02T21:30:00-07:00")}}};
}

void registerBookingRoutes(DevBackend &backend)
{
    const auto state = g_booking.create(backend);
    backend.server().Get(R"(/v1/book/(.+))", [state](const httplib::Request &request, httplib::Response &response) {
        std::optional<QJsonObject> view;
        std::optional<QByteArray> raw;
        std::optional<std::chrono::milliseconds> delay;
        {
            std::lock_guard lock(state->mutex);
            // Logged before the lookup, so requests that end in 404 are listed too.
            state->targets.append(QString::fromStdString(request.target));
            // Reading and clearing in one step under the lock gives the delay to a single request,
            // whatever its token and even if it ends in 404.
            delay = std::exchange(state->delay, std::nullopt);
            const QString token = QString::fromStdString(request.matches[1]);
            // A raw body wins over a view for the same token, whichever was set last. The built-in
            // fixture comes last, so a test can replace "dev-booking".
            if (const auto it = state->rawBodies.constFind(token); it != state->rawBodies.cend())
                raw = *it;
            else if (const auto it = state->views.constFind(token); it != state->views.cend())
                view = *it;
            else if (token == QLatin1String("dev-booking"))
                view = bookingViewFixture();
        }
        // Sleeping after the lock is released lets other requests and the setters go on meanwhile.
        if (delay)
            std::this_thread::sleep_for(*delay);
        if (raw) {
            response.status = 200;
            response.set_content(raw->toStdString(), "application/json");
            return;
        }
        if (!view)
            return replyError(response, 404, QStringLiteral("booking link not found"));
        DevBackend::replyJson(response, 200, *view);
    });
}

void setBookingView(DevBackend &backend, const QString &token, const QJsonObject &view)
{
    g_booking.with(backend, [&](BookingState &state) { state.views.insert(token, view); });
}

void setBookingAnswerBody(DevBackend &backend, const QString &token, const QByteArray &body)
{
    g_booking.with(backend, [&](BookingState &state) { state.rawBodies.insert(token, body); });
}

void delayNextBookingAnswer(DevBackend &backend, std::chrono::milliseconds delay)
{
    g_booking.with(backend, [&](BookingState &state) { state.delay = delay; });
}

QStringList bookingRequestTargets(const DevBackend &backend)
{
    QStringList targets;
    g_booking.with(backend, [&](BookingState &state) { targets = state.targets; });
    return targets;
}

} // namespace quillstead::devbackend
