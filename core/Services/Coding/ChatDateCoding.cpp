/*
 * Converts dates to and from ISO 8601 text or seconds since 2001, and carries values in and out of
 * JSON with errors that name the place of the fault. Date text passes through parseIso() and
 * Iso8601Formatter::write(), which share one range of years, so a date read from text can be
 * written again. A JsonContext goes along with a value and supplies the date form and the path for
 * errors. JsonWriter gathers member text in buffers and sorts it only when the object is written
 * out. The date functions answer bad input with nothing, while the codings above them throw.
 */
#include "core/Services/Coding/ChatDateCoding.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>
#include <limits>

namespace quillstead {

// ---------------------------------------------------------------------------------------------
// Errors

namespace {

QString composeMessage(const QString &description, const QString &path)
{
    return path.isEmpty() ? description : description + QStringLiteral(" (at ") + path + QLatin1Char(')');
}

} // namespace

// The base class is built first, so what() is composed from both strings before the members move
// them away.
DecodingError::DecodingError(Kind kind, QString codingPath, QString description)
    : std::runtime_error(composeMessage(description, codingPath).toStdString())
    , m_kind(kind)
    , m_codingPath(std::move(codingPath))
    , m_description(std::move(description))
{
}

QString DecodingError::message() const
{
    return composeMessage(m_description, m_codingPath);
}

EncodingError::EncodingError(QString codingPath, QString description)
    : std::runtime_error(composeMessage(description, codingPath).toStdString())
    , m_codingPath(std::move(codingPath))
    , m_description(std::move(description))
{
}

// ---------------------------------------------------------------------------------------------
// Dates

namespace {

constexpr qint64 msPerSecond = 1000;
constexpr qint64 msPerDay = 86400 * msPerSecond;
// 2001-01-01T00:00:00Z in Unix milliseconds.
constexpr qint64 referenceEpochMs = 978307200LL * msPerSecond;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // January and February count to the year before, which puts the leap day at the very end of
    // the counted year.
    y -= m <= 2;
    // Subtracting 399 makes the division round down for negative years: year -1 belongs to era -1,
    // not era 0.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // The day within a year that starts in March: 1 March gives 0, 1 January gives 306 and 29
    // February gives 365.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 400 * 365 + 97 = 146097 days. The last term moves day 0 from
    // 0000-03-01 to 1970-01-01.
    return era * 146097 + qint64(doe) - 719468;
}

struct Civil
{
    qint64 year;
    unsigned month;
    unsigned day;
};

// The inverse of daysFromCivil(). Day 0 becomes 719468, which is era 4 and day 135080 in it; that
// is year 369 of the era, so 1969, and day 306 of the year counted from March. Month index 10 is
// January, and the year goes up by one to give 1970-01-01.
constexpr Civil civilFromDays(qint64 z)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Takes the leap days out before dividing by 365. The last term matters on the final day of an
    // era: 146096 gives 145999 / 365 = 399, where without it the result would be year 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 y = qint64(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month index with March as 0, so 10 and 11 are January and February; the lines below turn it
    // back into 1 to 12.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), m, d};
}

// These checks stop the build if the day arithmetic or the 2001 constant is changed so that they
// no longer agree.
static_assert(daysFromCivil(1970, 1, 1) == 0);
static_assert(daysFromCivil(2001, 1, 1) * msPerDay == referenceEpochMs);

// The instants string() can write: four-digit years, 0000-01-01 to 9999-12-31, in UTC.
constexpr qint64 firstWritableMs = daysFromCivil(0, 1, 1) * msPerDay;
// One millisecond before the year 10000 begins, so the limit itself can still be written.
constexpr qint64 lastWritableMs = daysFromCivil(10000, 1, 1) * msPerDay - 1;

