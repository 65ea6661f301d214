/*
 * Checks the general settings panel over a fake model that records each call, with no account
 * behind it. Panel seeds the model, builds the widget and shows it; a test then clicks or types
 * and reads the model's lists, or publishes an outcome and looks at the note for that setting. The
 * seed has to be in the model before the widget is built, since the controls take their first
 * values from it. The recipient differs from the switches in being stored at each edit but sent
 * only after a pause or when the panel closes.
 */
#include "app/Settings/Panels/GeneralSettingsPanel.h"
#include "app/Main/Design/CardButton.h"
#include "app/Settings/SettingsSyncNote.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/FakeSettingsModels.h"
#include "tests/support/TempFixtures.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace quillstead;
using Kind = SettingsWriteOutcome::Kind;

namespace {

// The widget is declared last and so destroyed first, while the model and the counter it refers to
// still exist. Its callback captures this, so a Panel must stay where it was made.
struct Panel
{
    test::FakeGeneralSettings model;
    int viewReminders = 0;
    std::unique_ptr<GeneralSettingsPanel> panel;

    explicit Panel(GeneralSettingsModel::Seed seed = {})
    {
        model.seeded = seed;
        panel = std::make_unique<GeneralSettingsPanel>(model, [this] { ++viewReminders; });
        panel->resize(560, 640);
        // Needed by the note checks: isVisible() is false for every child of a window that is not
        // shown.
        panel->show();
    }
};

} // namespace

TEST(GeneralSettingsPanel, ShowsItsSeedAndActsOnlyOnChangesAfterwards)
{
    // Both values are tried, so a switch that ignored the seed would fail in one of the rounds.
    // The click must then record exactly one call with the opposite value, such as true for a
    // panel seeded with false.
    for (const bool on : {false, true}) {
        Panel p({on, on, QStringLiteral(" me@icloud.com "), on});
        EXPECT_EQ(p.panel->toneSwitch()->isChecked(), on);
        EXPECT_EQ(p.panel->inboundCatchupSwitch()->isChecked(), on);
        EXPECT_EQ(p.panel->emailFooterSwitch()->isChecked(), on);
        // The field shows the seed with its blanks; trimming applies to what is stored, not to
        // what is shown.
        EXPECT_EQ(p.panel->recipientField()->text(), QStringLiteral(" me@icloud.com "));
        EXPECT_TRUE(p.model.toneCalls.isEmpty() && p.model.inboundCalls.isEmpty() && p.model.footerCalls.isEmpty()
                    && p.model.storedRecipients.isEmpty())
            << "nothing runs for the values the panel was built with";

        const struct
        {
            QCheckBox *toggle;
            const QList<bool> *calls;
        } rows[] = {{p.panel->toneSwitch(), &p.model.toneCalls},
                    {p.panel->inboundCatchupSwitch(), &p.model.inboundCalls},
                    {p.panel->emailFooterSwitch(), &p.model.footerCalls}};
        for (const auto &row : rows) {
            QTest::mouseClick(row.toggle, Qt::LeftButton, {}, QPoint(8, row.toggle->height() / 2));
            EXPECT_EQ(*row.calls, QList<bool>{!on}) << row.toggle->objectName().toStdString();
        }
    }
    Panel named;
    EXPECT_TRUE(test::everyInteractiveWidgetIsNamed(named.panel.get()));
}

// Reading the user's messages waits for a yes: at first launch both switches are off, and no text
// above them says otherwise.
TEST(GeneralSettingsPanel, AtFirstLaunchTheMessageConsentsAreOffAndSaySo)
{
    Panel p;
    EXPECT_FALSE(p.panel->toneSwitch()->isChecked());
    EXPECT_FALSE(p.panel->inboundCatchupSwitch()->isChecked());
    for (const QLabel *label : p.panel->findChildren<QLabel *>())
        EXPECT_FALSE(label->text().contains(QStringLiteral("On by default"))) << label->text().toStdString();
}

TEST(GeneralSettingsPanel, RecipientIsStoredTrimmedAtEachEditAndSentOnceTypingStops)
{
    Panel p;
    QLineEdit *field = p.panel->recipientField();
    field->setFocus();
    // Five keys give five stores, even where the trimmed text stays the same: no value for the
    // lone blank, then "+1" reached through "+", "+1" again after the inner blank, and "+1 5".
    QTest::keyClicks(field, QStringLiteral(" +1 5"));
    EXPECT_EQ(field->text(), QStringLiteral(" +1 5")) << "the field keeps what was typed";
    EXPECT_EQ(p.model.storedRecipients.size(), 5);
    EXPECT_EQ(p.model.storedRecipients.first(), std::nullopt) << "blanks alone count as empty";
    EXPECT_EQ(p.model.storedRecipients.last(), QStringLiteral("+1 5"));
    EXPECT_TRUE(p.model.sentRecipients.isEmpty());
    // Waits up to two seconds for the typing delay to run out. The single entry checked next shows
    // that the five edits led to one send.
    ASSERT_TRUE(test::processEventsUntil([&] { return !p.model.sentRecipients.isEmpty(); }, 2000));
    EXPECT_EQ(p.model.sentRecipients, (QList<std::optional<QString>>{QStringLiteral("+1 5")}));

    QTest::keyClick(field, Qt::Key_End);
    // Five backspaces clear all five characters, the leading blank included. The last two edits
    // leave " " and then nothing, and both count as no recipient.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(p.model.storedRecipients.last(), std::nullopt) << "the last character gone removes the recipient";
    // Destroying the widget must flush the pending send instead of dropping it. The model lives on
    // in p, so its list can still be read, and the removal appears there as an entry without a
    // value.
    p.panel.reset(); // closing the tab before the delay ran out
    EXPECT_EQ(p.model.sentRecipients, (QList<std::optional<QString>>{QStringLiteral("+1 5"), std::nullopt}))
        << "what was typed last is sent when the panel goes";
}

