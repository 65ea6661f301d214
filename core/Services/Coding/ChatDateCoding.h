#pragma once

// Dates and JSON coding shared by every chat value (sessions, messages, payload documents).
//
// Two JSON forms coexist:
//   - stored sessions and messages (the "chat persistence" coders): dates are ISO 8601 strings in UTC
//     with exactly three fraction digits ("2025-03-04T09:15:42.120Z"); whole-second strings and
//     offsets with a colon ("+01:00") are read too; binary data is standard base64 with padding.
//   - payload documents inside messages (the "plain" coders): dates are JSON numbers holding the
//     seconds since 2001-01-01T00:00:00Z (fractional, negative before it).
// Common to both: keys are the field names; an absent optional is left out, never written as null;
// null reads as absent; unknown keys are ignored; a missing required key, a wrong JSON type or an
// unknown wire string fails the whole value with a DecodingError.
//
// Writing a codable type
// ----------------------
// A type becomes codable by giving it these two members (object types only):
//
//     static Foo decode(const JsonReader &in);      // throws DecodingError
//     void encode(JsonWriter &out) const;           // throws EncodingError (non-finite double, bad date)
//
//     Foo Foo::decode(const JsonReader &in)
//     {
//         Foo v;
//         v.id = in.required<QString>(u"id");
//         v.count = in.optional<qint64>(u"count");            // missing or null -> std::nullopt
//         v.status = in.required<ProposalStatus>(u"status");  // wire string; unknown string fails
//         v.dueAt = in.optional<QDateTime>(u"dueAt");         // form chosen by the coder, see below
//         v.items = in.required<QList<Item>>(u"items");       // Item is itself codable
//         v.extra = in.optional<QJsonObject>(u"extra");       // free-form JSON kept as it is
//         return v;
//     }
//     void Foo::encode(JsonWriter &out) const
//     {
//         out.put(u"id", id);
//         out.putIfPresent(u"count", count);                  // omitted when std::nullopt
//         out.put(u"status", status);
//         out.putIfPresent(u"dueAt", dueAt);
//         out.put(u"items", items);
//         out.putIfPresent(u"extra", extra);
//     }
//
// and then one of the coders turns it into bytes and back:
//
//     QByteArray bytes = JsonEncoder::plain().encode(foo);        // payload documents
//     Foo foo = JsonDecoder::plain().decode<Foo>(bytes);          // throws DecodingError
//     JsonEncoder::chatPersistence() / JsonDecoder::chatPersistence() for stored sessions and messages.
//
// Date form: the coder at the root fixes it (DateForm::Iso8601 for chat persistence,
// DateForm::ReferenceSeconds for plain), and every nested reader and writer inherits it, so a
// type never chooses it by accident. A field that must use one form whatever the coder passes it:
// in.required<QDateTime>(key, DateForm::ReferenceSeconds) / out.put(key, date, DateForm::...).
//
// Supported field types: QString, bool, int, qint64, double, QByteArray (base64 string),
// QDateTime (per form), QJsonValue / QJsonObject / QJsonArray (kept as they are; a QJsonValue
// field never holds null), wire enumerations (any enum with a WireEnumTraits specialisation,
// see ChatWireEnums.h), codable object types, QList<T> and QMap<QString, T> of any of these.
// Numbers: int and qint64 accept only integral JSON numbers in range; double accepts any number.
// bool accepts only true/false; QString only strings. Dates are QDateTime in UTC, millisecond
// precision (finer fractions are dropped on reading).
//
// Tolerant rules that a type's own format states (defaults, a number given as a string, ...)
// are written by hand over in.value(key) (or in.member(key), which reads without building Qt's
// value), with in.fail(key, text) for a refusal.
//
// Under the coders, JSON text is read and written by JsonText.h, which agrees with Qt's JSON
// classes to the byte (key order included) at a fraction of their cost.
//
// Thread safety: everything here is stateless or immutable after first use; any thread may code.

#include "core/Services/Coding/JsonText.h"
#include "core/Services/Coding/WireEnum.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringView>
#include <array>
#include <concepts>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>

namespace quillstead {

// ---------------------------------------------------------------------------------------------
// Errors

class DecodingError : public std::runtime_error
{
public:
    enum class Kind {
        InvalidJson,   // the bytes are not a JSON document of the expected shape
        KeyNotFound,   // a required key is missing
        ValueNotFound, // a required key (or array element) holds null
        TypeMismatch,  // the JSON type is not the one the field needs
        DataCorrupted, // right JSON type, unusable content (unknown wire string, bad date, bad base64)
    };

