/*
 * Builds the dictation settings panel over a temporary defaults store and checks what its controls
 * show, what they write and which outside changes they follow. Every test starts from Fixture, and
 * those that call make() get a panel wired to the fixture's own settings, microphones and
 * callback, so the fixture has to outlive the panel. Values the panel should find at creation go
 * into the store before make(); later changes go through the same store or settings object to see
 * whether the open panel reacts. The last two tests put the services together by hand.
 */
#include "app/Settings/Panels/DictationSettingsPanel.h"

#include "app/Services/Account/UserSettingsStore.h"
#include "app/Services/Voice/DictationSettings.h"
#include "app/Services/Voice/Microphone.h"
#include "app/Services/Voice/TranscriptionService.h"
#include "app/Settings/Panels/DictationPanelCopy.h"
#include "app/Settings/Panels/VocabularyEditor.h"
#include "app/Settings/SettingsSheet.h"
#include "app/Settings/SettingsSyncNote.h"
#include "core/Services/Async/Async.h"
#include "platform/Audio/WavAudioInput.h"
#include "platform/Permissions/ScreenCaptureProbe.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/TempFixtures.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeySequence>
#include <QLabel>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// The panel over settings in a temporary defaults file, a scripted screen and two microphones.
struct Fixture
{
    // The device list is set in the constructor, so it is in place before make() builds the
    // MicrophoneStore over this input.
    Fixture() { input.setDevices({{"builtin", QStringLiteral("Built-in")}}, QByteArray("builtin")); }
    // Creates the settings and the microphone store anew on each call, so whatever was put into
    // defaults beforehand is what the panel starts from. A second call would destroy the objects
    // an earlier panel was given, so use one panel for each fixture.
    std::unique_ptr<DictationSettingsPanel> make()
    {
        settings = std::make_unique<DictationSettings>(defaults.store());
        microphones = std::make_unique<MicrophoneStore>(input, defaults.store());
        // The callback appends every list it is handed to stored, so a test can tell both what was
        // handed on and how often. It captures this, so the fixture must stay in place while the
        // panel lives.
        return std::make_unique<DictationSettingsPanel>(
            DictationPanelServices{*settings, defaults.store(), screen, microphones.get(), nullptr,
                                   [this](const QStringList &terms) { stored << terms; }});
    }
    // Declared before defaults and so destroyed after it: the connection made in recordWrites has
    // no context object and lasts as long as the store that sends the signal.
    QStringList writtenKeys;
    void recordWrites()
    {
        QObject::connect(&defaults.store(), &Defaults::changed, [this](const QString &key) { writtenKeys << key; });
    }

    // Members are destroyed in reverse order, so settings and microphones go before the store and
    // the audio input they were built on.
    test::ScopedTempDefaults defaults;
    WavAudioInput input;
    InMemoryScreenCaptureProbe screen;
    std::unique_ptr<DictationSettings> settings;
    std::unique_ptr<MicrophoneStore> microphones;
    QList<QStringList> stored;
};

// Searches the whole tree below the panel by object name. The result is null when no check box
// matches.
QCheckBox *box(QWidget &panel, const char *name)
{
    return panel.findChild<QCheckBox *>(QString::fromLatin1(name));
}

QString footnoteOf(QWidget &panel)
{
    // The name is not taken as enough to find the speech model footnote, so the label is chosen by
    // its first word, which each text in the footnote test shares. Without a match the result is
    // empty and equals none of those texts.
    for (auto *label : panel.findChildren<QLabel *>(QStringLiteral("settingsSectionFootnote"))) {
        if (label->text().startsWith(QStringLiteral("Automatic")))
            return label->text();
    }
    return {};
}

} // namespace

