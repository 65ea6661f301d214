/*
 * Tests how the assistant key and the dictation key are read from the defaults store, given
 * fallbacks, changed, labelled and sent to the server. The fixture ties together temporary
 * defaults, a loopback HTTP server and settings built on the same store. A test either puts raw
 * numbers in the store before it constructs a HotkeyBinding, or calls a method on a live binding
 * and then looks at signals, stored codes and request bodies.
 */
#include "app/Services/Voice/HotkeyBinding.h"
#include "app/Services/Account/UserSettingsStore.h"
#include "core/Services/Config/Defaults.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"

#include <QJsonDocument>
#include <QSignalSpy>

#include <algorithm>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

const std::string kPath = "/v1/user/settings";
// With nothing stored and no desktop passed in, Right Alt is the assistant key and Right Super the
// dictation key; the tests below compare against this pair.
const KeyChord rightAlt{XKB_KEY_Alt_R};
const KeyChord rightSuper{XKB_KEY_Super_R};
const KeyChord f5{XKB_KEY_F5};
const KeyChord superShiftK{XKB_KEY_k, {KeyModifiers::super | KeyModifiers::shift}};

class HotkeyBindingTest : public ::testing::Test
{
protected:
    test::ScopedTempDefaults temp;
    test::ScopedTokenProvider tokens;
    test::LoopbackServer server;
    // Members are built in the order they are declared: the server must exist before its URL is
    // read here, and the defaults before the settings that use them.
    test::ScopedAppConfig config{{{AppConfig::ContactsApiBaseUrl, server.url().toString()}}};
    UserSettingsStore settings{temp.store()};

    Defaults &defaults() { return temp.store(); }

    // Whether any send started since the fixture was made (sends start at once, within the call).
    bool sentNothing() const { return detachedTasksRunning() == m_detachedBefore; }

private:
    // Declared after the fixture's other members, so the count is taken once they exist and a task
    // running by then does not pass for a send.
    const int m_detachedBefore = detachedTasksRunning();

protected:
    // Parses the body of each request the server has received; a body that is not a JSON object
    // comes out as an empty one.
    std::vector<QJsonObject> sentBodies()
    {
        std::vector<QJsonObject> bodies;
        for (const auto &request : server.requests())
            bodies.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object());
        return bodies;
    }
};

TEST_F(HotkeyBindingTest, StoredValuesThatDoNotDecodeGiveTheDefaults)
{
    const struct
    {
        // The low byte is the key and the bits above it are modifiers: 0x328 is key 0x28 (K) with
        // 0x100 for Super and 0x200 for Shift. 0x13D is 0x3D, Right Alt, plus the Super bit; a
        // modifier key takes no modifier bits, so the value is dropped and the default used.
        const char *name;
        // An empty optional leaves the key out of the store. 5000 is above 4095, the largest
        // twelve-bit value, and -1 is below zero, so neither is decoded.
        std::optional<qint64> stored, storedDictation;
        KeyChord keyCode, dictationKeyCode;
    } rows[] = {
        {"nothing stored", std::nullopt, std::nullopt, rightAlt, rightSuper},
        {"a modifier key with modifier bits", 0x13D, 0x136, rightAlt, rightSuper},
        {"a combo and a function key", 0x328, 96, superShiftK, f5},
        {"out of range", 5000, -1, rightAlt, rightSuper},
        {"codes no PC key matches", 82, 10, rightAlt, rightSuper},
    };
    for (const auto &row : rows) {
        // The rows share one store: a value left by the row before would be read where this row
        // stores nothing.
        defaults().remove(HotkeyBinding::defaultsKey);
        defaults().remove(HotkeyBinding::dictationDefaultsKey);
        if (row.stored)
            defaults().set(HotkeyBinding::defaultsKey, *row.stored);
        if (row.storedDictation)
            defaults().set(HotkeyBinding::dictationDefaultsKey, *row.storedDictation);
        const HotkeyBinding binding(defaults(), settings);
        EXPECT_EQ(binding.keyCode(), row.keyCode) << row.name;
        EXPECT_EQ(binding.dictationKeyCode(), row.dictationKeyCode) << row.name;
    }
}

