// Kept apart from the Qt event code: X11's headers define macros (KeyPress, Status, …) that clash
// with it, so every Qt and project header comes first.
#include "platform/Input/X11GlobalKeySource.h"

#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Diagnostics/ThreadName.h"
#include "platform/Input/UsKeyboard.h"

#include <QMetaObject>

#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#ifdef QUILLSTEAD_HAVE_X11
#include "platform/Input/X11ErrorCapture.h"
#include "platform/Input/XInputRawKeys.h"
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#endif

namespace quillstead {

#ifdef QUILLSTEAD_HAVE_X11

// Owns a private display connection and the one thread that reads it. The main thread opens it,
// posts commands as closures and closes it; the display thread runs them between X events and
// queues its reports back to the owner. Once open() has started the thread, the key maps, grabs
// and held keys are touched only there and need no lock; the mutex guards just the command queue
// and the stop flag.
struct X11GlobalKeySource::Connection
{
    X11GlobalKeySource *owner; // lives on the main thread; reports are queued to it
    Display *display = nullptr;
    Window root = 0;
    // An eventfd that ends the poll in run(): a posted command causes no traffic on the X socket
    // by itself.
    int wakeFd = -1;
    int xiOpcode = -1; // XInput 2.1 answered: its raw key events come
    // The event type that XKB events arrive under, or -1 when the server has no XKB.
    int xkbEventBase = -1;
    std::thread thread;

    std::mutex commandsMutex;
    std::deque<std::function<void()>> commands;
    bool stopping = false;

    // Everything below is the display thread's.
    std::map<Keysym, KeyCode> keyCodes; // a key to this keyboard's key at its position
    // The way back, to name the key code of an event. A code missing here is still tracked in
    // pressed, but handleRaw() reports nothing for it.
    std::map<KeyCode, Keysym> keysyms;
    // The Alt and Super defaults stand when the keyboard's map cannot be read or puts the key on
    // no modifier.
    unsigned int altMask = Mod1Mask, superMask = Mod4Mask, numLockMask = Mod2Mask;
    std::set<KeyCode> pressed;
    bool capsLocked = false;
    std::set<Keysym> monitored;
    struct Grab
    {
        quint32 owner;
        quint32 id;
        quint64 registration; // the main thread's number for it: a report of one replaced is dropped
        KeyCode key;
        // X mask bits without the lock bits, so handleGrabbed() can compare them for equality.
        unsigned int modifiers;
    };
    std::vector<Grab> grabs;
    // Copies, not pointers into grabs: a release must still find its grab after ungrab() has
    // erased the entry.
    std::map<KeyCode, Grab> activeGrabs; // key held through a grab

    explicit Connection(X11GlobalKeySource *source)
        : owner(source)
    {
    }

    // Runs on the caller's thread and starts the display thread last, so what that thread reads is
    // already set. When it returns false, no thread is running.
    bool open()
    {
        display = XOpenDisplay(nullptr);
        if (!display)
            return false;
        // Comes before the requests below, so that an error one of them causes is recorded and
        // does not reach the process's earlier handler.
        X11ErrorCapture::instance().add(display);
        root = DefaultRootWindow(display);
        int error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
        if (!XkbQueryExtension(display, nullptr, &xkbEventBase, &error, &major, &minor))
            xkbEventBase = -1;
        xiOpcode = XInputRawKeys::open(display).value_or(-1);
        // A held grabbed key repeats presses only, never release-press pairs.
        XkbSetDetectableAutoRepeat(display, True, nullptr);
        readKeyboard();
        // Non-blocking, so neither side can hang on the counter; close-on-exec, so programs
        // started by this process do not inherit it.
        wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wakeFd < 0) {
            close();
            return false;
        }
        thread = std::thread([this] { run(); });
        return true;
    }

