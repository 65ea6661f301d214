#pragma once

// JSON text read and written directly, for the chat coders (ChatDateCoding.h), which read and write
// thousands of stored messages and payloads: Qt's document model costs more building and walking
// its values than parsing or writing them.
//
// Both sides agree with Qt's JSON classes to the byte:
//   - JsonTree reads exactly what QJsonDocument::fromJson reads, to the same values. It parses a
//     strict subset itself (RFC 8259 JSON, no byte order mark, no raw control characters, no
//     duplicate keys, numbers within range); anything else goes through Qt's parser and is read
//     again from Qt's compact text, so Qt's rules and error texts decide the rest.
//   - Numbers take Qt's types: an integral value within 64 bits is an integer (1.0 and 1e2 too),
//     anything else a double.
//   - JsonTextBuffer writes strings, numbers and keys as QJsonDocument::toJson(Compact) does, and
//     JsonWriter (ChatDateCoding.h) orders keys as QJsonObject does, by UTF-16 code units.

#include <QByteArray>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <cstring>
#include <memory>
#include <optional>

namespace quillstead {

class JsonTree;

// A growable byte buffer for JSON text, with room for a small document before it allocates.
class JsonTextBuffer
{
public:
    JsonTextBuffer() = default;
    JsonTextBuffer(const JsonTextBuffer &) = delete;
    JsonTextBuffer &operator=(const JsonTextBuffer &) = delete;

    qsizetype size() const { return m_size; }
    const char *data() const { return m_data; }
    void truncate(qsizetype size) { m_size = size; }

    // Room for `count` more bytes at the end; commit() what was written there.
    char *reserveMore(qsizetype count)
    {
        if (m_capacity - m_size < count)
            grow(count);
        return m_data + m_size;
    }
    void commit(char *end) { m_size = end - m_data; }

    void append(char c) { *reserveMore(1) = c, ++m_size; }
    void append(const char *bytes, qsizetype count)
    {
        std::memcpy(reserveMore(count), bytes, size_t(count));
        m_size += count;
    }
    void append(QByteArrayView bytes) { append(bytes.data(), bytes.size()); }

    // A JSON string, escaped as Qt writes it: control characters, quote and backslash escaped,
    // everything else UTF-8, a lone surrogate as \uXXXX.
    void appendString(QStringView text);
    // The same for text known to be Latin-1 (wire names, dates, base64).
    void appendString(QLatin1StringView text);
    void appendInteger(qint64 value);
    // Finite numbers only, as Qt writes a double: an integral value within 2^53 as an integer,
    // anything else in the shortest form that reads back the same.
    void appendNumber(double value);
    // Standard base64 with padding, quoted.
    void appendBase64String(QByteArrayView bytes);

    QByteArray toByteArray() const { return QByteArray(m_data, m_size); }

private:
    void grow(qsizetype count);

    static constexpr qsizetype inlineCapacity = 1024;
    char m_inline[inlineCapacity];
    std::unique_ptr<char[]> m_heap;
    char *m_data = m_inline;
    qsizetype m_size = 0;
    qsizetype m_capacity = inlineCapacity;
};

// One value of a JsonTree; undefined when default-constructed or when a lookup found nothing.
// Valid while its tree lives.
class JsonView
{
public:
    JsonView() = default;
    JsonView(const JsonTree *tree, quint32 index)
        : m_tree(tree)
        , m_index(index)
    {
    }

    QJsonValue::Type type() const;
    bool isUndefined() const { return !m_tree; }
    bool isNull() const { return type() == QJsonValue::Null; }
    bool isBool() const { return type() == QJsonValue::Bool; }
    bool isDouble() const { return type() == QJsonValue::Double; }
    bool isString() const { return type() == QJsonValue::String; }
    bool isArray() const { return type() == QJsonValue::Array; }
    bool isObject() const { return type() == QJsonValue::Object; }

    bool toBool() const;
    double toDouble() const;
    // The integer Qt would hold for this number: none for a double or any other type.
    std::optional<qint64> wholeNumber() const;
    QString toString() const;
    // A string's text when it is plain ASCII written without escapes (the usual case), so that it can
    // be read without a QString; none otherwise.
    std::optional<QLatin1StringView> plainAscii() const;
    // Qt's own value, as QJsonDocument would have parsed it.
    QJsonValue toJsonValue() const;

    // Arrays: the element count, and the elements in order.
    qsizetype size() const;
    class Elements;
    Elements elements() const;

    // Objects: the value under key (undefined when missing), and the members with their keys in
    // UTF-16 order, the order QJsonObject gives the keys it is handed.
    JsonView member(QStringView key) const;
    QList<std::pair<QString, JsonView>> sortedMembers() const;

private:
    const JsonTree *m_tree = nullptr;
    quint32 m_index = 0;
};

// A parsed JSON text: a flat list of values over the text's bytes, which it keeps (shared).
class JsonTree
{
public:
    JsonTree() = default;
    JsonTree(const JsonTree &) = delete;
    JsonTree &operator=(const JsonTree &) = delete;

    // Reads a JSON document (object or array) as QJsonDocument::fromJson does; false with Qt's
    // error text when Qt refuses it.
    bool read(const QByteArray &text, QString *error);
    // A tree holding Qt's value (any type; undefined gives an undefined root).
    void assign(const QJsonValue &value);

    JsonView root() const { return m_hasRoot ? JsonView(this, m_root) : JsonView(); }

private:
    friend class JsonView;

    enum class Kind : quint8 { Null, False, True, Integer, Double, String, Array, Object };
    enum StringFlag : quint8 { Escaped = 1, NonAscii = 2 };
    struct Node
    {
        Kind kind;
        quint8 flags;  // strings: StringFlag
        quint32 next;  // index past this value and all it holds
        quint32 begin; // strings: the first byte after the quote; containers: the bracket
        quint32 end;   // strings: the closing quote; containers: past the closing bracket
        union
        {
            qint64 integer;
            double number;
            quint32 count; // containers: elements, or members
        };
    };
    class Parser;

    bool parseText(QByteArray text);
    bool keyEquals(const Node &key, QStringView text) const;
    QString string(const Node &node) const;
    int compareKeys(quint32 a, quint32 b) const;

    QByteArray m_text;
    QVarLengthArray<Node, 96> m_nodes;
    quint32 m_root = 0;
    bool m_hasRoot = false;
};

class JsonView::Elements
{
public:
    class iterator
    {
    public:
        iterator(const JsonTree *tree, quint32 index)
            : m_tree(tree)
            , m_index(index)
        {
        }
        JsonView operator*() const { return JsonView(m_tree, m_index); }
        iterator &operator++()
        {
            m_index = m_tree->m_nodes[m_index].next;
            return *this;
        }
        bool operator==(const iterator &other) const { return m_index == other.m_index; }

    private:
        const JsonTree *m_tree;
        quint32 m_index;
    };

    Elements(const JsonTree *tree, quint32 first, quint32 end)
        : m_tree(tree)
        , m_first(first)
        , m_end(end)
    {
    }
    iterator begin() const { return iterator(m_tree, m_first); }
    iterator end() const { return iterator(m_tree, m_end); }

private:
    const JsonTree *m_tree;
    quint32 m_first;
    quint32 m_end;
};

namespace JsonText {

// Standard base64 with padding, nothing else: the bytes, or none. Accepts exactly what
// QByteArray::fromBase64Encoding accepts with AbortOnBase64DecodingErrors at a length that is a
// multiple of four, and gives the same bytes.
std::optional<QByteArray> strictBase64(QLatin1StringView text);

} // namespace JsonText

} // namespace quillstead
