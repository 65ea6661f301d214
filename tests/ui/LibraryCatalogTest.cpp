/*
 * Checks how the library's categories and skills are derived: eleven categories built from
 * catalogue phrases, preceded by one that holds the suggested automations. The first tests pin the
 * text helpers that make ids and titles, and the later ones check the finished lists, the search
 * and the seed text. The expected lists rely on order, because ids of catalogue skills contain
 * their position in the category. A change to the helpers or to the order of the source therefore
 * shows up as changed ids or titles in several tests.
 */
#include "ui/LibraryCatalog.h"
#include "core/Actions/Skills/SuggestedAutomations.h"
#include "tests/support/QtPrinters.h"

#include <QSet>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

TEST(LibraryTest, SlugKeepsLettersAndNumbersWithOneHyphenPerGap)
{
    // Letters are lowercased and accents kept. A run of other characters becomes one hyphen, as ",
    // " and " & " do in the first row, and leaves nothing at either end. Text without letters or
    // digits gives an empty slug, not a lone hyphen.
    const std::vector<std::pair<QString, QString>> rows{
        {QStringLiteral("Sales, Revenue & Customer Success"), QStringLiteral("sales-revenue-customer-success")},
        {QStringLiteral("  --Data & Decision Support!! "), QStringLiteral("data-decision-support")},
        {QStringLiteral("& ** / --"), QString()},
        {QStringLiteral("24/7 Ops"), QStringLiteral("24-7-ops")},
        {QStringLiteral("Équipe Été"), QStringLiteral("équipe-été")},
        {QString(), QString()},
    };
    for (const auto &[text, expected] : rows)
        EXPECT_EQ(Library::slug(text), expected) << text.toStdString();
}

TEST(LibraryTest, ShortNameCutsAtTheFirstSeparatorOfTheList)
{
    // Separators are tried in the order " — ", ", ", " and ", and the first one present decides.
    // If enough text stands before it, that is the title: 17 characters do in "Summarize reports".
    // If too little does, as with "Triage" before " and ", the first five words are taken, and no
    // later separator is tried: "Build reports, forecasts" would be long enough before " and ",
    // but is not used. Without a separator the phrase stays whole, even at seven words.
    const std::vector<std::pair<QString, QString>> rows{
        // Exactly 13 characters before ", ": the first five words instead.
        {QStringLiteral("Build reports, forecasts and scenario models on demand"),
         QStringLiteral("Build reports, forecasts and scenario")},
        // ", " is tried before " and ", wherever each stands.
        {QStringLiteral("Research any topic and deliver clear, structured summaries"),
         QStringLiteral("Research any topic and deliver clear")},
        {QStringLiteral("Gather competitive intelligence on an ongoing basis"),
         QStringLiteral("Gather competitive intelligence on an ongoing basis")},
        {QStringLiteral("Summarize reports — flagging risks, opportunities and recommendations"),
         QStringLiteral("Summarize reports")},
        {QStringLiteral("Plan sprints – weekly"), QStringLiteral("Plan sprints – weekly")},
        {QStringLiteral("Triage and route IT support tickets automatically"),
         QStringLiteral("Triage and route IT support")},
        {QStringLiteral("Write feature briefs, requirements docs and go-to-market options"),
         QStringLiteral("Write feature briefs")},
        {QStringLiteral(" — "), QStringLiteral(" — ")},
    };
    for (const auto &[text, expected] : rows)
        EXPECT_EQ(Library::shortName(text), expected) << text.toStdString();
}

