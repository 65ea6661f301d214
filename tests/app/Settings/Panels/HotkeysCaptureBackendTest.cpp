/*
 * Follows a hot key from the press in the settings tab to the account's answer, with a local
 * backend that can be told to refuse a field. HotkeysTab builds the chain from the backend up to
 * the panel; a test opens a capture, presses a key in an unrelated text field, and then looks at
 * the binding, the captions and the posted bodies. A captured key is active on this computer at
 * once, while its saved caption waits for the backend, so checks on the answer first run the event
 * loop through processEventsUntil.
 */
#include "app/Onboarding/HotkeyCapture.h"
#include "app/Onboarding/HotkeyCaptureMonitor.h"
#include "app/Services/Account/UserSettingsStore.h"
#include "app/Services/Voice/HotkeyBinding.h"
#include "app/Services/Voice/HotkeyDebouncer.h"
#include "app/Settings/Panels/HotkeysSettingsPanel.h"
#include "app/Settings/SettingsSyncNote.h"
#include "core/Services/Config/AppConfig.h"
#include "platform/Input/NativeKeyMap.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"
#include "tools/devbackend/AccountRoutes.h"
#include "tools/devbackend/DevBackend.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace quillstead;
using Section = HotkeysSettingsPanel::Section;

namespace {

// The binding is compared with these keysyms, and the posted bodies with the separate numbers
// below.
constexpr Keysym f5 = XKB_KEY_F5, f6 = XKB_KEY_F6, f7 = XKB_KEY_F7;
// What the account's settings carry for them.
constexpr int storedF5 = 96, storedF6 = 97, storedF7 = 98;

// A key pressed in a focused text field elsewhere, carrying the native scan code the capture reads.
void press(QLineEdit &field, Keysym keyCode)
{
    // Looked up in the same PC keyboard table the monitors are given. Zero stands for not found,
    // and if several codes give the key, the last one visited is used.
    quint32 scan = 0;
    for (const auto &[code, key] : FixedNativeKeyMap::usPcKeyboard()) {
        if (key.key == keyCode)
            scan = code;
    }
    // A failed ASSERT leaves only this function, so the calling test carries on without the press.
    ASSERT_NE(scan, 0u) << "no scan code for key " << keyCode;
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        // Qt::Key_F5 is passed whichever key is meant, so F5, F6 and F7 differ only in their scan
        // code.
        QKeyEvent event(type, Qt::Key_F5, Qt::NoModifier, scan, 0, 0, QString());
        QApplication::sendEvent(&field, &event);
    }
}

// The value of `field` in the last body POSTed with it (refused ones too); -1 when none carried it.
int lastPosted(devbackend::DevBackend &backend, const QString &field)
{
    int value = -1;
    for (const QJsonObject &body : devbackend::userSettingsPostBodies(backend)) {
        if (body.contains(field))
            value = body.value(field).toInt();
    }
    return value;
}

// The hot-keys tab over the onboarding capture, the live settings store and the stand-in backend.
struct HotkeysTab
{
    // Later members are built from earlier ones and destroyed before them, so the panel goes
    // before the monitors, the binding and the store it was given.
    test::ScopedTempDefaults defaults;
    test::ScopedTokenProvider tokens;
    devbackend::DevBackend backend;
    std::unique_ptr<test::ScopedAppConfig> config;
    std::unique_ptr<UserSettingsStore> settings;
    std::unique_ptr<HotkeyBinding> binding;
    std::unique_ptr<HudDebounceSettings> debounce;
    std::unique_ptr<HotkeyCaptureMonitor> delegateKeys;
    std::unique_ptr<HotkeyCaptureMonitor> dictationKeys;
    std::unique_ptr<HotkeysSettingsPanel> panel;
    QLineEdit field;

    HotkeysTab()
    {
        // EXPECT is used because googletest's ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(backend.start());
        // Comes after start(), so that baseUrl() is the address of a running backend.
        config = std::make_unique<test::ScopedAppConfig>(
            QHash<QString, QString>{{AppConfig::ContactsApiBaseUrl, backend.baseUrl()}});
        settings = std::make_unique<UserSettingsStore>(defaults.store());
        binding = std::make_unique<HotkeyBinding>(defaults.store(), *settings);
        debounce = std::make_unique<HudDebounceSettings>(defaults.store());
        const auto keys = std::make_shared<FixedNativeKeyMap>(FixedNativeKeyMap::usPcKeyboard());
        // Each section has a monitor of its own, and both share one key map.
        delegateKeys = std::make_unique<HotkeyCaptureMonitor>(keys, nullptr);
        dictationKeys = std::make_unique<HotkeyCaptureMonitor>(keys, nullptr);
        panel = std::make_unique<HotkeysSettingsPanel>(
            HotkeysPanelServices{*binding, *debounce, settings.get()}, [] {}, nullptr, delegateKeys.get(),
            dictationKeys.get());
        panel->resize(560, 640);
        panel->show();
        field.show();
        // The focus sits outside the panel, so a key has to reach the capture through its monitor
        // and not through a focused panel widget.
        field.setFocus();
    }
    // The body runs before any member is destroyed, so detached writes end while the store and the
    // backend still exist.
    ~HotkeysTab() { EXPECT_TRUE(test::settleDetachedTasks()); }