TEST(DictationSettingsPanel, WithNothingStoredShowsTheDefaultsAndWritesNothing)
{
    Fixture f;
    f.recordWrites();
    auto panel = f.make();
    f.writtenKeys.clear(); // the settings' own migration on creation
    // The list is empty again here, so a key found in it at the end was written by showing the
    // panel or reading its controls. Writes made inside make(), the panel's constructor included,
    // were dropped by the clear.
    panel->show();
    EXPECT_TRUE(test::everyInteractiveWidgetIsNamed(panel.get()));
    EXPECT_FALSE(box(*panel, "verbatimToggle")->isChecked());
    EXPECT_TRUE(box(*panel, "screenContextToggle")->isChecked());
    EXPECT_TRUE(box(*panel, "slackAutoTagToggle")->isChecked());
    EXPECT_EQ(panel->findChild<QComboBox *>(QStringLiteral("speechModelPicker"))->currentText(),
              QStringLiteral("Automatic"));
    EXPECT_NE(panel->screenCaptureRow(), nullptr);
    EXPECT_NE(panel->findChild<QComboBox *>(QStringLiteral("micPicker")), nullptr);
    EXPECT_EQ(f.writtenKeys, QStringList());
    EXPECT_TRUE(f.stored.isEmpty());
}

// In Qt button text a single ampersand marks the next character as the shortcut, and a doubled one
// stands for the sign itself. Copy with "names & context" in it must be escaped for the check box,
// while assistive tools should still get the plain wording, so the mnemonic and the accessible
// name are checked separately.
TEST(DictationSettingsPanel, EachSwitchReadsAsWrittenWithNoShortcutMark)
{
    Fixture f;
    auto panel = f.make();
    const std::pair<const char *, QString> rows[] = {
        {"verbatimToggle", DictationPanelCopy::verbatimToggle},
        {"screenContextToggle", DictationPanelCopy::screenToggle}, // "names & context"
        {"slackAutoTagToggle", DictationPanelCopy::slackToggle},
    };
    for (const auto &[name, copy] : rows) {
        QCheckBox *toggle = box(*panel, name);
        ASSERT_TRUE(toggle) << name;
        EXPECT_TRUE(QKeySequence::mnemonic(toggle->text()).isEmpty()) << name;
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(toggle);
        ASSERT_TRUE(read) << name;
        EXPECT_EQ(read->text(QAccessible::Name), copy) << name;
    }
}

// Covers both directions: a control must change the shared DictationSettings object and the store
// beneath it, and a change made on that object must turn the control without the event loop
// running.
TEST(DictationSettingsPanel, ControlsWriteTheSharedSettingsAndFollowThem)
{
    Fixture f;
    auto panel = f.make();
    box(*panel, "verbatimToggle")->click();
    EXPECT_TRUE(f.settings->verbatim());
    EXPECT_EQ(f.defaults.store().boolean(DictationSettingsKeys::verbatim), true);
    auto *picker = panel->findChild<QComboBox *>(QStringLiteral("speechModelPicker"));
    // Qt emits activated only for a choice made by the user, not for an index set from code, so
    // the signal is sent by hand. Index 2 has to mean fast, which ties this test to the order of
    // the picker's entries.
    Q_EMIT picker->activated(2);
    EXPECT_EQ(f.settings->speechModel(), TranscriptionModelPreference::fast);

    // A change made elsewhere shows at once.
    f.settings->setSlackAutoTag(false);
    f.settings->setSpeechModel(TranscriptionModelPreference::accurate);
    EXPECT_FALSE(box(*panel, "slackAutoTagToggle")->isChecked());
    EXPECT_EQ(picker->currentText(), QStringLiteral("Most accurate"));
}