constexpr bool isLeapYear(qint64 y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must be 1 to 12, because it indexes the table directly.
constexpr unsigned daysInMonth(qint64 y, unsigned m)
{
    constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

// Reads exactly `count` ASCII digits at pos; -1 when any is not a digit.
template <typename Text>
int readDigits(Text text, qsizetype pos, int count)
{
    // A text that ends inside a field fails here, before anything is read past its end.
    if (pos + count > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t ch = char16_t(text[pos + i].unicode());
        if (ch < u'0' || ch > u'9')
            return -1;
        value = value * 10 + (ch - u'0');
    }
    return value;
}

// False past the end of the text, so a caller may probe a position without checking the length
// first.
template <typename Text>
bool expect(Text text, qsizetype pos, char16_t ch)
{
    return pos < text.size() && text[pos].unicode() == ch;
}

constexpr int maxFractionDigits = 9;

enum class FractionRule { Required, Forbidden, Optional };

// The UTC instant of an ISO text in milliseconds; none when the text is not one. One reading for
// both kinds of text (UTF-16 and the Latin-1 bytes of a JSON string).
template <typename Text>
std::optional<qint64> parseIso(Text text, FractionRule fraction)
{
    // Fixed layout: 0000-00-00T00:00:00
    const int year = readDigits(text, 0, 4);
    const int month = readDigits(text, 5, 2);
    const int day = readDigits(text, 8, 2);
    const int hour = readDigits(text, 11, 2);
    const int minute = readDigits(text, 14, 2);
    const int second = readDigits(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    // Separators must match exactly; a space or a small t in place of the T is refused.
    if (!expect(text, 4, u'-') || !expect(text, 7, u'-') || !expect(text, 10, u'T') || !expect(text, 13, u':')
        || !expect(text, 16, u':'))
        return std::nullopt;
    // The month is tested before the day because daysInMonth() can't take a month outside 1 to 12.
    // A leap second such as 23:59:60 is refused.
    if (month < 1 || month > 12 || day < 1 || unsigned(day) > daysInMonth(year, unsigned(month)) || hour > 23
        || minute > 59 || second > 59)
        return std::nullopt;

    qsizetype pos = 19;
    int milli = 0;
    const bool hasFraction = expect(text, pos, u'.');
    // With a fraction only Forbidden refuses, and without one only Required does; Optional lets
    // both through.
    if (hasFraction ? fraction == FractionRule::Forbidden : fraction == FractionRule::Required)
        return std::nullopt;
    if (hasFraction) {
        ++pos;
        int digits = 0;
        while (pos < text.size() && text[pos].unicode() >= u'0' && text[pos].unicode() <= u'9') {
            // Finer digits than milliseconds are read and dropped.
            if (digits < 3)
                milli = milli * 10 + (text[pos].unicode() - u'0');
            ++digits;
            ++pos;
        }
        // A full stop with no digit after it is refused, and so is a tenth digit. Reading only
        // three digits into milli keeps the number small however long the run is.
        if (digits == 0 || digits > maxFractionDigits)
            return std::nullopt;
        // Fills up to milliseconds: ".5" is read as 5 and becomes 500, while ".123456" is already
        // 123 and stays so.
        for (int i = digits; i < 3; ++i)
            milli *= 10;
    }

    qint64 offsetMinutes = 0;
    if (expect(text, pos, u'Z')) {
        ++pos;
    } else if (expect(text, pos, u'+') || expect(text, pos, u'-')) {
        const bool negative = text[pos].unicode() == u'-';
        const int offHour = readDigits(text, pos + 1, 2);
        const int offMinute = readDigits(text, pos + 4, 2);
        // The offset needs its colon and both pairs of digits, so "+02:00" is read and "+0200" or
        // "+02" is refused.
        if (offHour < 0 || offMinute < 0 || !expect(text, pos + 3, u':') || offHour > 23 || offMinute > 59)
            return std::nullopt;
        offsetMinutes = (negative ? -1 : 1) * (offHour * 60 + offMinute);
        pos += 6;
    } else {
        return std::nullopt;
    }
    // Anything after the zone, even a space, makes the whole text invalid.
    if (pos != text.size())
        return std::nullopt;

    const qint64 localMs = daysFromCivil(year, unsigned(month), unsigned(day)) * msPerDay
        + ((hour * 60 + minute) * 60 + second) * msPerSecond + milli;
    // The offset is what local time is ahead of UTC, so it is subtracted:
    // 2001-01-01T02:00:00+02:00 loses 120 minutes and becomes midnight UTC.
    const qint64 utcMs = localMs - offsetMinutes * 60 * msPerSecond;
    // An offset can carry a date out of the years string() writes; such a date could be read but
    // never written back, so it is refused here.
    if (utcMs < firstWritableMs || utcMs > lastWritableMs)
        return std::nullopt;
    return utcMs;
}

std::optional<QDateTime> utcDate(std::optional<qint64> ms)
{
    if (!ms)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC);
}

// Fills from the last digit back, which pads with zeros (7 in three places is "007"), and returns
// the position after the digits so that calls can be chained.
char *writeDigits(char *out, unsigned value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
    return out + count;
}

} // namespace

// Returns the number of characters written, with no closing zero byte: 24 with milliseconds, 20
// without, and 0 for a date that can't be written. The caller provides the room. Without a
// fraction the milliseconds are dropped, not rounded.
int Iso8601Formatter::write(const QDateTime &date, char *out) const
{
    if (!date.isValid())
        return 0;
    const qint64 ms = date.toMSecsSinceEpoch();
    // Four-digit years only, so that everything written can be read back.
    if (ms < firstWritableMs || ms > lastWritableMs)
        return 0;
    // Floor division so instants before 1970 land on the right day.
    qint64 days = ms / msPerDay;
    qint64 msOfDay = ms % msPerDay;
    // The remainder takes the sign of the instant: -1 ms gives day 0 and -1, which turn into day
    // -1 and 86399999, that is 1969-12-31T23:59:59.999.
    if (msOfDay < 0) {
        msOfDay += msPerDay;
        --days;
    }
    const Civil civil = civilFromDays(days);
    const unsigned hour = unsigned(msOfDay / (3600 * msPerSecond));
    const unsigned minute = unsigned(msOfDay / (60 * msPerSecond) % 60);
    const unsigned second = unsigned(msOfDay / msPerSecond % 60);
    const unsigned milli = unsigned(msOfDay % msPerSecond);

    char *p = writeDigits(out, unsigned(civil.year), 4);
    *p++ = '-';
    p = writeDigits(p, civil.month, 2);
    *p++ = '-';
    p = writeDigits(p, civil.day, 2);
    *p++ = 'T';
    p = writeDigits(p, hour, 2);
    *p++ = ':';
    p = writeDigits(p, minute, 2);
    *p++ = ':';
    p = writeDigits(p, second, 2);
    if (m_fraction == Fraction::Milliseconds) {
        *p++ = '.';
        p = writeDigits(p, milli, 3);
    }
    *p++ = 'Z';
    return int(p - out);
}

QString Iso8601Formatter::string(const QDateTime &date) const
{
    char buffer[32];
    // A date that write() refuses comes out as an empty string.
    return QString::fromLatin1(buffer, write(date, buffer));
}

// Reads only the kind of text this formatter stands for: the millisecond form insists on a
// fraction, though of one to nine digits, and the whole-second form refuses one.
std::optional<QDateTime> Iso8601Formatter::date(QStringView text) const
{
    return utcDate(
        parseIso(text, m_fraction == Fraction::Milliseconds ? FractionRule::Required : FractionRule::Forbidden));
}

std::optional<QDateTime> Iso8601Formatter::date(QLatin1StringView text) const
{
    return utcDate(
        parseIso(text, m_fraction == Fraction::Milliseconds ? FractionRule::Required : FractionRule::Forbidden));
}

namespace ChatDateCoding {

const Iso8601Formatter &withFractional()
{
    // A compile-time constant, so the returned reference is valid for the whole run of the
    // program.
    static constexpr Iso8601Formatter formatter(Iso8601Formatter::Fraction::Milliseconds);
    return formatter;
}

const Iso8601Formatter &wholeSecond()
{
    static constexpr Iso8601Formatter formatter(Iso8601Formatter::Fraction::None);
    return formatter;
}

QString string(const QDateTime &date)
{
    return withFractional().string(date);
}

// One reading with the fraction optional is the same as the fractional form, then the whole-second
// one: a text with a fraction reads only in the first, one without only in the second.
std::optional<QDateTime> date(QStringView text)
{
    return utcDate(parseIso(text, FractionRule::Optional));
}

std::optional<QDateTime> date(QLatin1StringView text)
{
    return utcDate(parseIso(text, FractionRule::Optional));
}

// Subtracts as whole milliseconds before going to double, so no precision is lost in the
// difference: half a second past the start of 2001 gives 0.5.
double referenceSeconds(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch() - referenceEpochMs) / double(msPerSecond);
}

std::optional<QDateTime> fromReferenceSeconds(double seconds)
{
    // 2^41 s (about 69,000 years either side of 2001): below it, seconds to milliseconds and back
    // to seconds is exact, so a date read and written again reads as the same date.
    constexpr double limit = 2199023255552.0;
    // Must come before the rounding, since llround has no defined result for NaN, infinity or a
    // value too large for its type.
    if (!std::isfinite(seconds) || std::fabs(seconds) > limit)
        return std::nullopt;
    // Rounds instead of cutting off, so a product that lands just below a whole millisecond
    // doesn't slip to the one before.
    const qint64 ms = std::llround(seconds * 1000.0);
    return QDateTime::fromMSecsSinceEpoch(ms + referenceEpochMs, Qt::UTC);
}

} // namespace ChatDateCoding

