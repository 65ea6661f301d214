#include "core/Services/Coding/JsonText.h"

#include "core/Chat/Model/ChatModels.h"
#include "core/Services/Coding/ChatDateCoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quillstead;

namespace {

QByteArray qtCompact(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
}

// What Qt writes for a single value.
QByteArray qtText(const QJsonValue &value)
{
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.sliced(1, array.size() - 2);
}

QByteArray text(const JsonTextBuffer &buffer)
{
    return buffer.toByteArray();
}

// The tree's reading of every value in Qt's value.
void expectSameReading(const JsonView &view, const QJsonValue &qt, const char *row)
{
    ASSERT_EQ(view.type(), qt.type()) << row << ": " << qtText(qt).constData();
    switch (qt.type()) {
    case QJsonValue::Double:
        EXPECT_EQ(view.toDouble(), qt.toDouble()) << row;
        EXPECT_EQ(view.wholeNumber(), wholeNumber(qt)) << row << ": " << qtText(qt).constData();
        break;
    case QJsonValue::String:
        EXPECT_EQ(view.toString(), qt.toString()) << row;
        break;
    case QJsonValue::Bool:
        EXPECT_EQ(view.toBool(), qt.toBool()) << row;
        break;
    case QJsonValue::Array: {
        const QJsonArray array = qt.toArray();
        ASSERT_EQ(view.size(), array.size()) << row;
        qsizetype i = 0;
        for (const JsonView element : view.elements())
            expectSameReading(element, array.at(i++), row);
        break;
    }
    case QJsonValue::Object: {
        const QJsonObject object = qt.toObject();
        ASSERT_EQ(view.size(), object.size()) << row;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            expectSameReading(view.member(it.key()), it.value(), row);
        break;
    }
    default:
        break;
    }
}

struct ReadCase
{
    const char *name;
    QByteArray json;
};

void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.name;
}

class JsonTextReading : public ::testing::TestWithParam<ReadCase>
{
};

// Whatever the input, the tree reads what Qt reads, or fails with Qt's error.
TEST_P(JsonTextReading, ReadsAsQtReads)
{
    const ReadCase &c = GetParam();
    QJsonParseError qtError;
    const QJsonDocument document = QJsonDocument::fromJson(c.json, &qtError);
    JsonTree tree;
    QString error;
    const bool read = tree.read(c.json, &error);
    ASSERT_EQ(read, qtError.error == QJsonParseError::NoError) << c.name << ": " << qPrintable(error);
    if (!read) {
        EXPECT_EQ(error, qtError.errorString()) << c.name;
        return;
    }
    const QJsonValue qt = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    expectSameReading(tree.root(), qt, c.name);
    expectSameReading(tree.root(), tree.root().toJsonValue(), c.name);
}

