// The chat coders' own JSON text against Qt's JSON classes, which it must match to the byte: any
// input reads as QJsonDocument reads it (or fails with Qt's error), and strings, numbers, keys and
// base64 are written and read as Qt writes and reads them.
#include "tests/fuzz/FuzzInput.h"

#include "core/Services/Coding/ChatDateCoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstring>

using namespace quillstead;

namespace {

QString describe(const QJsonValue &value)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
}

// The tree's own reading of every value, against Qt's value.
void compare(const JsonView &view, const QJsonValue &qt)
{
    if (view.type() != qt.type())
        fuzz::fail("a value reads as another type", describe(qt));
    switch (qt.type()) {
    case QJsonValue::Bool:
        if (view.toBool() != qt.toBool())
            fuzz::fail("a boolean reads differently", describe(qt));
        break;
    case QJsonValue::Double:
        if (view.toDouble() != qt.toDouble())
            fuzz::fail("a number reads differently", describe(qt));
        if (view.wholeNumber() != wholeNumber(qt))
            fuzz::fail("a number is whole in one reading only", describe(qt));
        if (view.toJsonValue() != qt)
            fuzz::fail("a number gives another Qt value", describe(qt));
        break;
    case QJsonValue::String: {
        const QString text = view.toString();
        if (text != qt.toString())
            fuzz::fail("a string reads differently", describe(qt));
        if (const auto plain = view.plainAscii(); plain && *plain != text)
            fuzz::fail("a plain string's bytes are not its text", describe(qt));
        break;
    }
    case QJsonValue::Array: {
        const QJsonArray array = qt.toArray();
        if (view.size() != array.size())
            fuzz::fail("an array has another size", describe(qt));
        qsizetype i = 0;
        for (const JsonView element : view.elements())
            compare(element, array.at(i++));
        if (i != array.size())
            fuzz::fail("an array has another number of elements", describe(qt));
        break;
    }
    case QJsonValue::Object: {
        // Keys are compared as a set, walking Qt's object without lookups: Qt orders keys read
        // from UTF-8 by code point and keys read from escapes by UTF-16 unit, which differ past
        // U+FFFF, and then its own lookups can miss.
        const QJsonObject object = qt.toObject();
        QStringList ours;
        for (const auto &[key, value] : view.sortedMembers())
            ours.append(key);
        QStringList theirs = object.keys();
        theirs.sort();
        if (ours != theirs)
            fuzz::fail("an object has other keys", describe(qt));
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            compare(view.member(it.key()), it.value());
        break;
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
}

void checkReading(const QByteArray &input)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(input, &error);
    JsonTree tree;
    QString treeError;
    const bool read = tree.read(input, &treeError);
    if (read != (error.error == QJsonParseError::NoError))
        fuzz::fail(read ? "reads what Qt refuses" : "refuses what Qt reads", QString::fromUtf8(input));
    if (!read) {
        if (treeError != error.errorString())
            fuzz::fail("fails with another error", treeError + QStringLiteral(" / ") + error.errorString());
        return;
    }
    const QJsonValue qt = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    compare(tree.root(), qt);
    compare(tree.root(), tree.root().toJsonValue());
}

void checkWriting(QByteArrayView input)
{
    // The input as UTF-16 (lone surrogates included) and as Latin-1.
    QString text(input.size() / 2, Qt::Uninitialized);
    std::memcpy(text.data(), input.data(), size_t(text.size()) * 2);
    const QString latin1 = QString::fromLatin1(input);
    for (const QString &s : {text, latin1}) {
        JsonTextBuffer ours;
        ours.appendString(QStringView(s));
        const QByteArray qt = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
        if (QByteArrayView(ours.data(), ours.size()) != QByteArrayView(qt).sliced(1, qt.size() - 2))
            fuzz::fail("a string is written differently", QString::fromUtf8(qt));
    }
    {
        JsonTextBuffer ours;
        ours.appendString(QLatin1StringView(input));
        JsonTextBuffer wide;
        wide.appendString(QStringView(latin1));
        if (QByteArrayView(ours.data(), ours.size()) != QByteArrayView(wide.data(), wide.size()))
            fuzz::fail("Latin-1 text is written differently from its UTF-16 form", latin1);
    }

    // Keys: pieces of the text, put in input order, written in Qt's object order.
    JsonWriter writer(DateForm::Iso8601);
    QJsonObject object;
    for (qsizetype at = 0, n = 0; at < text.size(); at += 1 + n % 5, ++n) {
        const QString key = text.mid(at, 1 + n % 5);
        writer.put(key, n);
        object.insert(key, n);
    }
    JsonTextBuffer written;
    writer.writeObject(written);
    if (QByteArrayView(written.data(), written.size()) != QJsonDocument(object).toJson(QJsonDocument::Compact))
        fuzz::fail("keys are written in another order", QString::fromUtf8(written.toByteArray()));

    // Numbers: every eight bytes as a double.
    for (qsizetype at = 0; at + 8 <= input.size(); at += 8) {
        double number;
        std::memcpy(&number, input.data() + at, sizeof number);
        if (!std::isfinite(number))
            continue;
        JsonTextBuffer ours;
        ours.appendNumber(number);
        const QByteArray qt = QJsonDocument(QJsonArray{number}).toJson(QJsonDocument::Compact);
        if (QByteArrayView(ours.data(), ours.size()) != QByteArrayView(qt).sliced(1, qt.size() - 2))
            fuzz::fail("a number is written differently", QString::fromUtf8(qt));
    }

    // Base64 both ways.
    const QByteArray bytes = input.toByteArray();
    auto qtDecoded
        = QByteArray::fromBase64Encoding(bytes, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    const std::optional<QByteArray> ours = JsonText::strictBase64(QLatin1StringView(input));
    const bool qtAccepts = qtDecoded && bytes.size() % 4 == 0;
    if (ours.has_value() != qtAccepts || (ours && *ours != qtDecoded.decoded))
        fuzz::fail("base64 reads differently", latin1);
    JsonTextBuffer encoded;
    encoded.appendBase64String(input);
    if (QByteArrayView(encoded.data(), encoded.size()) != '"' + bytes.toBase64() + '"')
        fuzz::fail("base64 is written differently", latin1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input = fuzz::bytes(data, size);
    checkReading(input.toByteArray());
    checkWriting(input);
    return 0;
}
