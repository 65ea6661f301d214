// X11's headers define macros that clash with Qt's: every Qt and project header comes first.
#include "platform/Input/X11SyntheticKeys.h"

#include "core/Services/Async/OffThread.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Dictation/TextInsertionRules.h"

#include <QStringList>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>
#include <vector>

#ifdef QUILLSTEAD_HAVE_X11
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <poll.h>

#include "platform/Input/X11ErrorCapture.h"
#include "platform/Libraries/X11ExtensionLibraries.h"
#endif

namespace quillstead {

#ifdef QUILLSTEAD_HAVE_X11

namespace {

// Long enough for a target to have read a changed key map before the keys that need it arrive,
// and to have read those keys before the map changes back under them (on the worker: nobody waits
// on it but the insertion).
constexpr auto remapSettle = std::chrono::milliseconds(60);
constexpr auto restoreSettle = std::chrono::milliseconds(150);
// Bounds the whole wait in primary(), in milliseconds, not each single poll.
constexpr int primaryWaitMs = 100;

// Control characters that have a key of their own become that key. The other points follow the X
// rule for keysyms: printable Latin-1 is its own value, so U+00E9 gives 0xE9, and the rest carry
// the Unicode bit, so U+20AC gives 0x010020AC.
KeySym keysymOf(char32_t point)
{
    switch (point) {
    case U'\n':
    case U'\r':
        return XK_Return;
    case U'\t':
        return XK_Tab;
    case U'\b':
        return XK_BackSpace;
    default:
        break;
    }
    if ((point >= 0x20 && point <= 0x7E) || (point >= 0xA0 && point <= 0xFF))
        return KeySym(point);
    return KeySym(0x01000000 | point);
}

} // namespace

// Work queued on the pool's one thread calls these methods. The caller's thread reads only
// `ready`, which is why that field alone is atomic.
struct X11SyntheticKeys::Connection
{
    Display *display = nullptr;
    Window selectionWindow = 0;
    const XTestLibrary *xtest = nullptr; // set where the display has the extension
    std::atomic<bool> ready = false;     // open() succeeded; set last, on the worker

    ~Connection()
    {
        if (!display)
            return;
        if (selectionWindow)
            XDestroyWindow(display, selectionWindow);
        // Taken out of the error capture while the pointer is still valid; XCloseDisplay frees the
        // display.
        X11ErrorCapture::instance().remove(display);
        XCloseDisplay(display);
    }

    // False with `display` still set means the server answered but lacks XTest; the destructor
    // closes that connection as well.
    bool open()
    {
        display = XOpenDisplay(nullptr);
        if (!display)
            return false;
        X11ErrorCapture::instance().add(display);
        int event = 0, error = 0, major = 0, minor = 0;
        const XTestLibrary *library = XTestLibrary::get();
        if (library && library->queryExtension(display, &event, &error, &major, &minor))
            xtest = library;
        // Never mapped, so it never shows. The window exists to be the requestor in primary(): the
        // selection's owner writes its answer into a property of it.
        selectionWindow = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        return xtest != nullptr;
    }

    // The key and whether Shift is needed for a keysym on the keyboard's first group; 0 when absent.
    std::pair<KeyCode, bool> keyOf(KeySym keysym)
    {
        // The keysym alone does not tell which level it sits on, so both levels are compared
        // below. On a US layout 'A' finds the key of 'a': level 0 differs, level 1 matches, and
        // the result is that key with Shift.
        const KeyCode code = XKeysymToKeycode(display, keysym);
        if (code == 0)
            return {0, false};
        if (XkbKeycodeToKeysym(display, code, 0, 0) == keysym)
            return {code, false};
        if (XkbKeycodeToKeysym(display, code, 0, 1) == keysym)
            return {code, true};
        // The keysym sits only on a further level or group, such as one reached with AltGr. It
        // counts as absent, and type() borrows a key for it.
        return {0, false};
    }

