#pragma once

#include <QByteArrayView>
#include <QDateTime>

#include <chrono>
#include <optional>

namespace quillstead {

// The value of a Retry-After header: a number of seconds, or an HTTP date.
namespace RetryAfter {

// The value as seconds: trimmed of spaces and tabs, the whole rest a number. Nothing for an empty
// value or any other text (an HTTP date among them).
std::optional<double> seconds(QByteArrayView value);
// The moment an HTTP date names: the IMF fixed form ("Sun, 06 Nov 1994 08:49:37 GMT") or one of the
// two obsolete forms recipients must still read (RFC 850 and asctime). A two-digit year is the latest
// year with those digits that is not more than 50 years after `now`.
std::optional<QDateTime> date(QByteArrayView value, const QDateTime &now);
// How long the value asks to wait from `now`: its seconds (none when negative or not finite), or the
// time left until its date (zero once the date has passed); whole milliseconds, rounded up.
std::optional<std::chrono::milliseconds> delay(QByteArrayView value, const QDateTime &now);

} // namespace RetryAfter

} // namespace quillstead