// ---------------------------------------------------------------------------------------------
// Paths and contexts

QString JsonPath::toString() const
{
    // The nodes link from the innermost place outwards, so prepending puts the outermost first. A
    // key "messages", an index 2 and a key "date" read as "messages[2].date"; a node with neither
    // key nor index adds nothing.
    QList<const JsonPath *> chain;
    for (const JsonPath *p = this; p; p = p->m_parent)
        chain.prepend(p);
    QString out;
    for (const JsonPath *p : chain) {
        if (p->m_index >= 0) {
            out += QLatin1Char('[') + QString::number(p->m_index) + QLatin1Char(']');
        } else if (!p->m_key.isNull()) {
            if (!out.isEmpty())
                out += QLatin1Char('.');
            out += p->m_key;
        }
    }
    return out;
}

// Always throws, and callers depend on it: the date decoder ends in this call without a return,
// and others read an optional right after it. The path becomes text here, while its nodes still
// exist.
void JsonContext::fail(DecodingError::Kind kind, const QString &description) const
{
    throw DecodingError(kind, pathText(), description);
}

namespace {

const char *jsonTypeName(QJsonValue::Type type)
{
    switch (type) {
    case QJsonValue::Null:
        return "null";
    case QJsonValue::Bool:
        return "a boolean";
    case QJsonValue::Double:
        return "a number";
    case QJsonValue::String:
        return "a string";
    case QJsonValue::Array:
        return "an array";
    case QJsonValue::Object:
        return "an object";
    case QJsonValue::Undefined:
        break;
    }
    // Stands for an undefined value.
    return "nothing";
}

} // namespace

