/*
 * Covers a context gather run from decoded JSON to what is shown and reported. Runs are built in
 * memory by small helpers, then passed to rules that derive lines and stages, to a reducer that
 * applies or rolls back reviews, and to presentation code that groups facts and people. The
 * consent and analytics tests also read and write a temporary defaults store, since what was
 * stored earlier decides their answers. The last test checks week keys, scoped keys and the digest
 * sentence.
 */
#include "core/Services/Memory/ContextGather.h"
#include "core/Services/Coding/ChatDateCoding.h"
#include "core/Services/Config/Defaults.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFixtures.h"

#include <gtest/gtest.h>

namespace quillstead {
namespace {

using test::ScopedTempDefaults;

// The id is derived from the key, so key "a" gets "id-a"; passing std::nullopt makes a fact
// without an id, which some reviews treat differently. An empty text is replaced by the key. The
// group is left at its default, and tests that need another set it themselves.
GatherFact fact(const QString &key, const QString &state = QStringLiteral("new"),
                std::optional<QString> factId = QStringLiteral("id"), const QString &text = QStringLiteral("t"))
{
    GatherFact f;
    f.key = key;
    f.stateRaw = state;
    f.factId = factId ? std::optional<QString>(*factId + u'-' + key) : std::nullopt;
    f.text = text.isEmpty() ? key : text;
    return f;
}

// Each run built here has the id "run-1". Tests that report several runs must give them ids of
// their own, because reporting goes by run id.
GatherRun runOf(QList<GatherFact> facts, const QString &status = QStringLiteral("done"))
{
    GatherRun run;
    run.runId = QStringLiteral("run-1");
    run.statusRaw = status;
    run.facts = std::move(facts);
    return run;
}

TEST(GatherDecoding, ListsFailAsAWholeAndTheRestStands)
{
    // A decoding failure stops at the nearest list. The second fact's confidence empties all of
    // facts, while the name 3 empties only the people of "d", whose group still decodes. The run's
    // own people list is untouched, and the null duration reads as unset.
    const GatherRun run = GatherEnvelope::decode(R"({"enabled":true,"run":{"run_id":"r","phase":"reading",
        "facts":[{"key":"a"},{"key":"b","confidence":"high"}],
        "discovered":[{"key":"d","people":[{"name":"Ann"},{"name":3}],"group":"goals"}],
        "people":[{"name":"Bo","org":"Acme","side":"internal"}],"duration_s":null}})")
                              .run.value();
    EXPECT_TRUE(run.facts.isEmpty()) << "one fact of the wrong shape empties the list";
    ASSERT_EQ(run.discovered.size(), 1);
    EXPECT_TRUE(run.discovered[0].people.isEmpty()) << "a malformed people list of a fact";
    EXPECT_EQ(run.discovered[0].groupRaw, QStringLiteral("goals"));
    EXPECT_EQ(run.people.value(0).org, QStringLiteral("Acme"));
    EXPECT_EQ(run.durationS, std::nullopt);
    EXPECT_EQ(run.phase, QStringLiteral("reading"));
    EXPECT_THROW(GatherStartEnvelope::decode(R"({"outcome":"started","run":{"status":"queued"}})"), DecodingError)
        << "a run without its id fails the envelope";
}

TEST(GatherRules, LivenessIsExactlyQueuedOrRunning)
{
    // The status is compared with its exact case, so "Running" is not live, and neither is an
    // empty status.
    const struct
    {
        const char *status;
        bool live;
    } rows[] = {{"queued", true},   {"running", true},  {"done", false}, {"failed", false},
                {"skipped", false}, {"Running", false}, {"", false}};
    for (const auto &row : rows)
        EXPECT_EQ(GatherRules::isLive(runOf({}, QLatin1String(row.status))), row.live) << row.status;
}

