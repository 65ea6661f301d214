#include "core/Services/Contacts/MessageContextClassifier.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

namespace quillstead::MessageContextClassifier {

namespace {

struct Dictionary
{
    MessageCategory category;
    QStringList words;
};

QStringList words(std::initializer_list<const char16_t *> list)
{
    QStringList result;
    for (const char16_t *word : list)
        result.append(QString::fromUtf16(word));
    return result;
}

const std::array<Dictionary, 3> &dictionaries()
{
    static const std::array<Dictionary, 3> table{{
        {MessageCategory::work,
         words({u"meeting",  u"meetings",  u"deck",       u"slide",     u"deliverable", u"deadline",
          u"eod",      u"cob",       u"sprint",     u"ticket",    u"pr",          u"code review",
          u"client",   u"demo",      u"kickoff",    u"standup",   u"1:1",         u"sync",
          u"review",   u"rfc",       u"spec",       u"design doc", u"doc",        u"project",
          u"milestone", u"okrs",     u"kpis",       u"report",    u"metrics",     u"dashboard",
          u"analysis", u"proposal",  u"contract",   u"invoice",   u"quarter",     u"fy",
          u"ship",     u"launch",    u"deploy",     u"release",   u"incident",    u"outage",
          u"sla",      u"rca",       u"interview",  u"hire",      u"candidate",   u"offer letter",
          u"boss",     u"team",      u"department", u"manager",   u"engineer",    u"designer",
          u"marketing", u"sales",    u"eng",        u"ops"})},
        {MessageCategory::personal,
         words({u"love",     u"miss you",  u"miss u",     u"dinner",    u"movie",       u"weekend",
          u"brunch",   u"drinks",    u"beer",       u"wine",      u"party",       u"hangout",
          u"hang",     u"date",      u"dating",     u"boyfriend", u"girlfriend",  u"bf",
          u"gf",       u"cute",      u"sexy",       u"babe",      u"honey",       u"sweetie",
          u"darling",  u"\u2764",    u"\u2764\uFE0F", u"\U0001F618", u"\U0001F970", u"\U0001F60D",
          u"\U0001F495", u"\U0001F496", u"tonight", u"tmrw",      u"tomorrow night", u"this weekend",
          u"see you soon", u"ily",   u"love ya"})},
        {MessageCategory::family,
         words({u"mom",      u"mum",       u"dad",        u"father",    u"mother",      u"parents",
          u"sister",   u"brother",   u"sis",        u"bro",       u"grandma",     u"grandpa",
          u"nana",     u"papa",      u"auntie",     u"aunt",      u"uncle",       u"cousin",
          u"kid",      u"kids",      u"baby",       u"school pickup", u"doctor",   u"hospital",
          u"appointment"})},
    }};
    return table;
}

// The word between blanks, or followed by "s " or "," (these two also match at a longer word's end).
bool hits(const QString &padded, const QString &word)
{
    return padded.contains(QLatin1Char(' ') + word + QLatin1Char(' ')) || padded.contains(word + QLatin1String("s "))
        || padded.contains(word + QLatin1Char(','));
}

} // namespace

std::optional<MessageCategory> classify(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    const QString padded = QLatin1Char(' ') + text->toLower() + QLatin1Char(' ');

    QList<std::pair<MessageCategory, int>> counts;
    for (const Dictionary &dictionary : dictionaries()) {
        const auto count = std::count_if(dictionary.words.begin(), dictionary.words.end(),
                                         [&](const QString &word) { return hits(padded, word); });
        if (count > 0)
            counts.append({dictionary.category, int(count)});
    }
    std::stable_sort(counts.begin(), counts.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    if (counts.isEmpty())
        return std::nullopt;
    if (counts.size() == 1 || counts[0].second > counts[1].second)
        return counts[0].first;
    return std::nullopt;
}

} // namespace quillstead::MessageContextClassifier
