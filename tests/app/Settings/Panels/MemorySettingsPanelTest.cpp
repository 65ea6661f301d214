/*
 * Drives a MemorySettingsPanel on top of a fake set of server calls and checks what it shows, says
 * to a screen reader and sends. A test fills the fake's memory, consent value or scripted failures
 * first, then builds the panel with shown() and reads its rows, labels and pages. Naming an
 * operation in fake.held keeps its answer back, so the state between a click and the reply can be
 * checked before fake.release() lets the answer through. Requests that went out are looked up in
 * fake.sent.
 */
#include "app/Settings/Panels/MemorySettingsPanel.h"
#include "app/Settings/Panels/LearnedFactRow.h"
#include "app/Settings/Panels/LearnedTermsSection.h"
#include "app/Settings/Panels/MemoryGatherSection.h"
#include "app/Settings/SettingsPanelScroll.h"
#include "tests/support/CutTexts.h"
#include "tests/support/FakeMemoryCalls.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WidgetTexts.h"
#include "tools/gallery/fixtures/MemoryFixtures.h"
#include "ui/ConfirmPrompt.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

using Answer = test::FakeMemoryCalls::Answer;

using test::learnedFact;

// The panel is built on fake.calls(), and members are destroyed in reverse order, so keeping fake
// declared first makes the panel go before the fake it uses.
class MemorySettingsPanelTest : public ::testing::Test
{
protected:
    // Loads from whatever the fake holds at that moment, so facts, terms, consent and failures
    // have to be set before the call. A second call replaces the panel, which leaves pointers to
    // the earlier panel's rows and sections dangling.
    MemorySettingsPanel &shown()
    {
        panel = std::make_unique<MemorySettingsPanel>(MemoryViewSource::settings, fake.calls(), nullptr);
        // A fixed size gives wrapped text a known width, on which the height checks further down
        // depend.
        panel->resize(612, 560);
        panel->show();
        // Lets the layout and the answers that are already due run, so a test can read the page
        // straight after the call.
        QApplication::processEvents();
        return *panel;
    }
    // Looks at the loaded page alone, so a text on the failure page isn't found here. The panel
    // must exist, so shown() comes first.
    QStringList contentTexts() { return test::labelTexts(*panel->loadedPage()->widget()); }

    test::FakeMemoryCalls fake;
    std::unique_ptr<MemorySettingsPanel> panel;
};

TEST_F(MemorySettingsPanelTest, EmptyMemoryShowsOnlyTheEmptyTextAndTheConsent)
{
    shown();
    EXPECT_EQ(panel->sectionTitles(), (QStringList{MemoryGatherSection::title}));
    // The header is absent, not blank: headerTitle() is null here, so other tests may dereference
    // it only after they have set facts or terms.
    EXPECT_EQ(panel->headerTitle(), nullptr);
    EXPECT_EQ(panel->errorLabel(), nullptr);
    EXPECT_TRUE(contentTexts().contains(MemorySettingsPanel::emptyText));
}

TEST_F(MemorySettingsPanelTest, TermsWithoutFactsShowTheHeaderEmptyTextAndSpellings)
{
    fake.memory.learnedTerms = {{QStringLiteral("Ana"), QStringLiteral("name"), std::nullopt},
                                {QStringLiteral("K8s"), QStringLiteral("tool"), std::nullopt}};
    shown();
    // Terms are enough to bring the header in, but its wording goes by the facts: two terms and no
    // fact still give the line for nothing learned.
    EXPECT_EQ(panel->headerTitle()->text(), QStringLiteral("Ondi hasn't learned how you work yet"));
    EXPECT_TRUE(contentTexts().contains(MemorySettingsPanel::emptyText));
    // Just one of the two terms has the kind name, so K8s is left out of the count and the noun
    // stays singular.
    EXPECT_TRUE(contentTexts().contains(QStringLiteral("Ondi knows how to spell 1 name")));
    EXPECT_EQ(panel->sectionTitles(), (QStringList{LearnedTermsCopy::title, MemoryGatherSection::title}));
    ASSERT_EQ(panel->termRows().size(), 2);
    EXPECT_EQ(panel->termRows()[0]->kindLabel()->text(), QStringLiteral("name"));
    // The stored kind tool is shown to the user as term, while name keeps its own word.
    EXPECT_EQ(panel->termRows()[1]->kindLabel()->text(), QStringLiteral("term"));
}

