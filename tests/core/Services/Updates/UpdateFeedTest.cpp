/*
 * Checks UpdateFeedRules in its two steps: parse turns the feed's JSON into a list of releases or
 * nothing, and newest picks from such a list the highest build above the current one.
 */
#include "core/Services/Updates/UpdateFeed.h"

#include <gtest/gtest.h>

using namespace quillstead;

TEST(UpdateFeed, PicksTheHighestNewerBuild)
{
    const auto releases = UpdateFeedRules::parse(R"({"releases":[
        {"version":"0.3.0","build":"9","url":"https://dl.example/0.3.0"},
        {"version":"0.5.0","build":"12","url":"https://dl.example/0.5.0","notes":"x"},
        {"version":"0.4.0","build":"10","url":"https://dl.example/0.4.0"}]})");
    ASSERT_TRUE(releases);
    ASSERT_EQ(releases->size(), 3);
    // The winner sits in the middle of the feed, so taking the first or last entry would fail;
    // compared as text, "9" would also beat "12".
    EXPECT_EQ(UpdateFeedRules::newest(*releases, QStringLiteral("9"))->version, QStringLiteral("0.5.0"));
    // An equal build is not newer, and a current build that is no number yields no release.
    EXPECT_FALSE(UpdateFeedRules::newest(*releases, QStringLiteral("12")));
    EXPECT_FALSE(UpdateFeedRules::newest(*releases, QStringLiteral("?")));
    // Dotted builds compare part by part, not as text.
    const QList<UpdateRelease> dotted{{QStringLiteral("a"), QStringLiteral("1.10"), QUrl()},
                                      {QStringLiteral("b"), QStringLiteral("1.9"), QUrl()}};
    EXPECT_EQ(UpdateFeedRules::newest(dotted, QStringLiteral("1.2"))->version, QStringLiteral("a"));
}

TEST(UpdateFeed, ADamagedFeedFailsWhole)
{
    // Each row breaks one thing, and each must both fail and fill in the error text.
    const struct
    {
        const char *name;
        QByteArray json;
    } rows[] = {
        {"noReleases", "{}"},
        {"missingUrl", R"({"releases":[{"version":"1","build":"2"}]})"},
        {"buildWithLetters", R"({"releases":[{"version":"1","build":"2b","url":"https://x.example"}]})"},
        {"fileUrl", R"({"releases":[{"version":"1","build":"2","url":"file:///etc/passwd"}]})"},
        {"entryNotObject", R"({"releases":[1]})"},
        {"notJson", "<rss/>"},
    };
    for (const auto &row : rows) {
        QString error;
        EXPECT_FALSE(UpdateFeedRules::parse(row.json, &error)) << row.name;
        EXPECT_FALSE(error.isEmpty()) << row.name;
    }
}
