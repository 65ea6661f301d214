/*
 * Checks the panel where a chat model and a background model are chosen, against a fake settings
 * model that records the picks it receives. Panel joins the two: a test sets the roster and the
 * stored choices, calls open() and waits with loaded(), because the roster arrives through the
 * event loop. The helpers turn radio rows into plain lists, so a whole group is compared at once.
 * The chat group starts with a Default row, so a model sits one index later there than in the
 * background group.
 */
#include "app/Settings/Panels/ModelSettingsPanel.h"
#include "app/Main/Design/CardButton.h"
#include "app/Settings/SettingsRadioRow.h"
#include "app/Settings/SettingsSyncNote.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/FakeSettingsModels.h"
#include "tests/support/TempFixtures.h"
#include "ui/DesignTokens.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// The texts follow from the id, so expected values can be written down directly: a gives the name
// A and the subtitle "a in short".
ModelRosterEntry entry(const QString &id, qint64 sortOrder)
{
    return {id, id.toUpper(), id + QStringLiteral(" in short"), sortOrder, {1, 5}};
}

// The entries a and claude-sonnet-5 share the sort order 2, so their order in the result shows
// whether the sort is stable. The entry b comes second here but has the lowest number, so it must
// move to the front.
const QList<ModelRosterEntry> roster{entry(QStringLiteral("a"), 2), entry(QStringLiteral("b"), 1),
                                     entry(QStringLiteral("claude-sonnet-5"), 2)};

QStringList names(const QList<SettingsRadioRow *> &rows)
{
    QStringList list;
    for (SettingsRadioRow *row : rows)
        list << row->name();
    return list;
}

QList<bool> selection(const QList<SettingsRadioRow *> &rows)
{
    QList<bool> list;
    for (SettingsRadioRow *row : rows)
        list << row->isSelected();
    return list;
}

// What a screen reader hears of each row: a radio button, chosen or not.
QList<bool> spokenSelection(const QList<SettingsRadioRow *> &rows)
{
    QList<bool> list;
    for (SettingsRadioRow *row : rows) {
        // Asks the accessibility interface and not isSelected(), so a row that is chosen but
        // announced wrongly is caught. The state's flags are bit-fields, hence the conversion to
        // bool.
        QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(row);
        EXPECT_EQ(spoken->role(), QAccessible::RadioButton) << row->name().toStdString();
        EXPECT_TRUE(spoken->state().checkable) << row->name().toStdString();
        list << bool(spoken->state().checked);
    }
    return list;
}

// The model is declared before the widget built on it, so the widget is destroyed first.
struct Panel
{
    test::FakeModelSettings model;
    std::unique_ptr<ModelSettingsPanel> panel;

    void open()
    {
        panel = std::make_unique<ModelSettingsPanel>(model);
        panel->resize(560, 640);
        panel->show();
    }
    // Waits up to two seconds for a roster with models. An empty roster counts as not loaded, so
    // tests of that case have to wait in another way.
    bool loaded() const
    {
        return test::processEventsUntil([this] { return !panel->modelRoster().isEmpty(); }, 2000);
    }
    // The label is used without a null check, so it has to stay in the widget tree, hidden, after
    // loading.
    bool loadingShown() const { return panel->findChild<QLabel *>(QStringLiteral("modelRosterLoading"))->isVisible(); }
};

} // namespace

TEST(ModelSettingsPanel, SortsTheRosterStablyBySortOrder)
{
    QStringList ids;
    for (const ModelRosterEntry &e : ModelSettingsPanel::sortedRoster(roster))
        ids << e.id;
    EXPECT_EQ(ids, (QStringList{"b", "a", "claude-sonnet-5"}));
}