TEST_F(MemorySettingsPanelTest, GroupsRowsBadgesAndOneFactSingular)
{
    // The last argument marks the fact as new. The count in the header and the badge on the row
    // both have to follow it.
    fake.memory.facts = {learnedFact("p1", "people", "Works with Ana", true)};
    // The fact finds its section through the shared id people, and the section shows the
    // category's title in capitals.
    fake.memory.categories = {{QStringLiteral("people"), QStringLiteral("Your people")}};
    shown();
    EXPECT_EQ(panel->headerTitle()->text(), QStringLiteral("Ondi has learned 1 thing about how you work"));
    EXPECT_TRUE(contentTexts().contains(QStringLiteral("1 new this week")));
    EXPECT_EQ(panel->sectionTitles(), (QStringList{"YOUR PEOPLE", MemoryGatherSection::title}));
    ASSERT_NE(panel->factRow("p1")->newBadge(), nullptr);
    EXPECT_TRUE(panel->factRow("p1")->newBadge()->isVisible());
    EXPECT_FALSE(contentTexts().contains(MemorySettingsPanel::emptyText));
}

TEST_F(MemorySettingsPanelTest, AFactWithoutWordsSaysSoInsteadOfAnEmptyRow)
{
    // Two blanks and a newline count as no words, so the check has to look at the trimmed text and
    // not at its length.
    fake.memory.facts = {learnedFact("w1", "people", "Prefers mornings"), learnedFact("blank", "people", "  \n")};
    shown();
    EXPECT_EQ(panel->factRow("w1")->textLabel()->text(), QStringLiteral("Prefers mornings"));
    ASSERT_NE(panel->factRow("blank"), nullptr) << "still there to be written or deleted";
    EXPECT_EQ(panel->factRow("blank")->textLabel()->text(), LearnedFactRow::wordlessText.toString());
    EXPECT_TRUE(panel->factRow("blank")->textLabel()->font().italic());
}

// Every fact has an Edit and a Delete: a screen reader hears which fact each acts on.
TEST_F(MemorySettingsPanelTest, EachFactsButtonsSayWhichFactTheyActOn)
{
    fake.memory.facts = {learnedFact("a", "people", "Works with Ana"), learnedFact("b", "people", "Prefers mornings")};
    shown();
    for (const char *id : {"a", "b"}) {
        LearnedFactRow *row = panel->factRow(id);
        ASSERT_NE(row, nullptr);
        // The expected text is read from the row's own label, so what is displayed and what is
        // spoken can't drift apart unnoticed.
        const QString fact = row->textLabel()->text();
        for (QToolButton *button : {row->editButton(), row->deleteButton()})
            EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Description), fact)
                << id << " " << button->accessibleName().toStdString();
    }
}

TEST_F(MemorySettingsPanelTest, FailureViewThenTryAgain)
{
    // One failure is scripted, so the first fetch gets the 503 and the retry below gets the fake's
    // memory.
    fake.script(QStringLiteral("fetch"), {Answer::http(503)});
    shown();
    EXPECT_TRUE(panel->failedPage()->isVisible());
    EXPECT_TRUE(test::labelTexts(*panel->failedPage()).contains(MemorySettingsModel::loadFailedText));
    EXPECT_EQ(test::cutTexts(*panel->failedPage()), QStringList());
    // The short sentence is not squeezed into a narrow column while the pane has room for it on one line.
    for (const QLabel *label : panel->failedPage()->findChildren<QLabel *>()) {
        if (label->text() == MemorySettingsModel::loadFailedText) {
            // The height needed at the full page width is the height without needless wrapping. A
            // label squeezed until its sentence took two lines would be taller than that and fail
            // here.
            EXPECT_EQ(label->height(), label->heightForWidth(panel->failedPage()->width()))
                << label->width() << " wide in a page " << panel->failedPage()->width() << " wide";
        }
    }
    // Without the hold the second fetch could be answered before the loading page is checked.
    fake.held = {QStringLiteral("fetch")};
    fake.memory.facts = {learnedFact("a", "identity", "Lives in Oslo")};
    QTest::mouseClick(panel->tryAgainButton(), Qt::LeftButton);
    EXPECT_TRUE(panel->loadingPage()->isVisible());
    fake.release();
    EXPECT_TRUE(panel->loadedPage()->isVisible());
    EXPECT_EQ(panel->factRows().size(), 1);
}

