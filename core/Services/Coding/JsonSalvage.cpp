#include "core/Services/Coding/JsonSalvage.h"

#include <QJsonDocument>

namespace quillstead {

namespace {

// The index just past the object that opens at `open`, counting braces outside strings; -1 when the
// text ends first.
qsizetype objectEnd(const QByteArray &text, qsizetype open)
{
    int depth = 0;
    bool inString = false;
    for (qsizetype i = open; i < text.size(); ++i) {
        const char c = text.at(i);
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '{')
            ++depth;
        else if (c == '}' && --depth == 0)
            return i + 1;
    }
    return -1;
}

} // namespace

QList<QJsonObject> JsonSalvage::arrayObjects(const QByteArray &text, const QString &key)
{
    const QByteArray quoted = '"' + key.toUtf8() + '"';
    qsizetype at = text.indexOf(quoted);
    if (at < 0)
        return {};
    at = text.indexOf('[', at + quoted.size());
    if (at < 0)
        return {};
    QList<QJsonObject> objects;
    // Each unfinished try reads to the end of the text: a bounded number keeps a hostile file linear.
    int unfinished = 0;
    for (qsizetype next = text.indexOf('{', at); next >= 0; next = text.indexOf('{', next + 1)) {
        const qsizetype end = objectEnd(text, next);
        // Cut short, or a lost quote turned the rest inside out: a later brace may still open a whole one.
        if (end < 0 && ++unfinished > 64)
            break;
        if (end < 0)
            continue;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(text.mid(next, end - next), &error);
        if (error.error == QJsonParseError::NoError && document.isObject()) {
            objects.append(document.object());
            next = end - 1; // its inner objects are its own, not elements
        }
    }
    return objects;
}

} // namespace quillstead
