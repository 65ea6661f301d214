/*
 * Checks how contact candidates are scored, chosen, merged and described, using plain in-memory
 * values. Candidates are built on top of person(), handed to the static functions of ContactRanker
 * together with a fixed time, and the results are reduced to id lists, numbers or strings for
 * comparison. The thresholds of decide() apply to the values of score(), so the sums proved in the
 * scoring table explain the outcomes in the decision tests. Apart from the clear-winner test, each
 * test is a table whose row name is printed on failure.
 */
#include "core/Services/Contacts/ContactRanker.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace quillstead;
using Candidate = ContactMemory::Candidate;

namespace {

// Ages are counted back from this fixed UTC instant, so results do not depend on when or in which
// time zone the tests run.
const QDateTime now(QDate(2026, 12, 17), QTime(12, 0), Qt::UTC);
// Has to stay below now: objects at namespace scope in one file are initialised from top to
// bottom, and this one reads now.
const qint64 nowSeconds = now.toSecsSinceEpoch();

// With no usage, rejections or category set, a person whose name equals the query scores the bare
// 0.75 base. The source matters to hint(), which falls back to it as "Apple".
Candidate person(const QString &id, const QString &displayName)
{
    Candidate candidate;
    candidate.contact.id = id;
    candidate.contact.displayName = displayName;
    candidate.contact.source = QStringLiteral("apple");
    return candidate;
}

// Runs change on an otherwise default person before returning it, so a table row can set inline
// just the fields it is about.
template <typename Change>
Candidate person(const QString &id, const QString &displayName, Change change)
{
    Candidate candidate = person(id, displayName);
    change(candidate);
    return candidate;
}

// Keeps the order of the list, so comparing the result also checks which place a merged copy
// takes.
QStringList ids(const QList<Candidate> &candidates)
{
    QStringList result;
    for (const auto &c : candidates)
        result.append(c.contact.id);
    return result;
}

QStringList ids(const ContactResolution &resolution)
{
    // contact() is read only when resolved and candidates() only when a choice is needed. notFound
    // leaves the switch for the empty list. Without a default label, a compiler can warn when a
    // new kind is added.
    switch (resolution.kind()) {
    case ContactResolution::Kind::resolved:
        return {resolution.contact()->id};
    case ContactResolution::Kind::needsDisambiguation: {
        QStringList result;
        for (const auto &c : resolution.candidates())
            result.append(c.id);
        return result;
    }
    case ContactResolution::Kind::notFound:
        break;
    }
    return {};
}

} // namespace

TEST(ContactRanker, ScoresTheWorkedValues)
{
    // Rows with id "a" cannot gain from this set; the "r" rows show that membership counts on
    // imessage and not on slack.
    const QSet<QString> recent{QStringLiteral("r")};
    const struct
    {
        const char *name;
        Candidate candidate;
        QString query;
        QString channel;
        // Empty means that no message category was given, which is distinct from
        // MessageCategory::unknown; both leave the base untouched. Contact categories are matched
        // without regard to case ("Personal"), and text that is no known category ("bot") changes
        // nothing.
        std::optional<MessageCategory> category;
        // A use adds 0.4 × e^(−days / 30), with future uses taken as zero days old, hence 0.75 +
        // 0.4 = 1.15. A category mismatch costs more for work to personal (0.75 down to 0.45) than
        // for family to work (0.75 down to 0.6).
        double expected;
    } rows[] = {
        {"display name equal", person("a", "Marlo"), "marlo", "gmail", {}, 0.75},
        {"given name equal, display name not containing it",
         person("a", "M. Brandt", [](Candidate &c) { c.contact.givenName = QStringLiteral("Marlo"); }), "Marlo",
         "gmail", {}, 0.75},
        {"display name containing the query", person("a", "Marlo Brandt"), "marlo", "gmail", {}, 0.5},
        {"matched by family name only",
         person("a", "Oskar", [](Candidate &c) { c.contact.familyName = QStringLiteral("Marlowe"); }), "marlo",
         "gmail", {}, 0.25},
        {"used now, confirmed once",
         person("a", "Marlo",
                [](Candidate &c) {
                    // 0.75 for the equal name, 0.4 for a use at this very moment and 0.25 × ln 2 =
                    // 0.1733 for one confirmation make 1.3233.
                    c.lastUsedAt = nowSeconds;
                    c.confirmCount = 1;
                }),
         "Marlo", "gmail", {}, 1.3233},
        {"used a day ago, confirmed 3 times, recent, same category",
         person("r", "Marlo",
                [](Candidate &c) {
                    // 0.75 + 0.4 × e^(−1/30) = 0.3869 + 0.25 × ln 4 = 0.3466 comes to 1.4835.
                    // Membership in the recent set and the shared category together supply the
                    // remaining 0.8.
                    c.lastUsedAt = nowSeconds - 86400;
                    c.confirmCount = 3;
                    c.contact.category = QStringLiteral("family");
                }),
         "Marlo", "imessage", MessageCategory::family, 2.2835},
        {"recent set counts only on imessage", person("r", "Marlo"), "Marlo", "slack", {}, 0.75},
        {"five rejections", person("a", "Marlo", [](Candidate &c) { c.rejectCount = 5; }), "Marlo", "gmail", {},
         0.525},
        {"use in the future counts as now", person("a", "Marlo", [](Candidate &c) { c.lastUsedAt = nowSeconds + 500; }),
         "Marlo", "gmail", {}, 1.15},
        {"work message to a personal contact",
         person("a", "Marlo", [](Candidate &c) { c.contact.category = QStringLiteral("Personal"); }), "Marlo", "gmail",
         MessageCategory::work, 0.45},
        {"family message to a work contact",
         person("a", "Marlo", [](Candidate &c) { c.contact.category = QStringLiteral("work"); }), "Marlo", "gmail",
         MessageCategory::family, 0.6},
        {"unknown message category",
         person("a", "Marlo", [](Candidate &c) { c.contact.category = QStringLiteral("work"); }), "Marlo", "gmail",
         MessageCategory::unknown, 0.75},
        {"unparsed contact category",
         person("a", "Marlo", [](Candidate &c) { c.contact.category = QStringLiteral("bot"); }), "Marlo", "gmail",
         MessageCategory::work, 0.75},
    };
    // The expected values are rounded to four decimals, so the tolerance is half a unit in the
    // fourth place.
    for (const auto &row : rows)
        EXPECT_NEAR(ContactRanker::score(row.candidate, row.query, row.channel, recent, row.category, now),
                    row.expected, 0.00005)
            << row.name;
}