void JsonContext::typeMismatch(const char *expected, QJsonValue::Type found) const
{
    fail(DecodingError::Kind::TypeMismatch,
         QStringLiteral("Expected %1 but found %2")
             .arg(QLatin1StringView(expected), QLatin1StringView(jsonTypeName(found))));
}

void JsonReader::fail(QStringView key, const QString &description) const
{
    // An empty key puts the blame on the object itself instead of one of its members.
    if (key.isEmpty())
        m_context.fail(DecodingError::Kind::DataCorrupted, description);
    // Lives only on this stack frame, which is enough because the error takes the path as text
    // before the frame goes.
    const JsonPath childPath(m_context.path, key);
    JsonContext{m_context.dateForm, &childPath}.fail(DecodingError::Kind::DataCorrupted, description);
}

namespace detail {

QString unknownWireStringDescription(std::string_view typeName, QStringView text)
{
    // Both places are filled by a single arg() call, so a value that itself contains "%1" stays as
    // it is.
    return QStringLiteral("Cannot initialize %1 from invalid String value %2")
        .arg(QLatin1StringView(typeName.data(), qsizetype(typeName.size())), text);
}

} // namespace detail

// ---------------------------------------------------------------------------------------------
// Reading and writing objects

JsonReader::JsonReader(const QJsonObject &object, DateForm dateForm, const JsonPath *path)
    : m_context{dateForm, path}
{
    auto tree = std::make_shared<JsonTree>();
    tree->assign(object);
    // Taken before the pointer is moved into m_tree, which then keeps the tree alive along with
    // the reader.
    m_object = tree->root();
    m_tree = std::move(tree);
}