TEST(GeneralSettingsPanel, NotSavedLineFollowsTheNewestOutcomeOfEachSetting)
{
    Panel p;
    // Set without being published, so the panel already open in p keeps its note hidden, as the
    // loop below expects. Only a panel built afterwards picks this outcome up.
    p.model.outcomes.set(UserSettingsFields::emailFooterEnabled, {Kind::refused, 409});
    Panel reopened;
    reopened.model.outcomes = p.model.outcomes;
    // The widget made by the Panel constructor came up before the outcomes were copied in, so it
    // is replaced by one that finds them at creation.
    reopened.panel = std::make_unique<GeneralSettingsPanel>(reopened.model, [] {});
    reopened.panel->show();
    EXPECT_TRUE(reopened.panel->noteFor(UserSettingsFields::emailFooterEnabled)->isVisible())
        << "a value the account refused earlier still says so";
    EXPECT_FALSE(reopened.panel->noteFor(UserSettingsFields::toneConsentEnabled)->isVisible());

    const QStringList fields{UserSettingsFields::toneConsentEnabled, UserSettingsFields::emailFooterEnabled,
                             UserSettingsFields::reminderSelfRecipient};
    // Every setting goes through the same sequence on one panel: an unsent write shows the line, a
    // replaced or refused one leaves it up, and only stored for that same field hides it.
    for (const QString &field : fields) {
        SettingsSyncNote *note = p.panel->noteFor(field);
        ASSERT_TRUE(note);
        EXPECT_FALSE(note->isVisible());
        p.model.publish(field, {Kind::notSent, std::nullopt});
        EXPECT_TRUE(note->isVisible());
        EXPECT_EQ(note->text(), SettingsCopy::notSavedToAccount);
        p.model.publish(field, {Kind::replaced, std::nullopt});
        EXPECT_TRUE(note->isVisible()) << "a replaced value says nothing of the newer one";
        p.model.publish(QStringLiteral("dictation_vocab"), {Kind::stored, 204});
        EXPECT_TRUE(note->isVisible()) << "another setting's answer leaves the line";
        p.model.publish(field, {Kind::refused, 500});
        EXPECT_TRUE(note->isVisible());
        p.model.publish(field, {Kind::stored, 204});
        EXPECT_FALSE(note->isVisible()) << "a later success clears the line";
    }
    EXPECT_TRUE(p.panel->toneSwitch()->isEnabled()) << "the control keeps its local value and stays usable";
}

TEST(GeneralSettingsPanel, ViewScheduledRemindersCallsTheSheet)
{
    Panel p;
    QTest::mouseClick(p.panel->viewRemindersButton(), Qt::LeftButton);
    EXPECT_EQ(p.viewReminders, 1);
}

TEST(GeneralSettingsPanel, RetryUnderANotSavedLineSendsWhatTheControlShowsOnceMore)
{
    // Tone is on and the footer off, so the retries show that the current value is sent again,
    // neither its opposite nor a fixed true.
    Panel p({true, false, QStringLiteral("+1 5"), false});
    for (const QString &field : {UserSettingsFields::toneConsentEnabled, UserSettingsFields::emailFooterEnabled,
                                 UserSettingsFields::reminderSelfRecipient})
        p.model.publish(field, {Kind::refused, 500});
    SettingsSyncNote *tone = p.panel->noteFor(UserSettingsFields::toneConsentEnabled);
    ASSERT_TRUE(tone->retryButton()->isVisible());
    QTest::mouseClick(tone->retryButton(), Qt::LeftButton);
    EXPECT_EQ(p.model.toneCalls, QList<bool>{true});
    EXPECT_TRUE(p.model.footerCalls.isEmpty() && p.model.sentRecipients.isEmpty()) << "only that setting goes";

    QTest::mouseClick(p.panel->noteFor(UserSettingsFields::emailFooterEnabled)->retryButton(), Qt::LeftButton);
    EXPECT_EQ(p.model.footerCalls, QList<bool>{false});
    // Retry skips the typing delay, so the recipient is expected in the list right after the
    // click.
    QTest::mouseClick(p.panel->noteFor(UserSettingsFields::reminderSelfRecipient)->retryButton(), Qt::LeftButton);
    EXPECT_EQ(p.model.sentRecipients, (QList<std::optional<QString>>{QStringLiteral("+1 5")}));
}