TEST(ContactRanker, DecidesAtTheThresholds)
{
    // Scores are set through the fields: display name equal (0.75), containing (0.5), neither (0.25),
    // plus a confirmation term 0.25 × ln(n + 1).
    const auto withScore = [](const QString &id, double target) {
        // 0.75 base, so the confirmation term makes up the rest: n = e^((target − 0.75) / 0.25) − 1.
        return person(id, QStringLiteral("Marlo"), [target](Candidate &c) {
            // Counts are whole, so the target is only approximated: 1.75 gives e^4 − 1 = 53.6,
            // rounded to 54, which scores 0.75 + 0.25 × ln 55 ≈ 1.752. That is far enough from
            // both limits for the rounding not to matter.
            c.confirmCount = int(std::lround(std::exp((target - 0.75) / 0.25) - 1));
        });
    };
    // Scores 0.5, exactly the lowest score that is still kept.
    const auto containing = person(QStringLiteral("contains"), QStringLiteral("Marlo Brandt"));
    // Scores 0.25: the display name does not contain the query, so the family name earns only the
    // lowest base.
    const auto partial = person(QStringLiteral("family-only"), QStringLiteral("Oskar"),
                                [](Candidate &c) { c.contact.familyName = QStringLiteral("Marlo"); });
    const struct
    {
        const char *name;
        QList<Candidate> candidates;
        ContactResolution::Kind kind;
        // Ids in ranked order, best first. In the row with four candidates the input starts with
        // the weakest, yet the two at 0.75 come first, then the one at 0.5, and the one at 0.25 is
        // dropped.
        QStringList expected;
    } rows[] = {
        {"nobody", {}, ContactResolution::Kind::notFound, {}},
        {"equal name alone", {person("a", "Marlo")}, ContactResolution::Kind::resolved, {"a"}},
        {"containing alone is kept", {containing}, ContactResolution::Kind::resolved, {"contains"}},
        {"only a family-name match is never kept", {partial}, ContactResolution::Kind::notFound, {}},
        {"two equals ask", {person("a", "Marlo"), person("b", "Marlo")}, ContactResolution::Kind::needsDisambiguation,
         {"a", "b"}},
        {"clear winner above 1.2 and 0.4 ahead", {person("b", "Marlo"), withScore("a", 1.75)},
         ContactResolution::Kind::resolved, {"a"}},
        {"four candidates give three", {partial, containing, person("a", "Marlo"), person("b", "Marlo")},
         ContactResolution::Kind::needsDisambiguation, {"a", "b", "contains"}},
        {"short list drops those below 0.5", {partial, person("a", "Marlo")}, ContactResolution::Kind::resolved, {"a"}},
    };
    // The recent set and the message category are left empty, so names and confirmations alone
    // decide these rows.
    for (const auto &row : rows) {
        const auto decision = ContactRanker::decide(row.candidates, QStringLiteral("marlo"), QStringLiteral("gmail"),
                                                    {}, std::nullopt, now);
        EXPECT_EQ(decision.kind(), row.kind) << row.name;
        EXPECT_EQ(ids(decision), row.expected) << row.name;
    }
}