    HotkeyCapture &capture(Section section) { return *panel->capture(section); }
    // Starts a capture through its button, as a user would. Call it before press(), which does not
    // open one itself.
    void open(Section section)
    {
        capture(section).findChild<QPushButton *>(QStringLiteral("captureTryAnother"))->click();
        ASSERT_TRUE(capture(section).isCapturing());
    }
    bool saved(Section section) const { return panel->savedCaption(section)->isVisible(); }
    bool notSaved(Section section) const { return panel->syncNote(section)->isVisible(); }
};

TEST(HotkeysCaptureBackend, ACapturedKeyIsSavedOnlyOnceTheAccountStoredIt)
{
    HotkeysTab run;
    // The caption is up before anything is changed, so its absence after the press shows that the
    // capture took it down.
    ASSERT_TRUE(run.saved(Section::delegate));

    run.open(Section::delegate);
    press(run.field, f5);
    // press() delivers its events directly and no event loop runs until processEventsUntil, so
    // these checks see the state before the backend's answer is handled.
    EXPECT_FALSE(run.capture(Section::delegate).isCapturing());
    EXPECT_EQ(run.binding->keyCode(), KeyChord{f5}) << "active here at once";
    EXPECT_EQ(run.panel->keyLabel(Section::delegate)->text(), HotkeyKeySpec::label({f5}));
    EXPECT_FALSE(run.saved(Section::delegate)) << "not saved while the write is on its way";

    ASSERT_TRUE(test::processEventsUntil([&] { return run.saved(Section::delegate); }));
    EXPECT_EQ(lastPosted(run.backend, QStringLiteral("hotkey_keycode")), storedF5);
    EXPECT_FALSE(run.notSaved(Section::delegate));
    EXPECT_TRUE(run.saved(Section::dictation));
}

TEST(HotkeysCaptureBackend, ARefusedKeyStaysActiveHereWithTheNotSavedLineUntilALaterOneIsStored)
{
    HotkeysTab run;
    devbackend::refuseUserSettingsField(run.backend, QStringLiteral("dictation_keycode"), 409);
    run.open(Section::dictation);
    press(run.field, f6);
    EXPECT_FALSE(run.capture(Section::dictation).isCapturing());
    ASSERT_TRUE(test::processEventsUntil([&] { return run.notSaved(Section::dictation); }));
    EXPECT_EQ(run.panel->syncNote(Section::dictation)->text(), SettingsCopy::notSavedToAccount);
    EXPECT_FALSE(run.saved(Section::dictation));
    EXPECT_EQ(run.binding->dictationKeyCode(), KeyChord{f6}) << "the refused key stays in use on this computer";
    EXPECT_EQ(lastPosted(run.backend, QStringLiteral("dictation_keycode")), storedF6) << "sent, and refused";
    EXPECT_TRUE(run.saved(Section::delegate)) << "the other key's caption is untouched";

    // A collision is refused by the capture itself: nothing is written, the capture stays open.
    const size_t posts = devbackend::userSettingsPostBodies(run.backend).size();
    run.open(Section::delegate);
    // F6 is held by the dictation key on this computer although the account refused it, and that
    // local binding is what decides the collision.
    press(run.field, f6);
    EXPECT_TRUE(run.capture(Section::delegate).isCapturing());
    EXPECT_EQ(run.capture(Section::delegate).rejected(),
              HotkeyKeySpec::label({f6}) + QStringLiteral(" is already your dictation key — pick another."));
    EXPECT_EQ(run.binding->keyCode(), HotkeyBinding::defaultKeyCode);
    // The rejected capture is still open and is closed by hand. The posts are counted after this,
    // so cancelling must not send anything either.
    run.capture(Section::delegate).cancelCapture();
    EXPECT_EQ(devbackend::userSettingsPostBodies(run.backend).size(), posts);
    EXPECT_TRUE(run.notSaved(Section::dictation));

    // The account takes the next key: the line goes and the caption returns.
    devbackend::refuseUserSettingsField(run.backend, QStringLiteral("dictation_keycode"), 0);
    run.open(Section::dictation);
    press(run.field, f7);
    ASSERT_TRUE(test::processEventsUntil([&] { return run.saved(Section::dictation); }));
    EXPECT_FALSE(run.notSaved(Section::dictation));
    EXPECT_EQ(lastPosted(run.backend, QStringLiteral("dictation_keycode")), storedF7);
}

} // namespace
