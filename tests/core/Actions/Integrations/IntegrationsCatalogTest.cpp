/*
 * Tests the integrations catalogue from raw JSON up to the store that keeps it. The first tests
 * call the pure functions directly: decoding, ordering, colours, names and monograms. The store
 * tests replace the network with a coroutine that waits on a gate and then takes the next queued
 * answer, so the test controls both what a refresh receives and when. Temporary defaults hold the
 * kept copy, which lets one test build several stores over the same data.
 */
#include "core/Actions/Integrations/IntegrationsCatalog.h"
#include "core/Services/Async/Completion.h"
#include "core/Services/Config/Defaults.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <deque>

namespace quillstead {
namespace {

using IntegrationsCatalog::Entry;

// Reduces entries to their ids in list order, duplicates included, so the order checks don't
// depend on names or colours.
QStringList idsOf(const QList<Entry> &entries)
{
    QStringList ids;
    for (const Entry &entry : entries)
        ids.append(entry.id);
    return ids;
}

// Wraps the providers in the envelope that decode expects. The store test also compares these
// exact bytes with the kept copy.
QByteArray answer(QJsonArray providers)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("providers"), providers}}).toJson();
}

TEST(IntegrationsCatalogTest, ProvidersReadWithTheirBuiltInFallbacks)
{
    // Six providers go in and four come out: the id of two spaces is empty once trimmed, and the
    // last object has no id at all.
    const QList<Entry> entries = *IntegrationsCatalog::decode(answer({
        QJsonObject{{"id", " google "}},
        QJsonObject{{"id", "google-workspace_pro"}, {"brand_color", " #a1b2c3 "}, {"description", ""}},
        QJsonObject{{"id", "notion"},
                    {"display_name", " Notion "},
                    {"brand_color", "#abc"},
                    {"tasks", true},
                    {"multi_account", false},
                    {"native_client_support", true}},
        QJsonObject{{"id", "linear"}, {"brand_color", "#12345G"}, {"display_name", 7}},
        QJsonObject{{"id", "  "}},
        QJsonObject{{"display_name", "no id"}},
    }));
    ASSERT_EQ(entries.size(), 4);
    // " google " is trimmed before the built-in lookup; otherwise it would miss the Gmail name,
    // text and colour.
    EXPECT_EQ(entries[0],
              (Entry{"google", "Gmail", "Send email + reach Google contacts", true, false, "#2F6FE5", false}));
    // This id has no built-in, so its name is made from the id, and the colour is trimmed and put
    // in upper case.
    EXPECT_EQ(entries[1], (Entry{"google-workspace_pro", "Google Workspace Pro", "", true, false, "#A1B2C3", false}));
    // The fourth value is multi_account, true when absent, and the fifth is tasks, false when
    // absent. "#abc" lacks six digits, so the neutral grey is used.
    EXPECT_EQ(entries[2], (Entry{"notion", "Notion", "", false, true, "#4A4A4A", true}));
    // A bad colour digit and a numeric name count as absent, so the built-in values fill in,
    // including the native support flag that the JSON leaves out.
    EXPECT_EQ(entries[3], (Entry{"linear", "Linear", "Search and file Linear issues", true, false, "#222326", true}));

    const struct
    {
        const char *name;
        QByteArray body;
    } unusable[] = {{"not JSON", "<html>"},
                    {"an array", "[]"},
                    {"no providers", "{}"},
                    {"providers not an array", R"({"providers":{}})"}};
    for (const auto &row : unusable)
        EXPECT_EQ(IntegrationsCatalog::decode(row.body), std::nullopt) << row.name;
    // An empty list is a readable answer and so differs from nullopt; it is the store, further
    // down, that declines to keep it.
    EXPECT_EQ(IntegrationsCatalog::decode(R"({"providers":[]})"), QList<Entry>());
}

TEST(IntegrationsCatalogTest, OrderPinsTheBuiltInsThenNamesThenIds)
{
    const auto entry
        = [](const char *id, const char *name) { return Entry{id, name, {}, true, false, "#000000", false}; };
    // Slack and linear are pinned first. The rest sort by name without regard to case: Aardvark,
    // then the tie between apple and Apple, which the ids settle as a-id before b-id.
    const QList<Entry> ordered = IntegrationsCatalog::ordered({
        entry("zeta", "zebra"), entry("linear", "Linear"), entry("b-id", "Apple"), entry("slack", "Slack"),
        entry("a-id", "apple"),
        entry("zeta", "Aardvark"), // replaces the first zeta at its place, then sorts by its own name
    });
    EXPECT_EQ(idsOf(ordered), (QStringList{"slack", "linear", "zeta", "a-id", "b-id"}));
    EXPECT_EQ(ordered[2].displayName, QStringLiteral("Aardvark"));
    EXPECT_EQ(idsOf(IntegrationsCatalog::ordered(IntegrationsCatalog::fallback())),
              (QStringList{"slack", "google", "microsoft", "linear"}));
}