// Call it right after the value's text was appended, since the current end of m_values is taken as
// the end of that value. Members hold offsets instead of pointers, so they stay right when the
// buffers grow and move.
void JsonWriter::addMember(QStringView key, qsizetype valueStart)
{
    const qsizetype keyStart = m_keys.size();
    m_keys.append(key.utf16(), key.size());
    m_members.append(Member{keyStart, key.size(), valueStart, m_values.size()});
}

void JsonWriter::put(QStringView key, const QDateTime &date, DateForm form)
{
    putIn(key, date, form);
}

void JsonWriter::putValue(QStringView key, const QJsonValue &value)
{
    // Noted before the value is written, because addMember() needs to know where its text begins.
    const qsizetype start = m_values.size();
    detail::writeQtJsonValue(m_values, value);
    addMember(key, start);
}

void JsonWriter::writeObject(JsonTextBuffer &out) const
{
    // Members in the order of their keys' UTF-16 code units, as QJsonObject keeps them; of equal
    // keys the last one put wins, as an insert into QJsonObject replaces.
    QVarLengthArray<qsizetype, 24> order;
    for (qsizetype i = 0; i < m_members.size(); ++i) {
        const QStringView k = key(m_members[i]);
        qsizetype at = order.size();
        // Walks back only past greater keys, so an equal key ends up directly before the found
        // position. Putting b, a, b gives the order 0, then 1 0, then 1 2: the second b takes the
        // place of the first.
        while (at > 0 && k.compare(key(m_members[order[at - 1]])) < 0)
            --at;
        if (at > 0 && k == key(m_members[order[at - 1]]))
            order[at - 1] = i;
        else
            order.insert(at, i);
    }
    out.append('{');
    for (qsizetype i = 0; i < order.size(); ++i) {
        const Member &member = m_members[order[i]];
        if (i > 0)
            out.append(',');
        out.appendString(key(member));
        out.append(':');
        // The value is JSON text already and is copied as it stands; only the key still needs
        // quoting.
        out.append(m_values.data() + member.valueStart, member.valueEnd - member.valueStart);
    }
    out.append('}');
}

QJsonObject JsonWriter::object() const
{
    JsonTextBuffer text;
    writeObject(text);
    // Goes through the written text, so the object holds the same members as writeObject() gives,
    // with repeated keys already settled.
    return QJsonDocument::fromJson(text.toByteArray()).object();
}

// ---------------------------------------------------------------------------------------------
// Field codings

