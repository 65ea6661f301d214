#include "core/Services/Coding/ChatDateCoding.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>
#include <cstdio>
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
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

struct Civil
{
    qint64 year;
    unsigned month;
    unsigned day;
};

constexpr Civil civilFromDays(qint64 z)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 y = qint64(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), m, d};
}

static_assert(daysFromCivil(1970, 1, 1) == 0);
static_assert(daysFromCivil(2001, 1, 1) * msPerDay == referenceEpochMs);

// The instants string() can write: four-digit years, 0000-01-01 to 9999-12-31, in UTC.
constexpr qint64 firstWritableMs = daysFromCivil(0, 1, 1) * msPerDay;
constexpr qint64 lastWritableMs = daysFromCivil(10000, 1, 1) * msPerDay - 1;

constexpr bool isLeapYear(qint64 y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

constexpr unsigned daysInMonth(qint64 y, unsigned m)
{
    constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

// Reads exactly `count` ASCII digits at pos; -1 when any is not a digit.
int readDigits(QStringView text, qsizetype pos, int count)
{
    if (pos + count > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t ch = text[pos + i].unicode();
        if (ch < u'0' || ch > u'9')
            return -1;
        value = value * 10 + (ch - u'0');
    }
    return value;
}

bool expect(QStringView text, qsizetype pos, char16_t ch)
{
    return pos < text.size() && text[pos].unicode() == ch;
}

constexpr int maxFractionDigits = 9;

} // namespace

QString Iso8601Formatter::string(const QDateTime &date) const
{
    if (!date.isValid())
        return {};
    const qint64 ms = date.toMSecsSinceEpoch();
    // Floor division so instants before 1970 land on the right day.
    qint64 days = ms / msPerDay;
    qint64 msOfDay = ms % msPerDay;
    if (msOfDay < 0) {
        msOfDay += msPerDay;
        --days;
    }
    const Civil civil = civilFromDays(days);
    // Four-digit years only, so that everything written can be read back.
    if (civil.year < 0 || civil.year > 9999)
        return {};
    const int hour = int(msOfDay / (3600 * msPerSecond));
    const int minute = int(msOfDay / (60 * msPerSecond) % 60);
    const int second = int(msOfDay / msPerSecond % 60);
    const int milli = int(msOfDay % msPerSecond);

    char buffer[48];
    int n;
    if (m_fraction == Fraction::Milliseconds)
        n = std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02d:%02d:%02d.%03dZ", (long long)civil.year,
                          civil.month, civil.day, hour, minute, second, milli);
    else
        n = std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02d:%02d:%02dZ", (long long)civil.year,
                          civil.month, civil.day, hour, minute, second);
    return QString::fromLatin1(buffer, n);
}

std::optional<QDateTime> Iso8601Formatter::date(QStringView text) const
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
    if (!expect(text, 4, u'-') || !expect(text, 7, u'-') || !expect(text, 10, u'T') || !expect(text, 13, u':')
        || !expect(text, 16, u':'))
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || unsigned(day) > daysInMonth(year, unsigned(month)) || hour > 23
        || minute > 59 || second > 59)
        return std::nullopt;

    qsizetype pos = 19;
    int milli = 0;
    if (m_fraction == Fraction::Milliseconds) {
        if (!expect(text, pos, u'.'))
            return std::nullopt;
        ++pos;
        int digits = 0;
        while (pos < text.size() && text[pos].unicode() >= u'0' && text[pos].unicode() <= u'9') {
            // Finer digits than milliseconds are read and dropped.
            if (digits < 3)
                milli = milli * 10 + (text[pos].unicode() - u'0');
            ++digits;
            ++pos;
        }
        if (digits == 0 || digits > maxFractionDigits)
            return std::nullopt;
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
        if (offHour < 0 || offMinute < 0 || !expect(text, pos + 3, u':') || offHour > 23 || offMinute > 59)
            return std::nullopt;
        offsetMinutes = (negative ? -1 : 1) * (offHour * 60 + offMinute);
        pos += 6;
    } else {
        return std::nullopt;
    }
    if (pos != text.size())
        return std::nullopt;

    const qint64 localMs = daysFromCivil(year, unsigned(month), unsigned(day)) * msPerDay
        + ((hour * 60 + minute) * 60 + second) * msPerSecond + milli;
    const qint64 utcMs = localMs - offsetMinutes * 60 * msPerSecond;
    // An offset can carry a date out of the years string() writes; such a date could be read but
    // never written back, so it is refused here.
    if (utcMs < firstWritableMs || utcMs > lastWritableMs)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC);
}

namespace ChatDateCoding {

const Iso8601Formatter &withFractional()
{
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

std::optional<QDateTime> date(QStringView text)
{
    if (auto fractional = withFractional().date(text))
        return fractional;
    return wholeSecond().date(text);
}

double referenceSeconds(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch() - referenceEpochMs) / double(msPerSecond);
}

std::optional<QDateTime> fromReferenceSeconds(double seconds)
{
    // Well inside both qint64 milliseconds and QDateTime's range (about 292 million years).
    constexpr double limit = 9.0e15 / 1000.0;
    if (!std::isfinite(seconds) || std::fabs(seconds) > limit)
        return std::nullopt;
    const qint64 ms = std::llround(seconds * 1000.0);
    return QDateTime::fromMSecsSinceEpoch(ms + referenceEpochMs, Qt::UTC);
}

} // namespace ChatDateCoding