QByteArray nested(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

INSTANTIATE_TEST_SUITE_P(
    Table, JsonTextReading,
    ::testing::Values(
        ReadCase{"storedMessage",
                 R"({"attachmentIds":["F1"],"body":"Hi there","createdAt":"2026-01-15T09:00:01.234Z",)"
                 R"("id":"A1","kind":"text","role":"user","sessionId":"S","status":"sent"})"},
        ReadCase{"whiteSpaceEverywhere", " \r\n\t{ \"a\" : [ true , false , null ] , \"b\" : { } , \"c\" : [ ] } \n"},
        ReadCase{"integralNumbersAreIntegers", "[1.0,1e2,1E2,-0,-0.0,100.000,0e5]"},
        ReadCase{"fractionsAreDoubles", "[1.5,0.1,-1.25e-7,1e20,123456789.123]"},
        ReadCase{"integerLimits",
                 "[9223372036854775807,-9223372036854775808,9223372036854775808,"
                 "-9223372036854775809,18446744073709551616]"},
        ReadCase{"beyondDoublePrecision", "[9007199254740993,9007199254740993.0]"},
        ReadCase{"subnormal", "[5e-324,2.2250738585072014e-308]"}, ReadCase{"overflowingNumber", "[1e400]"},
        ReadCase{"underflowingNumber", "[1e-400]"}, ReadCase{"leadingZero", "[01]"},
        ReadCase{"bareFraction", "[.5,1.]"}, ReadCase{"plusSign", "[+1]"},
        ReadCase{"escapes", R"(["\"\\\/\b\f\n\r\t","\u00e9\u20AC","\u0000"])"},
        ReadCase{"surrogatePairEscape", R"(["\ud83d\ude00"])"},
        ReadCase{"loneSurrogateEscapes", R"(["\ud83d","x\ude00y","\ude00\ud83d"])"},
        ReadCase{"unknownEscapeQtTakes", R"(["a\qb"])"}, ReadCase{"truncatedUnicodeEscape", R"(["\u12"])"},
        ReadCase{"rawControlCharacterQtTakes", "[\"tab\there\x01\"]"},
        ReadCase{"utf8Text", "[\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xef\xbf\xbf\"]"},
        ReadCase{"utf8Surrogate", "[\"\xed\xa0\x80\"]"}, ReadCase{"overlongUtf8", "[\"\xc0\x80\"]"},
        ReadCase{"beyondUnicode", "[\"\xf4\x90\x80\x80\"]"}, ReadCase{"cutUtf8", "[\"\xe2\x82\"]"},
        ReadCase{"byteOrderMark", "\xef\xbb\xbf{\"a\":1}"}, ReadCase{"duplicateKeysLastWins", R"({"a":1,"b":2,"a":3})"},
        ReadCase{"duplicateEscapedKeys", R"({"\u0061":1,"a":2})"},
        ReadCase{"unsortedKeys", R"({"b":1,"a":2,"ab":3,"":4,"B":5})"},
        ReadCase{"nonAsciiKeys", R"({"\ue000":1,"\ud83d\ude00":2,"\u00e9":3,"z":4})"},
        ReadCase{"nonAsciiKeysInUtf8", "{\"\xee\x80\x80\":1,\"\xf0\x9f\x98\x80\":2,\"\xc3\xa9\":3}"},
        ReadCase{"nestedObjects", R"({"z":{"y":{"x":[{"b":1,"a":2}]}},"a":[[],{}]})"},
        ReadCase{"trailingGarbage", "{\"a\":1} x"}, ReadCase{"trailingComma", "[1,]"},
        ReadCase{"missingColon", R"({"a" 1})"}, ReadCase{"unterminatedString", "[\"abc"},
        ReadCase{"topLevelString", "\"text\""}, ReadCase{"empty", ""}, ReadCase{"literalCut", "[tru]"},
        ReadCase{"deepestQtTakes", nested(1024)}, ReadCase{"tooDeep", nested(1025)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(JsonTextWriting, StringsAsQtWritesThem)
{
    const struct
    {
        const char *name;
        QString text;
    } rows[] = {
        {"ascii", QStringLiteral("plain words")},
        {"quoteAndBackslash", QStringLiteral("say \"hi\" \\ bye")},
        {"controlCharacters", QString::fromUtf16(u"\u0000\u0001\b\t\n\u000b\f\r\u001f")},
        {"deleteAndSlash", QString::fromUtf16(u"\u007f/")},
        {"latin1AndBmp", QString::fromUtf16(u"caf\u00e9 \u20ac \u2028 \ufeff \uffff")},
        {"supplementary", QString::fromUtf16(u"\U0001F600")},
        {"loneHighSurrogate", QString(QChar(0xd83d)) + QStringLiteral("x")},
        {"loneLowSurrogate", QString(QChar(0xde00))},
        {"reversedPair", QString(QChar(0xde00)) + QChar(0xd83d)},
        {"empty", QString()},
    };
    for (const auto &row : rows) {
        JsonTextBuffer out;
        out.appendString(QStringView(row.text));
        EXPECT_EQ(text(out), qtText(row.text)) << row.name;
    }
    JsonTextBuffer latin1;
    latin1.appendString(QLatin1StringView("caf\xe9\t\"\x7f"));
    EXPECT_EQ(text(latin1), qtText(QString::fromLatin1("caf\xe9\t\"\x7f")));
}

TEST(JsonTextWriting, NumbersAsQtWritesThem)
{
    const double rows[] = {0.0,
                           -0.0,
                           1.0,
                           -1.0,
                           100000.0,
                           1e15,
                           1.5,
                           0.1,
                           -1.25e-7,
                           1e20,
                           1e21,
                           123456789.123,
                           762772542.125,
                           -0.001,
                           5e-324,
                           1e16,
                           1e17,
                           std::ldexp(1.0, 53),
                           std::ldexp(1.0, 53) + 2,
                           -std::ldexp(1.0, 53),
                           -std::ldexp(1.0, 53) - 2,
                           std::ldexp(1.0, 60),
                           std::ldexp(1.0, 63),
                           -std::ldexp(1.0, 63),
                           std::numeric_limits<double>::max()};
    for (const double number : rows) {
        JsonTextBuffer out;
        out.appendNumber(number);
        EXPECT_EQ(text(out), qtText(number)) << number;
    }
    for (const qint64 number :
         {qint64(0), qint64(-42), std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()}) {
        JsonTextBuffer out;
        out.appendInteger(number);
        EXPECT_EQ(text(out), qtText(number)) << number;
    }
}

TEST(JsonTextWriting, KeysInQtOrderAndTheLastOfEqualKeysWins)
{
    JsonWriter out(DateForm::Iso8601);
    QJsonObject qt;
    const char16_t *keys[] = {u"bb", u"a", u"ab", u"b", u"\u00e9", u"Z", u"\U0001F600", u"\uE000", u"", u"aaa", u"a"};
    int n = 0;
    for (const char16_t *key : keys) {
        out.put(key, n);
        qt.insert(QStringView(key), n);
        ++n;
    }
    // An undefined value is written as QJsonObject writes it (null), also over an earlier one.
    out.putValue(u"b", QJsonValue());
    qt.insert(u"b", QJsonValue());
    out.put(u"undefined", QJsonValue());
    qt.insert(u"undefined", QJsonValue());
    JsonTextBuffer written;
    out.writeObject(written);
    EXPECT_EQ(text(written), qtCompact(qt));
    EXPECT_EQ(out.object().value(u"a"), QJsonValue(10));
}

// What the coders write is Qt's compact text of itself: Qt's key order, numbers and escapes.
TEST(JsonTextWriting, CodersWriteQtsCompactText)
{
    ChatMessage message(QStringLiteral("M\u00e9 \"1\""), QStringLiteral("S\tession"), MessageRole::assistant,
                        QString::fromUtf16(u"Body \u0001 with \U0001F600 and \\ slashes / and \u2028"),
                        MessageStatus::failed, QDateTime(QDate(1969, 7, 20), QTime(20, 17, 40, 7), Qt::UTC),
                        {QStringLiteral("F1"), QStringLiteral("F2")});
    message.kind = MessageKind::emailProposal;
    message.payload = QByteArray("\x00\x01\xfe\xff payload", 12);
    message.cancelledAt = QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999), Qt::UTC);
    message.mirrorThreadIds = QStringList{QStringLiteral("T")};
    WorkSummary summary;
    summary.steps = {{QStringLiteral("Read"), WorkStepState::done}};
    summary.totalSteps = 3;
    summary.durationMs = -1;
    message.workSummary = summary;
    message.driveFiles = QList<DriveFileRef>{{QStringLiteral("f"), QStringLiteral("n"), QStringLiteral("m"),
                                              std::nullopt, QStringLiteral("t"), 9007199254740993LL, true}};

    for (const JsonEncoder *encoder : {&JsonEncoder::chatPersistence(), &JsonEncoder::plain()}) {
        const QByteArray written = encoder->encode(message);
        EXPECT_EQ(QJsonDocument::fromJson(written).toJson(QJsonDocument::Compact), written);
    }
    JsonWriter dates(DateForm::ReferenceSeconds);
    dates.put(u"ms", QDateTime::fromMSecsSinceEpoch(978307200001, Qt::UTC));
    dates.put(u"before", QDateTime::fromMSecsSinceEpoch(978307199500, Qt::UTC));
    dates.put(u"whole", QDateTime::fromMSecsSinceEpoch(978307260000, Qt::UTC));
    JsonTextBuffer written;
    dates.writeObject(written);
    EXPECT_EQ(text(written), R"({"before":-0.5,"ms":0.001,"whole":60})");
}

TEST(JsonTextBase64, ReadsWhatQtReadsWithPaddingRequired)
{
    const char *rows[] = {"",         "QUJD", "QUI=", "QQ==", "AAEC/w==", "QUJDRA==", "QUJ",     "QQ=",  "Q===", "====",
                          "QQ==QUJD", "QU=D", "QUJ-", "QUJ_", "QUJD\n",   "QU JD",    "QUJ\x80", "QR==", "QUK="};
    for (const char *row : rows) {
        const QByteArray bytes(row);
        const auto qt = QByteArray::fromBase64Encoding(
            bytes, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        const std::optional<QByteArray> ours = JsonText::strictBase64(QLatin1StringView(bytes));
        ASSERT_EQ(ours.has_value(), qt && bytes.size() % 4 == 0) << row;
        if (ours) {
            EXPECT_EQ(*ours, qt.decoded) << row;
        }
    }
    // A base64 string written with an escape reads through its text, to the same bytes.
    const JsonReader in(QJsonDocument::fromJson(R"({"plain":"AAEC/w=="})").object(), DateForm::Iso8601);
    JsonTree escaped;
    ASSERT_TRUE(escaped.read(R"({"plain":"AAEC\/w=="})", nullptr));
    EXPECT_EQ(JsonReader(escaped.root(), DateForm::Iso8601).required<QByteArray>(u"plain"),
              in.required<QByteArray>(u"plain"));
}

} // namespace
