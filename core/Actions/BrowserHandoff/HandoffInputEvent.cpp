#include "core/Actions/BrowserHandoff/HandoffInputEvent.h"

#include "core/Services/Coding/Graphemes.h"

#include <QJsonValue>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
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

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Standard base64 with padding of `size` bytes, `byte(i)` each, written straight into the result.
template <typename Byte>
QString base64Of(qsizetype size, Byte byte)
{
    QString out((size + 2) / 3 * 4, Qt::Uninitialized);
    QChar *o = out.data();
    qsizetype i = 0;
    for (; i + 2 < size; i += 3) {
        const uint n = (uint(byte(i)) << 16) | (uint(byte(i + 1)) << 8) | uint(byte(i + 2));
        *o++ = QLatin1Char(alphabet[n >> 18]);
        *o++ = QLatin1Char(alphabet[(n >> 12) & 63]);
        *o++ = QLatin1Char(alphabet[(n >> 6) & 63]);
        *o++ = QLatin1Char(alphabet[n & 63]);
    }
    if (i < size) {
        const uint n = (uint(byte(i)) << 16) | (i + 1 < size ? uint(byte(i + 1)) << 8 : 0);
        *o++ = QLatin1Char(alphabet[n >> 18]);
        *o++ = QLatin1Char(alphabet[(n >> 12) & 63]);
        *o++ = i + 1 < size ? QLatin1Char(alphabet[(n >> 6) & 63]) : QLatin1Char('=');
        *o++ = QLatin1Char('=');
    }
    return out;
}

// One typed ASCII character per flush is the common case. Its encoding points into a constant
// table: copies of it share no counted data, so handing one out touches no atomic counter. Built
// at load rather than on first use, so the path that reads it checks no guard.
constexpr auto singleAsciiUnits = [] {
    std::array<std::array<char16_t, 4>, 0x80> all{};
    for (char16_t c = 0; c < 0x80; ++c)
        all[c] = {char16_t(alphabet[c >> 2]), char16_t(alphabet[(c & 3) << 4]), u'=', u'='};
    return all;
}();

const std::array<QString, 0x80> singleAsciiBase64 = [] {
    std::array<QString, 0x80> all;
    for (std::size_t c = 0; c < all.size(); ++c)
        all[c] = QString::fromRawData(reinterpret_cast<const QChar *>(singleAsciiUnits[c].data()), 4);
    return all;
}();

// The base64 of the text's UTF-8 bytes. ASCII text (most typing) is its own UTF-8: no copy is made.
// Out of line: the single character's path in utf8Base64 does not pay for this one's stack frame.
Q_NEVER_INLINE QString base64Text(const QString &text)
{
    const QChar *units = text.constData();
    const bool ascii = std::all_of(units, units + text.size(), [](QChar unit) { return unit.unicode() < 0x80; });
    if (ascii)
        return base64Of(text.size(), [units](qsizetype i) { return uchar(units[i].unicode()); });
    // A typed text is short: its UTF-8 is written on the stack rather than into a byte array. A lone
    // surrogate leaves it to toUtf8, which knows how to replace one.
    QVarLengthArray<uchar, 3 * 200> utf8(3 * text.size()); // no unit takes more than three bytes
    uchar *out = utf8.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = units[i].unicode();
        if (unit < 0x80) {
            *out++ = uchar(unit);
        } else if (unit < 0x800) {
            *out++ = uchar(0xC0 | (unit >> 6));
            *out++ = uchar(0x80 | (unit & 0x3F));
        } else if (!QChar::isSurrogate(unit)) {
            *out++ = uchar(0xE0 | (unit >> 12));
            *out++ = uchar(0x80 | ((unit >> 6) & 0x3F));
            *out++ = uchar(0x80 | (unit & 0x3F));
        } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && units[i + 1].isLowSurrogate()) {
            const char32_t scalar = QChar::surrogateToUcs4(unit, units[++i].unicode());
            *out++ = uchar(0xF0 | (scalar >> 18));
            *out++ = uchar(0x80 | ((scalar >> 12) & 0x3F));
            *out++ = uchar(0x80 | ((scalar >> 6) & 0x3F));
            *out++ = uchar(0x80 | (scalar & 0x3F));
        } else {
            const QByteArray bytes = text.toUtf8();
            return base64Of(bytes.size(), [&bytes](qsizetype n) { return uchar(bytes[n]); });
        }
    }
    utf8.resize(out - utf8.data());
    return base64Of(utf8.size(), [&utf8](qsizetype n) { return utf8[n]; });
}

} // namespace

const QStringList &HandoffInputEvent::allowedKeys()
{
    static const QStringList keys{
        QStringLiteral("Enter"),      QStringLiteral("Tab"),      QStringLiteral("Backspace"),
        QStringLiteral("Escape"),     QStringLiteral("Space"),    QStringLiteral("ArrowLeft"),
        QStringLiteral("ArrowRight"), QStringLiteral("ArrowUp"),  QStringLiteral("ArrowDown"),
        QStringLiteral("Delete"),     QStringLiteral("Home"),     QStringLiteral("End"),
        QStringLiteral("PageUp"),     QStringLiteral("PageDown"),
    };
    return keys;
}

const QStringList &HandoffInputEvent::allowedChords()
{
    static const QStringList chords{
        QStringLiteral("Shift+Tab"),         QStringLiteral("Shift+ArrowLeft"), QStringLiteral("Shift+ArrowRight"),
        QStringLiteral("Shift+ArrowUp"),     QStringLiteral("Shift+ArrowDown"), QStringLiteral("Shift+Home"),
        QStringLiteral("Shift+End"),         QStringLiteral("Control+a"),       QStringLiteral("Control+z"),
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

bool HandoffInputEvent::fitsOneTextEvent(const QString &text)
{
    // A text of at most 200 UTF-16 units has at most 200 characters: only longer ones are counted.
    return !text.isEmpty() && (text.size() <= maxTextCharacters || Graphemes::count(text) <= maxTextCharacters);
}

QString HandoffInputEvent::utf8Base64(const QString &text)
{
    if (text.size() == 1 && text.front().unicode() < 0x80)
        return singleAsciiBase64[text.front().unicode()];
    return base64Text(text);
}

std::optional<HandoffInputEvent> HandoffInputEvent::text(const QString &text)
{
    if (!fitsOneTextEvent(text))
        return std::nullopt;
    std::optional<HandoffInputEvent> event(std::in_place);
    event->t = QStringLiteral("text");
    event->b64 = utf8Base64(text);
    return event;
}

std::optional<HandoffInputEvent> HandoffInputEvent::keyEvent(const QString &name)
{
    if (!isAllowedKey(name) && !isAllowedChord(name))
        return std::nullopt;
    std::optional<HandoffInputEvent> event(std::in_place);
    event->t = QStringLiteral("key");
    event->key = name;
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