TEST(GatherRules, CountLinesAndInitials)
{
    // The locale is passed in, so the comma in "1,234" does not depend on the machine's settings.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // QMap sorts its keys, which would put events before sent; the expected line starts with sent,
    // so the order comes from the rules and not from the map. Zero, negative and unknown counts
    // add nothing, and a source with none left gives an empty line.
    const struct
    {
        const char *name;
        QMap<QString, qint64> counts;
        QString line;
    } lines[] = {
        {"table order, grouped digits, zero and unknown kinds left out",
         {{"events", 1}, {"sent", 1234}, {"apps", 0}, {"widgets", 5}},
         QStringLiteral("1,234 sent emails · 1 event")},
        {"singular and plural", {{"received", 1}, {"messages", 2}}, QStringLiteral("1 inbox email · 2 messages")},
        {"every kind",
         {{"channels", 3}, {"issues", 1}, {"projects", 2}, {"apps", 1}},
         QStringLiteral("3 channels · 1 issue · 2 projects · 1 app")},
        {"negative", {{"sent", -3}}, QString()},
        {"nothing", {}, QString()},
    };
    for (const auto &row : lines) {
        GatherSource source;
        source.counts = row.counts;
        EXPECT_EQ(GatherRules::countLine(source, english), row.line) << row.name;
    }

    // At most two words count, and each gives its first character in upper case. The 𝔸 takes two
    // UTF-16 units, so taking a single QChar would cut it in half.
    const struct
    {
        const char *name;
        QString person;
        QString initials;
    } people[] = {
        {"two of three words", QStringLiteral("marlo oskar tamsin"), QStringLiteral("MO")},
        {"one word between spaces", QStringLiteral("  Renko  "), QStringLiteral("R")},
        {"empty", QString(), QStringLiteral("?")},
        {"only spaces", QStringLiteral("   "), QStringLiteral("?")},
        {"a letter outside the basic plane stays whole", QStringLiteral("𝔸nna Lee"), QStringLiteral("𝔸L")},
    };
    for (const auto &row : people) {
        GatherPerson person;
        person.name = row.person;
        EXPECT_EQ(GatherRules::initials(person), row.initials) << row.name;
    }
}

// A live run stays in the reading act only while its phase is "reading" and it has no discoveries;
// either change moves it to finding. Once the status is not live the phase no longer matters, and
// an unknown status such as "Running" therefore lands in review.
TEST(GatherRules, ActFollowsLivenessPhaseAndDiscoveries)
{
    GatherRun reading = runOf({}, QStringLiteral("running"));
    reading.phase = QStringLiteral("reading");
    GatherRun withDiscovery = reading;
    withDiscovery.discovered << fact(QStringLiteral("k"));
    GatherRun pastReading = reading;
    pastReading.phase = QStringLiteral("summarising");
    GatherRun queued = reading;
    queued.statusRaw = QStringLiteral("queued");
    const struct
    {
        const char *name;
        std::optional<GatherRun> run;
        GatherAct act;
    } rows[] = {
        {"no run", std::nullopt, GatherAct::reading},
        {"reading with nothing found", reading, GatherAct::reading},
        {"queued in reading", queued, GatherAct::reading},
        {"reading with a discovery", withDiscovery, GatherAct::finding},
        {"past reading", pastReading, GatherAct::finding},
        {"done", runOf({}), GatherAct::review},
        {"skipped", runOf({}, QStringLiteral("skipped")), GatherAct::review},
        {"unknown status", runOf({}, QStringLiteral("Running")), GatherAct::review},
    };
    for (const auto &row : rows)
        EXPECT_EQ(gatherAct(row.run), row.act) << row.name;
}