    // Also tidies up after an open() that failed halfway, as it skips whatever was never made. The
    // thread is joined before the descriptor and the display it uses go away. Commands still
    // queued when the thread sees the stop flag are dropped.
    void close()
    {
        if (thread.joinable()) {
            {
                std::lock_guard lock(commandsMutex);
                stopping = true;
            }
            // The thread may be asleep in a poll without a timeout, where it would not see the
            // flag.
            wake();
            thread.join();
        }
        if (wakeFd >= 0)
            ::close(wakeFd);
        wakeFd = -1;
        if (display) {
            X11ErrorCapture::instance().remove(display);
            XCloseDisplay(display);
        }
        display = nullptr;
    }

    // Joins two tables on the XKB position name: the server's name to key code, and the US
    // layout's name to keysym. If the server has AC01 at code 38 and the US layout gives "a"
    // there, "a" maps to 38 whatever letter the user's own layout puts on that key. Without a map
    // from the server both tables stay empty, and each grab answers unknownKey.
    void readKeyboard()
    {
        XkbDescPtr keyboard = XkbGetMap(display, 0, XkbUseCoreKbd);
        if (!keyboard)
            return;
        if (XkbGetNames(display, XkbKeyNamesMask | XkbKeyAliasesMask, keyboard) == Success && keyboard->names
            && keyboard->names->keys) {
            std::map<QByteArray, KeyCode> byName;
            for (int key = keyboard->min_key_code; key <= keyboard->max_key_code; ++key) {
                // The name sits in a fixed field of four bytes with no terminator when it fills
                // it, as RALT does, so its length has to be bounded.
                const QByteArray name(keyboard->names->keys[key].name,
                                      qstrnlen(keyboard->names->keys[key].name, XkbKeyNameLength));
                if (!name.isEmpty())
                    byName.emplace(name, KeyCode(key));
            }
            for (int i = 0; i < keyboard->names->num_key_aliases; ++i) {
                // An alias takes the key code of the real name it stands for. A key that really
                // has the alias's name keeps its entry, since emplace does not overwrite.
                const XkbKeyAliasRec &alias = keyboard->names->key_aliases[i];
                const QByteArray aliasName(alias.alias, qstrnlen(alias.alias, XkbKeyNameLength));
                const QByteArray realName(alias.real, qstrnlen(alias.real, XkbKeyNameLength));
                if (const auto real = byName.find(realName); real != byName.end())
                    byName.emplace(aliasName, real->second);
            }
            for (const auto &[name, key] : byName) {
                if (const auto named = UsKeyboard::keyAt(name)) {
                    // When two positions give the same keysym, the one whose name sorts first is
                    // kept.
                    keyCodes.emplace(*named, key);
                    keysyms.emplace(key, *named);
                }
            }
        }
        XkbFreeKeyboard(keyboard, 0, True);
        if (const unsigned int alt = XkbKeysymToModifiers(display, XK_Alt_L))
            altMask = alt;
        if (const unsigned int super = XkbKeysymToModifiers(display, XK_Super_L))
            superMask = super;
        // Unlike Alt and Super, a zero is taken as it is: variants() then makes no Num Lock twins.
        numLockMask = XkbKeysymToModifiers(display, XK_Num_Lock);
        // Only the starting state; later changes come as XKB state events in handle().
        XkbStateRec state;
        if (XkbGetState(display, XkbUseCoreKbd, &state) == Success)
            capsLocked = (state.locked_mods & LockMask) != 0;
    }

    void wake()
    {
        // The eventfd adds up what is written, so several wakes before the thread reads it cost
        // one wake-up.
        const quint64 one = 1;
        [[maybe_unused]] const auto written = ::write(wakeFd, &one, sizeof one);
    }

    // Called from the main thread. Commands run on the display thread in the order posted, which
    // grab() and ungrab() rely on.
    void post(std::function<void()> command)
    {
        {
            std::lock_guard lock(commandsMutex);
            commands.push_back(std::move(command));
        }
        wake();
    }