// Every row of a long list gets the height its text needs, the rows built after the first screen too.
TEST_F(MemorySettingsPanelTest, EveryRowOfALongListIsAsTallAsItsText)
{
    fake.memory = fixtures::learnedMemory(150);
    shown();
    // The rows are built in steps while events run, so the full count has to be awaited before any
    // height is compared.
    ASSERT_TRUE(test::processEventsUntil([&] { return panel->factRows().size() == 150; }, 30000))
        << panel->factRows().size() << " rows";
    for (const LearnedFactRow *row : panel->factRows()) {
        const QLabel *text = row->textLabel();
        // Stops at the first row that is too low, so a broken layout gives one message and not up
        // to 150.
        ASSERT_GE(text->height(), text->heightForWidth(text->width()))
            << qPrintable(row->factId()) << " is " << text->width() << " wide and " << text->height() << " high";
    }
}

TEST_F(MemorySettingsPanelTest, EditorSavesWithReturnAndFollowsTheCheck)
{
    // The second fact is there to show that a running save locks the other rows as well.
    fake.memory.facts = {learnedFact("a", "identity", "Lives in Oslo"), learnedFact("b", "identity", "Cycles")};
    shown();
    LearnedFactRow *row = panel->factRow("a");
    QTest::mouseClick(row->editButton(), Qt::LeftButton);
    ASSERT_NE(row->editor(), nullptr);
    EXPECT_TRUE(row->editor()->isVisible());
    EXPECT_FALSE(row->textLabel()->isVisible());
    EXPECT_FALSE(row->saveButton()->isEnabled()); // unchanged

    // Three blanks are treated like an empty text, so Save must stay off although the text differs
    // from the stored one.
    row->editor()->setPlainText(QStringLiteral("   "));
    EXPECT_EQ(row->validationLabel()->text(), QStringLiteral("Can't be empty."));
    EXPECT_FALSE(row->saveButton()->isEnabled());

    // Holding the edit makes the time between Return and the reply visible: Save is off and the
    // other fact can be neither edited nor deleted, so no second change starts meanwhile.
    fake.held = {QStringLiteral("edit")};
    row->editor()->setPlainText(QStringLiteral("Lives in Bergen"));
    EXPECT_TRUE(row->saveButton()->isEnabled());
    QTest::keyClick(row->editor(), Qt::Key_Return);
    EXPECT_FALSE(row->saveButton()->isEnabled());
    EXPECT_FALSE(panel->factRow("b")->editButton()->isEnabled());
    EXPECT_FALSE(panel->factRow("b")->deleteButton()->isEnabled());
    fake.release();
    // The row is looked up again by its id, so the check still holds if the save has rebuilt the
    // rows.
    EXPECT_EQ(panel->factRow("a")->textLabel()->text(), QStringLiteral("Lives in Bergen"));
    EXPECT_TRUE(panel->factRow("a")->textLabel()->isVisible());
    EXPECT_TRUE(panel->factRow("b")->editButton()->isEnabled());
}