    DecodingError(Kind kind, QString codingPath, QString description);

    Kind kind() const { return m_kind; }
    // Dotted path of the failing value from the root: "workSummary.steps[2].label"; empty at the root.
    const QString &codingPath() const { return m_codingPath; }
    // What failed, e.g. "Unparseable ISO8601 date: 2025-03-04" or "No value for key \"createdAt\"".
    const QString &description() const { return m_description; }
    // description, followed by " (at <path>)" when there is a path.
    QString message() const;

private:
    Kind m_kind;
    QString m_codingPath;
    QString m_description;
};

class EncodingError : public std::runtime_error
{
public:
    EncodingError(QString codingPath, QString description);
    const QString &codingPath() const { return m_codingPath; }
    const QString &description() const { return m_description; }

private:
    QString m_codingPath;
    QString m_description;
};

// ---------------------------------------------------------------------------------------------
// Dates

enum class DateForm {
    Iso8601,          // "2025-03-04T09:15:42.120Z"; stored sessions and messages
    ReferenceSeconds, // 762772542.12: seconds since 2001-01-01T00:00:00Z; payload documents
};

// One of the two ISO 8601 forms. Stateless, so the shared instances are safe on every thread.
class Iso8601Formatter
{
public:
    enum class Fraction {
        Milliseconds, // writes exactly three digits; reads 1 to 9 digits (a fraction is required)
        None,         // writes and reads whole seconds only
    };
    explicit constexpr Iso8601Formatter(Fraction fraction)
        : m_fraction(fraction)
    {
    }

    // UTC text ending in "Z". An invalid QDateTime, or one outside the years 0000 to 9999 (which
    // could not be read back), gives an empty string; the chat coder refuses to encode those.
    QString string(const QDateTime &date) const;
    // Strict: YYYY-MM-DDTHH:MM:SS[.fff]{Z|+HH:MM|-HH:MM}, nothing before or after, upper-case
    // 'T' and 'Z', real calendar dates only. Offsets are converted to UTC. Absent otherwise.
    std::optional<QDateTime> date(QStringView text) const;
    std::optional<QDateTime> date(QLatin1StringView text) const;

    // string() as Latin-1 into `out`, which has room for 32 bytes: the length, or 0 where string()
    // gives an empty string.
    int write(const QDateTime &date, char *out) const;

private:
    Fraction m_fraction;
};

namespace ChatDateCoding {

const Iso8601Formatter &withFractional();
const Iso8601Formatter &wholeSecond();

// The fractional form, UTC, three fraction digits.
QString string(const QDateTime &date);
// withFractional first, then wholeSecond; no trimming, no other form. Never throws.
std::optional<QDateTime> date(QStringView text);
std::optional<QDateTime> date(QLatin1StringView text);

// The payload form. 2001-01-01T00:00:00Z is 0; milliseconds are kept, finer parts rounded.
double referenceSeconds(const QDateTime &date);
// Absent for a value that is not finite or lies outside what QDateTime can hold.
std::optional<QDateTime> fromReferenceSeconds(double seconds);

} // namespace ChatDateCoding

// ---------------------------------------------------------------------------------------------
// Coding path: a chain of stack frames, turned into text only when an error is reported.

class JsonPath
{
public:
    JsonPath() = default;
    JsonPath(const JsonPath *parent, QStringView key)
        : m_parent(parent)
        , m_key(key)
    {
    }
    JsonPath(const JsonPath *parent, qsizetype index)
        : m_parent(parent)
        , m_index(index)
    {
    }
    QString toString() const;

private:
    const JsonPath *m_parent = nullptr;
    QStringView m_key;
    qsizetype m_index = -1;
};

struct JsonContext
{
    DateForm dateForm = DateForm::Iso8601;
    const JsonPath *path = nullptr;

