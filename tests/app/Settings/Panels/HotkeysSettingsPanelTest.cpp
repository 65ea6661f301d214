/*
 * Drives the hotkeys panel over temporary stores and reads back what it shows for its two keys,
 * delegate and dictation. A key's caption is decided by three inputs that the tests vary one at a
 * time: the binding, the account store and the state of the desktop's global keys. The last
 * arrives through PermissionsService and also drives the notice above the keys. Tests change the
 * binding or the service and then read the panel's labels, first running the event loop where the
 * result arrives later.
 */
#include "app/Settings/Panels/HotkeysSettingsPanel.h"

#include "app/Onboarding/HotkeyCapture.h"
#include "app/Onboarding/HotkeyKeycap.h"
#include "app/Services/Account/PermissionsService.h"
#include "app/Services/Account/UserSettingsStore.h"
#include "app/Services/Voice/HotkeyBinding.h"
#include "app/Services/Voice/HotkeyDebouncer.h"
#include "app/Settings/SettingsSyncNote.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/TempFixtures.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <gtest/gtest.h>

using namespace quillstead;
using Section = HotkeysSettingsPanel::Section;

namespace {

// Members are initialised in the order they are declared and destroyed in reverse. temp must stay
// first because settings, binding and debounce are built from its store, and settings must come
// before binding, which takes it as an argument.
struct Fixture
{
    test::ScopedTempDefaults temp;
    test::ScopedAppConfig config{{}}; // the account cannot be reached: every write ends unsent
    UserSettingsStore settings{temp.store()};
    HotkeyBinding binding{temp.store(), settings};
    HudDebounceSettings debounce{temp.store()};
    // Counts calls of the dismissal callback handed to the panel.
    int dismissed = 0;

