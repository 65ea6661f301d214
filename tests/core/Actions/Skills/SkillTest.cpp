#include "core/Actions/Skills/EnableableSkill.h"
#include "core/Actions/Skills/HelpersPartition.h"
#include "core/Actions/Skills/SkillsServices.h"
#include "core/Actions/Skills/SuggestedAutomations.h"
#include "tests/support/QtPrinters.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

TEST(SkillTriggersTest, TheScheduleMarkerIsACaseSensitivePrefix)
{
    const struct
    {
        const char *name;
        QStringList triggers;
        std::optional<QString> jobId;
    } rows[] = {
        {"no triggers", {}, std::nullopt},
        {"phrases only", {"report", "weekly"}, std::nullopt},
        {"a job", {"report", "cron_job:j1"}, QStringLiteral("j1")},
        {"the prefix alone", {"cron_job:"}, QString()},
        {"capital C", {"Cron_job:j1"}, std::nullopt},
        {"a leading blank", {" cron_job:j1"}, std::nullopt},
        {"the first of two", {"cron_job:j1", "cron_job:j2"}, QStringLiteral("j1")},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(SkillTriggers::scheduledJobId(row.triggers), row.jobId) << row.name;
        EXPECT_EQ(SkillTriggers::isOnCall(row.triggers), !row.jobId.has_value()) << row.name;
    }
}

TEST(HelpersPartitionTest, ASuggestionIsOnCallWithoutAScheduleUnlessItIsTheDailyCatchup)
{
    const struct
    {
        const char *name;
        const char *id;
        std::optional<QString> defaultCron;
        bool onCall;
    } rows[] = {
        {"daily catch-up", "inbox-zero", std::nullopt, false},
        {"no schedule", "document-summarizer", std::nullopt, true},
        {"a schedule", "follow-up-engine", QStringLiteral("0 9 * * 1-5"), false},
        {"an empty schedule", "anything", QString(), false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(HelpersPartition::isOnCallSuggestion(QLatin1String(row.id), row.defaultCron), row.onCall) << row.name;

    QStringList onCall;
    for (const SuggestedAutomation &item : SuggestedAutomations::all()) {
        if (HelpersPartition::isOnCallSuggestion(item.id(), item.defaultCron()))
            onCall.append(item.id());
    }
    EXPECT_EQ(onCall, (QStringList{"document-summarizer", "calendar-assistant"}));
}

class Entry final : public EnableableSkill
{
public:
    QString id() const override { return QStringLiteral("inbox-zero"); }
    QString title() const override { return {}; }
    QString description() const override { return {}; }
    QString instructions() const override { return {}; }
    std::optional<QString> defaultCron() const override { return std::nullopt; }
    std::optional<QString> cronPrompt() const override { return std::nullopt; }
};

TEST(SkillTest, TheStarterMarkerMatchesOnlyExactly)
{
    const QString marker = Entry().triggerMarker();
    EXPECT_EQ(marker, QStringLiteral("suggestion:inbox-zero"));
    EXPECT_FALSE((QStringList{QStringLiteral("suggestion:inbox-zero ")}).contains(marker));
    EXPECT_FALSE((QStringList{QStringLiteral("Suggestion:inbox-zero")}).contains(marker));
}

TEST(SkillTest, EqualityAndHashCoverEveryField)
{
    const QDateTime now(QDate(2026, 5, 4), QTime(9, 0), Qt::UTC);
    const Skill made = Skill::makeNew(QStringLiteral("n"), QStringLiteral("d"), QStringLiteral("i"),
                                      {QStringLiteral("t")}, std::nullopt, now);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))
                    .match(made.id)
                    .hasMatch())
        << made.id.toStdString();
    EXPECT_EQ(made.useCount, 0);
    EXPECT_EQ(made.lastUsedAt, std::nullopt);
    EXPECT_EQ(made.createdAt, now);
    EXPECT_EQ(made.updatedAt, now);
    EXPECT_NE(Skill::makeNew({}, {}, {}, {}, std::nullopt, now).id, made.id);

    const struct
    {
        const char *name;
        void (*change)(Skill &);
    } rows[] = {
        {"use count", [](Skill &s) { s.useCount = 1; }},
        {"updated", [](Skill &s) { s.updatedAt = s.updatedAt.addMSecs(1); }},
        {"last use appears", [](Skill &s) { s.lastUsedAt = s.createdAt; }},
        {"session appears", [](Skill &s) { s.createdFromSessionId = QString(); }},
        {"triggers", [](Skill &s) { s.triggers.append(QStringLiteral("u")); }},
    };
    for (const auto &row : rows) {
        Skill changed = made;
        row.change(changed);
        EXPECT_NE(changed, made) << row.name;
        EXPECT_NE(qHash(changed), qHash(made)) << row.name;
    }
    const Skill copy = made;
    EXPECT_EQ(copy, made);
    EXPECT_EQ(qHash(copy), qHash(made));
}

} // namespace
} // namespace quillstead