// ---------------------------------------------------------------------------------------------
// Paths and contexts

QString JsonPath::toString() const
{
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

void JsonContext::fail(DecodingError::Kind kind, const QString &description) const
{
    throw DecodingError(kind, pathText(), description);
}

namespace {

const char *jsonTypeName(const QJsonValue &v)
{
    switch (v.type()) {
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
    return "nothing";
}

} // namespace

void JsonContext::typeMismatch(const char *expected, const QJsonValue &found) const
{
    fail(DecodingError::Kind::TypeMismatch,
         QStringLiteral("Expected %1 but found %2").arg(QLatin1StringView(expected), QLatin1StringView(jsonTypeName(found))));
}

void JsonReader::fail(QStringView key, const QString &description) const
{
    if (key.isEmpty())
        m_context.fail(DecodingError::Kind::DataCorrupted, description);
    const JsonPath childPath(m_context.path, key);
    JsonContext{m_context.dateForm, &childPath}.fail(DecodingError::Kind::DataCorrupted, description);
}

namespace detail {

QString unknownWireStringDescription(std::string_view typeName, QStringView text)
{
    return QStringLiteral("Cannot initialize %1 from invalid String value %2")
        .arg(QLatin1StringView(typeName.data(), qsizetype(typeName.size())), text);
}

} // namespace detail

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
    if (value != v.toInteger(1))
        return std::nullopt;
    return value;
}

qint64 JsonCoding<qint64>::decode(const QJsonValue &v, const JsonContext &c)
{
    if (!v.isDouble())
        c.typeMismatch("a number", v);
    const std::optional<qint64> value = wholeNumber(v);
    if (!value)
        c.fail(DecodingError::Kind::DataCorrupted,
               QStringLiteral("Parsed JSON number <%1> does not fit in Int").arg(v.toDouble(), 0, 'g', 17));
    return *value;
}

int JsonCoding<int>::decode(const QJsonValue &v, const JsonContext &c)
{
    const qint64 wide = JsonCoding<qint64>::decode(v, c);
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        c.fail(DecodingError::Kind::DataCorrupted,
               QStringLiteral("Parsed JSON number <%1> does not fit in Int32").arg(wide));
    return int(wide);
}

QJsonValue JsonCoding<double>::encode(double v, const JsonContext &c)
{
    if (!std::isfinite(v))
        throw EncodingError(c.pathText(), QStringLiteral("Unable to encode non-finite number %1").arg(v));
    return v;
}

QByteArray JsonCoding<QByteArray>::decode(const QJsonValue &v, const JsonContext &c)
{
    if (!v.isString())
        c.typeMismatch("a string", v);
    const QByteArray text = v.toString().toLatin1();
    // Padding is required and nothing but the base64 alphabet may appear.
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (text.size() % 4 != 0 || !decoded)
        c.fail(DecodingError::Kind::DataCorrupted, QStringLiteral("Encountered Data is not valid Base64."));
    return std::move(decoded.decoded);
}

QDateTime JsonCoding<QDateTime>::decode(const QJsonValue &v, const JsonContext &c)
{
    if (c.dateForm == DateForm::Iso8601) {
        if (!v.isString())
            c.typeMismatch("a string", v);
        const QString text = v.toString();
        if (auto date = ChatDateCoding::date(text))
            return *date;
        c.fail(DecodingError::Kind::DataCorrupted, QStringLiteral("Unparseable ISO8601 date: ") + text);
    }
    if (!v.isDouble())
        c.typeMismatch("a number", v);
    if (auto date = ChatDateCoding::fromReferenceSeconds(v.toDouble()))
        return *date;
    c.fail(DecodingError::Kind::DataCorrupted, QStringLiteral("Date out of range: %1").arg(v.toDouble(), 0, 'g', 17));
}

QJsonValue JsonCoding<QDateTime>::encode(const QDateTime &v, const JsonContext &c)
{
    if (!v.isValid())
        throw EncodingError(c.pathText(), QStringLiteral("Unable to encode an invalid date"));
    if (c.dateForm == DateForm::Iso8601) {
        QString text = ChatDateCoding::string(v);
        if (text.isEmpty())
            throw EncodingError(c.pathText(), QStringLiteral("Date outside the years 0000 to 9999"));
        return text;
    }
    return ChatDateCoding::referenceSeconds(v);
}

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

QByteArray JsonEncoder::toBytes(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    throw EncodingError(QString(), QStringLiteral("Top-level value is not a JSON object or array"));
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
    throw DecodingError(DecodingError::Kind::InvalidJson, QString(),
                        QStringLiteral("The given data is not a JSON object or array"));
}

} // namespace quillstead
