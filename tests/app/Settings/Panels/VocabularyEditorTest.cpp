/*
 * Checks the vocabulary list at two levels: the model alone, which accepts or refuses terms and
 * hands the whole list to a store callback, and the editor widget driven by key presses and clicks
 * on top of such a model. A recorder takes the place of the store, so the tests can tell a change
 * that was stored from a refusal that was not. Loading is checked separately, since a stored list
 * may break the rules that adding enforces.
 */
#include "app/Settings/Panels/VocabularyEditor.h"

#include "app/Services/Account/UserSettingsStore.h"
#include "core/Services/Config/Defaults.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/TempFixtures.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// Gives distinct terms by padding the index on the left with 't': a length of 3 yields "tt0",
// "t10", "100". The length is only a minimum width, so count must not need more digits than that;
// 120 terms of length 3 still fit.
QStringList termsOfLength(int count, int length)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("%1").arg(i, length, 10, QLatin1Char('t'));
    return out;
}

// Keeps one copy of the list for each store, so a test can check how often as well as what was
// stored.
struct Recorder
{
    QList<QStringList> stored;
    // The callback points back at this recorder, which must outlive the model; the tests declare
    // it first for that reason.
    VocabularyEditorModel::Persist persist()
    {
        return [this](const QStringList &terms) { stored << terms; };
    }
};

} // namespace

TEST(VocabularyEditorModel, AddingShowsTheRuleOrAppendsAndStores)
{
    // Exactly at the length limit; one more character is refused.
    const QString forty(40, u'x');
    const struct
    {
        const char *name;
        QStringList list;
        QString typed;
        std::optional<QString> feedback; // none: accepted
        // The term as it ends up in the list; left empty for refusals.
        QString appended;
    } rows[] = {
        {"exactlyFortyIsAccepted", {}, forty, std::nullopt, forty},
        {"fortyOneIsTooLong", {}, forty + u'x', QStringLiteral("Keep terms under 40 characters."), {}},
        {"blanksAroundADuplicate",
         {"OKR"},
         QStringLiteral("  OKR "),
         QStringLiteral("That term is already in the list."),
         {}},
        {"caseMakesANewTerm", {"OKR"}, QStringLiteral("okr"), std::nullopt, QStringLiteral("okr")},
        {"aBellAloneIsEmpty", {}, QStringLiteral("\a"), QStringLiteral("Type a term first."), {}},
        {"listFull",
         termsOfLength(100, 3),
         QStringLiteral("new"),
         QStringLiteral("That's the limit — 100 terms. Remove one to add another."),
         {}},
        {"overTheOverallSize",
         termsOfLength(35, 40),
         forty,
         QStringLiteral("The list is at its overall size limit. Remove a term to add another."),
         {}},
        {"fillsTheOverallSizeExactly", termsOfLength(35, 40), QString(28, u'y'), std::nullopt, QString(28, u'y')},
    };
    // The limits are kept apart by the numbers. 100 terms of 3 characters hit only the count. 35
    // terms of 40 make 1400 characters, well below 100 terms, so only the overall size can refuse:
    // another 40 characters are too many, while 28 still fit.
    for (const auto &row : rows) {
        Recorder recorder;
        VocabularyEditorModel model(row.list, recorder.persist());
        model.setNewTerm(row.typed);
        model.addTerm();
        EXPECT_EQ(model.addFeedback(), row.feedback) << row.name;
        if (row.feedback) {
            // Compared with the raw input, so "  OKR " keeps its blanks in the field although the
            // check ignored them.
            EXPECT_EQ(model.newTerm(), row.typed) << row.name << ": the field keeps what was typed";
            EXPECT_EQ(model.terms(), row.list) << row.name;
            EXPECT_TRUE(recorder.stored.isEmpty()) << row.name << ": a refusal stores nothing";
        } else {
            EXPECT_EQ(model.newTerm(), QString()) << row.name;
            EXPECT_EQ(model.terms(), row.list + QStringList{row.appended}) << row.name;
            // One store per accepted term, carrying the complete list and not just the addition.
            // It also shows that building the model stores nothing.
            ASSERT_EQ(recorder.stored.size(), 1) << row.name;
            EXPECT_EQ(recorder.stored.front(), model.terms()) << row.name;
        }
    }
}

TEST(VocabularyEditorModel, TypingOrRemovingClearsTheFeedbackAndRemovingStoresTheWholeList)
{
    Recorder recorder;
    VocabularyEditorModel model({"OKR", "Kubernetes", "Ondi"}, recorder.persist());
    model.setNewTerm(QStringLiteral("OKR"));
    model.addTerm();
    ASSERT_TRUE(model.addFeedback());
    model.setNewTerm(QStringLiteral("OKRs"));
    EXPECT_EQ(model.addFeedback(), std::nullopt);

    // Brings the refusal back, so that the next check shows remove() clearing it and not the
    // typing.
    model.setNewTerm(QStringLiteral("OKR"));
    model.addTerm();
    model.remove(QStringLiteral("Kubernetes"));
    EXPECT_EQ(model.addFeedback(), std::nullopt);
    EXPECT_EQ(model.terms(), (QStringList{"OKR", "Ondi"}));
    model.remove(QStringLiteral("absent")); // stored again all the same
    // Two stores for two removals; the refused additions left no trace.
    EXPECT_EQ(recorder.stored, (QList<QStringList>{{"OKR", "Ondi"}, {"OKR", "Ondi"}}));
}