TEST_F(HotkeyBindingTest, APersonWhoNeverChoseGetsKeysThisDesktopDeliversAndAStoredChoiceIsKept)
{
    using Kind = GlobalKeySource::Kind;
    const KeyChord f8{XKB_KEY_F8}, f9{XKB_KEY_F9};
    // The two flags stand for KDE and for an AltGr layout, in that order. The first moves the
    // dictation fallback from Right Super to F8, the second moves the assistant fallback from
    // Right Alt to F9, and a German KDE gets both.
    const HoldKeyReach::Desktop x11{Kind::x11, false, false};
    const HoldKeyReach::Desktop kde{Kind::portal, true, false};
    const HoldKeyReach::Desktop kdeGerman{Kind::portal, true, true};
    const HoldKeyReach::Desktop x11French{Kind::x11, false, true};
    const struct
    {
        const char *name;
        HoldKeyReach::Desktop desktop;
        // A stored code wins over the fallback, even for a key this desktop would not have been
        // given.
        std::optional<qint64> storedDictation; // the Right Super code
        KeyChord keyCode, dictationKeyCode;
    } rows[] = {
        {"X11, US layout: the usual keys", x11, std::nullopt, rightAlt, rightSuper},
        {"KDE never fires Super alone", kde, std::nullopt, rightAlt, f8},
        {"KDE on an AltGr layout", kdeGerman, std::nullopt, f9, f8},
        {"X11 on an AltGr layout", x11French, std::nullopt, f9, rightSuper},
        {"a stored Right Super under KDE is the person's choice", kde, 0x36, rightAlt, rightSuper},
    };
    for (const auto &row : rows) {
        defaults().remove(HotkeyBinding::defaultsKey);
        defaults().remove(HotkeyBinding::dictationDefaultsKey);
        if (row.storedDictation)
            defaults().set(HotkeyBinding::dictationDefaultsKey, *row.storedDictation);
        // The fallbacks are picked during construction, so the store must be set up before this
        // line.
        const HotkeyBinding binding(defaults(), settings, nullptr, row.desktop);
        EXPECT_EQ(binding.keyCode(), row.keyCode) << row.name;
        EXPECT_EQ(binding.dictationKeyCode(), row.dictationKeyCode) << row.name;
        // If the fallback were written to the store, the next start would take it for a choice and
        // keep it even on a desktop that needs another key.
        EXPECT_FALSE(defaults().integer(HotkeyBinding::defaultsKey)) << row.name << ": a default is not a choice";
    }
}

