#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <chrono>

namespace quillstead::devbackend {

class DevBackend;

// The booking page's view below the contacts base: GET "/v1/book/<token>", without authorisation.
// A token set here answers its view; "dev-booking" answers bookingViewFixture(); anything else 404.
// A scripted delay holds the next answer (a slow backend: 7 s is past the client's 6 s limit).

void setBookingView(DevBackend &backend, const QString &token, const QJsonObject &view);
// The token answers 200 with these bytes as they are (a body that is no view).
void setBookingAnswerBody(DevBackend &backend, const QString &token, const QByteArray &body);
void delayNextBookingAnswer(DevBackend &backend, std::chrono::milliseconds delay = std::chrono::seconds(7));
// Every request target the route saw, exactly as it arrived.
QStringList bookingRequestTargets(const DevBackend &backend);

// Three 30-minute slots on two days, Pacific time.
QJsonObject bookingViewFixture();

} // namespace quillstead::devbackend
