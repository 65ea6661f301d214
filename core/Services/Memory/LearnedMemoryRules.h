#pragma once

// What every view of the learned memory shares: the fact categories with their built-in titles, the
// grouping of facts for display and the check of an edited fact. Pure.

#include "core/Services/Memory/MemoryValues.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace quillstead {

// The order is the one in which groups the server did not list are appended.
enum class FactCategory { identity, people, preferences, writing_style, projects, routines, other };

namespace FactCategories {
const QList<FactCategory> &all();
// Exact and case-sensitive: "Identity" is none.
std::optional<FactCategory> fromRawValue(const QString &raw);
QString rawValue(FactCategory category);
QString builtInTitle(FactCategory category);
// A raw value that names no category counts as other.
FactCategory of(const LearnedFact &fact);
} // namespace FactCategories

struct LearnedFactGroup
{
    FactCategory category = FactCategory::other;
    QString title;
    QList<LearnedFact> facts; // sorted: new first, then the latest "at", then the input order
    bool operator==(const LearnedFactGroup &) const = default;
};

namespace LearnedMemoryGrouping {
// The server's known categories first, in its order and with its (trimmed, else built-in) titles,
// the first entry of a category winning; then the rest in the fixed order. Groups without facts are
// left out.
QList<LearnedFactGroup> groups(const QList<LearnedFact> &facts, const QList<MemoryCategoryInfo> &categories);
} // namespace LearnedMemoryGrouping

// An edited fact's text: the trimmed text to save, too long (its length in Unicode scalars) or empty.
struct LearnedFactEditValidation
{
    struct Ok
    {
        QString text;
        bool operator==(const Ok &) const = default;
    };
    struct TooLong
    {
        qint64 length;
        bool operator==(const TooLong &) const = default;
    };
    struct Empty
    {
        bool operator==(const Empty &) const = default;
    };

    static constexpr qint64 maxLength = 280;

    std::variant<Ok, TooLong, Empty> result;

    static LearnedFactEditValidation validate(const QString &edited);
    bool isOk() const { return std::holds_alternative<Ok>(result); }
    // The trimmed text when valid.
    std::optional<QString> text() const;
    // "Keep it under 280 characters." or "Can't be empty."; none when valid.
    std::optional<QString> message() const;
    bool operator==(const LearnedFactEditValidation &) const = default;
};

} // namespace quillstead