TEST_F(HotkeyBindingTest, TheDesktopsNameForAKeyIsSaidWhereItNamesAnotherKey)
{
    HotkeyBinding binding(defaults(), settings);
    QSignalSpy changed(&binding, &HotkeyBinding::labelChanged);
    const HoldKeyReach::Desktop kdeGerman{GlobalKeySource::Kind::portal, true, true};
    ASSERT_EQ(binding.label(HotkeyMode::assistant), QStringLiteral("Right Alt"));
    // The answer depends on the layout and on the key in force: Right Alt acts as AltGr here, and
    // the same question gets no objection once the desktop reports F9.
    EXPECT_EQ(binding.unreachable(HotkeyMode::assistant, kdeGerman), HoldKeyReach::Why::rightAltIsAltGr);

    // "Alt" is the family Right Alt belongs to, so the label stays as it was and no signal is
    // sent.
    binding.setDesktopTrigger(HotkeyMode::assistant, QStringLiteral("Alt"));
    EXPECT_EQ(binding.label(HotkeyMode::assistant), QStringLiteral("Right Alt")) << "the same key in its words";
    EXPECT_EQ(changed.count(), 0);

    // F9 is another key, so it replaces the label. The signal carries the mode it concerns, and
    // the dictation label is untouched.
    binding.setDesktopTrigger(HotkeyMode::assistant, QStringLiteral("F9"));
    EXPECT_EQ(binding.label(HotkeyMode::assistant), QStringLiteral("F9"));
    EXPECT_EQ(binding.label(HotkeyMode::dictation), QStringLiteral("Right Super"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<HotkeyMode>(), HotkeyMode::assistant);
    EXPECT_EQ(binding.unreachable(HotkeyMode::assistant, kdeGerman), std::nullopt)
        << "the desktop's own key is no Right Alt";

    // An empty name withdraws what the desktop said: the label goes back to the bound key, which
    // counts as the second change.
    binding.setDesktopTrigger(HotkeyMode::assistant, QString());
    EXPECT_EQ(binding.label(HotkeyMode::assistant), QStringLiteral("Right Alt"));
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(HotkeyBindingTest, AChangeIsPublishedStoredAndSentOnce)
{
    server.enqueue("POST", kPath, test::ScriptedResponse::json(204, ""));
    HotkeyBinding binding(defaults(), settings);
    QSignalSpy changed(&binding, &HotkeyBinding::keyCodeChanged);
    QSignalSpy dictationChanged(&binding, &HotkeyBinding::dictationKeyCodeChanged);

    binding.update(f5);
    binding.updateDictation(superShiftK);
    // The updates return before their requests have arrived, so events are run until both are in.
    ASSERT_TRUE(test::processEventsUntil([&] { return server.requests().size() >= 2; }));

    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(dictationChanged.count(), 1);
    EXPECT_EQ(defaults().integer(HotkeyBinding::defaultsKey), 96);
    EXPECT_EQ(defaults().integer(HotkeyBinding::dictationDefaultsKey), 0x328);
    // The two sends run side by side: either may arrive first.
    auto bodies = sentBodies();
    // Each body holds one field, so sorting by the key lists puts dictation_keycode before
    // hotkey_keycode whatever the order of arrival.
    std::sort(bodies.begin(), bodies.end(),
              [](const QJsonObject &a, const QJsonObject &b) { return a.keys() < b.keys(); });
    EXPECT_EQ(bodies,
              (std::vector<QJsonObject>{{{QStringLiteral("dictation_keycode"), 0x328}},
                                        {{QStringLiteral("hotkey_keycode"), 96}}}));
}

TEST_F(HotkeyBindingTest, AnUnchangedOrCollidingKeyChangesNothing)
{
    HotkeyBinding binding(defaults(), settings);
    QSignalSpy changed(&binding, &HotkeyBinding::keyCodeChanged);
    QSignalSpy dictationChanged(&binding, &HotkeyBinding::dictationKeyCodeChanged);

    // Each call has to leave both keys alone, because the calls after it are measured against the
    // same pair.
    binding.update(rightAlt);                                      // already the assistant key
    binding.update(rightSuper);                                    // the dictation key
    binding.updateDictation(rightAlt);                             // the assistant key
    binding.updateDictation(rightSuper);                           // already the dictation key
    binding.update({XKB_KEY_Pause, {KeyModifiers::control}});      // no stored form
    binding.updateDictation({XKB_KEY_Print, {KeyModifiers::alt}}); // no stored form
    // Asked before the event loop runs again: a send begun in one of these calls would already
    // count as a running task, while the server might not have heard of it yet.
    EXPECT_TRUE(sentNothing());

    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(dictationChanged.count(), 0);
    EXPECT_EQ(binding.keyCode(), rightAlt);
    EXPECT_EQ(binding.dictationKeyCode(), rightSuper);
    EXPECT_FALSE(defaults().contains(HotkeyBinding::defaultsKey));
    EXPECT_FALSE(defaults().contains(HotkeyBinding::dictationDefaultsKey));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(HotkeyBindingTest, CollisionMessageNamesTheProposedKeyAndTheOther)
{
    const KeyChord superF5{XKB_KEY_F5, {KeyModifiers::super}};
    // A bare key collides with a combo on the same key, so F5 clashes with Super+F5 and the
    // message names the proposed F5. Super+F5 and Alt+F5 differ in their modifiers, so there is no
    // message.
    EXPECT_EQ(HotkeyBinding::collisionMessage(f5, superF5, QStringLiteral("dictation")),
              QStringLiteral("F5 is already your dictation key — pick another."));
    EXPECT_EQ(HotkeyBinding::collisionMessage(superF5, {XKB_KEY_F5, {KeyModifiers::alt}}, QStringLiteral("Ondi")),
              std::nullopt);
}

} // namespace