TEST(DictationSettingsPanel, TheScreenRowLivesWithTheSwitchAndReadsTheScreenAgain)
{
    Fixture f;
    auto panel = f.make();
    panel->show();
    // Looks the label up on each call, so no pointer to it is kept across a change of the row.
    auto status = [&] { return panel->findChild<QLabel *>(QStringLiteral("ocrStatus"))->text(); };
    EXPECT_EQ(status(), QStringLiteral("Not available in this session — accessibility text only"));

    // Activation with the answer unchanged writes nothing; a changed answer turns the row.
    ScreenCaptureRow *row = panel->screenCaptureRow();
    int changes = 0;
    QObject::connect(row, &ScreenCaptureRow::grantedChanged, [&changes] { ++changes; });
    row->applicationActivated();
    EXPECT_EQ(changes, 0);
    f.screen.granted = true;
    row->applicationActivated();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(status(), QStringLiteral("Granted"));

    // The row must be gone as soon as the click returns, with no event loop run in between, so a
    // deferred deletion that leaves it a child of the panel would fail here. The row pointer taken
    // above must not be used after this; the checks below ask the panel again.
    box(*panel, "screenContextToggle")->click();
    EXPECT_EQ(panel->screenCaptureRow(), nullptr);
    EXPECT_EQ(panel->findChild<QLabel *>(QStringLiteral("ocrStatus")), nullptr);
    // The answer changes from granted to refused while no row exists, so a new row that reused the
    // old answer would be noticed. The probe count is read before the click to show that switching
    // on asks the screen again.
    f.screen.granted = false;
    const int before = f.screen.probes;
    box(*panel, "screenContextToggle")->click();
    ASSERT_NE(panel->screenCaptureRow(), nullptr);
    EXPECT_GT(f.screen.probes, before);
    EXPECT_FALSE(panel->screenCaptureRow()->granted());
}

TEST(DictationSettingsPanel, SpeechFootnoteFollowsTheAcceleratorAndTheDowngradeNotTheChoice)
{
    // Two inputs decide the text: without an accelerator the slow hardware flag makes no
    // difference, and with one the flag selects between the last two texts. The chosen model
    // varies only to show that it has no part in this; the second row stores fast and still
    // expects the downgrade text.
    const struct
    {
        const char *name;
        bool accelerator;
        bool downgraded;
        TranscriptionModelPreference chosen;
        QString footnote;
    } rows[] = {
        {"noAcceleratorWhateverTheFlag", false, true, TranscriptionModelPreference::accurate,
         "Automatic uses Fastest on this computer: it has no speech accelerator, so the full model would be too "
         "slow."},
        {"downgradedEvenWithFastestChosen", true, true, TranscriptionModelPreference::fast,
         "Automatic switched this computer to Fastest after several dictations took longer than you spoke. Choose "
         "Most accurate to switch back."},
        {"acceleratorNoDowngrade", true, false, TranscriptionModelPreference::automatic,
         "Automatic uses Most accurate on this computer, and switches to Fastest by itself if dictation turns out too "
         "slow."},
    };
    for (const auto &row : rows) {
        NeuralEngineAvailability::setAvailableForTesting(row.accelerator);
        Fixture f;
        if (row.downgraded)
            f.defaults.store().set(TranscriptionService::slowHardwareKey, true);
        // Written straight to the store in raw form, because f.settings is still null until make()
        // runs.
        f.defaults.store().set(DictationSettingsKeys::speechModel, rawValue(row.chosen));
        auto panel = f.make();
        EXPECT_EQ(footnoteOf(*panel), row.footnote) << row.name;
        // Only the second row gets here. Removing the flag while the panel is open must bring back
        // the ordinary accelerator text, whereas the first row's text does not depend on the flag.
        if (row.downgraded && row.accelerator) {
            f.defaults.store().remove(TranscriptionService::slowHardwareKey);
            EXPECT_EQ(footnoteOf(*panel), DictationPanelCopy::speechModelFootnote(true, false)) << row.name;
        }
    }
    // Passing no value ends the override. It does not belong to the fixture, so the last row's
    // true would otherwise carry over into later tests in the same process.
    NeuralEngineAvailability::setAvailableForTesting(std::nullopt);
}

