/*
 * Starts the development backend inside the test and checks over HTTP that the figures of the
 * memory summary equal counts taken from the full memory list. The list is fetched first and
 * counted here, then the summary is compared with those counts. The seen request comes last
 * because it changes the backend's state: the count of new facts drops to zero while the weekly
 * one stays.
 */
#include "tools/devbackend/MemoryRoutes.h"
#include "tools/devbackend/DevBackend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>

using namespace quillstead;

namespace {

QJsonObject read(httplib::Client &client, const char *path)
{
    // A request that got no answer gives an empty result, so the check and the return both test it
    // before reading the body; the caller then gets an empty object.
    const httplib::Result answer = client.Get(path, {{"Authorization", "Bearer dev-token"}});
    EXPECT_TRUE(answer && answer->status == 200) << path;
    return answer ? QJsonDocument::fromJson(QByteArray::fromStdString(answer->body)).object() : QJsonObject();
}

// Takes a plain function pointer, so a lambda passed here must capture nothing.
qsizetype countOf(const QJsonArray &list, bool (*counts)(const QJsonObject &))
{
    return std::count_if(list.begin(), list.end(),
                         [counts](const QJsonValue &item) { return counts(item.toObject()); });
}

// The sidebar's digest reads the summary and the memory settings read the list: their figures agree.
TEST(MemoryRoutesTest, TheSummaryCountsWhatTheListHolds)
{
    devbackend::DevBackend backend;
    ASSERT_TRUE(backend.start());
    httplib::Client client("127.0.0.1", backend.port());
    const QJsonObject memory = read(client, "/v1/user/memory");
    const QJsonArray facts = memory.value(u"facts").toArray();
    const QJsonArray terms = memory.value(u"learned_terms").toArray();
    const qsizetype fresh = countOf(facts, [](const QJsonObject &fact) { return fact.value(u"is_new").toBool(); });
    const qsizetype names
        = countOf(terms, [](const QJsonObject &term) { return term.value(u"kind").toString() == u"name"; });
    // With no new fact the zero expected after the seen request would hold even if that request
    // did nothing.
    ASSERT_GT(fresh, 0) << "nothing new to count";

    const QJsonObject summary = read(client, "/v1/user/memory/summary");
    EXPECT_EQ(summary.value(u"learned_facts").toInteger(), facts.size());
    EXPECT_EQ(summary.value(u"learned_this_week").toInteger(), fresh);
    EXPECT_EQ(summary.value(u"new_since_seen").toInteger(), fresh);
    EXPECT_EQ(summary.value(u"names_spelled").toInteger(), names);
    // Names and other terms split the list without overlap: of 5 terms with 2 names, the summary
    // must say 2 and 3.
    EXPECT_EQ(summary.value(u"terms_learned").toInteger(), terms.size() - names);

    // Seen in the settings: still learned this week, no longer new since.
    ASSERT_EQ(
        client.Post("/v1/user/memory/seen", {{"Authorization", "Bearer dev-token"}}, "{}", "application/json")->status,
        200);
    const QJsonObject seen = read(client, "/v1/user/memory/summary");
    EXPECT_EQ(seen.value(u"learned_this_week").toInteger(), fresh);
    EXPECT_EQ(seen.value(u"new_since_seen").toInteger(), 0);
}

} // namespace