TEST(LibraryTest, AShownTitleIsTheWholePhraseOrSaysItIsCut)
{
    // The ellipsis marks a title that lost words of its phrase. A closing full stop is not a word,
    // so "Monitor trends." is shown without the stop and without an ellipsis.
    const std::vector<std::pair<QString, QString>> rows{
        {QStringLiteral("Answer complex questions with cited, reliable responses"),
         QStringLiteral("Answer complex questions with cited\u2026")},
        {QStringLiteral("Build reports, forecasts and scenario models on demand"),
         QStringLiteral("Build reports, forecasts and scenario\u2026")},
        {QStringLiteral("Gather competitive intelligence on an ongoing basis"),
         QStringLiteral("Gather competitive intelligence on an ongoing basis")},
        {QStringLiteral("Monitor trends."), QStringLiteral("Monitor trends")},
    };
    for (const auto &[phrase, shown] : rows) {
        // The title is the short name while summary and description both hold the full phrase,
        // which gives shownTitle() something to compare the title with.
        const LibrarySkill skill(QStringLiteral("x"), Library::shortName(phrase), phrase, phrase, QString(),
                                 AgentTile::cos, QString(), std::nullopt, std::nullopt);
        EXPECT_EQ(skill.shownTitle(), shown) << phrase.toStdString();
    }
    // The suggested automations have titles of their own, never a cut of their summary.
    for (const LibrarySkill &skill : Library::categories().first().skills)
        EXPECT_EQ(skill.shownTitle(), skill.skillTitle) << skill.skillTitle.toStdString();
}

TEST(LibraryTest, CategoriesAndSkillsAreDerivedFromTheTwoSources)
{
    struct Row
    {
        const char *id;
        const char *label;
        // Stored titles, without the ellipsis that shownTitle() adds to a cut one. Their order
        // matters, since the index is part of the skill id.
        std::vector<const char *> titles;
    };
    const std::vector<Row> rows{
        {"cat-productivity-communication",
         "Productivity & Communication",
         {"Draft, edit and polish emails", "Summarize reports", "Generate meeting agendas",
          "Write, proofread and rewrite content"}},
        {"cat-operations-automation",
         "Operations & Automation",
         {"Automate routine tasks", "Handle customer inquiries", "Process, classify and route documents",
          "Integrate seamlessly with your existing tools"}},
        {"cat-hr-people",
         "HR & People",
         {"Screen resumes", "Generate onboarding plans", "Draft and structure performance reviews",
          "Answer employee policy questions instantly"}},
        {"cat-finance-budgeting",
         "Finance & Budgeting",
         {"Process invoices", "Analyze budget variances", "Build financial models",
          "Generate board-ready financial summaries"}},
        {"cat-product-strategy",
         "Product & Strategy",
         {"Gather competitive intelligence on an ongoing basis", "Generate new product",
          "Prioritize your roadmap using structured analysis", "Write feature briefs", "Model scenarios"}},
        {"cat-it-security",
         "IT & Security",
         {"Triage and route IT support", "Summarize incidents", "Draft runbooks",
          "Maintain IT security through continuous monitoring", "Support audit preparation"}},
        {"cat-research-intelligence",
         "Research & Intelligence",
         {"Research any topic and deliver clear", "Compare options", "Monitor trends",
          "Answer complex questions with cited"}},
        {"cat-data-decision-support",
         "Data & Decision Support",
         {"Analyze performance", "Build reports, forecasts and scenario",
          "Translate findings into plain-language executive summaries", "Flag anomalies"}},
        {"cat-legal-compliance",
         "Legal & Compliance",
         {"Review contracts", "Summarize regulatory updates", "Draft policies", "Maintain audit trails"}},
        {"cat-sales-revenue-customer-success",
         "Sales, Revenue & Customer Success",
         {"Keep CRM records clean", "Score and prioritize leads based", "Draft personalized outreach",
          "Track pipeline activity", "Surface upsell", "Analyze customer sentiment across reviews",
          "Prepare and deliver quarterly business"}},
        {"cat-marketing-growth",
         "Marketing & Growth",
         {"Write marketing copy", "Create and schedule social media", "Draft, test and optimize paid",
          "Analyze campaign performance"}},
    };
    const auto &categories = Library::categories();
    // 1 recommended category and 11 from the catalogue. This must hold before the loop below
    // indexes up to 11.
    ASSERT_EQ(categories.size(), 12);
    EXPECT_EQ(categories[0].id, QStringLiteral("recommended"));
    EXPECT_EQ(categories[0].skills.size(), 7);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Shifted by one, because index 0 is the recommended category, which has no row in the
        // table.
        const LibraryCategory &category = categories[qsizetype(i) + 1];
        EXPECT_EQ(category.id, QString::fromUtf8(rows[i].id));
        EXPECT_EQ(category.label, QString::fromUtf8(rows[i].label));
        ASSERT_EQ(category.skills.size(), qsizetype(rows[i].titles.size())) << rows[i].id;
        for (std::size_t s = 0; s < rows[i].titles.size(); ++s) {
            const LibrarySkill &skill = category.skills[qsizetype(s)];
            EXPECT_EQ(skill.skillTitle, QString::fromUtf8(rows[i].titles[s])) << rows[i].id << " " << s;
            // mid(4) takes off "cat-", so the first skill of "cat-hr-people" is "lib-hr-people-0".
            // Moving a skill within its category changes its id.
            EXPECT_EQ(skill.skillId, QStringLiteral("lib-%1-%2").arg(QString::fromUtf8(rows[i].id).mid(4)).arg(s));
            // Catalogue skills have no schedule; a repeatable skill can be found among the
            // recommended ones alone.
            EXPECT_FALSE(skill.repeatable());
        }
    }
    const QList<LibrarySkill> all = Library::allSkills();
    // 49 catalogue skills and 7 recommended ones. The set below has to reach the same number,
    // which shows that the two kinds of id do not collide.
    EXPECT_EQ(all.size(), 56);
    QSet<QString> ids;
    for (const LibrarySkill &skill : all)
        ids.insert(skill.id());
    EXPECT_EQ(ids.size(), 56);

    // One skill followed through all its derived fields. Index 8 is the eighth catalogue category,
    // after the recommended one at 0. Its title is cut to five words while the summary keeps the
    // phrase, the instructions add a full stop, and the seed joins the stored title, without an
    // ellipsis, to the summary.
    const LibrarySkill &models = categories[8].skills[1];
    EXPECT_EQ(models.id(), QStringLiteral("lib-data-decision-support-1"));
    EXPECT_EQ(models.summary, QStringLiteral("Build reports, forecasts and scenario models on demand"));
    EXPECT_EQ(models.instructions(), QStringLiteral("Build reports, forecasts and scenario models on demand."));
    EXPECT_EQ(models.tile, AgentTile::target);
    EXPECT_EQ(models.icon, QStringLiteral("chart.bar.fill"));
    EXPECT_EQ(models.chiefOfStaffSeed(),
              QStringLiteral(
                  "Build reports, forecasts and scenario — Build reports, forecasts and scenario models on demand"));
}