    // Either pointer may be null, and the tests use both forms. The callback captures this, so the
    // fixture has to outlive the panel; each test declares the fixture first, which destroys the
    // panel before it.
    std::unique_ptr<HotkeysSettingsPanel> make(UserSettingsStore *store,
                                               const PermissionsService *permissions = nullptr)
    {
        return std::make_unique<HotkeysSettingsPanel>(HotkeysPanelServices{binding, debounce, store, permissions},
                                                      [this] { ++dismissed; });
    }
};

// Handling one event can post another, so a single pass is not enough for layout or for a write
// that ends asynchronously. The twenty rounds do not wait for time to pass: work that is not ready
// by then stays undone.
void settle()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(HotkeysSettingsPanel, ShowsTheDefaultKeysSavedAndTheDebounceOn)
{
    Fixture f;
    auto panel = f.make(&f.settings);
    panel->show();
    EXPECT_TRUE(test::everyInteractiveWidgetIsNamed(panel.get()));
    EXPECT_EQ(panel->keyLabel(Section::delegate)->text(), QStringLiteral("Right Alt"));
    EXPECT_EQ(panel->keyLabel(Section::dictation)->text(), QStringLiteral("Right Super"));
    for (Section section : {Section::delegate, Section::dictation}) {
        // isHidden tells whether the widget itself was hidden, whatever its parents' state, so
        // these checks do not depend on the panel being on screen.
        EXPECT_FALSE(panel->savedCaption(section)->isHidden());
        EXPECT_EQ(panel->savedCaption(section)->text(), QStringLiteral("Saved · active everywhere"));
        EXPECT_TRUE(panel->syncNote(section)->isHidden());
        EXPECT_EQ(panel->capture(section)->primaryTitle(), QStringLiteral("Done"));
    }
    EXPECT_TRUE(panel->debounceSwitch()->isChecked());
    EXPECT_FALSE(f.temp.store().contains(HudDebounceSettings::defaultsKey)); // nothing ran for the initial value
}

// Done and "Try a different key" start at the section's edge, under the keycap, as the panel's other rows do.
TEST(HotkeysSettingsPanel, EachKeysButtonsStartUnderItsKeycap)
{
    Fixture f;
    auto panel = f.make(&f.settings);
    panel->resize(640, 900);
    panel->show();
    // Positions are compared below, so pending layout work has to run first.
    settle();
    for (Section section : {Section::delegate, Section::dictation}) {
        HotkeyCapture *capture = panel->capture(section);
        const auto *done = capture->findChild<QWidget *>(QStringLiteral("capturePrimary"));
        ASSERT_NE(done, nullptr);
        // The keycap is searched for from the capture's parent. This relies on each section having
        // a parent widget of its own; under a shared one both rounds could find the same keycap.
        const auto *keycap = capture->parentWidget()->findChild<HotkeyKeycap *>();
        ASSERT_NE(keycap, nullptr);
        // The two widgets may have different parents, so both origins are mapped to the panel
        // before their left edges are compared.
        EXPECT_EQ(done->mapTo(panel.get(), QPoint()).x(), keycap->mapTo(panel.get(), QPoint()).x());
    }
}

TEST(HotkeysSettingsPanel, AKeyTheAccountDidNotStoreIsNotShownAsSaved)
{
    Fixture f;
    auto panel = f.make(&f.settings);
    panel->show();
    // The label follows the binding at once, while the caption changes when the account write has
    // ended. That is why the text is checked before settle and the captions after it.
    f.binding.update({XKB_KEY_F5, {KeyModifiers::alt}}); // as an accepted capture does
    EXPECT_EQ(panel->keyLabel(Section::delegate)->text(), QStringLiteral("Alt+F5"));
    settle();
    EXPECT_TRUE(panel->savedCaption(Section::delegate)->isHidden());
    EXPECT_FALSE(panel->syncNote(Section::delegate)->isHidden());
    EXPECT_EQ(panel->syncNote(Section::delegate)->text(), SettingsCopy::notSavedToAccount);
    // The other key's caption is untouched.
    EXPECT_FALSE(panel->savedCaption(Section::dictation)->isHidden());
}

TEST(HotkeysSettingsPanel, DebounceSwitchAndDoneAct)
{
    Fixture f;
    auto panel = f.make(nullptr);
    panel->show();
    // The switch starts on, so one click turns it off. The new value must reach both the live
    // settings object and the store, where the key is absent until someone changes the switch.
    panel->debounceSwitch()->click();
    EXPECT_FALSE(f.debounce.enabled());
    EXPECT_EQ(f.temp.store().boolean(HudDebounceSettings::defaultsKey), false);

    auto *done = panel->capture(Section::dictation)->findChild<QAbstractButton *>(QStringLiteral("capturePrimary"));
    ASSERT_NE(done, nullptr);
    done->click();
    // The count is read after the events have run, so the test holds whether the callback is
    // called within the click or from a posted event.
    settle();
    EXPECT_EQ(f.dismissed, 1);
}

// Both keys have a Done and a "Try a different key": each says which key it is for.
TEST(HotkeysSettingsPanel, EachKeysButtonsSayWhichKeyTheyAreFor)
{
    Fixture f;
    auto panel = f.make(&f.settings);
    panel->show();
    const struct
    {
        Section section;
        QString key;
    } rows[] = {{Section::delegate, QStringLiteral("Delegate hotkey")},
                {Section::dictation, QStringLiteral("Dictation hotkey")}};
    // Two sections with two buttons each give four checks. The name is streamed into each failure
    // because the line number is the same for all four.
    for (const auto &row : rows) {
        for (const char *name : {"capturePrimary", "captureTryAnother"}) {
            auto *button = panel->capture(row.section)->findChild<QAbstractButton *>(QString::fromLatin1(name));
            ASSERT_NE(button, nullptr) << name;
            // The key's name is read as the accessible description, which is what a screen reader
            // can add to a button title that both sections share.
            EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Description), row.key) << name;
        }
    }
}