std::optional<qint64> wholeNumber(const QJsonValue &v)
{
    if (!v.isDouble())
        return std::nullopt;
    // Whole numbers are kept exactly as parsed, up to the ends of the 64-bit range (which a double
    // cannot tell apart from their neighbours). toInteger answers its fallback for a fraction or a
    // number beyond 64 bits, so two different fallbacks expose them.
    const qint64 value = v.toInteger(0);
    // 2.5 answers 0 and then 1, so it is refused; a real 0 or 1 answers the same both times.
    if (value != v.toInteger(1))
        return std::nullopt;
    return value;
}

qint64 JsonCoding<qint64>::decode(const JsonView &v, const JsonContext &c)
{
    // A value of another type is a TypeMismatch, while a number without a 64-bit whole value is
    // DataCorrupted.
    if (!v.isDouble())
        c.typeMismatch("a number", v);
    const std::optional<qint64> value = v.wholeNumber();
    if (!value)
        c.fail(DecodingError::Kind::DataCorrupted,
               QStringLiteral("Parsed JSON number <%1> does not fit in Int").arg(v.toDouble(), 0, 'g', 17));
    return *value;
}

int JsonCoding<int>::decode(const JsonView &v, const JsonContext &c)
{
    const qint64 wide = JsonCoding<qint64>::decode(v, c);
    // Checked while still 64 bits wide: 3000000000 decodes as qint64 but lies above 2147483647,
    // and narrowing it first would hide that.
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        c.fail(DecodingError::Kind::DataCorrupted,
               QStringLiteral("Parsed JSON number <%1> does not fit in Int32").arg(wide));
    return int(wide);
}

void JsonCoding<double>::write(JsonTextBuffer &out, double v, const JsonContext &c)
{
    // JSON has no way to write infinity or NaN.
    if (!std::isfinite(v))
        throw EncodingError(c.pathText(), QStringLiteral("Unable to encode non-finite number %1").arg(v));
    out.appendNumber(v);
}

QByteArray JsonCoding<QByteArray>::decode(const JsonView &v, const JsonContext &c)
{
    if (!v.isString())
        c.typeMismatch("a string", v);
    // Padding is required and nothing but the base64 alphabet may appear. A string with escapes
    // or beyond ASCII goes through its text, whose Latin-1 form fails on anything outside the
    // alphabet as well.
    std::optional<QByteArray> decoded;
    // Plain ASCII text is decoded where it lies, without making a QString of it.
    if (const std::optional<QLatin1StringView> plain = v.plainAscii()) {
        decoded = JsonText::strictBase64(*plain);
    } else {
        const QByteArray text = v.toString().toLatin1();
        decoded = JsonText::strictBase64(QLatin1StringView(text));
    }
    if (!decoded)
        c.fail(DecodingError::Kind::DataCorrupted, QStringLiteral("Encountered Data is not valid Base64."));
    return *std::move(decoded);
}

// The context decides the form, not the value: a number where ISO text is expected is a type
// mismatch, and so is a string where seconds are expected. ISO text may come with or without a
// fraction.
QDateTime JsonCoding<QDateTime>::decode(const JsonView &v, const JsonContext &c)
{
    if (c.dateForm == DateForm::Iso8601) {
        if (!v.isString())
            c.typeMismatch("a string", v);
        if (const std::optional<QLatin1StringView> plain = v.plainAscii()) {
            if (auto date = ChatDateCoding::date(*plain))
                return *date;
        } else if (auto date = ChatDateCoding::date(v.toString())) {
            return *date;
        }
        c.fail(DecodingError::Kind::DataCorrupted, QStringLiteral("Unparseable ISO8601 date: ") + v.toString());
    }
    if (!v.isDouble())
        c.typeMismatch("a number", v);
    if (auto date = ChatDateCoding::fromReferenceSeconds(v.toDouble()))
        return *date;
    c.fail(DecodingError::Kind::DataCorrupted, QStringLiteral("Date out of range: %1").arg(v.toDouble(), 0, 'g', 17));
}

