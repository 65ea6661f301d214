#pragma once

// How an integration-write card presents the request body: a few top-level facts and the whole body
// pretty-printed. Pure; any thread.

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace quillstead::IntegrationWriteFacts {

struct Fact
{
    QString label;
    QString value;
    bool operator==(const Fact &) const = default;
};

inline constexpr qsizetype maxFacts = 8;
inline constexpr qsizetype maxValueChars = 60;

// The first `limit` top-level keys of a JSON object body in code-point order, each with the short
// text of its value; none for anything that is not a JSON object.
QList<Fact> facts(const std::optional<QString> &bodyJson, qsizetype limit = maxFacts);
// The body indented with sorted keys; the body as written when it is no JSON or Qt's reading of it
// keeps a member named twice; none only when empty.
std::optional<QString> prettyBody(const std::optional<QString> &bodyJson);
// The short text of one value: nested values are never expanded.
QString display(const QJsonValue &value);

} // namespace quillstead::IntegrationWriteFacts