TEST(ContextGatherReducer, ApplyChangesOnlyWhatAReviewMeans)
{
    // The two texts lie on either side of the length limit. The é takes two bytes in UTF-8, so the
    // 280 accepted characters would be 560 if bytes were counted.
    const QString longText(281, u'x');
    const QString limitText(280, u'é');
    // The key "d" exists only among the discoveries, which reviews do not search: confirming it
    // must change nothing.
    GatherRun discoveredOnly = runOf({});
    discoveredOnly.discovered << fact(QStringLiteral("d"));
    // Confirming turns "known" and even an unknown state into "confirmed", but keeps "edited",
    // which already stands for a decision. An edit is trimmed first and then compared, so " t\n"
    // equals "t" and changes nothing. A removed fact takes no edit, and a fact without an id
    // cannot be removed. With two equal keys the search ends at the first: as that one has no id,
    // the second is left alone although it has one.
    const struct
    {
        const char *name;
        GatherRun run;
        GatherReview review;
        bool changed;
        QString state; // of the first fact afterwards
        QString text;
    } rows[] = {
        {"confirm a known fact", runOf({fact("a", "known")}), GatherReview::confirm("a"), true, "confirmed", "t"},
        {"confirm an unknown state", runOf({fact("a", "maybe")}), GatherReview::confirm("a"), true, "confirmed", "t"},
        {"confirm a confirmed fact", runOf({fact("a", "confirmed")}), GatherReview::confirm("a"), false, "confirmed",
         "t"},
        {"confirm an edited fact", runOf({fact("a", "edited")}), GatherReview::confirm("a"), false, "edited", "t"},
        {"confirm a discovered-only key", discoveredOnly, GatherReview::confirm("d"), false, "", ""},
        {"edit, trimmed", runOf({fact("a")}), GatherReview::edit("a", "  new text \n"), true, "edited", "new text"},
        {"edit a confirmed fact", runOf({fact("a", "confirmed")}), GatherReview::edit("a", "x"), true, "edited", "x"},
        {"edit to the same text but spaces", runOf({fact("a")}), GatherReview::edit("a", " t\n"), false, "new", "t"},
        {"edit to blanks", runOf({fact("a")}), GatherReview::edit("a", " \n\t"), false, "new", "t"},
        {"edit to 280 characters", runOf({fact("a")}), GatherReview::edit("a", limitText), true, "edited", limitText},
        {"edit to 281 characters", runOf({fact("a")}), GatherReview::edit("a", longText), false, "new", "t"},
        {"edit a removed fact", runOf({fact("a", "removed")}), GatherReview::edit("a", "x"), false, "removed", "t"},
        {"remove", runOf({fact("a", "known")}), GatherReview::remove("a"), true, "removed", "t"},
        {"remove a removed fact", runOf({fact("a", "removed")}), GatherReview::remove("a"), false, "removed", "t"},
        {"remove without a fact id", runOf({fact("a", "new", std::nullopt)}), GatherReview::remove("a"), false, "new",
         "t"},
        {"only the first of two equal keys, which has no id", runOf({fact("a", "new", std::nullopt), fact("a")}),
         GatherReview::remove("a"), false, "new", "t"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const ContextGatherReducer::Applied applied = ContextGatherReducer::apply(row.review, row.run);
        EXPECT_EQ(applied.changed, row.changed);
        // A review without effect must hand back an equal run, not only an unset flag, since
        // callers may keep either.
        if (!row.changed) {
            EXPECT_EQ(applied.run, row.run);
        }
        EXPECT_EQ(applied.run.discovered, row.run.discovered);
        // The discovered-only row has no facts, so facts[0] would be out of range there.
        if (!row.run.facts.isEmpty()) {
            EXPECT_EQ(applied.run.facts[0].stateRaw, row.state);
            EXPECT_EQ(applied.run.facts[0].text, row.text);
            EXPECT_EQ(applied.run.facts.mid(1), row.run.facts.mid(1)) << "the other facts stay";
        }
    }
}

TEST(ContextGatherReducer, ForgetAllRemovesWhatWasLearnedNotWhatWasKnown)
{
    const GatherRun allKnown = runOf({fact("a", "known"), fact("b", "known")});
    EXPECT_FALSE(ContextGatherReducer::apply(GatherReview::forgetAll(), allKnown).changed);
    EXPECT_FALSE(ContextGatherReducer::apply(GatherReview::forgetAll(), runOf({})).changed);

    // Only "new", "confirmed" and "edited" facts that have an id are removed. So "k" stays as
    // known before the run, "x" because its state is unknown, and "i" because it has no id.
    const GatherRun mixed = runOf({fact("n", "new"), fact("k", "known"), fact("c", "confirmed"), fact("e", "edited"),
                                   fact("x", "odd"), fact("i", "new", std::nullopt)});
    const ContextGatherReducer::Applied applied = ContextGatherReducer::apply(GatherReview::forgetAll(), mixed);
    EXPECT_TRUE(applied.changed);
    QStringList states;
    for (const GatherFact &f : applied.run.facts)
        states << f.stateRaw;
    EXPECT_EQ(states, (QStringList{"removed", "known", "removed", "removed", "odd", "new"}));
}

TEST(ContextGatherReducer, RollbackUndoesOnlyWhatHasNotMovedOn)
{
    // Rollback takes the current run, the run before the review and the run after it. A fact
    // returns to its earlier version only if the review changed it and the current one still
    // matches what the review left.
    const GatherRun before = runOf({fact("a", "known"), fact("b", "known")});
    const GatherRun after = ContextGatherReducer::apply(GatherReview::confirm("a"), before).run;

    // The backend meanwhile reports the optimistic state: the before version comes back.
    GatherRun polled = after;
    // The phase differs from both saved runs, which shows that facts are compared one by one and
    // not the run as a whole.
    polled.phase = QStringLiteral("later");
    GatherRun undone = ContextGatherReducer::rollback(polled, before, after);
    EXPECT_EQ(undone.facts[0], before.facts[0]);
    EXPECT_EQ(undone.phase, QStringLiteral("later")) << "every other field comes from the current run";

    // A later edit moved the text on: left alone.
    GatherRun edited = after;
    edited.facts[0].text = QStringLiteral("changed since");
    EXPECT_EQ(ContextGatherReducer::rollback(edited, before, after), edited);

    // A review that changed nothing leaves the current run as it is.
    EXPECT_EQ(ContextGatherReducer::rollback(polled, before, before), polled);

    // Two reviews, the first refused after the second succeeded: the second stays.
    const GatherRun afterFirst = after;
    // Fact "a" went from known to confirmed and still is, so it returns to known. Fact "b" is
    // removed now but was known after the first review, so it counts as moved on and stays
    // removed.
    const GatherRun afterSecond = ContextGatherReducer::apply(GatherReview::remove("b"), afterFirst).run;
    const GatherRun rolled = ContextGatherReducer::rollback(afterSecond, before, afterFirst);
    EXPECT_EQ(rolled.facts[0].stateRaw, QStringLiteral("known"));
    EXPECT_EQ(rolled.facts[1].stateRaw, QStringLiteral("removed"));
}

TEST(ContextGatherReducer, TallyCountsEachKind)
{
    EXPECT_EQ(ContextGatherReducer::tally({}), GatherReviewTally());
    // The two confirms and the single edit are counted; forgetting all sets the flag and adds to
    // no counter.
    const GatherReviewTally tally
        = ContextGatherReducer::tally({GatherReview::confirm("a"), GatherReview::confirm("b"),
                                       GatherReview::edit("c", "x"), GatherReview::forgetAll()});
    EXPECT_EQ(tally, (GatherReviewTally{2, 1, 0, true}));
}

// The source name is the label in lower case, so one argument fills both fields.
GatherSource source(const QString &label, const QString &status)
{
    GatherSource s;
    s.source = label.toLower();
    s.label = label;
    s.statusRaw = status;
    return s;
}

// The side comes before the organisation here so that the organisation can be left out; the struct
// takes them the other way round.
GatherPerson person(const QString &name, const QString &side, std::optional<QString> org = std::nullopt)
{
    return GatherPerson{name, std::move(org), side};
}

TEST(ContextGatherPresentation, SourcesHeadlinesAndSkippedTexts)
{
    GatherRun run = runOf({});
    // One source for each case: "unavailable" is hidden, while the unknown status "weird" stays
    // visible. The headline is stricter and names only sources that are "done", so Calendar is
    // listed but not claimed as read.
    run.sources = {source("Gmail", "done"), source("Calendar", "reading"), source("Slack", "done"),
                   source("Teams", "unavailable"), source("Odd", "weird")};
    QStringList visible;
    for (const GatherSource &s : ContextGatherPresentation::visibleSources(run))
        visible << s.label;
    EXPECT_EQ(visible, (QStringList{"Gmail", "Calendar", "Slack", "Odd"}));
    EXPECT_TRUE(ContextGatherPresentation::visibleSources(std::nullopt).isEmpty());

    EXPECT_EQ(ContextGatherPresentation::cardHeadline(run),
              QStringLiteral("I just read your Gmail and Slack — here's what I learned"));
    EXPECT_EQ(ContextGatherPresentation::cardHeadline(std::nullopt),
              QStringLiteral("I just read your new connection — here's what I learned"));

    // Reasons match with their exact case, so "Opted_out" gets the same general text as no reason
    // at all.
    const struct
    {
        std::optional<QString> reason;
        const char *text;
    } skipped[] = {
        {QStringLiteral("opted_out"),
         "You've turned off reading your accounts. Turn it on any time in Settings → What Ondi knows."},
        {QStringLiteral("nothing_connected"),
         "Connect Google, Microsoft, Slack or Linear and I'll get to know your work."},
        {QStringLiteral("Opted_out"), "Nothing to read right now."},
        {std::nullopt, "Nothing to read right now."},
    };
    for (const auto &row : skipped)
        EXPECT_EQ(ContextGatherPresentation::skippedCopy(row.reason), QString::fromUtf8(row.text));
}

TEST(ContextGatherPresentation, FactsGroupInDisplayOrderWithoutRemovedOnes)
{
    // The facts are given with writing first, yet work comes out first, so the display order
    // decides. The unknown group "Hobbies" falls under work and keeps its place after "k". A group
    // whose facts are all removed does not appear, which is why goals is absent.
    GatherFact writing = fact("w");
    writing.groupRaw = QStringLiteral("writing");
    GatherFact work = fact("k");
    GatherFact odd = fact("o");
    odd.groupRaw = QStringLiteral("Hobbies");
    GatherFact gone = fact("g", "removed");
    gone.groupRaw = QStringLiteral("goals");
    const QList<ContextGatherPresentation::FactGroup> groups
        = ContextGatherPresentation::grouped({writing, work, odd, gone});
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0], (ContextGatherPresentation::FactGroup{GatherGroup::work, {work, odd}}));
    EXPECT_EQ(groups[1].group, GatherGroup::writing);
    EXPECT_TRUE(ContextGatherPresentation::grouped({gone}).isEmpty());
}

