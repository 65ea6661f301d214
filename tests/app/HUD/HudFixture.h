#pragma once

#include "app/HUD/HudController.h"
#include "app/HUD/HudPanel.h"
#include "app/HUD/HudView.h"
#include "app/HUD/SlackApprovalBody.h"
#include "app/Services/Account/UserSettingsStore.h"
#include "app/Services/Voice/DictationSettings.h"
#include "app/Services/Voice/EscapeHotkey.h"
#include "app/Services/Voice/HotkeyBinding.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScopedTransitions.h"
#include "tests/support/ScriptedKeySource.h"
#include "tests/support/TempFixtures.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <memory>

namespace quillstead::test {

// A voice panel over a manual clock, scripted keys and temporary defaults; what it would log and
// open is recorded. Transitions land at once.
struct HudFixture
{
    HudFixture()
    {
        HudController::Dependencies deps;
        deps.clock = &clock;
        deps.escape = &escape;
        deps.dictation = &dictation;
        deps.binding = &binding;
        deps.screen = [] { return QGuiApplication::primaryScreen(); };
        deps.recordError = [this](const QString &event, const std::optional<ClientLogContext> &context) {
            logged.append({event, context.value_or(ClientLogContext())});
        };
        deps.openMain = [this] { ++mainOpened; };
        // The offscreen platform never gives a window that refuses the focus the focus; a compositor may.
        deps.focusWindow = [this] { return focusWindow; };
        deps.blendsTranslucentWindows = [this] { return blends; };
        deps.focusedElementKnown = [this] {
            ++focusAsks;
            return answer(focusKnown);
        };
        hud = std::make_unique<HudController>(std::move(deps));
    }

    static QCoro::Task<bool> answer(bool value) { co_return value; }

    void advance(std::chrono::milliseconds by)
    {
        clock.advance(by);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    int panelHeight() const { return hud->panel() ? hud->panel()->height() : -1; }
    bool escapeGrabbed() const { return escape.isRegistered(); }

    ScopedTransitions landAtOnce{false};
    ScopedTempDefaults temp;
    UserSettingsStore settings{temp.store()};
    HotkeyBinding binding{temp.store(), settings};
    DictationSettings dictation{temp.store()};
    ManualClock clock;
    ScriptedKeySource keys;
    EscapeHotkey escape{keys, clock};
    QList<std::pair<QString, ClientLogContext>> logged;
    int mainOpened = 0;
    QWindow *focusWindow = nullptr;
    bool blends = true;      // a compositor runs
    bool focusKnown = false; // what the accessibility bus says of the keyboard's element
    int focusAsks = 0;
    std::unique_ptr<HudController> hud;
};

} // namespace quillstead::test