TEST(ContactRanker, ClearWinnerComparesStrictlyAndShortListInclusively)
{
    // Scores built from the exact-match base and the recency-of-use term.
    const auto scored = [](const QString &id, const QString &name, double recencyTerm) {
        // Turns a wanted recency term back into an age: t = −ln(term / 0.4) × 30 days. A term of
        // 0.25 gives about 14.1 days. Zero has no finite logarithm, so it leaves the person
        // unused; terms above 0.4 would put the use in the future, where it counts as 0.4.
        return person(id, name, [recencyTerm](Candidate &c) {
            if (recencyTerm > 0)
                c.lastUsedAt = nowSeconds - qint64(std::llround(-std::log(recencyTerm / 0.4) * 86400 * 30));
        });
    };
    const auto resolve = [](const QList<Candidate> &candidates) {
        return ContactRanker::decide(candidates, QStringLiteral("marlo"), QStringLiteral("gmail"), {}, std::nullopt,
                                     now);
    };
    // 0.75 + 0.4 (used now) + 0.25 ln 2 ≈ 1.3233 against 0.9233 + ε: not more than 0.4 ahead.
    const auto topped = person(QStringLiteral("top"), QStringLiteral("Marlo"), [](Candidate &c) {
        c.lastUsedAt = nowSeconds;
        c.confirmCount = 1;
    });
    // Scores 0.75 + 0.1738 = 0.9238, so the leader at 1.3233 is only 0.3995 ahead and the user is
    // asked, although 1.3233 is above 1.2.
    auto close = scored(QStringLiteral("close"), QStringLiteral("Marlo"), 0.1733 + 0.0005);
    auto decision = resolve({topped, close});
    EXPECT_EQ(decision.kind(), ContactResolution::Kind::needsDisambiguation);
    // Scores 0.9228, which widens the lead to 0.4005, just enough for a clear winner. The leader
    // is passed last here, so its position in the input cannot be what makes it win.
    auto far = scored(QStringLiteral("far"), QStringLiteral("Marlo"), 0.1733 - 0.0005);
    decision = resolve({far, topped});
    ASSERT_EQ(decision.kind(), ContactResolution::Kind::resolved);
    EXPECT_EQ(decision.contact()->id, QStringLiteral("top"));
    // Confidence is half the score: 1.3233 / 2 ≈ 0.6616.
    EXPECT_DOUBLE_EQ(decision.contact()->confidence, 0.5 * ContactRanker::score(topped, "marlo", "gmail", {}, {}, now));

    // 1.0 against 0.45: no clear winner; the short list holds one, resolved with confidence 0.5.
    const auto one = scored(QStringLiteral("one"), QStringLiteral("Marlo"), 0.25);
    // The work message passed below lowers this equal name from 0.75 to 0.45, under the 0.5 limit
    // of the short list. The other candidate has no category and keeps its 1.0.
    auto low = person(QStringLiteral("low"), QStringLiteral("Marlo"), [](Candidate &c) {
        c.contact.category = QStringLiteral("personal");
    });
    decision = ContactRanker::decide({low, one}, QStringLiteral("marlo"), QStringLiteral("gmail"), {},
                                     MessageCategory::work, now);
    ASSERT_EQ(decision.kind(), ContactResolution::Kind::resolved);
    EXPECT_EQ(decision.contact()->id, QStringLiteral("one"));
    // A tolerance is needed because the age behind the 0.25 term was rounded to whole seconds.
    EXPECT_NEAR(decision.contact()->confidence, 0.5, 1e-4);

    // Exactly 0.5 is kept.
    decision = resolve({person(QStringLiteral("c"), QStringLiteral("Marlo Brandt"))});
    EXPECT_EQ(decision.kind(), ContactResolution::Kind::resolved);
    EXPECT_DOUBLE_EQ(decision.contact()->confidence, 0.25);

    // Confidence is clamped to 1.
    const auto strong = person(QStringLiteral("s"), QStringLiteral("Marlo"), [](Candidate &c) {
        c.confirmCount = 1000;
        c.lastUsedAt = nowSeconds;
    });
    decision = resolve({strong});
    ASSERT_EQ(decision.kind(), ContactResolution::Kind::resolved);
    EXPECT_EQ(decision.contact()->confidence, 1.0);
}

