#pragma once

// What every proposal plan does with the child fields of an action tag: read one trimmed, test it
// against an anchored pattern, and word the inline line that takes a rejected tag's place.

#include <QHash>
#include <QString>

#include <optional>
#include <variant>

namespace quillstead {

// Field name to text, as the action interceptor found them; a field the tag lacks is absent.
using TagFields = QHash<QString, QString>;

// A plan's answer to one tag: a payload in status pending, or the italic line that takes the tag's
// place in the reply.
template <typename Payload>
struct PlanParseResult
{
    std::variant<Payload, QString> value;

    static PlanParseResult proposal(Payload payload) { return {std::move(payload)}; }
    static PlanParseResult error(QString line) { return {std::move(line)}; }
    const Payload *payload() const { return std::get_if<Payload>(&value); }
    const QString *errorLine() const { return std::get_if<QString>(&value); }
    bool operator==(const PlanParseResult &) const = default;
};

namespace TagFieldRules {

// The field trimmed of white space and line breaks at both ends; empty when absent.
QString trimmed(const TagFields &fields, const QString &name);
// Absent when empty.
std::optional<QString> nonEmpty(const QString &text);
// The whole text matches `pattern`, which carries its own anchors.
bool matchesWhole(const QString &pattern, const QString &text);
// Every line feed becomes one blank, then at most `maxCharacters` user-perceived characters remain.
QString oneLine(const QString &text, qsizetype maxCharacters);
// "_✗ " + kind + " failed: " + reason + "_"
QString errorLine(const QString &kind, const QString &reason);
// What a message tag lacks, by name: "missing recipient", "missing message", "missing recipient and
// message"; empty when both are there.
QString missingRecipientOrMessage(const QString &to, const QString &body);

// The host of a site text, or nothing: trimmed and lower-cased, the host of a URL with "://",
// cut at the first "/", then `www.` dropped when asked; it must then be 3 to 253 of a-z, 0-9, "."
// and "-" without "..".
std::optional<QString> normalizeSite(const QString &raw, bool dropWww);

} // namespace TagFieldRules

} // namespace quillstead
