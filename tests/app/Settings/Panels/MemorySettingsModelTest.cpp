/*
 * Tests the memory tab's model without widgets or network. FakeMemoryCalls stands in for the
 * backend: it records sent calls and analytics events, answers from scripts, and parks the calls
 * named in held until release. Without held, a call finishes before the model's method returns, so
 * results are checked on the next line. Tests load a model, act on it, and compare its state with
 * what the fake recorded; most sent lists are read with mid to skip the load's own calls.
 */
#include "app/Settings/Panels/MemorySettingsModel.h"
#include "tests/support/FakeMemoryCalls.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace quillstead {
namespace {

using Answer = test::FakeMemoryCalls::Answer;
using Phase = MemorySettingsModel::Phase;

using test::learnedFact;

LearnedTerm term(const QString &text, const QString &kind)
{
    return LearnedTerm{text, kind, std::nullopt};
}

// The ids in the model's order, so one comparison shows both what is left and that the order was
// kept.
QStringList factIds(const MemorySettingsModel &model)
{
    QStringList ids;
    for (const LearnedFact &f : model.memory().facts)
        ids << f.id;
    return ids;
}

// The fake outlives each model and keeps its sent calls and events. Tests that load several times
// clear the events or account for the earlier ones.
class MemorySettingsModelTest : public ::testing::Test
{
protected:
    MemorySettingsModelTest()
    {
        fake.memory.facts
            = {learnedFact("f1", "people", "Works with Ana", true), learnedFact("f2", "hobbies", "Climbs on Sundays"),
               learnedFact("f3", "projects", "Ships the launch")};
        // "Ana" is listed twice on purpose: removal is by text, so one call has to drop both
        // entries.
        fake.memory.learnedTerms = {term("Ana", "name"), term("K8s", "term"), term("Ana", "name")};
    }
    // emplace destroys any earlier model, so an open editor or an error line does not carry over.
    // To reload a model with its state, tests call load on it directly.
    MemorySettingsModel &loaded(MemoryViewSource source = MemoryViewSource::settings)
    {
        model.emplace(source, fake.calls());
        model->load();
        return *model;
    }

