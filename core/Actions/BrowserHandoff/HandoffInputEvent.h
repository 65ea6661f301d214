#pragma once

// One input event of the remote browser page, as it travels in an input batch of the hand-off
// session. Only the builders below make events the remote side accepts.

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cmath>
#include <optional>
#include <utility>

namespace quillstead {

struct HandoffInputEvent
{
    // Provided rather than defaulted: a list's new slot (emplace_back()) is then built member by
    // member, not zeroed whole first, and that zeroing was most of what appending an event cost.
    HandoffInputEvent() { }

    // "move", "down", "up", "wheel", "text" or "key".
    QString t;
    std::optional<qint64> x;
    std::optional<qint64> y;
    std::optional<QString> button;
    // Standard base64 (padded, no line breaks) of the typed text's UTF-8 bytes.
    std::optional<QString> b64;
    std::optional<QString> key;
    std::optional<qint64> dx;
    std::optional<qint64> dy;

    // Most user-perceived characters of one text event.
    static constexpr qsizetype maxTextCharacters = 200;

    static HandoffInputEvent move(qint64 x, qint64 y);
    static HandoffInputEvent down(qint64 x, qint64 y, const QString &button);
    static HandoffInputEvent up(qint64 x, qint64 y, const QString &button);
    // None for an empty text or one of more than 200 characters.
    static std::optional<HandoffInputEvent> text(const QString &text);
    // The key builder: none unless the name is an allowed key or chord (exact, case-sensitive).
    static std::optional<HandoffInputEvent> keyEvent(const QString &name);
    // Deltas rounded halves away from zero; none when a delta is not finite, when both round to 0,
    // or when one does not fit 64 bits.
    static std::optional<HandoffInputEvent> wheel(double dx, double dy, qint64 x, qint64 y);

    // Not empty and at most 200 characters.
    static bool fitsOneTextEvent(const QString &text);
    // What `b64` holds for a typed text.
    static QString utf8Base64(const QString &text);
    // The wheel builder's deltas: none where it makes no event.
    static std::optional<std::pair<qint64, qint64>> wheelDeltas(double dx, double dy);

    static bool isAllowedKey(const QString &name);
    static bool isAllowedChord(const QString &name);
    static const QStringList &allowedKeys();
    static const QStringList &allowedChords();

    // Absent fields are left out.
    QJsonObject encode() const;
    // Requires "t"; a field of another JSON type fails. None on failure.
    static std::optional<HandoffInputEvent> decode(const QJsonObject &object);

    bool operator==(const HandoffInputEvent &) const = default;
};

namespace HandoffRounding {

// Rounded halves away from zero; none when not finite or outside the 64-bit range.
inline std::optional<qint64> toInt64(double value)
{
    // Whole numbers (most wheel steps) need no rounding call.
    if (value > -4503599627370496.0 && value < 4503599627370496.0) {
        const auto whole = static_cast<qint64>(value);
        if (double(whole) == value)
            return whole;
    }
    if (!std::isfinite(value))
        return std::nullopt;
    const double rounded = std::round(value); // halves away from zero
    // 2^63 is exact as a double; every double below it converts without overflow.
    constexpr double limit = 9223372036854775808.0;
    if (rounded >= limit || rounded < -limit)
        return std::nullopt;
    return static_cast<qint64>(rounded);
}

} // namespace HandoffRounding

// The pointer and wheel builders run for every drag move and wheel step: inline, and their type names
// are literals, so building one allocates nothing.
inline HandoffInputEvent HandoffInputEvent::move(qint64 x, qint64 y)
{
    HandoffInputEvent event;
    event.t = QStringLiteral("move");
    event.x = x;
    event.y = y;
    return event;
}

inline HandoffInputEvent HandoffInputEvent::down(qint64 x, qint64 y, const QString &button)
{
    HandoffInputEvent event = move(x, y);
    event.t = QStringLiteral("down");
    event.button = button;
    return event;
}

inline HandoffInputEvent HandoffInputEvent::up(qint64 x, qint64 y, const QString &button)
{
    HandoffInputEvent event = move(x, y);
    event.t = QStringLiteral("up");
    event.button = button;
    return event;
}

inline std::optional<std::pair<qint64, qint64>> HandoffInputEvent::wheelDeltas(double dx, double dy)
{
    const std::optional<qint64> roundedX = HandoffRounding::toInt64(dx);
    const std::optional<qint64> roundedY = HandoffRounding::toInt64(dy);
    if (!roundedX || !roundedY || (*roundedX == 0 && *roundedY == 0))
        return std::nullopt;
    return std::pair(*roundedX, *roundedY);
}

inline std::optional<HandoffInputEvent> HandoffInputEvent::wheel(double dx, double dy, qint64 x, qint64 y)
{
    const std::optional<std::pair<qint64, qint64>> deltas = wheelDeltas(dx, dy);
    if (!deltas)
        return std::nullopt;
    std::optional<HandoffInputEvent> event(std::in_place);
    event->t = QStringLiteral("wheel");
    event->x = x;
    event->y = y;
    event->dx = deltas->first;
    event->dy = deltas->second;
    return event;
}

} // namespace quillstead

// Its members move by memory copy: lists of events grow without moving them one by one.
Q_DECLARE_TYPEINFO(quillstead::HandoffInputEvent, Q_RELOCATABLE_TYPE);