    QString pathText() const { return path ? path->toString() : QString(); }
    [[noreturn]] void fail(DecodingError::Kind kind, const QString &description) const;
    [[noreturn]] void typeMismatch(const char *expected, QJsonValue::Type found) const;
    [[noreturn]] void typeMismatch(const char *expected, const JsonView &found) const
    {
        typeMismatch(expected, found.type());
    }
    [[noreturn]] void typeMismatch(const char *expected, const QJsonValue &found) const
    {
        typeMismatch(expected, found.type());
    }
};

// The coding of one field type:
//   static T decode(const JsonView &, const JsonContext &);            // throws DecodingError
//   static void write(JsonTextBuffer &, const T &, const JsonContext &); // throws EncodingError
template <typename T, typename = void>
struct JsonCoding;

class JsonReader;
class JsonWriter;

template <typename T>
concept JsonObjectCodable = requires(const T &value, const JsonReader &in, JsonWriter &out)
{
    {
        T::decode(in)
        } -> std::same_as<T>;
    {value.encode(out)};
};

// Qt's own JSON values at the top of a document are read and written by Qt, as they are.
template <typename T>
concept QtJsonValue = std::same_as<T, QJsonValue> || std::same_as<T, QJsonObject> || std::same_as<T, QJsonArray>;

// ---------------------------------------------------------------------------------------------
// Reading one JSON object.

class JsonReader
{
public:
    // `object` is an object of a tree that outlives the reader.
    JsonReader(const JsonView &object, DateForm dateForm, const JsonPath *path = nullptr)
        : m_object(object)
        , m_context{dateForm, path}
    {
    }
    // Over Qt's object, which the reader reads from a copy of its own.
    JsonReader(const QJsonObject &object, DateForm dateForm, const JsonPath *path = nullptr);

    // Missing, null or of the wrong type: DecodingError.
    template <typename T>
    T required(QStringView key) const
    {
        const JsonView v = m_object.member(key);
        const JsonPath childPath(m_context.path, key);
        const JsonContext child{m_context.dateForm, &childPath};
        if (v.isUndefined())
            m_context.fail(DecodingError::Kind::KeyNotFound, QStringLiteral("No value for key \"%1\"").arg(key));
        if (v.isNull())
            child.fail(DecodingError::Kind::ValueNotFound, QStringLiteral("Expected a value but found null"));
        return JsonCoding<T>::decode(v, child);
    }

    // Missing or null: std::nullopt. Present and of the wrong type: DecodingError.
    template <typename T>
    std::optional<T> optional(QStringView key) const
    {
        const JsonView v = m_object.member(key);
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        const JsonPath childPath(m_context.path, key);
        return JsonCoding<T>::decode(v, JsonContext{m_context.dateForm, &childPath});
    }

    // Dates in a fixed form, whatever the coder's form.
    QDateTime required(QStringView key, DateForm form) const
    {
        return JsonReader(m_object, form, m_context.path).required<QDateTime>(key);
    }
    std::optional<QDateTime> optional(QStringView key, DateForm form) const
    {
        return JsonReader(m_object, form, m_context.path).optional<QDateTime>(key);
    }

    // Present and not null.
    bool contains(QStringView key) const
    {
        const JsonView v = m_object.member(key);
        return !v.isUndefined() && !v.isNull();
    }
    // Raw access for tolerant rules; undefined when missing. member() reads in place; value()
    // builds Qt's value.
    JsonView member(QStringView key) const { return m_object.member(key); }
    QJsonValue value(QStringView key) const { return m_object.member(key).toJsonValue(); }
    QJsonObject object() const { return m_object.toJsonValue().toObject(); }
    DateForm dateForm() const { return m_context.dateForm; }
    const JsonContext &context() const { return m_context; }

    // Refuses the value at key (DataCorrupted) or the whole object (key empty).
    [[noreturn]] void fail(QStringView key, const QString &description) const;

private:
    std::shared_ptr<const JsonTree> m_tree; // set when reading Qt's object
    JsonView m_object;
    JsonContext m_context;
};

// ---------------------------------------------------------------------------------------------
// Writing one JSON object: each member's text as it is put, the object's text (keys in Qt's order,
// the last of equal keys kept) when it is finished.

class JsonWriter
{
public:
    explicit JsonWriter(DateForm dateForm, const JsonPath *path = nullptr)
        : m_context{dateForm, path}
    {
    }
    JsonWriter(const JsonWriter &) = delete;
    JsonWriter &operator=(const JsonWriter &) = delete;