TEST(ContactRanker, CollapsesOnePersonsCopies)
{
    // An account key marks a copy that came from an account; without one the copy is local.
    // Capturing by reference works because person() runs the lambda before withKeys returns.
    const auto withKeys = [](const QString &id, std::optional<QString> account, std::optional<QString> imessage,
                             std::optional<QString> email) {
        return person(id, QStringLiteral("Marlo"), [&](Candidate &c) {
            c.contact.accountKey = account;
            c.contact.imessageAddress = imessage;
            c.contact.gmailAddress = email;
        });
    };
    const struct
    {
        const char *name;
        QString channel;
        QList<Candidate> candidates;
        // The channel picks the address that identifies a person: the iMessage address on
        // imessage, the e-mail address on the others shown. A local copy takes over the slot of an
        // account copy, so "local" lands second, after "x". Equal account keys alone merge nobody:
        // with no address on gmail, both "k" rows stay.
        QStringList expected;
    } rows[] = {
        {"local copy replaces the account copy in its place",
         "imessage",
         {withKeys("x", {}, "+1", {}), withKeys("acct", "k1", "+2", {}), withKeys("local", {}, "+2", {})},
         {"x", "local"}},
        {"both from accounts: the first stays", "imessage",
         {withKeys("first", "k1", "+2", {}), withKeys("second", "k2", "+2", {})}, {"first"}},
        {"a local copy is never replaced", "imessage",
         {withKeys("first", {}, "+2", {}), withKeys("second", {}, "+2", {})}, {"first"}},
        {"e-mail keys ignore case off imessage", "teams",
         {withKeys("a", "k", {}, "M@X.com"), withKeys("b", {}, {}, "m@x.com")}, {"b"}},
        {"imessage keys keep case", "imessage",
         {withKeys("a", {}, "m@x.com", {}), withKeys("b", {}, "M@X.com", {})}, {"a", "b"}},
        {"no key: all kept", "gmail", {withKeys("a", "k", {}, {}), withKeys("b", "k", {}, {})}, {"a", "b"}},
        {"empty", "gmail", {}, {}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(ids(ContactRanker::collapseAccountDuplicates(row.candidates, row.channel)), row.expected)
            << row.name;
}

TEST(ContactRanker, Hints)
{
    // A negative argument puts the use in the future, which the hint reports as today.
    const auto used = [](qint64 secondsAgo) {
        return person(QStringLiteral("a"), QStringLiteral("Marlo"),
                      [secondsAgo](Candidate &c) { c.lastUsedAt = nowSeconds - secondsAgo; });
    };
    // These people have no recorded use, so the hint has to come from an address, the Slack id or
    // the source.
    const auto never = [](auto change) { return person(QStringLiteral("a"), QStringLiteral("Marlo"), change); };
    const struct
    {
        const char *name;
        Candidate candidate;
        QString channel;
        // Ages are cut down to whole days: 47 hours is one day, "yesterday". Up to 30 days are
        // shown as days, then as days / 30 cut down: 31 and 40 give 1mo, 60 gives 2mo. Without a
        // use, an address shows only on a channel it belongs to; otherwise the source is
        // title-cased, with the letters after the first lowered.
        QString expected;
        // Last and with a default, so that rows not concerned with recent texts can leave it out.
        QSet<QString> recent = {};
    } rows[] = {
        {"texted recently wins on imessage", used(5 * 86400), "imessage", "Texted recently", {"a"}},
        {"the recent set counts only on imessage", used(5 * 86400), "gmail", "Used 5d ago", {"a"}},
        {"just now", used(0), "gmail", "Used today"},
        {"47 hours", used(47 * 3600), "gmail", "Used yesterday"},
        {"2 days", used(2 * 86400), "gmail", "Used 2d ago"},
        {"30 days", used(30 * 86400), "gmail", "Used 30d ago"},
        {"31 days", used(31 * 86400), "gmail", "Used 1mo ago"},
        {"40 days", used(40 * 86400), "gmail", "Used 1mo ago"},
        {"60 days", used(60 * 86400), "gmail", "Used 2mo ago"},
        {"3 days ahead", used(-3 * 86400), "gmail", "Used today"},
        {"half a day ahead", used(-43200), "gmail", "Used today"},
        {"imessage address", never([](Candidate &c) { c.contact.imessageAddress = QStringLiteral("+1 555"); }),
         "imessage", "+1 555"},
        {"imessage address off imessage", never([](Candidate &c) { c.contact.imessageAddress = QStringLiteral("+1"); }),
         "slack", "Apple"},
        {"gmail address", never([](Candidate &c) { c.contact.gmailAddress = QStringLiteral("m@x.com"); }), "calendar",
         "m@x.com"},
        {"slack id", never([](Candidate &c) { c.contact.slackUserId = QStringLiteral("U0ABC1234"); }), "slack",
         "Slack: U0ABC1234"},
        {"source title-cased", never([](Candidate &c) { c.contact.source = QStringLiteral("microsoft"); }), "gmail",
         "Microsoft"},
        {"each word", never([](Candidate &c) { c.contact.source = QStringLiteral("gOOGLE workspace"); }), "teams",
         "Google Workspace"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(ContactRanker::hint(row.candidate, row.channel, row.recent, now), row.expected) << row.name;
}