    // Key codes with no symbol at all: free to borrow.
    std::vector<KeyCode> spareKeys()
    {
        int minCode = 0, maxCode = 0;
        XDisplayKeycodes(display, &minCode, &maxCode);
        int perCode = 0;
        KeySym *map = XGetKeyboardMapping(display, KeyCode(minCode), maxCode - minCode + 1, &perCode);
        std::vector<KeyCode> spare;
        if (!map)
            return spare;
        // The map holds perCode keysyms for each code, starting at minCode: with minCode 8 and
        // perCode 7, code 10 starts at index 14. A code is spare only if its whole row is
        // NoSymbol. The highest codes come first and so are borrowed first.
        for (int code = maxCode; code >= minCode; --code) {
            bool empty = true;
            for (int i = 0; i < perCode && empty; ++i)
                empty = map[(code - minCode) * perCode + i] == NoSymbol;
            if (empty)
                spare.push_back(KeyCode(code));
        }
        XFree(map);
        return spare;
    }

    // Modifiers go down in the order given and come up in reverse, so none stays pressed after the
    // call. The last argument of each event is a delay; CurrentTime is 0, which means none.
    // Nothing is flushed here: callers sync after a batch.
    void tap(KeyCode code, const std::vector<KeyCode> &held)
    {
        for (KeyCode modifier : held)
            xtest->fakeKeyEvent(display, modifier, True, CurrentTime);
        xtest->fakeKeyEvent(display, code, True, CurrentTime);
        xtest->fakeKeyEvent(display, code, False, CurrentTime);
        for (auto it = held.rbegin(); it != held.rend(); ++it)
            xtest->fakeKeyEvent(display, *it, False, CurrentTime);
    }

    // True means that the server took the events without an error, not that the target acted on
    // them. Each repeat presses and releases the modifiers anew.
    bool chord(KeySym key, std::vector<KeySym> modifiers, int times = 1)
    {
        const KeyCode code = XKeysymToKeycode(display, key);
        std::vector<KeyCode> held;
        for (KeySym modifier : modifiers)
            held.push_back(XKeysymToKeycode(display, modifier));
        // Checked before the first event, so a chord with an unmapped key sends nothing rather
        // than a part of itself.
        if (code == 0 || std::find(held.begin(), held.end(), KeyCode(0)) != held.end())
            return false;
        for (int i = 0; i < times; ++i)
            tap(code, held);
        // Errors arrive asynchronously. The round trip brings in those of the events above before
        // they are counted.
        XSync(display, False);
        return X11ErrorCapture::instance().take(display) == 0;
    }

    // Runs in three steps: borrow keys for what the layout lacks, type chunk by chunk, give the
    // keys back. Once a key is borrowed, each way out must pass through restore(), or the user's
    // key map would stay changed.
    bool type(const QString &text)
    {
        const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
        // Every character the layout lacks gets a spare key, all mapped at once before typing.
        std::map<KeySym, KeyCode> borrowed;
        std::vector<KeyCode> spare;
        const QList<uint> points = text.toUcs4();
        for (const uint point : points) {
            const KeySym keysym = keysymOf(point);
            // A repeated character shares one borrowed key: "€€" on a layout without it takes a
            // single spare.
            if (keyOf(keysym).first != 0 || borrowed.count(keysym))
                continue;
            if (spare.empty() && borrowed.empty())
                spare = spareKeys();
            // The number of keys borrowed so far is also the index of the next spare one. With two
            // spares, the third distinct character stops here before anything is typed; with no
            // spares, the first one does.
            if (borrowed.size() >= spare.size()) {
                qCWarning(Log::app, "X11SyntheticKeys: no spare key left for a character; typing stops");
                restore(borrowed);
                return false;
            }
            const KeyCode code = spare[borrowed.size()];
            // The same symbol on both levels, so the key gives it whether or not Shift is down.
            // That is why borrowed keys are tapped without modifiers below.
            KeySym pair[2] = {keysym, keysym};
            XChangeKeyboardMapping(display, code, 2, pair, 1);
            borrowed[keysym] = code;
        }
        if (!borrowed.empty()) {
            XSync(display, False);
            std::this_thread::sleep_for(remapSettle);
        }
        for (const QString &chunk : TextInsertionRules::typingChunks(text)) {
            for (const uint point : chunk.toUcs4()) {
                const KeySym keysym = keysymOf(point);
                const auto found = borrowed.find(keysym);
                if (found != borrowed.end()) {
                    tap(found->second, {});
                    continue;
                }
                const auto [code, needsShift] = keyOf(keysym);
                // Characters already sent stay in the target; false does not mean that nothing was
                // typed.
                if (code == 0 || (needsShift && shift == 0)) {
                    restore(borrowed);
                    return false;
                }
                tap(code, needsShift ? std::vector<KeyCode>{shift} : std::vector<KeyCode>{});
            }
            XSync(display, False);
        }
        // Read before restore(), which takes the errors of this display too and drops them.
        const bool ok = X11ErrorCapture::instance().take(display) == 0;
        restore(borrowed);
        return ok;
    }