    // A member that fails to encode (EncodingError) leaves nothing behind.
    template <typename T>
    void put(QStringView key, const T &value)
    {
        putIn(key, value, m_context.dateForm);
    }
    // Keeps string literals from binding to bool.
    void put(QStringView key, const char16_t *value) { put(key, QStringView(value)); }

    template <typename T>
    void putIfPresent(QStringView key, const std::optional<T> &value)
    {
        if (value)
            put(key, *value);
    }

    void put(QStringView key, const QDateTime &date, DateForm form);
    void putIfPresent(QStringView key, const std::optional<QDateTime> &date, DateForm form)
    {
        if (date)
            put(key, *date, form);
    }

    // Raw member, written as it is (for tolerant or free-form fields).
    void putValue(QStringView key, const QJsonValue &value);

    DateForm dateForm() const { return m_context.dateForm; }
    const JsonContext &context() const { return m_context; }
    // The object's text, appended to `out`.
    void writeObject(JsonTextBuffer &out) const;
    // Qt's object of what was written.
    QJsonObject object() const;

private:
    struct Member
    {
        qsizetype keyStart;
        qsizetype keySize;
        qsizetype valueStart;
        qsizetype valueEnd;
    };
    // The member written with dates in `form`; a member that fails to encode leaves nothing behind.
    template <typename T>
    void putIn(QStringView key, const T &value, DateForm form)
    {
        const qsizetype start = m_values.size();
        const JsonPath childPath(m_context.path, key);
        try {
            JsonCoding<T>::write(m_values, value, JsonContext{form, &childPath});
        } catch (...) {
            m_values.truncate(start);
            throw;
        }
        addMember(key, start);
    }
    void addMember(QStringView key, qsizetype valueStart);
    QStringView key(const Member &member) const
    {
        return QStringView(m_keys.constData() + member.keyStart, member.keySize);
    }

    JsonContext m_context;
    JsonTextBuffer m_values;
    QVarLengthArray<Member, 24> m_members;
    QVarLengthArray<char16_t, 384> m_keys;
};

// ---------------------------------------------------------------------------------------------
// Coders.

namespace detail {
// Qt's value as compact text (a lone value in place, not inside an array).
void writeQtJsonValue(JsonTextBuffer &out, const QJsonValue &value);
// Qt's value as a T (type mismatch: DecodingError).
template <QtJsonValue T>
T qtJsonValue(const QJsonValue &v, const JsonContext &c)
{
    if constexpr (std::is_same_v<T, QJsonObject>) {
        if (!v.isObject())
            c.typeMismatch("an object", v);
        return v.toObject();
    } else if constexpr (std::is_same_v<T, QJsonArray>) {
        if (!v.isArray())
            c.typeMismatch("an array", v);
        return v.toArray();
    } else {
        return v;
    }
}
} // namespace detail

class JsonEncoder
{
public:
    explicit constexpr JsonEncoder(DateForm dateForm)
        : m_dateForm(dateForm)
    {
    }
    // Stored sessions and messages: ISO 8601 dates, base64 data.
    static const JsonEncoder &chatPersistence();
    // Payload documents: dates as seconds since 2001.
    static const JsonEncoder &plain();

    DateForm dateForm() const { return m_dateForm; }

    // Compact UTF-8 JSON, as QJsonDocument::toJson(Compact) writes it. Throws EncodingError,
    // also for a value that is not an object or an array.
    template <typename T>
    QByteArray encode(const T &value) const
    {
        JsonTextBuffer text;
        JsonCoding<T>::write(text, value, JsonContext{m_dateForm, nullptr});
        return toBytes(text);
    }
    // Qt's value of what encode() writes (a single value too).
    template <typename T>
    QJsonValue encodeValue(const T &value) const
    {
        JsonTextBuffer text;
        JsonCoding<T>::write(text, value, JsonContext{m_dateForm, nullptr});
        return toValue(text);
    }

private:
    static QByteArray toBytes(const JsonTextBuffer &text);
    static QJsonValue toValue(const JsonTextBuffer &text);
    DateForm m_dateForm;
};

class JsonDecoder
{
public:
    explicit constexpr JsonDecoder(DateForm dateForm)
        : m_dateForm(dateForm)
    {
    }
    static const JsonDecoder &chatPersistence();
    static const JsonDecoder &plain();

    DateForm dateForm() const { return m_dateForm; }

