#include "core/Actions/BrowserHandoff/HandoffInputEvent.h"

#include "core/Services/Coding/Graphemes.h"

#include <QJsonValue>
#include <QSet>

#include <cmath>

namespace quillstead {

namespace {

const QSet<QString> &keySet()
{
    static const QSet<QString> set(HandoffInputEvent::allowedKeys().cbegin(), HandoffInputEvent::allowedKeys().cend());
    return set;
}

const QSet<QString> &chordSet()
{
    static const QSet<QString> set(HandoffInputEvent::allowedChords().cbegin(),
                                   HandoffInputEvent::allowedChords().cend());
    return set;
}

HandoffInputEvent pointer(const char *type, qint64 x, qint64 y)
{
    HandoffInputEvent event;
    event.t = QString::fromLatin1(type);
    event.x = x;
    event.y = y;
    return event;
}

// A JSON number that is a whole number within 64 bits; false for anything else.
bool readInteger(const QJsonValue &value, std::optional<qint64> &into)
{
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    if (number != std::trunc(number))
        return false;
    into = HandoffRounding::toInt64(number);
    return into.has_value();
}

bool readText(const QJsonValue &value, std::optional<QString> &into)
{
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    into = value.toString();
    return true;
}

} // namespace

std::optional<qint64> HandoffRounding::toInt64(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double rounded = std::round(value); // halves away from zero
    // 2^63 is exact as a double; every double below it converts without overflow.
    constexpr double limit = 9223372036854775808.0;
    if (rounded >= limit || rounded < -limit)
        return std::nullopt;
    return static_cast<qint64>(rounded);
}

const QStringList &HandoffInputEvent::allowedKeys()
{
    static const QStringList keys{
        QStringLiteral("Enter"),     QStringLiteral("Tab"),        QStringLiteral("Backspace"),
        QStringLiteral("Escape"),    QStringLiteral("Space"),      QStringLiteral("ArrowLeft"),
        QStringLiteral("ArrowRight"), QStringLiteral("ArrowUp"),   QStringLiteral("ArrowDown"),
        QStringLiteral("Delete"),    QStringLiteral("Home"),       QStringLiteral("End"),
        QStringLiteral("PageUp"),    QStringLiteral("PageDown"),
    };
    return keys;
}

const QStringList &HandoffInputEvent::allowedChords()
{
    static const QStringList chords{
        QStringLiteral("Shift+Tab"),     QStringLiteral("Shift+ArrowLeft"), QStringLiteral("Shift+ArrowRight"),
        QStringLiteral("Shift+ArrowUp"), QStringLiteral("Shift+ArrowDown"), QStringLiteral("Shift+Home"),
        QStringLiteral("Shift+End"),     QStringLiteral("Control+a"),       QStringLiteral("Control+z"),
        QStringLiteral("Control+Backspace"),
    };
    return chords;
}

bool HandoffInputEvent::isAllowedKey(const QString &name)
{
    return keySet().contains(name);
}

bool HandoffInputEvent::isAllowedChord(const QString &name)
{
    return chordSet().contains(name);
}

HandoffInputEvent HandoffInputEvent::move(qint64 x, qint64 y)
{
    return pointer("move", x, y);
}

HandoffInputEvent HandoffInputEvent::down(qint64 x, qint64 y, const QString &button)
{
    HandoffInputEvent event = pointer("down", x, y);
    event.button = button;
    return event;
}

HandoffInputEvent HandoffInputEvent::up(qint64 x, qint64 y, const QString &button)
{
    HandoffInputEvent event = pointer("up", x, y);
    event.button = button;
    return event;
}

std::optional<HandoffInputEvent> HandoffInputEvent::text(const QString &text)
{
    // A text of at most 200 UTF-16 units has at most 200 characters: only longer ones are counted.
    if (text.isEmpty() || (text.size() > maxTextCharacters && Graphemes::count(text) > maxTextCharacters))
        return std::nullopt;
    HandoffInputEvent event;
    event.t = QStringLiteral("text");
    event.b64 = QString::fromLatin1(text.toUtf8().toBase64());
    return event;
}

std::optional<HandoffInputEvent> HandoffInputEvent::keyEvent(const QString &name)
{
    if (!isAllowedKey(name) && !isAllowedChord(name))
        return std::nullopt;
    HandoffInputEvent event;
    event.t = QStringLiteral("key");
    event.key = name;
    return event;
}

std::optional<HandoffInputEvent> HandoffInputEvent::wheel(double dx, double dy, qint64 x, qint64 y)
{
    const std::optional<qint64> roundedX = HandoffRounding::toInt64(dx);
    const std::optional<qint64> roundedY = HandoffRounding::toInt64(dy);
    if (!roundedX || !roundedY || (*roundedX == 0 && *roundedY == 0))
        return std::nullopt;
    HandoffInputEvent event = pointer("wheel", x, y);
    event.dx = roundedX;
    event.dy = roundedY;
    return event;
}

QJsonObject HandoffInputEvent::encode() const
{
    QJsonObject object{{QStringLiteral("t"), t}};
    const auto put = [&object](const char *name, const auto &value) {
        if (value)
            object.insert(QLatin1String(name), QJsonValue(*value));
    };
    put("x", x);
    put("y", y);
    put("button", button);
    put("b64", b64);
    put("key", key);
    put("dx", dx);
    put("dy", dy);
    return object;
}

std::optional<HandoffInputEvent> HandoffInputEvent::decode(const QJsonObject &object)
{
    const QJsonValue type = object.value(QStringLiteral("t"));
    if (!type.isString())
        return std::nullopt;
    HandoffInputEvent event;
    event.t = type.toString();
    const bool ok = readInteger(object.value(QStringLiteral("x")), event.x)
                    && readInteger(object.value(QStringLiteral("y")), event.y)
                    && readText(object.value(QStringLiteral("button")), event.button)
                    && readText(object.value(QStringLiteral("b64")), event.b64)
                    && readText(object.value(QStringLiteral("key")), event.key)
                    && readInteger(object.value(QStringLiteral("dx")), event.dx)
                    && readInteger(object.value(QStringLiteral("dy")), event.dy);
    if (!ok)
        return std::nullopt;
    return event;
}

} // namespace quillstead