    void restore(const std::map<KeySym, KeyCode> &borrowed)
    {
        if (borrowed.empty())
            return;
        // The target looks up a key code when it reads the event. Unmapped too early, a borrowed
        // key would mean nothing to it.
        std::this_thread::sleep_for(restoreSettle);
        for (const auto &entry : borrowed) {
            KeySym none[2] = {NoSymbol, NoSymbol};
            XChangeKeyboardMapping(display, entry.second, 2, none, 1);
        }
        XSync(display, False);
        X11ErrorCapture::instance().take(display);
    }

    // Nothing is returned when there is no owner, the owner refuses, time runs out or the data is
    // not plain text bytes. An empty selection that is delivered gives an empty string instead.
    std::optional<QString> primary()
    {
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        const Atom property = XInternAtom(display, "QUILLSTEAD_PRIMARY", False);
        if (XGetSelectionOwner(display, XA_PRIMARY) == None)
            return std::nullopt;
        XConvertSelection(display, XA_PRIMARY, utf8, property, selectionWindow, CurrentTime);
        XFlush(display);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(primaryWaitMs);
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        for (;;) {
            XEvent event;
            while (XCheckTypedWindowEvent(display, selectionWindow, SelectionNotify, &event)) {
                // The owner reports in this way that it cannot supply UTF-8.
                if (event.xselection.property == None)
                    return std::nullopt;
                Atom type = 0;
                int format = 0;
                unsigned long count = 0, after = 0;
                unsigned char *data = nullptr;
                std::optional<QString> text;
                // The length counts 4-byte units, so at most 4 MiB are read. True deletes the
                // property once it has been read to its end. INCR announces a transfer in pieces,
                // and its value is a size, not text, so it yields nothing.
                if (XGetWindowProperty(display, selectionWindow, property, 0, 1 << 20, True, AnyPropertyType, &type,
                                       &format, &count, &after, &data)
                        == Success
                    && format == 8 && type != XInternAtom(display, "INCR", False))
                    text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(count));
                if (data)
                    XFree(data);
                X11ErrorCapture::instance().take(display);
                return text;
            }
            // Other events can wake the poll as well, so the rest is worked out anew: after a wake
            // at 30 ms, the next poll lasts at most 70 ms.
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return std::nullopt;
            ::poll(&fd, 1, int(left.count()));
            XEventsQueued(display, QueuedAfterReading);
        }
    }
};

X11SyntheticKeys::X11SyntheticKeys()
{
    // With one thread that never expires, tasks run one after another, and one call's keys cannot
    // mix with another's.
    m_worker.setMaxThreadCount(1);
    m_worker.setExpiryTimeout(-1);
}