TEST(ContextGatherPresentation, PeopleAreLabelledBySideAndSortedByRank)
{
    // The label depends on the side first and then on the organisation. Unset and empty differ for
    // external people: unset gives "Other companies", while an empty string is used as it stands.
    // Personal and unknown sides ignore the organisation.
    const struct
    {
        const char *name;
        GatherPerson person;
        const char *label;
    } labels[] = {
        {"internal with organisation", person("A", "internal", "Acme"), "Acme (your team)"},
        {"internal without", person("B", "internal"), "Your team"},
        {"external with", person("C", "external", "Globex"), "Globex"},
        {"external with an empty organisation", person("D", "external", ""), ""},
        {"external without", person("E", "external"), "Other companies"},
        {"personal", person("F", "personal", "Acme"), "Personal"},
        {"unknown side", person("G", "family"), "Personal"},
    };
    for (const auto &row : labels) {
        // A single person gives a single group, so the label can be read from the first one.
        const auto groups = ContextGatherPresentation::peopleByOrg({row.person});
        ASSERT_EQ(groups.size(), 1) << row.name;
        EXPECT_EQ(groups[0].org, QString::fromUtf8(row.label)) << row.name;
    }
    // A person without a name is left out, and no empty group remains.
    EXPECT_TRUE(ContextGatherPresentation::peopleByOrg({person("", "internal")}).isEmpty());

    // Your team's labels come first, then other companies, then personal, whatever the input
    // order. "Zeta" stays ahead of "beta", so labels of one rank are not sorted without regard to
    // case.
    const auto sorted = ContextGatherPresentation::peopleByOrg(
        {person("z", "external", "Zeta"), person("p", "personal"), person("t", "internal"),
         person("a", "internal", "Alpha"), person("b", "external", "beta"), person("t2", "internal")});
    QStringList order;
    for (const auto &group : sorted)
        order << group.org;
    EXPECT_EQ(order, (QStringList{"Alpha (your team)", "Your team", "Zeta", "beta", "Personal"}));
    EXPECT_EQ(sorted[1].people.size(), 2) << "input order within a label";
    EXPECT_EQ(sorted[1].people[1].name, QStringLiteral("t2"));
}