    test::FakeMemoryCalls fake;
    std::optional<MemorySettingsModel> model;
};

TEST_F(MemorySettingsModelTest, LoadReportsTheViewMarksSeenAndReadsTheConsent)
{
    // Parking the fetch makes the loading phase observable; without it, load would already be over
    // when it returned.
    fake.held = {QStringLiteral("fetch")};
    model.emplace(MemoryViewSource::digest, fake.calls());
    model->load();
    EXPECT_EQ(model->phase(), Phase::loading);
    fake.release();
    EXPECT_EQ(model->phase(), Phase::loaded);
    EXPECT_EQ(model->memory(), fake.memory);
    // The seen mark is sent after the fetch. Reading the consent adds no entry, which is why later
    // tests skip exactly two.
    EXPECT_EQ(fake.sent, (QStringList{"fetch", "seen"}));
    EXPECT_EQ(fake.seenMarks, 1);
    EXPECT_EQ(model->gatherEnabled(), true);
    ASSERT_EQ(fake.events.size(), 1);
    EXPECT_EQ(fake.events[0].first, QStringLiteral("learned_memory_viewed"));
    // Three facts were loaded and f1 alone was built with the new flag, hence 3 and 1. The source
    // is the one given to the constructor.
    EXPECT_EQ(fake.events[0].second,
              (AnalyticsProperties{{"source", "digest"}, {"fact_count", 3}, {"new_count", 1}, {"names_spelled", 2}}));
    EXPECT_EQ(model->headerTitle(), QStringLiteral("Ondi has learned 3 things about how you work"));
}

TEST_F(MemorySettingsModelTest, FailedFetchAndFailedSeenMark)
{
    // The failed fetch stops the load before the seen mark, so the dropped answer stays scripted
    // and meets the second load.
    fake.script(QStringLiteral("fetch"), {Answer::http(500)});
    fake.script(QStringLiteral("seen"), {Answer::dropped()});
    loaded();
    EXPECT_EQ(model->phase(), Phase::failed);
    EXPECT_TRUE(fake.events.isEmpty());
    EXPECT_EQ(model->gatherEnabled(), std::nullopt);

    model->load(); // "Try again"
    EXPECT_EQ(model->phase(), Phase::loaded);
    // One event after two loads: the failed one reported no view.
    EXPECT_EQ(fake.events.size(), 1);
    EXPECT_EQ(fake.seenMarks, 0); // the digest keeps its count
}

TEST_F(MemorySettingsModelTest, EditChecksTheDraftAndTakesTheServersText)
{
    loaded();
    model->startEdit(QStringLiteral("f3"));
    EXPECT_EQ(model->draft(), QStringLiteral("Ships the launch"));
    // The draft is compared without its outer whitespace, so padding alone is no change and cannot
    // be saved, yet shows no message. Whitespace alone counts as empty. The long draft has 281
    // characters, one over the limit of 280.
    const struct
    {
        const char *name;
        QString draft;
        bool canSave;
        std::optional<QString> message;
    } rows[] = {
        {"unchanged", QStringLiteral("Ships the launch"), false, std::nullopt},
        {"only padded", QStringLiteral("  Ships the launch \n"), false, std::nullopt},
        {"blank", QStringLiteral(" \n "), false, QStringLiteral("Can't be empty.")},
        {"too long", QString(281, u'x'), false, QStringLiteral("Keep it under 280 characters.")},
        {"changed", QStringLiteral(" Ships the Q3 launch "), true, std::nullopt},
    };
    for (const auto &row : rows) {
        model->setDraft(row.draft);
        EXPECT_EQ(model->canSave(), row.canSave) << row.name;
        EXPECT_EQ(model->draftValidation().message(), row.message) << row.name;
    }

    // The reply ends with a full stop that the draft lacks, so the check below can tell the
    // server's text from the typed one.
    fake.editedText = QStringLiteral("Ships the Q3 launch.");
    fake.held = {QStringLiteral("edit")};
    model->save();
    EXPECT_EQ(model->busyId(), QStringLiteral("f3"));
    // The draft is still a valid change; being busy is what blocks a second save.
    EXPECT_FALSE(model->canSave());
    model->removeTerm(QStringLiteral("K8s")); // blocked while busy
    fake.release();
    // The text went out trimmed. The single entry also proves that the term removal was dropped
    // and not queued.
    EXPECT_EQ(fake.sent.mid(2), (QStringList{"edit f3 Ships the Q3 launch"}));
    EXPECT_EQ(model->memory().facts[2].text, QStringLiteral("Ships the Q3 launch."));
    EXPECT_EQ(model->memory().facts[2].upd, QStringLiteral("2026-05-05T10:00:00Z"));
    EXPECT_EQ(model->editingId(), std::nullopt);
    EXPECT_EQ(model->busyId(), std::nullopt);
    EXPECT_EQ(fake.events.last().second, (AnalyticsProperties{{"action", "edit"}, {"category", "projects"}}));
}

TEST_F(MemorySettingsModelTest, FailuresOfEachItemCall)
{
    // Expected outcome of one answer. facts holds the ids left afterwards; the save loop reads
    // editorOpen, and the delete loop reads reported, which means an event beyond the view.
    struct Row
    {
        const char *name;
        Answer answer;
        QStringList facts;
        std::optional<QString> error;
        bool editorOpen;
        bool reported;
    };
    const Row saves[] = {
        {"save gone", Answer::http(404), {"f1", "f3"}, MemorySettingsModel::alreadyRemovedText, false, false},
        {"save refused", Answer::http(500), {"f1", "f2", "f3"}, MemorySettingsModel::saveFailedText, true, false},
        {"save dropped", Answer::dropped(), {"f1", "f2", "f3"}, MemorySettingsModel::saveFailedText, true, false},
    };
    for (const Row &row : saves) {
        // The fake is shared by all rows, so its events are cleared to make the counts below those
        // of one row.
        fake.events.clear();
        fake.script(QStringLiteral("edit"), {row.answer});
        loaded();
        model->startEdit(QStringLiteral("f2"));
        model->setDraft(QStringLiteral("Climbs"));
        model->save();
        EXPECT_EQ(factIds(*model), row.facts) << row.name;
        EXPECT_EQ(model->errorText(), row.error) << row.name;
        // A 404 closes the editor because its fact is gone. After a refusal or a dropped
        // connection it stays open, so the typed text is not lost.
        EXPECT_EQ(model->editingId().has_value(), row.editorOpen) << row.name;
        EXPECT_EQ(fake.events.size(), 1) << row.name; // the view only
    }

    const Row deletes[] = {
        {"delete ok", Answer::ok(), {"f1", "f3"}, std::nullopt, false, true},
        {"delete gone", Answer::http(404), {"f1", "f3"}, std::nullopt, false, false},
        {"delete dropped", Answer::dropped(), {"f1", "f2", "f3"}, MemorySettingsModel::deleteFailedText, false, false},
    };
    for (const Row &row : deletes) {
        fake.events.clear();
        fake.script(QStringLiteral("delete"), {row.answer});
        loaded();
        // Deleting takes two steps: askDelete records the fact as pending, and confirmDelete sends
        // the call and clears the pending id, whether or not the call succeeds.
        model->askDelete(QStringLiteral("f2"));
        ASSERT_TRUE(model->pendingDelete()) << row.name;
        model->confirmDelete();
        EXPECT_EQ(model->pendingDelete(), std::nullopt) << row.name;
        EXPECT_EQ(factIds(*model), row.facts) << row.name;
        EXPECT_EQ(model->errorText(), row.error) << row.name;
        // Two events are the view and the delete. A 404 removes the fact just as a success does,
        // but is not reported, since this call deleted nothing.
        EXPECT_EQ(fake.events.size(), row.reported ? 2 : 1) << row.name;
        if (row.reported) { // an unknown category is reported as other
            EXPECT_EQ(fake.events.last().second, (AnalyticsProperties{{"action", "delete"}, {"category", "other"}}));
        }
    }
}

TEST_F(MemorySettingsModelTest, TermRemovalDropsEveryEqualEntry)
{
    // Of three entries, removing "Ana" leaves 1 and removing "K8s" leaves 2; a dropped call leaves
    // all 3. kind is set where a removal event is expected, so a 404 removes without reporting.
    const struct
    {
        const char *name;
        Answer answer;
        QString term;
        qsizetype left;
        std::optional<QString> error;
        std::optional<QString> kind;
    } rows[] = {
        {"name removed", Answer::ok(), "Ana", 1, std::nullopt, QStringLiteral("name")},
        {"term removed", Answer::ok(), "K8s", 2, std::nullopt, QStringLiteral("term")},
        {"already gone", Answer::http(404), "Ana", 1, std::nullopt, std::nullopt},
        {"network", Answer::dropped(), "Ana", 3, MemorySettingsModel::removeFailedText, std::nullopt},
    };
    for (const auto &row : rows) {
        fake.events.clear();
        fake.script(QStringLiteral("removeTerm"), {row.answer});
        loaded();
        // Held after the load, so that the model can be seen while the removal is under way.
        fake.held = {QStringLiteral("removeTerm")};
        model->removeTerm(row.term);
        // The prefix marks the busy id as a term's; a busy fact is given by its bare id.
        EXPECT_EQ(model->busyId(), QStringLiteral("term:") + row.term) << row.name;
        model->startEdit(QStringLiteral("f1")); // blocked while busy
        EXPECT_EQ(model->editingId(), std::nullopt) << row.name;
        fake.held.clear();
        fake.release();
        EXPECT_EQ(model->memory().learnedTerms.size(), row.left) << row.name;
        EXPECT_EQ(model->errorText(), row.error) << row.name;
        EXPECT_EQ(model->busyId(), std::nullopt) << row.name;
        if (row.kind) {
            EXPECT_EQ(fake.events.last(),
                      (std::pair<QString, AnalyticsProperties>{"learned_term_removed", {{"kind", *row.kind}}}))
                << row.name;
        } else {
            EXPECT_EQ(fake.events.size(), 1) << row.name;
        }
    }
}

TEST_F(MemorySettingsModelTest, ReloadKeepsTheEditorAndTheErrorLine)
{
    fake.script(QStringLiteral("delete"), {Answer::dropped()});
    loaded();
    model->startEdit(QStringLiteral("f3"));
    model->setDraft(QStringLiteral("typed"));
    model->askDelete(QStringLiteral("f1"));
    model->confirmDelete();
    EXPECT_EQ(model->editingId(), QStringLiteral("f3")); // a delete leaves another fact's editor open
    // Loads the same model again; the loaded helper would replace it and lose the state under
    // test.
    model->load();
    EXPECT_EQ(model->phase(), Phase::loaded);
    EXPECT_EQ(model->editingId(), QStringLiteral("f3"));
    EXPECT_EQ(model->draft(), QStringLiteral("typed"));
    EXPECT_EQ(model->errorText(), MemorySettingsModel::deleteFailedText);
    model->startEdit(QStringLiteral("f1")); // the next edit action clears it
    EXPECT_EQ(model->errorText(), std::nullopt);
    // Starting another edit replaces the unsaved "typed" with the text of f1.
    EXPECT_EQ(model->draft(), QStringLiteral("Works with Ana"));
}

// The switch shows the newest choice at once, while at most one write is under way. When a write
// ends, the newest choice is compared with the stored value and sent only if they differ. A
// refusal with nothing left to send puts the switch back to the stored value.
TEST_F(MemorySettingsModelTest, ConsentChangesAreSerialisedAndTheLastWins)
{
    fake.gatherEnabled = false;
    loaded();
    EXPECT_EQ(model->gatherEnabled(), false);

    // on, off, on while the first write is under way: two writes, the last choice sent last.
    fake.held = {QStringLiteral("setGather")};
    model->setGatherEnabled(true);
    model->setGatherEnabled(false);
    model->setGatherEnabled(true);
    EXPECT_EQ(model->gatherEnabled(), true);
    EXPECT_EQ(fake.sent.mid(2), (QStringList{"setGather true"}));
    fake.release(); // the first stored; the queued "on" equals it, so nothing more is sent
    EXPECT_EQ(fake.sent.mid(2), (QStringList{"setGather true"}));
    EXPECT_EQ(model->gatherEnabled(), true);

    // off is refused while a newer on waits: the on is sent, refused too, and the switch returns to on.
    fake.script(QStringLiteral("setGather"), {Answer::http(500), Answer::http(500)});
    // held still names setGather, so every write here waits for its own release. The first off
    // goes out at once, and the on and the second off change just the waiting choice.
    model->setGatherEnabled(false);
    model->setGatherEnabled(true);
    model->setGatherEnabled(false);
    fake.release();
    EXPECT_EQ(model->gatherEnabled(), false); // the queued off differs from the stored on: sent
    fake.release();
    // Skips the two load calls and the earlier "setGather true". The on in the middle was never
    // sent, as a newer choice replaced it.
    EXPECT_EQ(fake.sent.mid(3), (QStringList{"setGather false", "setGather false"}));
    // Both writes were refused, so the stored value is still the on from the first part of the
    // test.
    EXPECT_EQ(model->gatherEnabled(), true);
    EXPECT_EQ(model->gatherError(), MemorySettingsModel::consentFailedText);

    // A later change clears the line.
    fake.held.clear();
    model->setGatherEnabled(false);
    EXPECT_EQ(model->gatherError(), std::nullopt);
    EXPECT_EQ(model->gatherEnabled(), false);
}

TEST_F(MemorySettingsModelTest, UnknownConsentCannotChangeOrReadNow)
{
    // An empty consent means that its value is not known. The model then ignores a change of the
    // switch and a request to read now, and the sent list shows no write.
    fake.gatherEnabled = std::nullopt;
    loaded();
    model->setGatherEnabled(false);
    model->readNow();
    EXPECT_EQ(model->gatherEnabled(), std::nullopt);
    EXPECT_EQ(fake.readNows, 0);
    EXPECT_EQ(fake.sent, (QStringList{"fetch", "seen"}));

    fake.gatherEnabled = true;
    loaded();
    // Two requests in a row both count: reading now is not limited to once.
    model->readNow();
    model->readNow();
    EXPECT_EQ(fake.readNows, 2);
}

} // namespace
} // namespace quillstead