TEST(ModelSettingsPanel, ShowsLoadingUntilARosterWithModelsArrives)
{
    // A missing value is a failed fetch and an empty list is an answer without models. Both have
    // to leave the panel in its loading state.
    const struct
    {
        const char *name;
        std::optional<QList<ModelRosterEntry>> answer;
    } rows[] = {{"fails", std::nullopt}, {"empty", QList<ModelRosterEntry>()}};
    for (const auto &row : rows) {
        Panel p;
        p.model.roster = row.answer;
        p.open();
        // The condition never holds, so this simply runs events for 50 ms and gives a second fetch
        // or an early end of loading the chance to show up.
        test::processEventsUntil([&] { return false; }, 50);
        EXPECT_EQ(p.model.rosterFetches, 1) << row.name;
        EXPECT_TRUE(p.loadingShown()) << row.name << ": no error, no retry";
        EXPECT_TRUE(p.panel->chatRows().isEmpty()) << row.name;
    }

    Panel p;
    p.model.roster = roster;
    p.open();
    ASSERT_TRUE(p.loaded());
    EXPECT_FALSE(p.loadingShown());
    EXPECT_EQ(names(p.panel->chatRows()), (QStringList{"Default", "B", "A", "CLAUDE-SONNET-5"}));
    EXPECT_EQ(names(p.panel->backgroundRows()), (QStringList{"B", "A", "CLAUDE-SONNET-5"}));
    EXPECT_EQ(p.panel->chatRows()[1]->subtitle(), QStringLiteral("b in short"));
    EXPECT_EQ(p.model.rosterFetches, 1);
    EXPECT_TRUE(test::everyInteractiveWidgetIsNamed(p.panel.get()));
}

TEST(ModelSettingsPanel, SelectsTheStoredChoicesAndTheBackgroundDefault)
{
    // With nothing stored, chat marks Default and background marks claude-sonnet-5. If the roster
    // lacks that model, as in the last row, no background row is marked. A stored id that isn't in
    // the roster marks nothing either, so the panel doesn't pretend that another model was chosen.
    // Stored a is chat index 2, after Default and B.
    const struct
    {
        std::optional<QString> chat, catchup;
        QList<bool> chatSelected, backgroundSelected;
        QList<ModelRosterEntry> models = roster;
    } rows[] = {
        {std::nullopt, std::nullopt, {true, false, false, false}, {false, false, true}},
        {QStringLiteral("a"), QStringLiteral("b"), {false, false, true, false}, {true, false, false}},
        {QStringLiteral("gone"), QStringLiteral("gone"), {false, false, false, false}, {false, false, false}},
        {std::nullopt, std::nullopt, {true, false}, {false}, {entry(QStringLiteral("a"), 1)}},
    };
    for (const auto &row : rows) {
        Panel p;
        p.model.chat = row.chat;
        p.model.catchup = row.catchup;
        p.model.roster = row.models;
        p.open();
        ASSERT_TRUE(p.loaded());
        EXPECT_EQ(selection(p.panel->chatRows()), row.chatSelected) << row.chat.value_or("none").toStdString();
        EXPECT_EQ(selection(p.panel->backgroundRows()), row.backgroundSelected)
            << row.catchup.value_or("none").toStdString();
        EXPECT_EQ(spokenSelection(p.panel->chatRows()), row.chatSelected) << row.chat.value_or("none").toStdString();
        EXPECT_EQ(spokenSelection(p.panel->backgroundRows()), row.backgroundSelected)
            << row.catchup.value_or("none").toStdString();
        EXPECT_TRUE(p.model.chatPicks.isEmpty() && p.model.catchupPicks.isEmpty()) << "nothing written on its own";
    }
}

// Both groups offer the same models: each choice is heard inside a group named by its heading.
TEST(ModelSettingsPanel, EachGroupOfChoicesIsNamedByItsHeading)
{
    Panel p;
    p.model.roster = roster;
    p.open();
    ASSERT_TRUE(p.loaded());
    const struct
    {
        QList<SettingsRadioRow *> rows;
        QString heading;
    } groups[] = {
        {p.panel->chatRows(), QStringLiteral("CHAT")},
        {p.panel->backgroundRows(), QStringLiteral("BACKGROUND (CATCHUP & SCHEDULED RUNS)")},
    };
    for (const auto &group : groups) {
        ASSERT_FALSE(group.rows.isEmpty());
        // The group is reached as the accessible parent of a row, the way a screen reader finds
        // the heading to announce with it.
        QAccessibleInterface *parent = QAccessible::queryAccessibleInterface(group.rows.first())->parent();
        ASSERT_NE(parent, nullptr);
        EXPECT_EQ(parent->role(), QAccessible::Grouping) << group.heading.toStdString();
        EXPECT_EQ(parent->text(QAccessible::Name), group.heading);
    }
}