    void run()
    {
        nameCurrentThread("quillstead-keys", Log::hotkey);
        const int xfd = ConnectionNumber(display);
        // Each round runs the waiting commands, then handles the events already received, then
        // sleeps until the X socket or the eventfd has something.
        for (;;) {
            std::deque<std::function<void()>> due;
            {
                std::lock_guard lock(commandsMutex);
                if (stopping)
                    return;
                // Taken out in one go so the commands run without the lock: some wait for the
                // server, and post() must not block the main thread meanwhile.
                due.swap(commands);
            }
            for (auto &command : due)
                command();
            // The last XPending, finding the queue empty, flushed the commands' requests. No XFlush
            // here: it also reads the socket, and an event it queued would wait unseen behind poll.
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                handle(event);
            }
            pollfd fds[2] = {{xfd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
            // A signal only starts another round; any other failure ends the thread.
            if (::poll(fds, 2, -1) < 0 && errno != EINTR)
                return;
            if (fds[1].revents & POLLIN) {
                // Reading resets the counter to zero. Left unread, it would make every later poll
                // return at once.
                quint64 count = 0;
                [[maybe_unused]] const auto read = ::read(wakeFd, &count, sizeof count);
            }
        }
    }

    // Worked out afresh from the held keys, so with two keys of one family down, releasing the
    // first keeps the flag and releasing the second drops it.
    KeyModifiers heldFlags() const
    {
        KeyModifiers flags = capsLocked ? KeyModifiers{KeyModifiers::capsLock} : KeyModifiers{};
        for (const KeyCode key : pressed) {
            // Caps Lock's flag is its lock, not the key held.
            const auto named = keysyms.find(key);
            if (named != keysyms.end() && named->second != XKB_KEY_Caps_Lock)
                flags = flags | KeyModifiers::familyOf(named->second);
        }
        return flags;
    }

    // Runs the callable later on the owner's thread. The owner pointer is copied so that the
    // queued call does not touch this connection, and Qt discards the call if the owner is
    // destroyed first.
    void report(std::function<void(X11GlobalKeySource *)> what)
    {
        X11GlobalKeySource *source = owner;
        QMetaObject::invokeMethod(
            source, [source, what = std::move(what)] { what(source); }, Qt::QueuedConnection);
    }

    void handle(XEvent &event)
    {
        if (event.type == GenericEvent) {
            if (const auto raw = XInputRawKeys::keyOf(display, event, xiOpcode))
                handleRaw(raw->key, raw->down);
            return;
        }
        // XKB uses a single event type for all its events; the kind is in xkb_type.
        if (xkbEventBase >= 0 && event.type == xkbEventBase) {
            const auto &xkb = reinterpret_cast<const XkbEvent &>(event);
            if (xkb.any.xkb_type == XkbStateNotify && (xkb.state.changed & XkbModifierLockMask)) {
                const bool locked = (xkb.state.locked_mods & LockMask) != 0;
                // A change of another lock, such as Num Lock, arrives here too and must not be
                // reported as Caps Lock.
                if (locked != capsLocked) {
                    capsLocked = locked;
                    const KeyModifiers flags = heldFlags();
                    report([flags](X11GlobalKeySource *source) {
                        Q_EMIT source->modifierChanged(XKB_KEY_Caps_Lock, flags);
                    });
                }
            }
            return;
        }
        if (event.type == KeyPress || event.type == KeyRelease) {
            const KeyCode key = KeyCode(event.xkey.keycode);
            const bool down = event.type == KeyPress;
            // While our grab holds the keyboard the server sends us no raw events, so these stand in
            // for them (the grab's own release too); the press that started the grab came raw.
            if (xiOpcode >= 0)
                handleRaw(key, down);
            handleGrabbed(key, event.xkey.state, down);
        }
    }

    void handleRaw(KeyCode key, bool down)
    {
        // Asked before the set is changed. Besides auto-repeat, it filters the grabbed copy of a
        // press that already came raw.
        const bool repeat = down && pressed.count(key);
        if (down)
            pressed.insert(key);
        else
            pressed.erase(key);
        const auto named = keysyms.find(key);
        if (named == keysyms.end() || repeat)
            return;
        const Keysym code = named->second;
        // Taken after the set is updated, so a modifier's press is reported with its own flag and
        // its release without it, unless a key of the same family is still down.
        const KeyModifiers flags = heldFlags();
        // Caps Lock reports its lock state (XKB), not the key.
        if (Keys::isModifier(code) && code != XKB_KEY_Caps_Lock) {
            report([code, flags](X11GlobalKeySource *source) { Q_EMIT source->modifierChanged(code, flags); });
        } else if (down && monitored.count(code)) {
            report([code, flags](X11GlobalKeySource *source) { Q_EMIT source->keyDown(code, flags); });
        }
    }

    // A press must match key and modifiers, but a release is matched by key alone: letting go of
    // Control before the letter still ends the hot key.
    void handleGrabbed(KeyCode key, unsigned int state, bool down)
    {
        if (!down) {
            const auto active = activeGrabs.find(key);
            if (active == activeGrabs.end())
                return;
            const Grab grab = active->second;
            activeGrabs.erase(active);
            reportHotKey(grab, false);
            return;
        }
        if (activeGrabs.count(key))
            return; // auto-repeat of a held key
        // Drops the lock bits the twin grabs let through. With Num Lock on Mod2, Control arrives
        // as 4 + 16 = 20 and is cut back to 4, the value the grab stored.
        const unsigned int relevant = state & (ShiftMask | ControlMask | altMask | superMask);
        for (const Grab &grab : grabs) {
            if (grab.key != key || grab.modifiers != relevant)
                continue;
            activeGrabs[key] = grab;
            reportHotKey(grab, true);
            return;
        }
    }

    // The registration is checked on the main thread at delivery, because the same owner and id
    // may be registered again while the report is queued.
    void reportHotKey(const Grab &grab, bool pressed)
    {
        report([grab, pressed](X11GlobalKeySource *source) {
            if (source->isNewest(grab.owner, grab.id, grab.registration))
                Q_EMIT source->hotKey(grab.owner, grab.id, pressed);
        });
    }

    // Alt and Super are wherever this keyboard's map put them, not always Mod1 and Mod4.
    unsigned int modifiersOf(KeyModifiers wanted) const
    {
        unsigned int modifiers = 0;
        if (wanted.contains(KeyModifiers::super))
            modifiers |= superMask;
        if (wanted.contains(KeyModifiers::shift))
            modifiers |= ShiftMask;
        if (wanted.contains(KeyModifiers::alt))
            modifiers |= altMask;
        if (wanted.contains(KeyModifiers::control))
            modifiers |= ControlMask;
        return modifiers;
    }

    // The grab itself and its Num Lock and Caps Lock twins, which the server tells apart.
    std::vector<unsigned int> variants(unsigned int modifiers) const
    {
        // For Control (4) with Num Lock on Mod2 (16) this gives 4, 6, 20 and 22; without a Num
        // Lock bit, just 4 and 6.
        std::set<unsigned int> out{modifiers, modifiers | LockMask};
        if (numLockMask) {
            out.insert(modifiers | numLockMask);
            out.insert(modifiers | numLockMask | LockMask);
        }
        return {out.begin(), out.end()};
    }

    // Requests run in the order posted, so a grab let go or replaced before its answer is ungrabbed
    // right after it is made.
    int grab(quint32 grabOwner, quint32 id, quint64 registration, Keysym code, KeyModifiers mask)
    {
        // Registering an owner and id again replaces their grab. The old one is gone even if the
        // new one fails below.
        ungrab(grabOwner, id);
        const auto key = keyCodes.find(code);
        if (key == keyCodes.end())
            return GlobalKeySource::unknownKey;
        const unsigned int modifiers = modifiersOf(mask);
        // Clears any error left from earlier requests, so it is not blamed on this grab.
        X11ErrorCapture::instance().take(display);
        std::vector<unsigned int> done;
        int error = 0;
        for (const unsigned int variant : variants(modifiers)) {
            XGrabKey(display, key->second, variant, root, False, GrabModeAsync, GrabModeAsync);
            // XGrabKey has no reply, and a refusal, as when another program holds the combination,
            // comes back as an error later. The round trip makes sure the error has been recorded
            // before take() looks.
            XSync(display, False);
            error = X11ErrorCapture::instance().take(display);
            if (error)
                break;
            done.push_back(variant);
        }
        if (error) {
            // Half a grab would fire under some lock states only.
            for (const unsigned int variant : done)
                XUngrabKey(display, key->second, variant, root);
            XSync(display, False);
            X11ErrorCapture::instance().take(display);
            return error;
        }
        grabs.push_back({grabOwner, id, registration, key->second, modifiers});
        return GlobalKeySource::ok;
    }

    // Does nothing for an owner and id without a grab, which is the usual case when grab() calls
    // it first.
    void ungrab(quint32 grabOwner, quint32 id)
    {
        for (auto it = grabs.begin(); it != grabs.end(); ++it) {
            if (it->owner != grabOwner || it->id != id)
                continue;
            // Another grab may share the key and modifiers only if it failed; none is kept then.
            for (const unsigned int variant : variants(it->modifiers))
                XUngrabKey(display, it->key, variant, root);
            grabs.erase(it);
            XSync(display, False);
            X11ErrorCapture::instance().take(display);
            return;
        }
    }

    // Asks the server for the key's state now instead of trusting pressed. No value for Caps Lock
    // or for a key this keyboard has no position for.
    std::optional<bool> sample(Keysym code)
    {
        const auto key = keyCodes.find(code);
        if (code == XKB_KEY_Caps_Lock || key == keyCodes.end())
            return std::nullopt;
        char keys[32] = {};
        XQueryKeymap(display, keys);
        // The server returns one bit per key code: code 38 is bit 6 of byte 4.
        return (keys[key->second / 8] & (1 << (key->second % 8))) != 0;
    }

    void install()
    {
        // Selected before the held keys are read below, so that no change between the two goes
        // unnoticed in pressed.
        if (xiOpcode >= 0) {
            XInputRawKeys::selectRawKeys(display, xiOpcode, root);
        } else {
            qCWarning(Log::hotkey,
                      "X11 keys: no XInput 2.1 — modifier-only bindings and the Escape monitor won't fire");
        }
        if (xkbEventBase >= 0)
            XkbSelectEventDetails(display, XkbUseCoreKbd, XkbStateNotify, XkbModifierLockMask, XkbModifierLockMask);
        // Keys held since before now count as held.
        char keys[32] = {};
        XQueryKeymap(display, keys);
        for (int key = 0; key < 256; ++key) {
            if (keys[key / 8] & (1 << (key % 8)))
                pressed.insert(KeyCode(key));
        }
        // Waits for errors from the selections and discards them, so a later request does not find
        // them.
        XSync(display, False);
        X11ErrorCapture::instance().take(display);
    }
};

X11GlobalKeySource::X11GlobalKeySource(QObject *parent)
    : GlobalKeySource(parent)
{
}

// Closing joins the display thread, so no command can still be using the connection when it is
// freed.
X11GlobalKeySource::~X11GlobalKeySource()
{
    if (m_connection)
        m_connection->close();
}

// Opens the connection at the first call that needs it. A failed attempt is remembered: later
// calls return null without trying again.
X11GlobalKeySource::Connection *X11GlobalKeySource::connection()
{
    if (!m_opened) {
        m_opened = true;
        m_connection = std::make_unique<Connection>(this);
        if (!m_connection->open())
            m_connection.reset();
    }
    return m_connection.get();
}

bool X11GlobalKeySource::isOpen()
{
    return connection() != nullptr;
}

// The result speaks only for raw key events. Without XInput 2.1 it is false, yet registerHotKey()
// still grabs keys on the open connection. Calling it again posts no second set of selections.
bool X11GlobalKeySource::install()
{
    Connection *connection = this->connection();
    if (!connection) {
        setAvailability(Availability::none);
        return false;
    }
    // The answer is known since the connection opened; the selections need no waiting for.
    if (!std::exchange(m_installed, true))
        connection->post([connection] { connection->install(); });
    // Readable from this thread without a lock because open() set it before starting the display
    // thread, and nothing changes it afterwards.
    const bool installed = connection->xiOpcode >= 0;
    setAvailability(installed ? Availability::available : Availability::none);
    return installed;
}

void X11GlobalKeySource::registerHotKey(quint32 owner, quint32 id, Keysym key, KeyModifiers modifiers)
{
    // Numbered before anything is posted, so the answer to an earlier registration of the same
    // owner and id can be told apart and dropped.
    const quint64 registration = noteRegistered(owner, id);
    Connection *connection = this->connection();
    if (!connection) {
        answerGrab(owner, id, registration, unavailable);
        return;
    }
    // The raw connection pointer holds because the closure runs on the connection's own thread,
    // which is joined before the connection is destroyed.
    connection->post([=] {
        const int status = connection->grab(owner, id, registration, key, modifiers);
        connection->report([=](X11GlobalKeySource *source) {
            if (source->isNewest(owner, id, registration))
                Q_EMIT source->grabAnswered(owner, id, status);
        });
    });
}

void X11GlobalKeySource::unregisterHotKey(quint32 owner, quint32 id)
{
    noteUnregistered(owner, id);
    // Nothing was grabbed on a connection never opened.
    if (!m_connection)
        return;
    Connection *connection = m_connection.get();
    connection->post([=] { connection->ungrab(owner, id); });
}

// The answer comes later, through the display thread and back to the main one, so the caller does
// not wait for the server.
void X11GlobalKeySource::sampleKey(Keysym keyCode, std::function<void(std::optional<bool>)> answer)
{
    Connection *connection = this->connection();
    if (!connection) {
        answerUnsampled(std::move(answer));
        return;
    }
    // Mutable, because the answer is moved out of this closure into the report.
    connection->post([connection, keyCode, answer = std::move(answer)]() mutable {
        const std::optional<bool> down = connection->sample(keyCode);
        connection->report([down, answer = std::move(answer)](X11GlobalKeySource *) { answer(down); });
    });
}

void X11GlobalKeySource::setKeyMonitored(Keysym keyCode, bool monitored)
{
    Connection *connection = this->connection();
    if (!connection)
        return;
    // The set belongs to the display thread, so it is changed there by a command; presses handled
    // before that command still follow the old set.
    connection->post([=] {
        if (monitored)
            connection->monitored.insert(keyCode);
        else
            connection->monitored.erase(keyCode);
    });
}

#else // no X11 at build time

// Defined, though empty, so that the source's owning pointer to it has a complete type to destroy.
struct X11GlobalKeySource::Connection
{
};

X11GlobalKeySource::X11GlobalKeySource(QObject *parent)
    : GlobalKeySource(parent)
{
}
X11GlobalKeySource::~X11GlobalKeySource() = default;
bool X11GlobalKeySource::isOpen()
{
    return false;
}
bool X11GlobalKeySource::install()
{
    setAvailability(Availability::none);
    return false;
}
void X11GlobalKeySource::registerHotKey(quint32 owner, quint32 id, Keysym, KeyModifiers)
{
    // Still takes a registration number, so callers get the same unavailable answer as when a
    // display cannot be opened.
    answerGrab(owner, id, noteRegistered(owner, id), unavailable);
}
void X11GlobalKeySource::unregisterHotKey(quint32 owner, quint32 id)
{
    noteUnregistered(owner, id);
}
void X11GlobalKeySource::sampleKey(Keysym, std::function<void(std::optional<bool>)> answer)
{
    answerUnsampled(std::move(answer));
}
void X11GlobalKeySource::setKeyMonitored(Keysym, bool) { }

#endif

} // namespace quillstead