TEST(VocabularyEditorModel, TheStoredListLoadsCleaned)
{
    test::ScopedTempDefaults defaults;
    const QString long41(41, u'z');
    // Of these six only three survive: the first is trimmed to "OKR", the empty one, the repeat
    // and the 41-character one are dropped, and the tab becomes a space. The 120 generated terms
    // then fill the remaining 97 of the 100 places.
    QStringList stored{"  OKR ", "", "OKR", long41, "Ku\tber", "Ondi"};
    stored << termsOfLength(120, 3);
    defaults.store().set(UserSettingsKeys::dictationVocab, stored);
    const QStringList loaded = VocabularyEditorModel::load(defaults.store());
    ASSERT_EQ(loaded.size(), 100);
    EXPECT_EQ(loaded.mid(0, 3), (QStringList{"OKR", "Ku ber", "Ondi"}));

    // A missing key loads as an empty list.
    defaults.store().remove(UserSettingsKeys::dictationVocab);
    EXPECT_EQ(VocabularyEditorModel::load(defaults.store()), QStringList());
}

TEST(VocabularyEditor, RowsCountAndButtonsFollowTheModel)
{
    Recorder recorder;
    VocabularyEditorModel model({"OKR", "Ondi", "Kubernetes"}, recorder.persist());
    VocabularyEditor editor(model);
    editor.show();
    EXPECT_TRUE(test::everyInteractiveWidgetIsNamed(&editor));
    EXPECT_EQ(editor.findChildren<QWidget *>(QStringLiteral("vocabularyRow")).size(), 3);
    EXPECT_EQ(editor.findChild<QLabel *>(QStringLiteral("vocabularyCount"))->text(), QStringLiteral("3 of 100 terms"));
    EXPECT_TRUE(editor.findChild<QLabel *>(QStringLiteral("vocabularyEmpty"))->isHidden());
    EXPECT_FALSE(editor.addButton()->isEnabled());

    // Blanks alone do not enable the button. They stay in the field, so the text entered below is
    // "  Linear", and the row shows it trimmed.
    QTest::keyClicks(editor.field(), QStringLiteral("  "));
    EXPECT_FALSE(editor.addButton()->isEnabled());
    QTest::keyClicks(editor.field(), QStringLiteral("Linear"));
    EXPECT_TRUE(editor.addButton()->isEnabled());
    QTest::keyClick(editor.field(), Qt::Key_Return);
    EXPECT_EQ(editor.field()->text(), QString());
    const auto rows = editor.findChildren<QLabel *>(QStringLiteral("vocabularyTerm"));
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.back()->text(), QStringLiteral("Linear"));

    // Each row's own button removes it; the last one leaves the empty line.
    for (int left = 4; left > 0; --left) {
        // Finds the first remaining button each time, so the rows go from the top.
        auto *remove = editor.findChild<QToolButton *>(QStringLiteral("vocabularyRemove"));
        ASSERT_NE(remove, nullptr);
        EXPECT_TRUE(remove->toolTip().startsWith(QStringLiteral("Remove \"")));
        remove->click();
        // Lets pending events run before the next lookup, which must not meet the row just
        // removed.
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(model.terms().isEmpty());
    EXPECT_FALSE(editor.findChild<QLabel *>(QStringLiteral("vocabularyEmpty"))->isHidden());
    EXPECT_TRUE(editor.findChild<QLabel *>(QStringLiteral("vocabularyCount"))->isHidden());
    // Emptying the list is stored as well, as an empty list.
    EXPECT_EQ(recorder.stored.back(), QStringList());
}

TEST(VocabularyEditor, ARefusalShowsUnderTheFieldUntilItsTextChanges)
{
    Recorder recorder;
    VocabularyEditorModel model({"OKR"}, recorder.persist());
    VocabularyEditor editor(model);
    editor.show();
    auto *feedback = editor.findChild<QLabel *>(QStringLiteral("vocabularyFeedback"));
    EXPECT_TRUE(feedback->isHidden());
    QTest::keyClick(editor.field(), Qt::Key_Return); // the button is disabled; Return still checks
    EXPECT_EQ(feedback->text(), QStringLiteral("Type a term first."));
    EXPECT_FALSE(feedback->isHidden());
    // Any change of the text withdraws the message; the new text is not checked until the next
    // attempt to add.
    QTest::keyClicks(editor.field(), QStringLiteral("O"));
    EXPECT_TRUE(feedback->isHidden());
}
