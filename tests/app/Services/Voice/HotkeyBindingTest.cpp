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

class HotkeyBindingTest : public ::testing::Test
{
protected:
    test::ScopedTempDefaults temp;
    test::ScopedTokenProvider tokens;
    test::LoopbackServer server;
    test::ScopedAppConfig config{{{AppConfig::ContactsApiBaseUrl, server.url().toString()}}};
    UserSettingsStore settings{temp.store()};

    Defaults &defaults() { return temp.store(); }

    // Whether any send started since the fixture was made (sends start at once, within the call).
    bool sentNothing() const { return detachedTasksRunning() == m_detachedBefore; }

private:
    const int m_detachedBefore = detachedTasksRunning();

protected:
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
        const char *name;
        std::optional<qint64> stored, storedDictation;
        quint16 keyCode, dictationKeyCode;
    } rows[] = {
        {"nothing stored", std::nullopt, std::nullopt, 61, 54},
        {"a modifier key with modifier bits", 0x13D, 0x136, 61, 54},
        {"a combo and a function key", 0x328, 96, 0x328, 96},
        {"out of range", 5000, -1, 61, 54},
    };
    for (const auto &row : rows) {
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

TEST_F(HotkeyBindingTest, AChangeIsPublishedStoredAndSentOnce)
{
    server.enqueue("POST", kPath, test::ScriptedResponse::json(204, ""));
    HotkeyBinding binding(defaults(), settings);
    QSignalSpy changed(&binding, &HotkeyBinding::keyCodeChanged);
    QSignalSpy dictationChanged(&binding, &HotkeyBinding::dictationKeyCodeChanged);

    binding.update(96);
    binding.updateDictation(0x328);
    ASSERT_TRUE(test::processEventsUntil([&] { return server.requests().size() >= 2; }));

    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(dictationChanged.count(), 1);
    EXPECT_EQ(defaults().integer(HotkeyBinding::defaultsKey), 96);
    EXPECT_EQ(defaults().integer(HotkeyBinding::dictationDefaultsKey), 0x328);
    // The two sends run side by side: either may arrive first.
    auto bodies = sentBodies();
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

    binding.update(61);          // already the assistant key
    binding.update(54);          // the dictation key
    binding.updateDictation(61); // the assistant key
    binding.updateDictation(54); // already the dictation key
    EXPECT_TRUE(sentNothing());

    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(dictationChanged.count(), 0);
    EXPECT_EQ(binding.keyCode(), 61);
    EXPECT_EQ(binding.dictationKeyCode(), 54);
    EXPECT_FALSE(defaults().contains(HotkeyBinding::defaultsKey));
    EXPECT_FALSE(defaults().contains(HotkeyBinding::dictationDefaultsKey));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(HotkeyBindingTest, CollisionMessageNamesTheProposedKeyAndTheOther)
{
    EXPECT_EQ(HotkeyBinding::collisionMessage(96, 0x160, QStringLiteral("dictation")),
              QStringLiteral("F5 is already your dictation key — pick another."));
    EXPECT_EQ(HotkeyBinding::collisionMessage(0x160, 0x460, QStringLiteral("Ondi")), std::nullopt);
}

} // namespace
