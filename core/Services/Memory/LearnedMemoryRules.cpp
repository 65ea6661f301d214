#include "core/Services/Memory/LearnedMemoryRules.h"

#include <QHash>

#include <algorithm>
#include <map>

namespace quillstead {

namespace {

// The code point at `i`, stepping over a surrogate pair.
char32_t codePointAt(const QString &text, qsizetype &i)
{
    const QChar high = text.at(i);
    if (high.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        const QChar low = text.at(++i);
        return QChar::surrogateToUcs4(high, low);
    }
    return high.unicode();
}

// Code point order, which UTF-16 comparison gets wrong above the surrogates.
int compareCodePoints(const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    for (; i < a.size() && j < b.size(); ++i, ++j) {
        const char32_t x = codePointAt(a, i);
        const char32_t y = codePointAt(b, j);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

} // namespace

const QList<FactCategory> &FactCategories::all()
{
    static const QList<FactCategory> categories{
        FactCategory::identity, FactCategory::people,   FactCategory::preferences, FactCategory::writing_style,
        FactCategory::projects, FactCategory::routines, FactCategory::other,
    };
    return categories;
}

QString FactCategories::rawValue(FactCategory category)
{
    switch (category) {
    case FactCategory::identity:
        return QStringLiteral("identity");
    case FactCategory::people:
        return QStringLiteral("people");
    case FactCategory::preferences:
        return QStringLiteral("preferences");
    case FactCategory::writing_style:
        return QStringLiteral("writing_style");
    case FactCategory::projects:
        return QStringLiteral("projects");
    case FactCategory::routines:
        return QStringLiteral("routines");
    case FactCategory::other:
        break;
    }
    return QStringLiteral("other");
}

QString FactCategories::builtInTitle(FactCategory category)
{
    switch (category) {
    case FactCategory::identity:
        return QStringLiteral("About you");
    case FactCategory::people:
        return QStringLiteral("People in your life");
    case FactCategory::preferences:
        return QStringLiteral("Preferences");
    case FactCategory::writing_style:
        return QStringLiteral("How you write");
    case FactCategory::projects:
        return QStringLiteral("Projects");
    case FactCategory::routines:
        return QStringLiteral("Routines and standing instructions");
    case FactCategory::other:
        break;
    }
    return QStringLiteral("Other");
}

std::optional<FactCategory> FactCategories::fromRawValue(const QString &raw)
{
    for (FactCategory category : all()) {
        if (rawValue(category) == raw)
            return category;
    }
    return std::nullopt;
}

FactCategory FactCategories::of(const LearnedFact &fact)
{
    return fromRawValue(fact.cat).value_or(FactCategory::other);
}

QList<LearnedFactGroup> LearnedMemoryGrouping::groups(const QList<LearnedFact> &facts,
                                                      const QList<MemoryCategoryInfo> &categories)
{
    QList<FactCategory> order;
    std::map<FactCategory, QString> titles;
    for (const MemoryCategoryInfo &info : categories) {
        const std::optional<FactCategory> category = FactCategories::fromRawValue(info.cat);
        if (!category || titles.contains(*category))
            continue;
        const QString title = info.title.trimmed();
        order.append(*category);
        titles[*category] = title.isEmpty() ? FactCategories::builtInTitle(*category) : title;
    }
    for (FactCategory category : FactCategories::all()) {
        if (titles.contains(category))
            continue;
        order.append(category);
        titles[category] = FactCategories::builtInTitle(category);
    }

    std::map<FactCategory, QList<qsizetype>> buckets;
    for (qsizetype index = 0; index < facts.size(); ++index)
        buckets[FactCategories::of(facts.at(index))].append(index);

    QList<LearnedFactGroup> groups;
    for (FactCategory category : order) {
        auto bucket = buckets.find(category);
        if (bucket == buckets.end())
            continue;
        QList<qsizetype> &indexes = bucket->second;
        std::stable_sort(indexes.begin(), indexes.end(), [&facts](qsizetype a, qsizetype b) {
            const LearnedFact &x = facts.at(a);
            const LearnedFact &y = facts.at(b);
            if (x.isNew != y.isNew)
                return x.isNew;
            const int byTime = compareCodePoints(x.at, y.at);
            return byTime == 0 ? a < b : byTime > 0;
        });
        LearnedFactGroup group{category, titles[category], {}};
        group.facts.reserve(indexes.size());
        for (qsizetype index : indexes)
            group.facts.append(facts.at(index));
        groups.append(std::move(group));
    }
    return groups;
}

LearnedFactEditValidation LearnedFactEditValidation::validate(const QString &edited)
{
    const QString trimmed = edited.trimmed();
    if (trimmed.isEmpty())
        return {Empty{}};
    qint64 scalars = 0;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        if (trimmed.at(i).isHighSurrogate() && i + 1 < trimmed.size() && trimmed.at(i + 1).isLowSurrogate())
            ++i;
        ++scalars;
    }
    if (scalars > maxLength)
        return {TooLong{scalars}};
    return {Ok{trimmed}};
}

std::optional<QString> LearnedFactEditValidation::text() const
{
    if (const Ok *ok = std::get_if<Ok>(&result))
        return ok->text;
    return std::nullopt;
}

std::optional<QString> LearnedFactEditValidation::message() const
{
    if (std::holds_alternative<TooLong>(result))
        return QStringLiteral("Keep it under 280 characters.");
    if (std::holds_alternative<Empty>(result))
        return QStringLiteral("Can't be empty.");
    return std::nullopt;
}

} // namespace quillstead
