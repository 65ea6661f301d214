/*
 * Types text, paste chords and caret moves by turning each into a list of keysym presses and
 * releases and passing it to one PortalKeyboard. The public calls check canPost first and then go
 * through send, which waits for a session, queues the whole list, waits for the answers and
 * brackets the work with the self-typing hook. The keyboard session, its settle time and the count
 * of running sends are shared by overlapping calls.
 */
#include "platform/Input/PortalSyntheticKeys.h"

#include "core/Services/Async/Clock.h"
#include "core/Services/Diagnostics/Logger.h"
#include "platform/Input/PortalKeyboard.h"

#include <QCoro/QCoroSignal>

#include <xkbcommon/xkbcommon-keysyms.h>

namespace quillstead {

PortalSyntheticKeys::PortalSyntheticKeys(QDBusConnection bus, KeyboardLayoutNames layout, Clock &clock,
                                         std::function<void(bool)> selfTyping)
    : m_keyboard(std::make_unique<PortalKeyboard>(std::move(bus)))
    , m_layoutNames(std::move(layout))
    , m_clock(clock)
    , m_selfTyping(std::move(selfTyping))
{
    // The keyboard is both sender and context, and this object owns it, so the connection goes
    // when the keyboard does. A session ready at 5000 ms may take its first keys at 6200.
    QObject::connect(m_keyboard.get(), &PortalKeyboard::stateChanged, m_keyboard.get(),
                     [this](PortalKeyboard::State state) {
                         // The settle runs from the session's start, not from the first keys: a
                         // session started ahead (prepare) has settled by the time they come.
                         if (state == PortalKeyboard::State::ready)
                             m_settledAtMs = m_clock.monotonicMs() + newSessionSettle.count();
                     });
}

// Defined here because the unique_ptr needs the complete PortalKeyboard type to delete it.
PortalSyntheticKeys::~PortalSyntheticKeys() = default;

bool PortalSyntheticKeys::canPost() const
{
    const PortalKeyboard::State state = m_keyboard->state();
    // Idle, starting and lost count as able to post, since session() can still bring those to
    // ready.
    return state != PortalKeyboard::State::unavailable && state != PortalKeyboard::State::declined;
}

const KeyboardLayout *PortalSyntheticKeys::layout() const
{
    if (!m_layoutCompiled) {
        m_layout = KeyboardLayout::compile(m_layoutNames);
        // A flag of its own, because the compile may give null: that result is kept too and not
        // tried again with each text.
        m_layoutCompiled = true;
    }
    return m_layout.get();
}

bool PortalSyntheticKeys::canType(const QString &text) const
{
    const KeyboardLayout *keys = layout();
    return keys && keys->typesAll(text);
}

QCoro::Task<bool> PortalSyntheticKeys::session()
{
    using State = PortalKeyboard::State;
    if (m_keyboard->state() != State::ready && m_keyboard->state() != State::starting)
        m_keyboard->start();
    const qint64 deadline = m_clock.monotonicMs() + sessionWait.count();
    // Another state change may wake the wait, so the state is read again and only the remaining
    // time is waited. After 20 s of the 60, the next wait is at most 40 s.
    while (m_keyboard->state() == State::starting) {
        const qint64 left = deadline - m_clock.monotonicMs();
        if (left <= 0)
            break;
        co_await qCoro(m_keyboard.get(), &PortalKeyboard::stateChanged, std::chrono::milliseconds(left));
    }
    if (m_keyboard->state() != State::ready) {
        qCWarning(Log::app, "portal keys: no remote keyboard session (state %d); nothing typed",
                  int(m_keyboard->state()));
        co_return false;
    }
    // Only the rest of the settle is waited: with a settle time of 6200 ms, keys at 5500 wait 700
    // ms and keys at 7000 none.
    if (const qint64 left = m_settledAtMs.value_or(0) - m_clock.monotonicMs(); left > 0)
        co_await m_clock.sleep(std::chrono::milliseconds(left));
    // Read again, as the session may have ended during the sleep.
    co_return m_keyboard->state() == State::ready;
}

void PortalSyntheticKeys::prepare()
{
    using State = PortalKeyboard::State;
    // canPost keeps a declined session from being asked for again here, while a lost one is
    // restarted. Nothing waits for the result.
    if (canPost() && m_keyboard->state() != State::ready && m_keyboard->state() != State::starting) {
        qCInfo(Log::app, "portal keys: remote keyboard asked for ahead of the dictation's words");
        m_keyboard->start();
    }
}

// Takes the keys by value: they are read only after session() may have suspended, so the coroutine
// has to own them.
QCoro::Task<bool> PortalSyntheticKeys::send(std::vector<Key> keys)
{
    const bool ready = co_await session();
    if (!ready)
        co_return false;
    // Counted: a call that overlaps another must not end the other's self-typing early.
    if (m_sending++ == 0 && m_selfTyping)
        m_selfTyping(true);
    bool sent = true;
    for (const Key &key : keys) {
        if (!m_keyboard->sendKeysym(key.keysym, key.pressed)) {
            // A refused key ends the queueing, but the answers to those already queued are still
            // awaited below, so the hook stays on while they arrive.
            sent = false;
            break;
        }
    }
    // Queued in one go, so that keys of a call that overlaps this one never come between them.
    const bool taken = co_await m_keyboard->allSent();
    sent = sent && taken;
    co_await m_clock.sleep(selfTypingSettle);
    if (--m_sending == 0 && m_selfTyping)
        m_selfTyping(false);
    co_return sent;
}

// Modifiers are released in reverse order of their presses. For Left with Shift and times 3 this
// gives Shift down, three Left taps and Shift up: 8 keys. With no modifiers it is just the taps.
std::vector<PortalSyntheticKeys::Key> PortalSyntheticKeys::chord(quint32 key, std::vector<quint32> modifiers, int times)
{
    std::vector<Key> keys;
    for (const quint32 modifier : modifiers)
        keys.push_back({modifier, true});
    for (int i = 0; i < times; ++i) {
        keys.push_back({key, true});
        keys.push_back({key, false});
    }
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
        keys.push_back({*it, false});
    return keys;
}

QCoro::Task<bool> PortalSyntheticKeys::type(QString text)
{
    if (!canPost())
        co_return false;
    if (!canType(text)) {
        qCInfo(Log::app, "portal keys: the keyboard layout lacks a character of the text; typing none of it");
        co_return false;
    }
    std::vector<Key> keys;
    // Converted to UCS-4 so that a character outside the BMP, two units in a QString, becomes one
    // keysym and one tap.
    for (const char32_t character : text.toUcs4()) {
        const quint32 keysym = KeyboardLayoutRules::keysymOf(character);
        keys.push_back({keysym, true});
        keys.push_back({keysym, false});
    }
    const bool sent = co_await send(std::move(keys));
    co_return sent;
}

QCoro::Task<bool> PortalSyntheticKeys::paste(PasteChord chord)
{
    if (!canPost())
        co_return false;
    std::vector<Key> keys;
    switch (chord) {
    case PasteChord::controlV:
        // Qualified because the parameter named chord hides the method here.
        keys = PortalSyntheticKeys::chord(XKB_KEY_v, {XKB_KEY_Control_L});
        break;
    case PasteChord::controlShiftV:
        keys = PortalSyntheticKeys::chord(XKB_KEY_v, {XKB_KEY_Control_L, XKB_KEY_Shift_L});
        break;
    case PasteChord::shiftInsert:
        keys = PortalSyntheticKeys::chord(XKB_KEY_Insert, {XKB_KEY_Shift_L});
        break;
    }
    const bool sent = co_await send(std::move(keys));
    co_return sent;
}

QCoro::Task<bool> PortalSyntheticKeys::selectLeft(int count)
{
    if (!canPost() || count < 1)
        co_return false;
    // Named, not a temporary in the co_await: GCC 12 cannot build it there.
    std::vector<Key> keys = chord(XKB_KEY_Left, {XKB_KEY_Shift_L}, count);
    const bool sent = co_await send(std::move(keys));
    co_return sent;
}

QCoro::Task<bool> PortalSyntheticKeys::collapseRight()
{
    if (!canPost())
        co_return false;
    // A bare Right, without Shift, drops a selection in common text fields and leaves the caret at
    // its right end.
    std::vector<Key> keys = chord(XKB_KEY_Right, {});
    const bool sent = co_await send(std::move(keys));
    co_return sent;
}

QCoro::Task<std::optional<QString>> PortalSyntheticKeys::primarySelection()
{
    co_return std::nullopt;
}

} // namespace quillstead
