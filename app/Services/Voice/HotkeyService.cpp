/*
 * Turns global key events into the press and release of a voice hold for the assistant or the
 * dictation key. Two feeds lead in: grabbed keys and combos, and raw modifier changes for a
 * modifier key bound alone where the source does not grab those. Both start a hold through
 * beginHold and finish it through endHold, and at most one hold runs at a time. While it lasts, a
 * poll samples the key so that a lost key-up can still end it. Open capture screens suspend the
 * hot keys until the last one closes.
 */
#include "app/Services/Voice/HotkeyService.h"

#include "app/Services/Voice/HotkeyBinding.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/NotificationHub.h"
#include "core/Services/Diagnostics/Logger.h"
#include "platform/Input/GlobalKeySource.h"

#include <QVariantMap>

namespace quillstead {

namespace {

// Whether a combo holding `modifiers` takes over a hold of the modifier key `held`.
bool takesOver(KeyModifiers modifiers, Keysym held)
{
    // A hold of Alt gives way only to a combo that includes Alt, since the held key is then the
    // first half of that combo. A key outside the modifier table is treated as function and gives
    // way to any combo.
    switch (BoundModifiers::forKeyCode(held).value_or(BoundModifier::function)) {
    case BoundModifier::alt:
        return modifiers.contains(KeyModifiers::alt);
    case BoundModifier::super:
        return modifiers.contains(KeyModifiers::super);
    case BoundModifier::shift:
        return modifiers.contains(KeyModifiers::shift);
    case BoundModifier::control:
        return modifiers.contains(KeyModifiers::control);
    case BoundModifier::function:
    case BoundModifier::capsLock:
        return true;
    }
    return true;
}

QByteArray labelOf(const KeyChord &chord)
{
    return HotkeyKeySpec::label(chord).toUtf8();
}

} // namespace

HotkeyService::HotkeyService(GlobalKeySource &keys, HotkeyBinding &binding, Clock &clock, NotificationHub &hub,
                             QObject *parent)
    : QObject(parent)
    , m_keys(keys)
    , m_binding(binding)
    , m_clock(clock)
    , m_hub(hub)
{
}

HotkeyService::~HotkeyService()
{
    stopPoll();
    unregisterGrabs();
    // Trial ids are kept in m_trials alone, so unregisterGrabs does not reach them. A trial still
    // waiting here gets no answer.
    for (const auto &[id, trial] : m_trials)
        m_keys.unregisterHotKey(grabSignature, id);
}

KeyChord HotkeyService::encoded(HotkeyMode mode) const
{
    return m_binding.encoded(mode);
}

bool HotkeyService::install()
{
    if (m_installed) {
        qCInfo(Log::hotkey, "install: monitors already exist, skipping");
        return true;
    }
    // Wired once even if the source then fails to install, so that a second try does not make
    // every handler run twice.
    if (!m_wired) {
        m_wired = true;
        // Connected before the source is installed, so nothing it emits meanwhile is missed.
        connect(&m_keys, &GlobalKeySource::modifierChanged, this, &HotkeyService::handleModifierChanged);
        connect(&m_keys, &GlobalKeySource::hotKey, this, &HotkeyService::handleGrab);
        connect(&m_keys, &GlobalKeySource::grabAnswered, this, &HotkeyService::handleGrabAnswer);
        connect(&m_keys, &GlobalKeySource::triggersChanged, this, &HotkeyService::readDesktopTriggers);
    }
    m_installed = m_keys.install();
    if (!m_installed) {
        qCCritical(Log::hotkey,
                   "install: this desktop gives no global keys (Wayland, or no X display) — hot keys won't fire");
        return false;
    }
    qCInfo(Log::hotkey, "install: global key feeds installed");
    // A key changed while a capture screen is open is not grabbed here; endCapture grabs whatever
    // the binding holds by then.
    const auto resync = [this] {
        if (!captureOpen())
            syncGrabs(m_binding.keyCode(), m_binding.dictationKeyCode());
    };
    connect(&m_binding, &HotkeyBinding::keyCodeChanged, this, resync);
    connect(&m_binding, &HotkeyBinding::dictationKeyCodeChanged, this, resync);
    resync();
    return true;
}

void HotkeyService::unregisterGrabs()
{
    // Every id handed out by syncGrabs is listed here, so grabs still unanswered or refused are
    // let go too. m_grabbedHold is left as it is, which lets handleGrab match the release of a key
    // that is still down.
    for (const quint32 id : m_grabRefs)
        m_keys.unregisterHotKey(grabSignature, id);
    m_grabRefs.clear();
    m_pendingGrabs.clear();
    m_grabTable.clear();
}

// Asks for each mode's trigger by the first id registered for it. A mode without an id gets an
// empty trigger, which stands for a desktop that says nothing.
void HotkeyService::readDesktopTriggers()
{
    for (const HotkeyMode mode : {HotkeyMode::assistant, HotkeyMode::dictation}) {
        const auto found = m_describedIds.find(mode);
        const QString trigger
            = found == m_describedIds.end() ? QString() : m_keys.desktopTrigger(grabSignature, found->second);
        const QString before = m_binding.label(mode);
        m_binding.setDesktopTrigger(mode, trigger);
        if (m_binding.label(mode) != before)
            qCInfo(Log::hotkey, "%s key: the desktop triggers it with %s — named %s", printed(mode),
                   qUtf8Printable(trigger), qUtf8Printable(m_binding.label(mode)));
    }
}

void HotkeyService::syncGrabs(const KeyChord &assistantKey, const KeyChord &dictationKey)
{
    unregisterGrabs();
    // The desktop's names were for the keys let go; it names the new ones once it has bound them.
    m_describedIds.clear();
    readDesktopTriggers();
    // Ids start again at 1 on each sync, so one id can stand for another key after a change. With
    // F9 and F8 bound, F9 gets 1, and 2 with Alt; F8 gets 3, and 4 with Alt.
    quint32 id = 1;
    for (const auto &[mode, binding] :
         {std::pair{HotkeyMode::assistant, assistantKey}, std::pair{HotkeyMode::dictation, dictationKey}}) {
        const Keysym key = binding.key;
        std::vector<std::pair<KeyModifiers, bool>> registrations; // modifiers, altHeld
        // A combo is grabbed as it stands. A bare key is grabbed a second time with Alt, so that a
        // press with Alt held arrives too and onPress can be told. A modifier key is grabbed only
        // if the source can do so; otherwise the list stays empty and handleModifierChanged
        // follows the key.
        if (!binding.modifiers.isEmpty())
            registrations.push_back({binding.modifiers, false});
        else if (!HotkeyKeySpec::isModifierKeyCode(key))
            registrations = {{{}, false}, {{KeyModifiers::alt}, true}};
        else if (m_keys.grabsModifierKeys())
            registrations.push_back({{}, false});
        // The assistant key's entry is "talk": desktops keep the user's edits under that name.
        const GlobalKeySource::HotKeyDescription description = mode == HotkeyMode::assistant
            ? GlobalKeySource::HotKeyDescription{QStringLiteral("talk"),
                                                 QStringLiteral("Hold to talk to Ondi"),
                                                 {},
                                                 QStringLiteral("Ondi")}
            : GlobalKeySource::HotKeyDescription{
                QStringLiteral("dictate"), QStringLiteral("Hold to dictate"), {}, QStringLiteral("Ondi")};
        for (const auto &[modifiers, altHeld] : registrations) {
            m_describedIds.emplace(mode, id); // the first: the key as bound, without the Alt twin
            m_grabRefs.push_back(id);
            // Recorded before the registration, so an answer that comes within that call finds its
            // entry.
            m_pendingGrabs[id] = {{mode, key, altHeld}, binding};
            m_keys.describeHotKey(grabSignature, id, description);
            m_keys.registerHotKey(grabSignature, id, key, modifiers);
            ++id; // failed or not
        }
    }
}

void HotkeyService::handleGrabAnswer(quint32 owner, quint32 id, int status)
{
    if (owner != grabSignature)
        return;
    // Trials and bindings share one signature and one answer signal; the id tells them apart.
    if (m_trials.count(id)) {
        answerTrial(id, status);
        return;
    }
    const auto pending = m_pendingGrabs.find(id);
    if (pending == m_pendingGrabs.end())
        return;
    const PendingGrab grab = pending->second;
    m_pendingGrabs.erase(pending);
    // Only a granted grab enters the table, so handleGrab finds nothing to start for a refused
    // one.
    if (status == GlobalKeySource::ok)
        m_grabTable[id] = grab.entry;
    else
        qCCritical(Log::hotkey, "grab %s%s failed (status=%d)", labelOf(grab.binding).constData(),
                   grab.entry.altHeld ? " with Alt" : "", status);
    if (m_pendingGrabs.empty() && !m_grabTable.empty())
        qCInfo(Log::hotkey, "grabbed %ld key/combo registration(s)", long(m_grabTable.size()));
}

void HotkeyService::beginCapture()
{
    // Capture screens can overlap: the first to open releases the keys, and the last to close
    // grabs them again.
    if (m_captures++ > 0)
        return;
    qCInfo(Log::hotkey, "capture open: hot keys released to it");
    // Ended here because handleGrab and handleModifierChanged ignore events while a capture is
    // open, so the real key-up would not end the hold.
    if (m_heldMode)
        endHold(*m_heldMode, true);
    unregisterGrabs();
}

void HotkeyService::endCapture()
{
    // A close without an open is ignored, so the count cannot fall below zero.
    if (m_captures == 0 || --m_captures > 0)
        return;
    qCInfo(Log::hotkey, "capture closed: hot keys grabbed again");
    if (m_installed)
        syncGrabs(m_binding.keyCode(), m_binding.dictationKeyCode());
}

void HotkeyService::heldByAnotherApp(const KeyChord &binding, std::function<void(bool)> answer)
{
    // Without an installed source, or for a modifier key alone, no trial is made; the answer is
    // false and runs inside this call.
    if (!m_installed || HotkeyKeySpec::isModifierOnly(binding)) {
        answer(false);
        return;
    }
    // An id no binding uses: a press on it finds no entry in the grab table.
    const quint32 id = m_nextTrialId++;
    // Stored before the key is requested, as the answer is looked up by id.
    m_trials[id] = {binding, std::move(answer)};
    m_keys.registerHotKey(grabSignature, id, binding.key, binding.modifiers);
}

void HotkeyService::answerTrial(quint32 id, int status)
{
    // Taken out of the map before the answer runs, so the callback may start a trial of its own.
    // The id must be in the map, which handleGrabAnswer has checked.
    const Trial trial = m_trials.extract(id).mapped();
    // Positive answers are the display's refusals; the others say the key cannot be grabbed here.
    const bool taken = status > 0;
    // A granted trial is let go before the caller is told, so the trial's own grab is not in the
    // way when the caller acts on the answer.
    if (status == GlobalKeySource::ok)
        m_keys.unregisterHotKey(grabSignature, id);
    else
        qCInfo(Log::hotkey, "trial grab of %s: status=%d%s", labelOf(trial.binding).constData(), status,
               taken ? " — held by another client" : "");
    if (trial.answer)
        trial.answer(taken);
}

void HotkeyService::handleModifierChanged(Keysym key, KeyModifiers held)
{
    // Where modifier keys are grabbed, their holds come from the grab alone.
    if (captureOpen() || m_keys.grabsModifierKeys())
        return;
    // The whole binding is compared, so only modifier-only bindings match, and only their side.
    const KeyChord alone{key, {}};
    HotkeyMode mode;
    if (alone == m_binding.keyCode())
        mode = HotkeyMode::assistant;
    else if (alone == m_binding.dictationKeyCode())
        mode = HotkeyMode::dictation;
    else
        return;
    // The key's own family in the held set decides between a press and a release.
    const KeyModifiers family = KeyModifiers::familyOf(key);
    if (!family.isEmpty() && !(held & family).isEmpty()) {
        // A press during a running hold changes nothing, so the two voice keys never overlap.
        if (m_heldMode)
            return;
        qCInfo(Log::hotkey, "%s down (%s)", labelOf(alone).constData(), printed(mode));
        beginHold(mode, key);
        startHeldKeyPoll(mode, key);
        if (onPress)
            onPress(mode, held.contains(KeyModifiers::alt));
        return;
    }
    // A release counts only if this key's mode is the one held. After a capture, a combo or the
    // poll has ended the hold, the late key-up is passed over.
    if (m_heldMode == mode) {
        qCInfo(Log::hotkey, "%s released", labelOf(alone).constData());
        endHold(mode, false);
    }
}

// The key code marks a hold begun by raw modifier changes. A grabbed hold passes none, and both
// the takeover in handleGrab and the announcement in endHold depend on that difference.
void HotkeyService::beginHold(HotkeyMode mode, std::optional<Keysym> modifierKeyCode)
{
    m_heldMode = mode;
    m_heldModifierKeyCode = modifierKeyCode;
    m_pressedAtMs = m_clock.monotonicMs();
}

void HotkeyService::handleGrab(quint32 owner, quint32 id, bool pressed)
{
    if (owner != grabSignature || captureOpen())
        return;
    // A source that made its grabs again mid-hold (the portal's) releases the registration it pressed,
    // which the grab table may no longer hold or may hold for another key by now.
    if (!pressed && m_grabbedHold && m_grabbedHold->id == id && !m_grabTable.count(id)) {
        const HotkeyMode heldGrab = m_grabbedHold->mode;
        m_grabbedHold.reset();
        if (m_heldMode == heldGrab) {
            qCInfo(Log::hotkey, "released (its grab was made again)");
            endHold(heldGrab, false);
        }
        return;
    }
    const auto found = m_grabTable.find(id);
    if (found == m_grabTable.end())
        return;
    const GrabEntry entry = found->second;
    if (pressed) {
        const KeyChord binding = encoded(entry.mode);
        // With Right Alt for one mode and Alt+F5 for the other, Right Alt starts a hold and F5
        // then arrives as a grab: the first hold is ended as synthesized and the second begins. A
        // hold begun by a grab is not taken over.
        if (!m_grabbedHold && m_heldMode && m_heldModifierKeyCode && !binding.modifiers.isEmpty()
            && takesOver(binding.modifiers, *m_heldModifierKeyCode)) {
            qCInfo(Log::hotkey, "chord takes over the %s hold", labelOf({*m_heldModifierKeyCode, {}}).constData());
            endHold(*m_heldMode, true);
        }
        if (m_grabbedHold || m_heldMode)
            return;
        // The id is kept along with the key, so the release can be matched even after the table
        // has changed.
        m_grabbedHold = GrabbedHold{entry.mode, entry.keyCode, id};
        beginHold(entry.mode, std::nullopt);
        qCInfo(Log::hotkey, "%s down (%s)", qUtf8Printable(m_binding.label(entry.mode)), printed(entry.mode));
        startHeldKeyPoll(entry.mode, entry.keyCode);
        if (onPress)
            onPress(entry.mode, entry.altHeld);
        postGrabHold(entry.mode, true);
        return;
    }
    // The plain and the Alt grab of a bare key share the key: either release ends the hold.
    if (!m_grabbedHold || m_grabbedHold->keyCode != entry.keyCode)
        return;
    const HotkeyMode heldGrab = m_grabbedHold->mode;
    m_grabbedHold.reset();
    // The grab's record is dropped in any case, but a hold of the other mode is left running.
    if (m_heldMode != heldGrab)
        return;
    qCInfo(Log::hotkey, "%s released", qUtf8Printable(m_binding.label(heldGrab)));
    endHold(heldGrab, false);
}

void HotkeyService::postGrabHold(HotkeyMode mode, bool down)
{
    m_hub.post(grabHoldChanged,
               {{QStringLiteral("binding"), QVariant::fromValue(encoded(mode))}, {QStringLiteral("down"), down}});
}

void HotkeyService::startHeldKeyPoll(HotkeyMode mode, Keysym keyCode)
{
    // One poll at a time. Cancelling the old one also voids its samples still under way, as each
    // checks its own token.
    stopPoll();
    if (!HotkeyKeySpec::isModifierKeyCode(keyCode)) {
        // A key never sampled down is never released by the poll: learn its state now.
        m_grabEverSawDown = false;
        // Comes first because it creates the source from which the token below is taken.
        armPoll(mode, keyCode, true);
        const QPointer<HotkeyService> self(this);
        const CancellationToken token = m_poll->token();
        m_keys.sampleKey(keyCode, [self, token](std::optional<bool> down) {
            if (self && !token.isCancelled() && down.value_or(false))
                self->m_grabEverSawDown = true;
        });
        return;
    }
    // Caps Lock gets no poll, so no lost release is made up for it.
    if (keyCode == HotkeyKeySpec::capsLockKey) {
        qCInfo(Log::hotkey, "held-key poll not armed — binding is not samplable");
        return;
    }
    armPoll(mode, keyCode, false);
}

void HotkeyService::armPoll(HotkeyMode mode, Keysym keyCode, bool grabbed)
{
    m_poll = std::make_unique<CancellationSource>();
    detach(pollLoop(QPointer(this), m_clock, m_poll->token(), mode, keyCode, grabbed), "HotkeyService.poll");
}

void HotkeyService::stopPoll()
{
    if (m_poll)
        m_poll->cancel();
    m_poll.reset();
}

QCoro::Task<void> HotkeyService::pollLoop(QPointer<HotkeyService> self, Clock &clock, CancellationToken token,
                                          HotkeyMode mode, Keysym keyCode, bool grabbed)
{
    for (;;) {
        // GCC 12 miscompiles co_await inside a condition: await as a statement.
        const bool slept = co_await clock.sleep(heldKeyPollInterval, token);
        // The service can be destroyed during the sleep, so self is tested before it is used.
        if (!slept || !self || token.isCancelled())
            co_return;
        // Sampled off this thread; a tick whose hold has ended finds its token cancelled.
        self->m_keys.sampleKey(keyCode, [self, token, mode, keyCode, grabbed](std::optional<bool> down) {
            if (!self || token.isCancelled())
                return;
            // A grabbed key is judged by the stricter rule, which wants proof that sampling can
            // see the key at all.
            if (grabbed)
                self->reconcileGrabbedKey(mode, keyCode, down);
            else
                self->reconcileHeldKey(mode, keyCode, down);
        });
    }
}

void HotkeyService::reconcileHeldKey(HotkeyMode mode, Keysym keyCode, std::optional<bool> physicallyDown)
{
    if (!m_heldMode || *m_heldMode != mode) {
        stopPoll();
        return;
    }
    // Only a definite "up" ends the hold; a sample without an answer counts as still down.
    if (physicallyDown.value_or(true))
        return;
    qCCritical(Log::hotkey, "%s is no longer down but no key-up arrived — synthesizing the lost release",
               labelOf({keyCode, {}}).constData());
    endHold(mode, true);
}

void HotkeyService::reconcileGrabbedKey(HotkeyMode mode, Keysym keyCode, std::optional<bool> physicallyDown)
{
    if (physicallyDown.value_or(false))
        m_grabEverSawDown = true;
    if (!m_heldMode || *m_heldMode != mode) {
        stopPoll();
        return;
    }
    // A sample without an answer does not equal false, and a key never seen down waits for its
    // real release. Samples of up, up keep the hold; down, then up ends it.
    if (physicallyDown == false && m_grabEverSawDown && m_grabbedHold) {
        qCCritical(Log::hotkey, "%s is no longer down but no key-up arrived — synthesizing the lost release",
                   HotkeyKeySpec::keyName(keyCode).toUtf8().constData());
        endHold(mode, true);
    }
}

void HotkeyService::endHold(HotkeyMode mode, bool synthesized)
{
    // Read before the state is cleared: a press at 10000 ms that ends at 10320 ms was held for
    // 0.32 s.
    const double held = m_pressedAtMs ? double(m_clock.monotonicMs() - *m_pressedAtMs) / 1000.0 : 0.0;
    // Only holds begun by a grab were announced (a modifier key alone too, where it is grabbed).
    const bool grabbed = !m_heldModifierKeyCode;
    // The hold's state is cleared before anyone is told, so a listener that asks finds no hold
    // running.
    m_heldMode.reset();
    m_heldModifierKeyCode.reset();
    m_grabbedHold.reset();
    m_pressedAtMs.reset();
    if (grabbed)
        postGrabHold(mode, false);
    stopPoll();
    if (!synthesized)
        qCInfo(Log::hotkey, "up after %.2fs", held);
    // Called for short and synthesized holds too; the minimum tested below affects only the log.
    if (onRelease)
        onRelease(mode);
    if (held < minHoldSeconds)
        qCInfo(Log::hotkey, "(sub-min-hold)");
}

} // namespace quillstead
