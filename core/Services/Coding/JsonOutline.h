#pragma once

// Where the objects and arrays of a JSON text stand, found without reading a value, for a reader that
// decodes a huge document piece by piece (a batch of thousands of items is shown a few at a time).
// Only strings and brackets are followed: what the outline accepts may still fail to decode, so each
// piece is then read by the ordinary decoder (JsonTree), which has the last word.

#include <QByteArrayView>
#include <QList>

#include <optional>

namespace quillstead::JsonOutline {

struct Container
{
    qsizetype begin = 0; // the opening bracket
    qsizetype end = 0;   // past the closing bracket
    int depth = 0;       // the outermost is 0
    bool object = false;
};

// Every object and array down to `maxDepth`, in the order of their openings; none when the brackets
// do not pair, a string is not closed, or the text is not one container.
std::optional<QList<Container>> containers(QByteArrayView text, int maxDepth);

struct Member
{
    QByteArrayView key; // as written between its quotes, escapes and all
    qsizetype valueBegin = 0;
    qsizetype valueEnd = 0;
};

// The members of `containers[index]`, an object whose children are in `containers` (it lies above
// maxDepth); none when its own level is not `"key": value` pairs apart by commas.
std::optional<QList<Member>> members(QByteArrayView text, const QList<Container> &containers, qsizetype index);

struct Element
{
    qsizetype begin = 0; // the element's opening brace
    qsizetype end = 0;   // past its closing one
    // For each key asked: the text of its string value when that is plain ASCII without escapes
    // (what the decoder would read as it stands); null when the member is missing, repeated, or
    // anything else.
    QList<QByteArrayView> plainStrings;
};

// The elements of `containers[index]`, an array of objects whose elements are in `containers` with
// their own members; none when an element is not an object or the array's own level is not values
// apart by commas.
std::optional<QList<Element>> objectElements(QByteArrayView text, const QList<Container> &containers, qsizetype index,
                                             const QList<QByteArrayView> &keys);

} // namespace quillstead::JsonOutline