// The two values read differently when nothing is stored: consent counts as given, while pending
// has no value. Once written, a pending false is a real value, namely a refusal, and must not be
// taken for nothing pending.
TEST(ContextGatherConsent, StoredIsOnUntilSwitchedOffAndPendingIsNothingUntilWritten)
{
    ScopedTempDefaults defaults;
    EXPECT_TRUE(ContextGatherConsent::stored(defaults.store()));
    EXPECT_EQ(ContextGatherConsentSync::pending(defaults.store()), std::nullopt);
    defaults.store().set(ContextGatherKeys::onboardingConsent, false);
    defaults.store().set(ContextGatherKeys::pendingConsent, false);
    EXPECT_FALSE(ContextGatherConsent::stored(defaults.store()));
    EXPECT_EQ(ContextGatherConsentSync::pending(defaults.store()), false);
}

struct Captured
{
    QList<std::pair<QString, AnalyticsProperties>> events;
    // The returned function holds a pointer to this object, so the object must outlive it and stay
    // where it is. Events are kept in the order they arrive.
    ContextGatherAnalytics::Capture capture()
    {
        return [this](const QString &event, const AnalyticsProperties &properties) {
            events.append({event, properties});
        };
    }
};

TEST(ContextGatherAnalytics, CompletedRunsAreReportedOnceWithTheirFigures)
{
    ScopedTempDefaults defaults;
    Captured captured;
    // Each figure has something to leave out: the removed fact "b" and the failed Slack source are
    // not counted, so both counts are 1. The unknown trigger is reported as "manual", and the
    // unset duration as 0.
    GatherRun run = runOf({fact("a"), fact("b", "removed")}, QStringLiteral("failed"));
    run.triggerRaw = QStringLiteral("bogus");
    run.sources = {source("Gmail", "done"), source("Slack", "failed")};

    // A failed run is not reported and not remembered either; otherwise the same id could not be
    // reported once it is done.
    EXPECT_FALSE(ContextGatherAnalytics::completedOnce(run, defaults.store(), captured.capture())) << "failed";
    run.statusRaw = QStringLiteral("done");
    EXPECT_TRUE(ContextGatherAnalytics::completedOnce(run, defaults.store(), captured.capture()));
    EXPECT_FALSE(ContextGatherAnalytics::completedOnce(run, defaults.store(), captured.capture())) << "again";
    ASSERT_EQ(captured.events.size(), 1);
    EXPECT_EQ(captured.events[0].first, QStringLiteral("context_gather_completed"));
    const AnalyticsProperties expected{
        {"trigger", "manual"}, {"skipped", false}, {"source_count", 1}, {"fact_count", 1}, {"duration_s", 0}};
    // The loop compares numbers, and toLongLong gives 0 for a word such as "manual", so the
    // trigger is compared as text afterwards.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(captured.events[0].second.value(it.key()).toLongLong(), it.value().toLongLong())
            << it.key().toStdString();
    EXPECT_EQ(captured.events[0].second.value("trigger").toString(), QStringLiteral("manual"));

    GatherRun skipped = runOf({}, QStringLiteral("skipped"));
    // With "run-1" the run would count as already reported, and the skipped case would never be
    // reached.
    skipped.runId = QStringLiteral("run-2");
    skipped.triggerRaw = QStringLiteral("signup");
    skipped.durationS = 7;
    EXPECT_TRUE(ContextGatherAnalytics::completedOnce(skipped, defaults.store(), captured.capture()));
    EXPECT_EQ(captured.events[1].second.value("skipped"), true);
    EXPECT_EQ(captured.events[1].second.value("trigger"), QStringLiteral("signup"));
    EXPECT_EQ(captured.events[1].second.value("duration_s").toLongLong(), 7);
}