TEST(IntegrationsCatalogTest, ColoursNamesAndMonograms)
{
    // Anything other than # and six hex digits gives the grey 0x4A4A4A. A leading space is
    // accepted but a trailing newline is not, so the two cases must stay apart.
    const struct
    {
        const char *text;
        quint32 rgb;
    } colours[] = {{"#0f6cbd", 0x0F6CBD}, {" #FFFFFF", 0xFFFFFF},  {"#abc", 0x4A4A4A}, {"0F6CBD", 0x4A4A4A},
                   {"#0F6CBZ", 0x4A4A4A}, {"#0F6CBD\n", 0x4A4A4A}, {"", 0x4A4A4A}};
    for (const auto &row : colours)
        EXPECT_EQ(IntegrationsCatalog::color(QString::fromUtf8(row.text)), row.rgb) << row.text;
    EXPECT_EQ(IntegrationsCatalog::normalizedHex(QJsonValue(7)), std::nullopt);

    // Runs of separators count as one and those at the end vanish: "a__b-" gives "A B", and "--"
    // leaves nothing.
    const std::pair<const char *, const char *> names[]
        = {{"notion", "Notion"}, {"google-workspace", "Google Workspace"}, {"a__b-", "A B"}, {"--", ""}, {"", ""}};
    for (const auto &[id, name] : names)
        EXPECT_EQ(IntegrationsCatalog::defaultDisplayName(QString::fromUtf8(id)), QString::fromUtf8(name)) << id;

    // The letter comes from the trimmed display name, then from the id if the name is empty, and
    // is empty if both are.
    const struct
    {
        Entry entry;
        const char *monogram;
    } monograms[] = {{{"notion", " notion", {}, true, false, {}, false}, "N"},
                     {{"x-id", "", {}, true, false, {}, false}, "X"},
                     {{"", "", {}, true, false, {}, false}, ""}};
    for (const auto &row : monograms)
        EXPECT_EQ(row.entry.monogram(), QString::fromUtf8(row.monogram)) << row.entry.id.toStdString();
}

// A fetch whose answers the test sets; each call waits until the test releases it.
struct ScriptedFetch
{
    std::deque<std::optional<QByteArray>> answers; // none: the fetch fails
    int calls = 0;
    // Once completed it stays open, so a single complete() serves all later calls.
    Completion<bool> gate;
};

// The task keeps only the pointer, so the ScriptedFetch must outlive every call made on it.
QCoro::Task<QByteArray> fetchFrom(ScriptedFetch *fetch)
{
    // Counted before the wait, so a test can see how many requests began while the gate is still
    // shut.
    ++fetch->calls;
    co_await fetch->gate.wait();
    // Needs one queued answer per call, since front() on an empty deque is undefined. The answer
    // is copied out before the pop destroys it.
    std::optional<QByteArray> next = fetch->answers.front();
    fetch->answers.pop_front();
    if (!next)
        throw std::runtime_error("offline");
    co_return *next;
}

TEST(IntegrationsCatalogStoreTest, StartsFromTheCopyOrTheBuiltInsAndKeepsOnlyUsableAnswers)
{
    test::ScopedTempDefaults defaults;
    ScriptedFetch fetch;
    fetch.gate.complete(true);
    const auto make = [&] {
        ScriptedFetch *f = &fetch;
        return std::make_unique<IntegrationsCatalogStore>(defaults.store(), [f] { return fetchFrom(f); });
    };
    auto store = make();
    EXPECT_EQ(idsOf(store->entries()), (QStringList{"slack", "google", "microsoft", "linear"}));
    EXPECT_FALSE(store->loadedFromServer());

    const QByteArray good = answer({QJsonObject{{"id", "notion"}}, QJsonObject{{"id", "linear"}},
                                    QJsonObject{{"id", "attio"}}, QJsonObject{{"id", "slack"}}});
    // Refreshes use these in order: a failed fetch, an empty list, unreadable bytes, then a good
    // answer. The first three must neither mark the store as loaded nor write a copy.
    fetch.answers = {std::nullopt, QByteArray(R"({"providers":[]})"), QByteArray("oops"), good};
    for (int i = 0; i < 3; ++i)
        test::waitForTask(store->refresh());
    EXPECT_FALSE(store->loadedFromServer());
    EXPECT_FALSE(defaults.store().data(IntegrationsCatalog::defaultsKey));
    test::waitForTask(store->refresh());
    EXPECT_TRUE(store->loadedFromServer());
    EXPECT_EQ(idsOf(store->entries()), (QStringList{"slack", "linear", "attio", "notion"}));
    // The copy is the server's bytes as received, not a re-encoding of the decoded entries.
    EXPECT_EQ(defaults.store().data(IntegrationsCatalog::defaultsKey), good);

    // A new store starts from the kept copy; one that no longer reads gives the built-ins.
    EXPECT_EQ(idsOf(make()->entries()), (QStringList{"slack", "linear", "attio", "notion"}));
    defaults.store().setData(IntegrationsCatalog::defaultsKey, "not json");
    EXPECT_EQ(make()->entries(), IntegrationsCatalog::ordered(IntegrationsCatalog::fallback()));
}

TEST(IntegrationsCatalogStoreTest, RefreshesMadeMeanwhileShareOneRequest)
{
    test::ScopedTempDefaults defaults;
    ScriptedFetch fetch;
    fetch.answers = {answer({QJsonObject{{"id", "attio"}}})};
    ScriptedFetch *f = &fetch;
    IntegrationsCatalogStore store(defaults.store(), [f] { return fetchFrom(f); });
    bool first = false;
    bool second = false;
    // The gate is still shut, so the first refresh is in flight when the second begins. The second
    // must join it, as one answer is queued.
    auto a = test::markDone(store.refresh(), first);
    auto b = test::markDone(store.refresh(), second);
    EXPECT_EQ(fetch.calls, 1);
    fetch.gate.complete(true);
    while (!first || !second)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(fetch.calls, 1);
    EXPECT_EQ(idsOf(store.entries()), QStringList{"attio"});
}

} // namespace
} // namespace quillstead