X11SyntheticKeys::~X11SyntheticKeys()
{
    // Null when isOpen() was never called, and then there is nothing to wait for. Otherwise
    // waitForDone() has no limit here and holds the caller until queued work has run.
    std::shared_ptr<Connection> connection = std::move(m_connection);
    if (!connection)
        return;
    m_worker.start([connection]() mutable { connection.reset(); });
    m_worker.waitForDone();
}

// The first call can block its caller for up to five seconds. An opening that ends later still
// turns the answer to true on a later call.
bool X11SyntheticKeys::isOpen() const
{
    // Opened on first use, not at start-up: the first window need not wait for a display connection.
    if (!m_connection) {
        auto connection = std::make_shared<Connection>();
        // Opened on the worker: the connection is that thread's from the start.
        m_worker.start([connection] { connection->ready = connection->open(); });
        m_worker.waitForDone(5000);
        // Kept even when opening failed, so the display is tried once and later calls return false
        // at once.
        m_connection = connection;
    }
    // Read through the flag: after a timed-out wait the worker may still be opening.
    return m_connection->ready;
}

QCoro::Task<bool> X11SyntheticKeys::type(QString text)
{
    if (!isOpen())
        co_return false;
    // The task holds its own reference to the connection and its own copy of the text, so both
    // last until it has run.
    std::shared_ptr<Connection> connection = m_connection;
    // Named, not a temporary in the co_await: GCC 12 destroys such a temporary twice.
    std::function<bool()> work = [connection, text] { return connection->type(text); };
    const bool typed = co_await runOffThread<bool>(m_worker, std::move(work));
    co_return typed;
}

QCoro::Task<bool> X11SyntheticKeys::paste(PasteChord chord)
{
    if (!isOpen())
        co_return false;
    std::shared_ptr<Connection> connection = m_connection;
    std::function<bool()> work = [connection, chord] {
        switch (chord) {
        case PasteChord::controlV:
            return connection->chord(XK_v, {XK_Control_L});
        case PasteChord::controlShiftV:
            return connection->chord(XK_v, {XK_Control_L, XK_Shift_L});
        case PasteChord::shiftInsert:
            return connection->chord(XK_Insert, {XK_Shift_L});
        }
        // Reached only by a value outside the enumerators; no key is sent.
        return false;
    };
    const bool posted = co_await runOffThread<bool>(m_worker, std::move(work));
    co_return posted;
}

// A count of 3 sends Shift+Left three times, with one sync at the end. Below 1 there is nothing to
// select, and the answer is false.
QCoro::Task<bool> X11SyntheticKeys::selectLeft(int count)
{
    if (!isOpen() || count < 1)
        co_return false;
    std::shared_ptr<Connection> connection = m_connection;
    std::function<bool()> work = [connection, count] { return connection->chord(XK_Left, {XK_Shift_L}, count); };
    const bool posted = co_await runOffThread<bool>(m_worker, std::move(work));
    co_return posted;
}

// Right without Shift, which in common text fields drops the selection and leaves the caret at its
// right end.
QCoro::Task<bool> X11SyntheticKeys::collapseRight()
{
    if (!isOpen())
        co_return false;
    std::shared_ptr<Connection> connection = m_connection;
    std::function<bool()> work = [connection] { return connection->chord(XK_Right, {}); };
    const bool posted = co_await runOffThread<bool>(m_worker, std::move(work));
    co_return posted;
}

QCoro::Task<std::optional<QString>> X11SyntheticKeys::primarySelection()
{
    if (!isOpen())
        co_return std::nullopt;
    std::shared_ptr<Connection> connection = m_connection;
    // Runs on the same worker as typing, so it sees the selection only after keys queued earlier
    // were sent.
    std::function<std::optional<QString>()> work = [connection] { return connection->primary(); };
    std::optional<QString> text = co_await runOffThread<std::optional<QString>>(m_worker, std::move(work));
    co_return text;
}

#endif

} // namespace quillstead
