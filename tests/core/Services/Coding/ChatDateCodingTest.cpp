/*
 * Pins down how chat data is turned into JSON and back, above all its dates. The first half tests
 * ChatDateCoding by itself: which ISO texts it reads, what it writes, and the seconds counted from
 * 2001. The second half sends Sample and Holder through JsonEncoder and JsonDecoder, whose
 * chatPersistence() form stores dates as ISO text and whose plain() form stores numbers. Types
 * take part through a static decode(JsonReader) and an encode(JsonWriter), and failures arrive as
 * DecodingError or EncodingError. The failure table checks their kind, path and message.
 */
#include "core/Services/Coding/ChatDateCoding.h"
#include "core/Chat/Model/ChatWireEnums.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

struct ParseCase
{
    // Also becomes part of the test's name through the lambda at the end of the table, so it must
    // be unique there and use only letters, digits and underscores.
    const char *name;
    const char16_t *text;
    // nullopt means that the text must be refused.
    std::optional<QDateTime> expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in its reports instead of
// the raw bytes of the struct.
void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << c.name;
}

class IsoDateParsing : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(IsoDateParsing, AcceptsOnlyInternetDateTimes)
{
    const ParseCase &c = GetParam();
    const auto parsed = ChatDateCoding::date(QStringView(c.text));
    // Stops here on a mismatch, because parsed is dereferenced below whenever a date is expected.
    ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << c.name;
    if (c.expected) {
        EXPECT_EQ(parsed->toMSecsSinceEpoch(), c.expected->toMSecsSinceEpoch()) << c.name;
        // Comparing two QDateTime values looks at the instant only, so the UTC form needs a check
        // of its own.
        EXPECT_EQ(parsed->timeSpec(), Qt::UTC) << c.name;
    }
    // The stored form is read from a JSON string's bytes when they are plain ASCII, from its text
    // otherwise: both readings agree with the text's.
    const QString text = QString::fromUtf16(c.text);
    // toLatin1() replaces what it can't represent, so only text that survives the way there and
    // back is tried as bytes. The row with a full-width digit doesn't and is skipped.
    if (const QByteArray latin1 = text.toLatin1(); QString::fromLatin1(latin1) == text) {
        EXPECT_EQ(ChatDateCoding::date(QLatin1StringView(latin1)), parsed) << c.name;
    }
    // The smallest type that the coders accept, used to send the text through the whole JSON path.
    struct Stamp
    {
        QDateTime at;
        static Stamp decode(const JsonReader &in) { return {in.required<QDateTime>(u"at")}; }
        void encode(JsonWriter &out) const { out.put(u"at", at); }
    };
    const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("at"), text}}).toJson(QJsonDocument::Compact);
    try {
        const Stamp stamp = JsonDecoder::chatPersistence().decode<Stamp>(json);
        // If the text was refused above, decoding must throw. Reaching this line would then
        // compare a date with nullopt and fail.
        EXPECT_EQ(std::optional<QDateTime>(stamp.at), parsed) << c.name;
    } catch (const DecodingError &error) {
        // The error is right only if the direct parse failed as well, and it must quote the text
        // unchanged.
        EXPECT_FALSE(parsed) << c.name;
        EXPECT_EQ(error.description(), QStringLiteral("Unparseable ISO8601 date: ") + text) << c.name;
    }
}