    // Throws DecodingError (InvalidJson when the bytes are not a JSON object or array).
    template <typename T>
    T decode(const QByteArray &json) const
    {
        const JsonContext root{m_dateForm, nullptr};
        if constexpr (QtJsonValue<T>) {
            return detail::qtJsonValue<T>(parse(json), root);
        } else {
            JsonTree tree;
            read(tree, json);
            return JsonCoding<T>::decode(tree.root(), root);
        }
    }
    template <typename T>
    T decodeValue(const QJsonValue &value) const
    {
        const JsonContext root{m_dateForm, nullptr};
        if (value.isNull() || value.isUndefined())
            root.fail(DecodingError::Kind::ValueNotFound, QStringLiteral("Expected a value but found null"));
        if constexpr (QtJsonValue<T>) {
            return detail::qtJsonValue<T>(value, root);
        } else {
            JsonTree tree;
            tree.assign(value);
            return JsonCoding<T>::decode(tree.root(), root);
        }
    }

private:
    static QJsonValue parse(const QByteArray &json);
    static void read(JsonTree &tree, const QByteArray &json);
    DateForm m_dateForm;
};

// Qt's value read by the field coding of T, for code that holds Qt's values already.
template <typename T>
T decodeJsonValue(const QJsonValue &value, const JsonContext &context)
{
    JsonTree tree;
    tree.assign(value);
    return JsonCoding<T>::decode(tree.root(), context);
}

// ---------------------------------------------------------------------------------------------
// Field codings.

template <>
struct JsonCoding<QString>
{
    static QString decode(const JsonView &v, const JsonContext &c)
    {
        if (!v.isString())
            c.typeMismatch("a string", v);
        return v.toString();
    }
    static void write(JsonTextBuffer &out, QStringView v, const JsonContext &) { out.appendString(v); }
};

template <>
struct JsonCoding<QStringView> : JsonCoding<QString>
{
};

template <>
struct JsonCoding<bool>
{
    static bool decode(const JsonView &v, const JsonContext &c)
    {
        if (!v.isBool())
            c.typeMismatch("a boolean", v);
        return v.toBool();
    }
    static void write(JsonTextBuffer &out, bool v, const JsonContext &)
    {
        if (v)
            out.append("true", 4);
        else
            out.append("false", 5);
    }
};

// A JSON number that is a whole number within the 64-bit range, exactly as parsed; a fraction,
// a number beyond 64 bits or a value of another type gives nothing.
std::optional<qint64> wholeNumber(const QJsonValue &v);

template <>
struct JsonCoding<qint64>
{
    static qint64 decode(const JsonView &v, const JsonContext &c);
    static void write(JsonTextBuffer &out, qint64 v, const JsonContext &) { out.appendInteger(v); }
};

template <>
struct JsonCoding<int>
{
    static int decode(const JsonView &v, const JsonContext &c);
    static void write(JsonTextBuffer &out, int v, const JsonContext &) { out.appendInteger(v); }
};

template <>
struct JsonCoding<double>
{
    static double decode(const JsonView &v, const JsonContext &c)
    {
        if (!v.isDouble())
            c.typeMismatch("a number", v);
        return v.toDouble();
    }
    static void write(JsonTextBuffer &out, double v, const JsonContext &c);
};

// Standard base64 with padding, no line breaks; anything else fails.
template <>
struct JsonCoding<QByteArray>
{
    static QByteArray decode(const JsonView &v, const JsonContext &c);
    static void write(JsonTextBuffer &out, const QByteArray &v, const JsonContext &) { out.appendBase64String(v); }
};

template <>
struct JsonCoding<QDateTime>
{
    static QDateTime decode(const JsonView &v, const JsonContext &c);
    static void write(JsonTextBuffer &out, const QDateTime &v, const JsonContext &c);
};

template <QtJsonValue T>
struct JsonCoding<T>
{
    static T decode(const JsonView &v, const JsonContext &c) { return detail::qtJsonValue<T>(v.toJsonValue(), c); }
    static void write(JsonTextBuffer &out, const T &v, const JsonContext &)
    {
        detail::writeQtJsonValue(out, QJsonValue(v));
    }
};

namespace detail {
QString unknownWireStringDescription(std::string_view typeName, QStringView text);
}

// A wire enumeration takes part in JSON unless its traits say `static constexpr bool jsonCodable = false`.
template <typename E>
concept JsonWireEnum = WireEnum<E> &&(!requires { WireEnumTraits<E>::jsonCodable; } || WireEnumTraits<E>::jsonCodable);

template <JsonWireEnum E>
struct JsonCoding<E>
{
    using Traits = WireEnumTraits<E>;
    static E decode(const JsonView &v, const JsonContext &c)
    {
        if (!v.isString())
            c.typeMismatch("a string", v);
        if (const std::optional<QLatin1StringView> plain = v.plainAscii()) {
            if (const auto known = fromRawValue<E>(*plain))
                return *known;
        }
        const QString text = v.toString();
        if (const auto known = fromRawValue<E>(text))
            return *known;
        if constexpr (requires { Traits::decodeAlias(QStringView()); }) {
            if (const auto alias = Traits::decodeAlias(text))
                return *alias;
        }
        if constexpr (requires { Traits::unknownValueDescription(QStringView()); })
            c.fail(DecodingError::Kind::DataCorrupted, Traits::unknownValueDescription(text));
        else
            c.fail(DecodingError::Kind::DataCorrupted, detail::unknownWireStringDescription(Traits::typeName, text));
    }
    static void write(JsonTextBuffer &out, E v, const JsonContext &)
    {
        for (const auto &[value, wire] : Traits::cases) {
            if (value == v) {
                out.appendString(QLatin1StringView(wire.data(), qsizetype(wire.size())));
                return;
            }
        }
        out.appendString(QLatin1StringView());
    }
};

template <JsonObjectCodable T>
struct JsonCoding<T>
{
    static T decode(const JsonView &v, const JsonContext &c)
    {
        if (!v.isObject())
            c.typeMismatch("an object", v);
        return T::decode(JsonReader(v, c.dateForm, c.path));
    }
    static void write(JsonTextBuffer &out, const T &v, const JsonContext &c)
    {
        JsonWriter writer(c.dateForm, c.path);
        v.encode(writer);
        writer.writeObject(out);
    }
};

template <typename T>
struct JsonCoding<QList<T>>
{
    static QList<T> decode(const JsonView &v, const JsonContext &c)
    {
        if (!v.isArray())
            c.typeMismatch("an array", v);
        QList<T> out;
        out.reserve(v.size());
        qsizetype i = 0;
        for (const JsonView element : v.elements()) {
            const JsonPath elementPath(c.path, i++);
            const JsonContext child{c.dateForm, &elementPath};
            if (element.isNull())
                child.fail(DecodingError::Kind::ValueNotFound, QStringLiteral("Expected a value but found null"));
            out.append(JsonCoding<T>::decode(element, child));
        }
        return out;
    }
    static void write(JsonTextBuffer &out, const QList<T> &v, const JsonContext &c)
    {
        out.append('[');
        for (qsizetype i = 0; i < v.size(); ++i) {
            if (i > 0)
                out.append(',');
            const JsonPath elementPath(c.path, i);
            JsonCoding<T>::write(out, v.at(i), JsonContext{c.dateForm, &elementPath});
        }
        out.append(']');
    }
};

template <typename T>
struct JsonCoding<QMap<QString, T>>
{
    static QMap<QString, T> decode(const JsonView &v, const JsonContext &c)
    {
        if (!v.isObject())
            c.typeMismatch("an object", v);
        QMap<QString, T> out;
        // In key order, as Qt's object would walk them, so that the first failure named stays the same.
        for (const auto &[key, value] : v.sortedMembers()) {
            const JsonPath childPath(c.path, key);
            const JsonContext child{c.dateForm, &childPath};
            if (value.isNull())
                child.fail(DecodingError::Kind::ValueNotFound, QStringLiteral("Expected a value but found null"));
            out.insert(key, JsonCoding<T>::decode(value, child));
        }
        return out;
    }
    static void write(JsonTextBuffer &out, const QMap<QString, T> &v, const JsonContext &c)
    {
        // QMap's order is the order of the keys' UTF-16 code units: Qt's object order.
        out.append('{');
        for (auto it = v.constBegin(); it != v.constEnd(); ++it) {
            if (it != v.constBegin())
                out.append(',');
            out.appendString(QStringView(it.key()));
            out.append(':');
            const JsonPath childPath(c.path, it.key());
            JsonCoding<T>::write(out, it.value(), JsonContext{c.dateForm, &childPath});
        }
        out.append('}');
    }
};

} // namespace quillstead