TEST(ModelSettingsPanel, APickSavesThatChoiceOnlyAndShowsAtOnce)
{
    Panel p;
    p.model.roster = roster;
    p.open();
    ASSERT_TRUE(p.loaded());
    // The rows are sorted b, a, claude-sonnet-5, so background index 1 is the model a.
    QTest::mouseClick(p.panel->backgroundRows()[1], Qt::LeftButton);
    EXPECT_EQ(p.model.catchupPicks, (QList<std::optional<QString>>{QStringLiteral("a")}));
    EXPECT_TRUE(p.model.chatPicks.isEmpty());
    EXPECT_EQ(selection(p.panel->backgroundRows()), (QList<bool>{false, true, false}));
    EXPECT_EQ(selection(p.panel->chatRows()), (QList<bool>{true, false, false, false}));

    // Chat index 1 is B and index 0 is Default, which is saved as no value. A click on a row that
    // is already chosen is saved as well, so three clicks give b, none, none.
    QTest::mouseClick(p.panel->chatRows()[1], Qt::LeftButton);
    QTest::mouseClick(p.panel->chatRows()[0], Qt::LeftButton);
    QTest::mouseClick(p.panel->chatRows()[0], Qt::LeftButton);
    EXPECT_EQ(p.model.chatPicks, (QList<std::optional<QString>>{QStringLiteral("b"), std::nullopt, std::nullopt}))
        << "picking Default again clears once more";
    EXPECT_EQ(p.model.catchupPicks.size(), 1);
    EXPECT_EQ(spokenSelection(p.panel->chatRows()), (QList<bool>{true, false, false, false}));
    EXPECT_EQ(spokenSelection(p.panel->backgroundRows()), (QList<bool>{false, true, false}));
}

TEST(ModelSettingsPanel, NotSavedLinePerChoiceAndALateRosterIsDropped)
{
    Panel p;
    p.model.roster = roster;
    p.open();
    ASSERT_TRUE(p.loaded());
    // The notes are told apart by their order among the children: chat first, background second.
    // Moving the groups in the panel would swap them here.
    const auto notes = p.panel->findChildren<SettingsSyncNote *>();
    ASSERT_EQ(notes.size(), 2);
    p.model.publish(UserSettingsFields::catchupModel, {SettingsWriteOutcome::Kind::refused, 403});
    EXPECT_FALSE(notes[0]->isVisible());
    EXPECT_TRUE(notes[1]->isVisible());
    EXPECT_EQ(selection(p.panel->backgroundRows()), (QList<bool>{false, false, true})) << "the choice stays";
    const qsizetype picksBefore = p.model.catchupPicks.size();
    QTest::mouseClick(notes[1]->retryButton(), Qt::LeftButton);
    ASSERT_EQ(p.model.catchupPicks.size(), picksBefore + 1) << "Retry sends the choice once more";
    // Retry has to send the model's current choice, not a value remembered from the write that
    // failed.
    EXPECT_EQ(p.model.catchupPicks.last(), p.model.catchup);
    EXPECT_TRUE(p.model.chatPicks.isEmpty()) << "the other group is not sent";
    p.model.publish(UserSettingsFields::catchupModel, {SettingsWriteOutcome::Kind::stored, 204});
    EXPECT_FALSE(notes[1]->isVisible());

    Panel late;
    late.model.roster = roster;
    // The gate holds the roster back until it is completed, so the panel can be destroyed while
    // its fetch is still waiting.
    late.model.gate = Completion<bool>();
    late.open();
    late.panel.reset(); // the tab went before the roster came
    late.model.gate->complete(true);
    // Completing the gate resumes the fetch with no panel left to fill. Reaching zero tasks shows
    // that it ended and didn't hang; the fake model stays alive in late until then.
    EXPECT_TRUE(test::processEventsUntil([] { return detachedTasksRunning() == 0; }, 2000));
}

// The chosen row stands out by more than the shape of a small circle: its mark is drawn in the accent.
TEST(ModelSettingsPanel, TheChosenRowsMarkIsDrawnInTheAccent)
{
    // Grabs the mark alone, so accent colour elsewhere in the row doesn't count. Smoothed edges
    // blend with the background, so one pixel of the exact colour is enough.
    const auto drawsAccent = [](SettingsRadioRow *row) {
        const QImage image = row->findChild<QLabel *>(QStringLiteral("settingsRadioSymbol"))->grab().toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == AppColor::accent())
                    return true;
        return false;
    };
    Panel p;
    p.model.roster = roster;
    p.open();
    ASSERT_TRUE(p.loaded());
    QList<bool> accented;
    for (SettingsRadioRow *row : p.panel->chatRows())
        accented << drawsAccent(row);
    // No choice is stored, so Default is the chosen row. The three false values matter as much: an
    // accent on every mark would tell the user nothing.
    EXPECT_EQ(accented, (QList<bool>{true, false, false, false}));
}