// Offsets are subtracted to reach UTC: 23:30 at -02:30 is 02:00 on the next day. Fractions are
// cut, not rounded, so .123999 gives 123 ms. The year range applies to the UTC result and not to
// the written year: 9999-12-31T23:30 at -01:00 falls in year 10000 and is refused, while
// 22:59:59.999 at the same offset is the last millisecond allowed.
INSTANTIATE_TEST_SUITE_P(
    Table, IsoDateParsing,
    ::testing::Values(
        ParseCase{"wholeSecond", u"2025-03-04T09:15:42Z", utc(2025, 3, 4, 9, 15, 42)},
        ParseCase{"threeDigits", u"2025-03-04T09:15:42.500Z", utc(2025, 3, 4, 9, 15, 42, 500)},
        ParseCase{"oneDigit", u"2025-03-04T09:15:42.5Z", utc(2025, 3, 4, 9, 15, 42, 500)},
        ParseCase{"sixDigitsDropFiner", u"2025-03-04T09:15:42.123999Z", utc(2025, 3, 4, 9, 15, 42, 123)},
        ParseCase{"positiveOffset", u"2025-03-04T10:15:42+01:00", utc(2025, 3, 4, 9, 15, 42)},
        ParseCase{"negativeOffsetCrossesDay", u"2025-03-03T23:30:00.250-02:30", utc(2025, 3, 4, 2, 0, 0, 250)},
        ParseCase{"zeroOffset", u"2025-03-04T09:15:42+00:00", utc(2025, 3, 4, 9, 15, 42)},
        ParseCase{"leapDay", u"2024-02-29T00:00:00Z", utc(2024, 2, 29, 0, 0, 0)},
        ParseCase{"before1970", u"1969-12-31T23:59:59.999Z", utc(1969, 12, 31, 23, 59, 59, 999)},
        ParseCase{"firstWritable", u"0000-01-01T00:00:00Z", QDateTime::fromMSecsSinceEpoch(-62167219200000, Qt::UTC)},
        ParseCase{"lastWritableThroughOffset", u"9999-12-31T22:59:59.999-01:00", utc(9999, 12, 31, 23, 59, 59, 999)},
        ParseCase{"offsetBeforeYear0", u"0000-01-01T00:00:00.000+01:00", std::nullopt},
        ParseCase{"offsetPastYear9999", u"9999-12-31T23:30:00-01:00", std::nullopt},
        ParseCase{"bareDate", u"2025-03-04", std::nullopt}, ParseCase{"empty", u"", std::nullopt},
        ParseCase{"noZone", u"2025-03-04T09:15:42", std::nullopt},
        ParseCase{"spaceSeparator", u"2025-03-04 09:15:42Z", std::nullopt},
        ParseCase{"lowerCaseT", u"2025-03-04t09:15:42Z", std::nullopt},
        ParseCase{"lowerCaseZ", u"2025-03-04T09:15:42z", std::nullopt},
        ParseCase{"offsetWithoutColon", u"2025-03-04T10:15:42+0100", std::nullopt},
        ParseCase{"hourOnlyOffset", u"2025-03-04T10:15:42+01", std::nullopt},
        ParseCase{"noSeconds", u"2025-03-04T09:15Z", std::nullopt},
        ParseCase{"emptyFraction", u"2025-03-04T09:15:42.Z", std::nullopt},
        ParseCase{"tenFractionDigits", u"2025-03-04T09:15:42.1234567890Z", std::nullopt},
        ParseCase{"leadingSpace", u" 2025-03-04T09:15:42Z", std::nullopt},
        ParseCase{"trailingSpace", u"2025-03-04T09:15:42Z ", std::nullopt},
        ParseCase{"trailingGarbage", u"2025-03-04T09:15:42Zx", std::nullopt},
        ParseCase{"february30", u"2025-02-30T00:00:00Z", std::nullopt},
        ParseCase{"notLeapYear", u"2023-02-29T00:00:00Z", std::nullopt},
        ParseCase{"month13", u"2025-13-01T00:00:00Z", std::nullopt},
        ParseCase{"hour24", u"2025-03-04T24:00:00Z", std::nullopt},
        ParseCase{"leapSecond", u"2025-06-30T23:59:60Z", std::nullopt},
        ParseCase{"basicFormat", u"20250304T091542Z", std::nullopt},
        ParseCase{"epochNumber", u"1741079742", std::nullopt},
        ParseCase{"fullWidthDigits", u"\uFF12025-03-04T09:15:42Z", std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ChatDateCoding, WritesUtcWithExactlyThreeFractionDigits)
{
    EXPECT_EQ(ChatDateCoding::string(utc(2025, 3, 4, 9, 15, 42)), u"2025-03-04T09:15:42.000Z");
    EXPECT_EQ(ChatDateCoding::string(utc(2025, 3, 4, 9, 15, 42, 120)), u"2025-03-04T09:15:42.120Z");
    // At one hour east, 10:15:42.007 is written as 09:15:42.007Z. The 7 ms need leading zeros, or
    // they would read as 700.
    const QDateTime offset(QDate(2025, 3, 4), QTime(10, 15, 42, 7), Qt::OffsetFromUTC, 3600);
    EXPECT_EQ(ChatDateCoding::string(offset), u"2025-03-04T09:15:42.007Z");
    EXPECT_EQ(ChatDateCoding::string(utc(1969, 12, 31, 23, 59, 59, 999)), u"1969-12-31T23:59:59.999Z");
    // The whole-second form cuts 999 ms off and doesn't round up to 43.
    EXPECT_EQ(ChatDateCoding::wholeSecond().string(utc(2025, 3, 4, 9, 15, 42, 999)), u"2025-03-04T09:15:42Z");
    // The fractional formatter alone refuses whole seconds; the whole-second one refuses fractions.
    EXPECT_FALSE(ChatDateCoding::withFractional().date(u"2025-03-04T09:15:42Z"));
    EXPECT_FALSE(ChatDateCoding::wholeSecond().date(u"2025-03-04T09:15:42.000Z"));
}

TEST(ChatDateCoding, WritesWhatQtWritesForEveryKindOfDate)
{
    // The dates sit where calendar arithmetic goes wrong: 2000 is a leap year while 1900 and 2100
    // are not, and dates before 1970 have negative milliseconds, which need rounding downwards.
    // The last row lies nine hours west of UTC, so 01:15:42 becomes 10:15:42.
    const QDateTime rows[] = {
        utc(2024, 2, 29, 12, 0, 0),
        utc(2000, 2, 29, 23, 59, 59, 999),
        utc(1900, 2, 28, 0, 0, 0),
        utc(2100, 3, 1, 0, 0, 0, 1),
        utc(1970, 1, 1, 0, 0, 0),
        utc(1969, 12, 31, 23, 59, 59, 999),
        utc(1601, 1, 1, 0, 0, 0, 500),
        utc(1, 1, 1, 0, 0, 0),
        utc(9999, 12, 31, 23, 59, 59, 999),
        QDateTime(QDate(2025, 3, 4), QTime(1, 15, 42, 120), Qt::OffsetFromUTC, -9 * 3600),
    };
    for (const QDateTime &date : rows) {
        EXPECT_EQ(ChatDateCoding::string(date), date.toUTC().toString(Qt::ISODateWithMs))
            << qPrintable(date.toString());
        EXPECT_EQ(ChatDateCoding::wholeSecond().string(date), date.toUTC().toString(Qt::ISODate));
        // What was written must also read back to the same instant.
        EXPECT_EQ(ChatDateCoding::date(ChatDateCoding::string(date)), date.toUTC());
    }
    // Compared with a literal because QDate has no year 0 to serve as a model. This is the first
    // instant that can be written; one millisecond earlier, like an invalid date, gives a null
    // string.
    EXPECT_EQ(ChatDateCoding::string(QDateTime::fromMSecsSinceEpoch(-62167219200000, Qt::UTC)),
              u"0000-01-01T00:00:00.000Z");
    EXPECT_EQ(ChatDateCoding::string(QDateTime::fromMSecsSinceEpoch(-62167219200001, Qt::UTC)), QString());
    EXPECT_EQ(ChatDateCoding::string(QDateTime()), QString());
}

TEST(ChatDateCoding, ReferenceSecondsCountFrom2001)
{
    EXPECT_EQ(ChatDateCoding::referenceSeconds(utc(2001, 1, 1, 0, 0, 0)), 0.0);
    // Half a second before the start of 2001 is -0.5, so the fraction counts in the same direction
    // as the whole seconds.
    EXPECT_EQ(ChatDateCoding::referenceSeconds(utc(2000, 12, 31, 23, 59, 59, 500)), -0.5);
    EXPECT_EQ(ChatDateCoding::fromReferenceSeconds(762772542.25), utc(2025, 3, 4, 9, 15, 42, 250));
    EXPECT_EQ(ChatDateCoding::fromReferenceSeconds(-1.0), utc(2000, 12, 31, 23, 59, 59));
    // A number too large for a date gives nullopt instead of overflowing the milliseconds.
    EXPECT_FALSE(ChatDateCoding::fromReferenceSeconds(1e300));
    // Found by fuzzing: this far out, seconds to milliseconds and back moved the date by a millisecond.
    EXPECT_FALSE(ChatDateCoding::fromReferenceSeconds(4469191381130.5645));
    // The first conversion may round to a millisecond, but from then on the date must stay put.
    // Near 2.2e12 neighbouring doubles are about 0.00024 seconds apart, fine enough to tell
    // milliseconds from each other; near the refused 4.47e12 the gap is about 0.00098, almost a
    // full millisecond.
    for (const double seconds : {2199023255551.999, -2199023255551.999, 1234567890123.4567}) {
        const std::optional<QDateTime> date = ChatDateCoding::fromReferenceSeconds(seconds);
        ASSERT_TRUE(date) << seconds;
        EXPECT_EQ(ChatDateCoding::fromReferenceSeconds(ChatDateCoding::referenceSeconds(*date)), date) << seconds;
    }
}

// A small codable value standing in for the chat types.
struct Sample
{
    QString id;
    QDateTime at;
    std::optional<QDateTime> when;
    std::optional<qint64> size;
    std::optional<bool> flag;
    QByteArray data;
    QList<MessageKind> kinds;
    std::optional<ThreadChannel> channel;

    // required() throws if the key is missing or null, while optional() gives nullopt for both. A
    // value of the wrong type throws in either case.
    static Sample decode(const JsonReader &in)
    {
        Sample v;
        v.id = in.required<QString>(u"id");
        v.at = in.required<QDateTime>(u"at");
        v.when = in.optional<QDateTime>(u"when");
        v.size = in.optional<qint64>(u"size");
        v.flag = in.optional<bool>(u"flag");
        v.data = in.required<QByteArray>(u"data");
        v.kinds = in.required<QList<MessageKind>>(u"kinds");
        v.channel = in.optional<ThreadChannel>(u"channel");
        return v;
    }
    // putIfPresent() leaves the key out when there is no value, so no null is written. The keys
    // must match those in decode(), or the round trips below fail.
    void encode(JsonWriter &out) const
    {
        out.put(u"id", id);
        out.put(u"at", at);
        out.putIfPresent(u"when", when);
        out.putIfPresent(u"size", size);
        out.putIfPresent(u"flag", flag);
        out.put(u"data", data);
        out.put(u"kinds", kinds);
        out.putIfPresent(u"channel", channel);
    }
    // Dates are compared as instants, so a value read from +01:00 equals the same moment in UTC.
    bool operator==(const Sample &) const = default;
};

// Wraps the samples in a list so that the failure table can check paths with a key and an index,
// such as items[1].id.
struct Holder
{
    QList<Sample> items;
    static Holder decode(const JsonReader &in) { return {in.required<QList<Sample>>(u"items")}; }
    void encode(JsonWriter &out) const { out.put(u"items", items); }
};

// Comparing parsed objects makes the tests independent of key order and spacing. Invalid JSON
// gives an empty object here and no error.
QJsonObject parseObject(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

TEST(ChatJsonCoding, ChatCoderRoundTripsKeysAndRewritesDatesWithMilliseconds)
{
    // The input is meant to differ from the output: the date has an offset and no milliseconds,
    // when is null, and extra is a key that Sample doesn't know and the decoder must pass over.
    const QByteArray in = R"({"id":"a","at":"2025-03-04T10:15:42+01:00","when":null,"size":9007199254740993,)"
                          R"("data":"AAEC/w==","kinds":["text","catchup_draft"],"channel":"log","extra":1})";
    const Sample value = JsonDecoder::chatPersistence().decode<Sample>(in);
    EXPECT_EQ(value.at, utc(2025, 3, 4, 9, 15, 42));
    EXPECT_FALSE(value.when);
    EXPECT_EQ(value.size, 9007199254740993LL); // beyond double precision, kept exactly
    EXPECT_EQ(value.data, QByteArray::fromHex("000102ff"));
    EXPECT_EQ(value.kinds, (QList<MessageKind>{MessageKind::text, MessageKind::catchupDraft}));
    // "log" is accepted as another spelling of project, but only "project" is written back.
    // Dropping the first spelling would make data that holds it unreadable.
    EXPECT_EQ(value.channel, ThreadChannel::project);

    const QByteArray out = JsonEncoder::chatPersistence().encode(value);
    EXPECT_EQ(parseObject(out),
              parseObject(R"({"id":"a","at":"2025-03-04T09:15:42.000Z","size":9007199254740993,)"
                          R"("data":"AAEC/w==","kinds":["text","catchup_draft"],"channel":"project"})"));
    EXPECT_FALSE(out.contains("null")) << out.constData();
    EXPECT_EQ(JsonDecoder::chatPersistence().decode<Sample>(out), value);
}

TEST(ChatJsonCoding, PlainCoderWritesDatesAsSecondsSince2001)
{
    Sample value;
    value.id = QStringLiteral("b");
    value.at = utc(2001, 1, 1, 0, 0, 1, 500);
    value.when = utc(2000, 12, 31, 23, 59, 0);
    const QJsonObject written = parseObject(JsonEncoder::plain().encode(value));
    // The value has 1.5 seconds after the start of 2001, and when lies a minute before it, so the
    // numbers are 1.5 and -60.
    EXPECT_EQ(written.value(u"at"), QJsonValue(1.5));
    EXPECT_EQ(written.value(u"when"), QJsonValue(-60));
    EXPECT_EQ(JsonDecoder::plain().decode<Sample>(JsonEncoder::plain().encode(value)), value);
    // An ISO string where the plain coder expects a number is refused, and the other way round.
    EXPECT_THROW(JsonDecoder::plain().decode<Sample>(R"({"id":"b","at":"2001-01-01T00:00:00Z","data":"","kinds":[]})"),
                 DecodingError);
    EXPECT_THROW(JsonDecoder::chatPersistence().decode<Sample>(R"({"id":"b","at":0,"data":"","kinds":[]})"),
                 DecodingError);
}

TEST(ChatJsonCoding, FixedFormDatesIgnoreTheCoderForm)
{
    JsonWriter out(DateForm::Iso8601);
    // A form given in the call wins over the one given to the writer: one minute into 2001 is
    // stored as 60 although the writer is set to ISO text. The reader has to name the same form,
    // as below.
    out.put(u"due", utc(2001, 1, 1, 0, 1, 0), DateForm::ReferenceSeconds);
    out.putIfPresent(u"none", std::optional<QDateTime>(), DateForm::ReferenceSeconds);
    EXPECT_EQ(out.object(), parseObject(R"({"due":60})"));
    const JsonReader in(out.object(), DateForm::Iso8601);
    EXPECT_EQ(in.required(u"due", DateForm::ReferenceSeconds), utc(2001, 1, 1, 0, 1, 0));
    EXPECT_FALSE(in.optional(u"none", DateForm::ReferenceSeconds));
}

struct FailureCase
{
    const char *name;
    const char *json;
    DecodingError::Kind kind;
    // Where in the document decoding stopped, written as keys and indexes. It is empty if the text
    // wasn't JSON at all.
    const char16_t *path;
    const char16_t *description; // exact, or empty to skip
};

void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

class ChatJsonFailures : public ::testing::TestWithParam<FailureCase>
{
};

// Only DecodingError is caught, so an exception of another type fails the test too.
TEST_P(ChatJsonFailures, NamesWhatFailed)
{
    const FailureCase &c = GetParam();
    try {
        JsonDecoder::chatPersistence().decode<Holder>(QByteArray(c.json));
        FAIL() << c.name << ": decoded";
    } catch (const DecodingError &error) {
        EXPECT_EQ(error.kind(), c.kind) << c.name << ": " << error.what();
        EXPECT_EQ(error.codingPath(), QStringView(c.path)) << c.name << ": " << error.what();
        if (*c.description) {
            EXPECT_EQ(error.description(), QStringView(c.description)) << c.name;
        }
    }
}

// Puts a valid item before the one under test. The paths therefore say items[1], which shows that
// the index is really counted and that one good item doesn't save the list.
#define SAMPLE(fields)                                                                                                 \
    "{\"items\":[{\"id\":\"ok\",\"at\":\"2025-03-04T09:15:42Z\",\"data\":\"\",\"kinds\":[]}," fields "]}"
// Some rows add a second "kinds" after this one. They rely on the later of two equal keys being
// the one that is read, as their expected path items[1].kinds[1] shows.
#define BASE "\"id\":\"x\",\"at\":\"2025-03-04T09:15:42Z\",\"data\":\"\",\"kinds\":[]"

// A missing key is reported at the object that lacks it, items[1], while a null or wrong value is
// reported at the key itself, items[1].id. Enum names are matched exactly, so "Log" is refused
// although "log" is known. The Base64 rows hold the decoder to the strict form: padding present
// and only at the end, no line breaks, no URL alphabet.
INSTANTIATE_TEST_SUITE_P(
    Table, ChatJsonFailures,
    ::testing::Values(
        FailureCase{"notJson", "{\"items\":", DecodingError::Kind::InvalidJson, u"", u""},
        FailureCase{"missingKey", SAMPLE("{\"at\":\"2025-03-04T09:15:42Z\",\"data\":\"\",\"kinds\":[]}"),
                    DecodingError::Kind::KeyNotFound, u"items[1]", u"No value for key \"id\""},
        FailureCase{"nullRequired", SAMPLE("{\"id\":null,\"at\":\"2025-03-04T09:15:42Z\",\"data\":\"\",\"kinds\":[]}"),
                    DecodingError::Kind::ValueNotFound, u"items[1].id", u""},
        FailureCase{"numberForString", SAMPLE("{\"id\":1,\"at\":\"2025-03-04T09:15:42Z\",\"data\":\"\",\"kinds\":[]}"),
                    DecodingError::Kind::TypeMismatch, u"items[1].id", u"Expected a string but found a number"},
        FailureCase{"bareDate", SAMPLE("{\"id\":\"x\",\"at\":\"2025-03-04\",\"data\":\"\",\"kinds\":[]}"),
                    DecodingError::Kind::DataCorrupted, u"items[1].at", u"Unparseable ISO8601 date: 2025-03-04"},
        FailureCase{"emptyDate", SAMPLE("{\"id\":\"x\",\"at\":\"\",\"data\":\"\",\"kinds\":[]}"),
                    DecodingError::Kind::DataCorrupted, u"items[1].at", u"Unparseable ISO8601 date: "},
        FailureCase{"numberDate", SAMPLE("{\"id\":\"x\",\"at\":762772542,\"data\":\"\",\"kinds\":[]}"),
                    DecodingError::Kind::TypeMismatch, u"items[1].at", u""},
        FailureCase{"unknownKind", SAMPLE("{" BASE ",\"kinds\":[\"text\",\"linearIssueProposal\"]}"),
                    DecodingError::Kind::DataCorrupted, u"items[1].kinds[1]",
                    u"Cannot initialize MessageKind from invalid String value linearIssueProposal"},
        FailureCase{"nullInArray", SAMPLE("{" BASE ",\"kinds\":[null]}"), DecodingError::Kind::ValueNotFound,
                    u"items[1].kinds[0]", u""},
        FailureCase{"unknownChannel", SAMPLE("{" BASE ",\"channel\":\"Log\"}"), DecodingError::Kind::DataCorrupted,
                    u"items[1].channel", u"unknown channel Log"},
        FailureCase{"emptyChannel", SAMPLE("{" BASE ",\"channel\":\"\"}"), DecodingError::Kind::DataCorrupted,
                    u"items[1].channel", u"unknown channel "},
        FailureCase{"optionalOfWrongType", SAMPLE("{" BASE ",\"flag\":1}"), DecodingError::Kind::TypeMismatch,
                    u"items[1].flag", u"Expected a boolean but found a number"},
        FailureCase{"fractionalInteger", SAMPLE("{" BASE ",\"size\":1.5}"), DecodingError::Kind::DataCorrupted,
                    u"items[1].size", u""},
        FailureCase{"base64WithoutPadding",
                    SAMPLE("{\"id\":\"x\",\"at\":\"2025-03-04T09:15:42Z\",\"data\":\"AAE\",\"kinds\":[]}"),
                    DecodingError::Kind::DataCorrupted, u"items[1].data", u""},
        FailureCase{"base64WithLineBreak",
                    SAMPLE("{\"id\":\"x\",\"at\":\"2025-03-04T09:15:42Z\",\"data\":\"AAEC\\nAAEC\",\"kinds\":[]}"),
                    DecodingError::Kind::DataCorrupted, u"items[1].data", u""},
        FailureCase{"base64PaddingInside",
                    SAMPLE("{\"id\":\"x\",\"at\":\"2025-03-04T09:15:42Z\",\"data\":\"AA==AAAA\",\"kinds\":[]}"),
                    DecodingError::Kind::DataCorrupted, u"items[1].data", u""},
        FailureCase{"base64UrlAlphabet",
                    SAMPLE("{\"id\":\"x\",\"at\":\"2025-03-04T09:15:42Z\",\"data\":\"AB-_\",\"kinds\":[]}"),
                    DecodingError::Kind::DataCorrupted, u"items[1].data", u""},
        FailureCase{"objectForArray", "{\"items\":{}}", DecodingError::Kind::TypeMismatch, u"items",
                    u"Expected an array but found an object"}),
    [](const auto &info) { return std::string(info.param.name); });

#undef SAMPLE
#undef BASE

// JSON has no way to write infinity, and an invalid date has no value in either form, so both must
// throw instead of storing something that can't be read back.
TEST(ChatJsonCoding, EncodingRefusesNonFiniteNumbers)
{
    JsonWriter out(DateForm::ReferenceSeconds);
    EXPECT_THROW(out.put(u"x", std::numeric_limits<double>::infinity()), EncodingError);
    EXPECT_THROW(out.put(u"y", QDateTime()), EncodingError);
    JsonWriter chat(DateForm::Iso8601);
    EXPECT_THROW(chat.put(u"z", QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC)), EncodingError);
    // The same key is used again after the refused year 10000, so the final check also shows that
    // the failed call left no value standing in its place.
    chat.put(u"z", QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC));
    EXPECT_EQ(chat.object().value(u"z"), QJsonValue(u"9999-12-31T23:59:59.999Z"_qs));
}

// What counts is the value and not the spelling, so 3.0 is an integer. 4294967296 is 2^32, too
// large for int but not for qint64, and 2^63 is one more than qint64 can hold; both are refused
// and not wrapped or clamped. A boolean is no number, even though it would convert to 1.
TEST(ChatJsonCoding, IntegersAcceptWholeNumbersOnly)
{
    const JsonReader in(parseObject(R"({"a":3.0,"b":-2,"c":4294967296,"d":true,"max":9223372036854775807,)"
                                    R"("min":-9223372036854775808,"over":9223372036854775808,"odd":9007199254740993})"),
                        DateForm::ReferenceSeconds);
    EXPECT_EQ(in.required<int>(u"a"), 3);
    EXPECT_EQ(in.required<int>(u"b"), -2);
    EXPECT_THROW(in.required<int>(u"c"), DecodingError);
    EXPECT_EQ(in.required<qint64>(u"c"), 4294967296LL);
    EXPECT_THROW(in.required<qint64>(u"d"), DecodingError);
    EXPECT_EQ(in.required<qint64>(u"max"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(in.required<qint64>(u"min"), std::numeric_limits<qint64>::min());
    EXPECT_THROW(in.required<qint64>(u"over"), DecodingError);
    EXPECT_EQ(in.required<qint64>(u"odd"), 9007199254740993LL) << "kept exactly, not rounded through a double";
    // Asking for a double accepts a whole number as well.
    EXPECT_EQ(in.required<double>(u"b"), -2.0);
}

} // namespace