TEST(DictationSettingsPanel, TheVocabularyIsReadOnceAndEditsAreHandedOn)
{
    Fixture f;
    f.defaults.store().set(UserSettingsKeys::dictationVocab, QStringList{"OKR", "OKR", " Ondi "});
    auto panel = f.make();
    // Terms are cleaned on reading: of "OKR", "OKR" and " Ondi " the duplicate is dropped and the
    // blanks are trimmed, which leaves two terms and two rows.
    EXPECT_EQ(panel->vocabulary().terms(), (QStringList{"OKR", "Ondi"}));
    EXPECT_EQ(panel->findChildren<QWidget *>(QStringLiteral("vocabularyRow")).size(), 2);
    // Unlike the switches and the picker, the open editor does not follow its key in the store.
    f.defaults.store().set(UserSettingsKeys::dictationVocab, QStringList{"Other"});
    EXPECT_EQ(panel->vocabulary().terms(), (QStringList{"OKR", "Ondi"}));
    // One removal leads to one call, which carries the whole remaining list and not the removed
    // term. The list is the editor's own, so "Other" does not appear in it.
    panel->vocabulary().remove(QStringLiteral("OKR"));
    EXPECT_EQ(f.stored, (QList<QStringList>{{"Ondi"}}));
}

TEST(DictationSettingsPanel, TheSheetMakesItFromTheRegisteredServicesOrShowsTheEmptyPage)
{
    Fixture f;
    f.settings = std::make_unique<DictationSettings>(f.defaults.store());
    // Declared before the sheets, because services will hold a pointer to it.
    DictationPanelServices dictation{*f.settings, f.defaults.store(), f.screen};
    SettingsPanelServices services;
    {
        SettingsSheet sheet(SettingsSheetRequest{SettingsTab::dictation, MemoryViewSource::settings}, settingsPanels(),
                            services);
        // Both checks are needed: findChild looks only at descendants, while the cast covers the
        // page itself being the dictation panel.
        EXPECT_EQ(sheet.panel()->findChild<DictationSettingsPanel *>(), nullptr);
        EXPECT_EQ(qobject_cast<DictationSettingsPanel *>(sheet.panel()), nullptr);
    }
    services.dictation = &dictation;
    SettingsSheet sheet(SettingsSheetRequest{SettingsTab::dictation, MemoryViewSource::settings}, settingsPanels(),
                        services);
    EXPECT_NE(qobject_cast<DictationSettingsPanel *>(sheet.panel()), nullptr);
}

TEST(DictationSettingsPanel, AVocabularyTheAccountDidNotStoreShowsTheNotSavedLine)
{
    Fixture f;
    test::ScopedAppConfig config{{}}; // the account cannot be reached: the write ends unsent
    // Has to outlive the panel, whose callback captures it by reference and whose services hold
    // its address.
    UserSettingsStore store(f.defaults.store());
    f.settings = std::make_unique<DictationSettings>(f.defaults.store());
    DictationSettingsPanel panel(DictationPanelServices{
        *f.settings, f.defaults.store(), f.screen, nullptr, nullptr,
        [&store](const QStringList &terms) { detach(store.setDictationVocab(terms), "test"); }, &store});
    panel.show();
    EXPECT_TRUE(panel.vocabularySyncNote()->isHidden());
    panel.vocabulary().setNewTerm(QStringLiteral("OKR"));
    panel.vocabulary().addTerm();
    // The write is detached and nothing here can await it, so the event loop is turned a fixed
    // number of times to let the outcome reach the panel.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    // The term is kept on this computer although the account never received it; the note is what
    // tells the user so.
    EXPECT_EQ(f.defaults.store().stringList(UserSettingsKeys::dictationVocab), QStringList{"OKR"});
    EXPECT_FALSE(panel.vocabularySyncNote()->isHidden());
    EXPECT_EQ(panel.vocabularySyncNote()->text(), SettingsCopy::notSavedToAccount);
}