TEST_F(MemorySettingsPanelTest, DeleteAsksThenSpinsAndTheLastFactTakesItsSection)
{
    // The facts are in different categories, so deleting b leaves projects without a fact and its
    // section has to go.
    fake.memory.facts
        = {learnedFact("a", "identity", "Lives in Oslo"), learnedFact("b", "projects", "Ships the launch")};
    shown();
    // The prompt's answer is laid down in advance, so this has to come before the click that opens
    // it.
    ConfirmPrompt::setNextAnswer(false);
    QTest::mouseClick(panel->factRow("b")->deleteButton(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(ConfirmPrompt::lastQuestion());
    EXPECT_EQ(ConfirmPrompt::lastQuestion()->message, QStringLiteral("Delete this?"));
    EXPECT_EQ(ConfirmPrompt::lastQuestion()->confirmText, QStringLiteral("Delete"));
    EXPECT_EQ(ConfirmPrompt::lastQuestion()->cancelText, QStringLiteral("Keep"));
    EXPECT_TRUE(ConfirmPrompt::lastQuestion()->destructive);
    // Keep must leave no trace: no delete pending in the model and no request sent.
    EXPECT_EQ(panel->model().pendingDelete(), std::nullopt);
    EXPECT_FALSE(fake.sent.contains(QStringLiteral("delete b")));

    // With the delete held, b's row can be seen spinning while a's Edit is locked.
    fake.held = {QStringLiteral("delete")};
    ConfirmPrompt::setNextAnswer(true);
    QTest::mouseClick(panel->factRow("b")->deleteButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(panel->factRow("b")->isSpinning());
    EXPECT_FALSE(panel->factRow("a")->editButton()->isEnabled());
    fake.release();
    EXPECT_EQ(panel->sectionTitles(), (QStringList{"ABOUT YOU", MemoryGatherSection::title}));
}

TEST_F(MemorySettingsPanelTest, ConsentSwitchShowsTheServersValueAndOnlyClicksWrite)
{
    // An unknown server value shows the switch on but disabled, so a click can't overwrite a value
    // nobody has read yet. The button for reading now needs a known true: false and unknown both
    // hide it.
    const struct
    {
        const char *name;
        std::optional<bool> server;
        bool checked;
        bool enabled;
        bool readNowShown;
    } rows[] = {
        {"unknown", std::nullopt, true, false, false},
        {"off", false, false, true, false},
        {"on", true, true, true, true},
    };
    for (const auto &row : rows) {
        fake.gatherEnabled = row.server;
        shown();
        MemoryGatherSection *gather = panel->gatherSection();
        EXPECT_EQ(gather->toggle()->isChecked(), row.checked) << row.name;
        EXPECT_EQ(gather->toggle()->isEnabled(), row.enabled) << row.name;
        EXPECT_EQ(gather->readNowButton()->isVisible(), row.readNowShown) << row.name;
    }
    // Setting the switch from the server's value must not count as a click. Joining the sent calls
    // finds a write whatever follows its name.
    EXPECT_FALSE(fake.sent.join(u' ').contains(QStringLiteral("setGather")));

    fake.gatherEnabled = false;
    shown();
    MemoryGatherSection *gather = panel->gatherSection();
    // The write is held and scripted to fail, so both halves show: the switch takes effect at
    // once, then falls back to off with an error when the 500 arrives.
    fake.held = {QStringLiteral("setGather")};
    fake.script(QStringLiteral("setGather"), {Answer::http(500)});
    QTest::mouseClick(gather->toggle(), Qt::LeftButton);
    EXPECT_TRUE(gather->readNowButton()->isVisible()); // before the server answered
    fake.release();
    EXPECT_FALSE(gather->toggle()->isChecked());
    EXPECT_FALSE(gather->readNowButton()->isVisible());
    EXPECT_EQ(gather->errorLabel()->text(), MemorySettingsModel::consentFailedText);
}

// Off, refused and not known look alike in the switch alone: each says what it is, on screen and to a
// screen reader.
TEST_F(MemorySettingsPanelTest, EachConsentStateHasItsOwnLine)
{
    // Gives the line under the switch, or an empty text if it is hidden, and checks on the way
    // that the spoken description is the same. The panel is read at each call, so it follows a new
    // shown().
    const auto line = [this] {
        MemoryGatherSection *gather = panel->gatherSection();
        const QString shown = gather->errorLabel()->isVisibleTo(panel.get()) ? gather->errorLabel()->text() : QString();
        EXPECT_EQ(gather->toggle()->accessibleDescription(), shown);
        return shown;
    };
    // Holding just the consent answer stops the panel in the state where the value is still being
    // checked.
    fake.held = {QStringLiteral("gather")};
    shown();
    const QString checking = line();
    // The hold is lifted for good here, so the next shown() doesn't stop at the same point.
    fake.held.clear();
    fake.gatherEnabled = std::nullopt;
    fake.release();
    QApplication::processEvents();
    const QString unknown = line();

    fake.gatherEnabled = false;
    shown();
    const QString off = line();
    fake.script(QStringLiteral("setGather"), {Answer::http(500)});
    QTest::mouseClick(panel->gatherSection()->toggle(), Qt::LeftButton);
    QApplication::processEvents();
    const QString refused = line();

    EXPECT_TRUE(off.isEmpty());
    EXPECT_EQ(refused, MemorySettingsModel::consentFailedText);
    EXPECT_FALSE(checking.isEmpty());
    EXPECT_FALSE(unknown.isEmpty());
    // A set drops duplicates, so a size of 3 proves that the three lines differ from one another.
    EXPECT_EQ(QSet<QString>({checking, unknown, refused}).size(), 3);
}

TEST_F(MemorySettingsPanelTest, EveryControlHasAnAccessibleName)
{
    fake.memory.facts = {learnedFact("a", "identity", "Lives in Oslo")};
    fake.memory.learnedTerms = {{QStringLiteral("Ana"), QStringLiteral("name"), std::nullopt}};
    shown();
    // Opening the editor first brings its field and buttons into the search below.
    QTest::mouseClick(panel->factRow("a")->editButton(), Qt::LeftButton);
    // Visible text is enough for a button, because Qt reads it out when no accessible name is set.
    // The editor has no such text, so it needs a name.
    for (QAbstractButton *button : panel->findChildren<QAbstractButton *>())
        EXPECT_FALSE(button->accessibleName().isEmpty() && button->text().isEmpty())
            << button->metaObject()->className();
    EXPECT_FALSE(panel->factRow("a")->editor()->accessibleName().isEmpty());
}

} // namespace
} // namespace quillstead