void JsonCoding<QDateTime>::write(JsonTextBuffer &out, const QDateTime &v, const JsonContext &c)
{
    // Ruling out invalid dates here means that a size of 0 below can only come from a year out of
    // range.
    if (!v.isValid())
        throw EncodingError(c.pathText(), QStringLiteral("Unable to encode an invalid date"));
    if (c.dateForm == DateForm::Iso8601) {
        char text[32];
        // The buffer's 32 characters leave room for the 24 of the millisecond form.
        const int size = ChatDateCoding::withFractional().write(v, text);
        if (size == 0)
            throw EncodingError(c.pathText(), QStringLiteral("Date outside the years 0000 to 9999"));
        out.appendString(QLatin1StringView(text, size));
        return;
    }
    // Seconds since 2001 as a number, so the limit to four-digit years doesn't apply to this form.
    out.appendNumber(ChatDateCoding::referenceSeconds(v));
}

namespace detail {

void writeQtJsonValue(JsonTextBuffer &out, const QJsonValue &value)
{
    if (value.isObject()) {
        out.append(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    } else if (value.isArray()) {
        out.append(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    } else {
        // Qt's own text of a single value: written as the only element of an array.
        const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        // Drops the two brackets: "[5]" has size 3, and one character from position 1 leaves "5".
        out.append(text.constData() + 1, text.size() - 2);
    }
}

} // namespace detail

// ---------------------------------------------------------------------------------------------
// Coders

const JsonEncoder &JsonEncoder::chatPersistence()
{
    static constexpr JsonEncoder encoder(DateForm::Iso8601);
    return encoder;
}

const JsonEncoder &JsonEncoder::plain()
{
    static constexpr JsonEncoder encoder(DateForm::ReferenceSeconds);
    return encoder;
}

QByteArray JsonEncoder::toBytes(const JsonTextBuffer &text)
{
    // The first character is enough to tell, as written objects begin directly with their brace.
    if (text.size() == 0 || (text.data()[0] != '{' && text.data()[0] != '['))
        throw EncodingError(QString(), QStringLiteral("Top-level value is not a JSON object or array"));
    return text.toByteArray();
}

QJsonValue JsonEncoder::toValue(const JsonTextBuffer &text)
{
    if (text.size() > 0 && text.data()[0] == '{')
        return QJsonDocument::fromJson(text.toByteArray()).object();
    if (text.size() > 0 && text.data()[0] == '[')
        return QJsonDocument::fromJson(text.toByteArray()).array();
    // QJsonDocument holds only an object or an array, so a single value is parsed as the one
    // element of an array: true becomes [true]. An empty buffer becomes [] and gives an undefined
    // value.
    const QByteArray wrapped = '[' + text.toByteArray() + ']';
    return QJsonDocument::fromJson(wrapped).array().at(0);
}

const JsonDecoder &JsonDecoder::chatPersistence()
{
    static constexpr JsonDecoder decoder(DateForm::Iso8601);
    return decoder;
}

const JsonDecoder &JsonDecoder::plain()
{
    static constexpr JsonDecoder decoder(DateForm::ReferenceSeconds);
    return decoder;
}

QJsonValue JsonDecoder::parse(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodingError(DecodingError::Kind::InvalidJson, QString(),
                            QStringLiteral("The given data was not valid JSON: ") + error.errorString());
    if (document.isObject())
        return document.object();
    if (document.isArray())
        return document.array();
    // Valid JSON isn't enough here; the top level has to be a container.
    throw DecodingError(DecodingError::Kind::InvalidJson, QString(),
                        QStringLiteral("The given data is not a JSON object or array"));
}

// Fills a tree the caller owns instead of returning a QJsonValue, and reports bad JSON with the
// same error kind and opening words as parse().
void JsonDecoder::read(JsonTree &tree, const QByteArray &json)
{
    QString error;
    if (!tree.read(json, &error))
        throw DecodingError(DecodingError::Kind::InvalidJson, QString(),
                            QStringLiteral("The given data was not valid JSON: ") + error);
}

} // namespace quillstead