TEST(ContextGatherAnalytics, TheRememberedIdsKeepTheLatestFifty)
{
    ScopedTempDefaults defaults;
    Captured captured;
    // Sixty ids go into a list of fifty, so run-0 to run-9 drop out and run-10 becomes the oldest.
    // New ids go to the end and old ones leave from the front.
    for (int i = 0; i < 60; ++i) {
        GatherRun run = runOf({});
        run.runId = QStringLiteral("run-%1").arg(i);
        ASSERT_TRUE(ContextGatherAnalytics::completedOnce(run, defaults.store(), captured.capture()));
        // The run just reported is remembered whatever else is forgotten.
        EXPECT_FALSE(ContextGatherAnalytics::completedOnce(run, defaults.store(), captured.capture())) << i;
    }
    const QStringList kept = defaults.store().stringList(ContextGatherKeys::reportedRuns).value();
    EXPECT_EQ(kept.size(), 50);
    EXPECT_EQ(kept.first(), QStringLiteral("run-10"));
    EXPECT_EQ(kept.last(), QStringLiteral("run-59"));

    // A stored value that is no list reads as nothing reported.
    defaults.store().set(ContextGatherKeys::reportedRuns, 3);
    // The id run-59 was reported in the loop; it is accepted again only because the stored 3
    // replaced the list.
    GatherRun again = runOf({});
    again.runId = QStringLiteral("run-59");
    EXPECT_TRUE(ContextGatherAnalytics::completedOnce(again, defaults.store(), captured.capture()));
}