// Under a notice that one key can't reach Ondi, that key's row says so rather than only "Saved".
TEST(HotkeysSettingsPanel, AKeyThisDesktopNeverDeliversSaysSoOnItsRow)
{
    // probes, permissions and panel are declared in this order so that each outlives the one built
    // on it.
    Fixture f;
    InMemoryPermissionProbes probes;
    PermissionsService permissions(probes);
    auto panel = f.make(nullptr, &permissions);
    panel->show();
    // The unreachable list names a key by its displayed text, so the text is taken from the panel
    // rather than written out here.
    const QString dictation = panel->keyLabel(Section::dictation)->text();
    // The source as a whole is available, yet one key is listed as unreachable. The dictation row
    // then gets the unreachable caption, and the delegate row changes too: it says saved here
    // instead of the usual saved caption.
    GlobalKeysState keys{
        GlobalKeysState::Source::portal, GlobalKeysState::Availability::available, QStringLiteral("KDE"), {}};
    keys.unreachable = {{dictation, HoldKeyReach::Why::superAloneOnKde}};
    permissions.setGlobalKeys(keys);
    EXPECT_EQ(panel->savedCaption(Section::dictation)->text(), HotkeysPanelCopy::savedUnreachableCaption);
    EXPECT_EQ(panel->savedCaption(Section::delegate)->text(), HotkeysPanelCopy::savedHereCaption);
    // An empty list with the same availability brings the usual caption back on both rows, so the
    // captions follow each new state and do not stick.
    keys.unreachable.clear();
    permissions.setGlobalKeys(keys);
    for (Section section : {Section::delegate, Section::dictation})
        EXPECT_EQ(panel->savedCaption(section)->text(), HotkeysPanelCopy::savedCaption);
}

TEST(HotkeysSettingsPanel, ANoticeAboveTheKeysReadsAsTheKeySourcesState)
{
    using Availability = GlobalKeysState::Availability;
    namespace Keys = GlobalKeysCopy;
    Fixture f;
    InMemoryPermissionProbes probes;
    PermissionsService permissions(probes);
    auto panel = f.make(nullptr, &permissions);
    panel->resize(640, 900);
    panel->show();
    QWidget *notice = panel->globalKeysNotice();
    ASSERT_NE(notice, nullptr);
    // The label is dereferenced without a check, so a renamed label crashes the test instead of
    // failing it.
    const auto text
        = [notice](const char *name) { return notice->findChild<QLabel *>(QString::fromLatin1(name))->text(); };
    EXPECT_TRUE(notice->isHidden()); // still asking the desktop
    ASSERT_NE(notice->findChild<QLabel *>(QStringLiteral("globalKeysNoticeMark")), nullptr)
        << "marked as onboarding's notice of the same words is";

    // Title and body are set together or left empty together. An empty title means no notice is
    // expected, and body is read only when title is set.
    const struct
    {
        const char *name;
        Availability availability;
        std::optional<QString> title;
        std::optional<QString> body;
    } rows[] = {
        {"not offered on GNOME", Availability::none, Keys::noneTitle,
         Keys::noneBody + QStringLiteral(" ") + Keys::gnomeLater},
        {"refused", Availability::declined, Keys::declinedTitle, Keys::declinedBody},
        {"taken without a key", Availability::unassigned, Keys::unassignedTitle, Keys::unassignedBody},
        {"serving", Availability::available, {}, {}},
        {"asked again", Availability::unknown, {}, {}},
    };
    // All rows run against the same panel, so order matters: "serving" comes after three states
    // that show the notice and thereby checks that it goes away again.
    for (const auto &row : rows) {
        // The unreachable list is left out and so is empty, which makes availability the one thing
        // that differs between rows.
        permissions.setGlobalKeys({GlobalKeysState::Source::portal, row.availability, QStringLiteral("GNOME")});
        EXPECT_EQ(notice->isVisible(), row.title.has_value()) << row.name;
        if (row.title) {
            EXPECT_FALSE(text("globalKeysNoticeMark").isEmpty()) << row.name;
            EXPECT_EQ(text("globalKeysNoticeTitle"), *row.title) << row.name;
            EXPECT_EQ(text("globalKeysNoticeBody"), *row.body) << row.name;
        }
        for (Section section : {Section::delegate, Section::dictation}) {
            // "Everywhere" only where the desktop passes the keys on; the keys can be changed whatever it says.
            EXPECT_EQ(panel->savedCaption(section)->text(),
                      row.title ? HotkeysPanelCopy::savedHereCaption : HotkeysPanelCopy::savedCaption)
                << row.name;
            EXPECT_TRUE(panel->capture(section)->isEnabled()) << row.name;
        }
    }
}