TEST(LibraryTest, RecommendedSkillsAreTheSuggestedAutomations)
{
    const LibraryCategory &recommended = Library::categories()[0];
    // Id, tile and whether the skill can repeat, in the order shown. These ids are used as they
    // stand, without the "lib-" prefix and index of catalogue skills.
    const std::vector<std::tuple<const char *, AgentTile, bool>> rows{
        {"inbox-zero", AgentTile::inbox, false},         {"follow-up-engine", AgentTile::flag, true},
        {"thank-you-after-calls", AgentTile::doc, true}, {"meeting-brief", AgentTile::doc, true},
        {"document-summarizer", AgentTile::doc, false},  {"calendar-assistant", AgentTile::cal, false},
        {"opportunity-scout", AgentTile::target, true},
    };
    ASSERT_EQ(recommended.skills.size(), qsizetype(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto &[id, tile, repeatable] = rows[i];
        const LibrarySkill &skill = recommended.skills[qsizetype(i)];
        EXPECT_EQ(skill.id(), QString::fromLatin1(id));
        EXPECT_EQ(skill.tile, tile) << id;
        EXPECT_EQ(skill.repeatable(), repeatable) << id;
        // A cron prompt is present exactly when the skill is repeatable, so code that has checked
        // repeatable() can count on finding one for these skills.
        EXPECT_EQ(skill.cronPrompt().has_value(), repeatable) << id;
        EXPECT_EQ(skill.triggerMarker(), QStringLiteral("suggestion:") + QString::fromLatin1(id));
    }
    const LibrarySkill &scout = recommended.skills[6];
    // In cron notation this is 17:00 from Monday to Friday.
    EXPECT_EQ(scout.defaultCron(), QStringLiteral("0 17 * * 1-5"));
    EXPECT_EQ(
        scout.chiefOfStaffSeed(),
        QStringLiteral("Opportunity Scout — Use to scan the user's recent activity once a day and suggest a single "
                       "high-value automation they could save."));
    // cronPrompt() is an optional, and comparing it with a plain string also fails when it is
    // empty, so no separate check is needed.
    EXPECT_EQ(
        scout.cronPrompt(),
        QStringLiteral("Run the Opportunity Scout: review the user's recent activity and, ONLY if you find one "
                       "genuinely useful repetitive workflow, describe it and offer to save it as a skill (and "
                       "schedule if recurring) via save_skill_offer. If nothing clears the bar, output nothing."));
    // Read from the source list instead of through the library.
    const auto thanks = SuggestedAutomations::all()[2].cronPrompt();
    // Stops the test here if there is no prompt, since the next line dereferences the optional.
    ASSERT_TRUE(thanks);
    EXPECT_TRUE(thanks->contains(QStringLiteral("\"body\":\"Hi Renko,\\n\\n...\"}</email_draft>. If there are NO")));
}

TEST(LibraryTest, SearchLooksAtTitleSummaryAndDescriptionOnly)
{
    const QList<LibrarySkill> all = Library::allSkills();
    // Returns ids in library order, so two results are equal only if they hold the same skills in
    // the same order.
    const auto found = [&all](const QString &query) {
        QStringList ids;
        for (const LibrarySkill &skill : all) {
            if (Library::matches(skill, query))
                ids.append(skill.id());
        }
        return ids;
    };
    // A query of blanks is trimmed to empty and matches everything, so an untouched search field
    // filters nothing out.
    EXPECT_EQ(found(QStringLiteral("   ")).size(), all.size());
    const QStringList summarize = found(QStringLiteral("summarize"));
    // Same result as the plain query: surrounding whitespace and letter case are both ignored.
    EXPECT_EQ(found(QStringLiteral("  SUMMARIZE\n")), summarize);
    EXPECT_TRUE(summarize.contains(QStringLiteral("lib-productivity-communication-1")));
    // Matched inside a longer word: "summarize" is found as a part, not as a whole word.
    EXPECT_TRUE(summarize.contains(QStringLiteral("document-summarizer")));
    // "save_skill_offer" stands only in the instructions and cron prompt of a skill.
    EXPECT_TRUE(found(QStringLiteral("save_skill_offer")).isEmpty());
}

TEST(LibraryTest, SeedFallsBackToTheSummaryThenTheTitle)
{
    // One skill is changed step by step, so the order of the checks matters: first a blank
    // description, then none, then a blank summary as well.
    LibrarySkill skill(QStringLiteral("x"), QStringLiteral("Title"), QStringLiteral(" Summary "), QStringLiteral(" \n"),
                       QString(), AgentTile::doc, QString(), std::nullopt, std::nullopt);
    // A blank but non-empty description is used, trimmed, so only the title remains.
    EXPECT_EQ(skill.chiefOfStaffSeed(), QStringLiteral("Title"));
    // Only a truly empty description lets the summary take its place. The summary is trimmed, so "
    // Summary " gives "Title — Summary".
    skill.skillDescription.clear();
    EXPECT_EQ(skill.chiefOfStaffSeed(), QStringLiteral("Title — Summary"));
    skill.summary = QStringLiteral("  ");
    // With nothing left after trimming, the dash is left out too, and the seed is the bare title.
    EXPECT_EQ(skill.chiefOfStaffSeed(), QStringLiteral("Title"));
}

} // namespace
} // namespace quillstead