TEST(MemoryDigestCopy, WeekKeysScopedKeysAndTheDigestLine)
{
    const QTimeZone utc = QTimeZone::utc();
    // An ISO week belongs to the year that holds its Thursday. Friday 1 January 2021 has its
    // Thursday on 31 December 2020, hence 2020-W53; Monday 30 December 2024 has it on 2 January
    // 2025, hence 2025-W01. The zone is applied before the week is taken: 20:00 UTC on Sunday is
    // 05:00 on Monday in Tokyo, one week further.
    const struct
    {
        const char *name;
        QDateTime instant;
        QTimeZone zone;
        const char *key;
    } weeks[] = {
        {"new year's day in the last week of the year before", QDateTime(QDate(2021, 1, 1), QTime(12, 0), utc), utc,
         "2020-W53"},
        {"the first Monday", QDateTime(QDate(2021, 1, 4), QTime(12, 0), utc), utc, "2021-W01"},
        {"late December in next year's first week", QDateTime(QDate(2024, 12, 30), QTime(12, 0), utc), utc, "2025-W01"},
        {"a Sunday night in UTC is Monday in Tokyo", QDateTime(QDate(2026, 3, 1), QTime(20, 0), utc),
         QTimeZone("Asia/Tokyo"), "2026-W10"},
        {"that Sunday in UTC", QDateTime(QDate(2026, 3, 1), QTime(20, 0), utc), utc, "2026-W09"},
    };
    for (const auto &row : weeks)
        EXPECT_EQ(MemoryDigestPolicy::isoWeekKey(row.instant, row.zone), QLatin1String(row.key)) << row.name;

    EXPECT_EQ(MemoryDigestPolicy::scopedKey(QStringLiteral("k"), std::nullopt), QStringLiteral("k"));
    // An empty account counts as none, so no key ends in a bare dot.
    EXPECT_EQ(MemoryDigestPolicy::scopedKey(QStringLiteral("k"), QString()), QStringLiteral("k"));
    EXPECT_EQ(MemoryDigestPolicy::scopedKey(QStringLiteral("k"), QStringLiteral("acc1")), QStringLiteral("k.acc1"));

    // Only 1 takes the singular, so 0 reads "things", and the part about names is left out when
    // there are none.
    const struct
    {
        qint64 newCount, names;
        const char *line;
    } lines[] = {
        {1, 0, "Ondi learned 1 new thing about how you work this week"},
        {0, 0, "Ondi learned 0 new things about how you work this week"},
        {3, 1, "Ondi learned 3 new things about how you work this week · knows how to spell 1 name"},
        {12345, 2, "Ondi learned 12,345 new things about how you work this week · knows how to spell 2 names"},
    };
    // Counts are grouped as the person's locale groups them.
    const QLocale before;
    // The default locale belongs to the whole process, so the earlier one is put back for the
    // tests that follow. EXPECT_EQ does not leave the function when it fails, so the restoring
    // line is still reached.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const auto &row : lines)
        EXPECT_EQ(LearnedMemoryCopy::digest(row.newCount, row.names), QString::fromUtf8(row.line));
    QLocale::setDefault(before);
}

} // namespace
} // namespace quillstead
