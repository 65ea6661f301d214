#pragma once

#include "platform/Input/KeyChord.h"

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quillstead {

// Keys pressed anywhere on the desktop, whatever application has the focus. Keys are named by their
// keysyms on the US layout and modifiers by X11's masks (KeyChord.h).
//
// Lives on the main thread and reports there, only presses and releases: whatever waits on the
// display runs elsewhere. Three feeds:
// - every modifier key's press and release, with the modifier families held after it
//   (modifierChanged); Caps Lock reports its lock turning on or off;
// - the keys a caller asked to monitor, on their way down (keyDown);
// - grabbed keys and combos (registerHotKey), which other applications then no longer see; the
//   display's answer to a grab comes later (grabAnswered), so a stalled display holds nobody up.
class GlobalKeySource : public QObject
{
    Q_OBJECT
public:
    // grabAnswered's statuses.
    enum GrabAnswer : int { ok = 0, unavailable = -1, unknownKey = -2 };
    // Whether this desktop's global keys serve, and if not, why.
    enum class Availability {
        unknown,    // not installed yet, or the desktop has not answered
        available,  // the keys serve
        unassigned, // the desktop took the keys but gave one no key: the user assigns it in its settings
        declined,   // the user or the desktop refused the application global keys
        none,       // this desktop offers applications no global keys
    };
    Q_ENUM(Availability)
    // How a desktop that lists the applications' global keys in its settings shows one.
    struct HotKeyDescription
    {
        // Stable and readable ("talk"): with the key it names the desktop's entry, so a changed
        // key is a new entry, never one the user's stored key overrides. Desktops keep the entries
        // the user edited under these names: a name once given never changes.
        QString name;
        // What a person reads there ("Hold to talk to Ondi").
        QString text;
        // Keys that come and go while others are held have a group of their own: the desktop may
        // make a group's keys again (ending their holds) whenever one of them changes.
        QString group;
        // What the desktop's list names the group's keys under ("Ondi"); empty: the group's own name.
        QString listedUnder;
        bool operator==(const HotKeyDescription &) const = default;
    };
    // Which source create() makes (kindFor: by Qt's platform name and whether WAYLAND_DISPLAY is set).
    enum class Kind { x11, portal, none };

    using QObject::QObject;
    ~GlobalKeySource() override = default;

    // Starts the feeds; false when this desktop offers no global keys (then nothing is ever
    // reported). Calling it again changes nothing and answers the same.
    virtual bool install() = 0;
    // Grabs a key with exactly the `modifiers` (Num Lock and Caps Lock ignored). `owner`
    // and `id` come back with each hotKey report. Returns at once; grabAnswered tells later, on
    // this thread: ok, or why not: another application holds the key (the display's error code),
    // the key does not exist here, or no global keys. Only the newest registration of an owner
    // and id is answered and reported: registering it again replaces the grab, and one
    // unregistered before its answer is let go as soon as it is made.
    virtual void registerHotKey(quint32 owner, quint32 id, Keysym key, KeyModifiers modifiers) = 0;
    virtual void unregisterHotKey(quint32 owner, quint32 id) = 0;
    // Names a registration for the desktop's settings; given before registerHotKey. A source whose
    // desktop lists the keys offers only described ones (a trial grab is never shown there).
    virtual void describeHotKey(quint32 /*owner*/, quint32 /*id*/, const HotKeyDescription & /*description*/) { }
    // Asks whether a key is physically down now; the answer comes later, on this thread: none when
    // the key cannot be sampled (Caps Lock, Fn, a key this keyboard lacks, no global keys).
    virtual void sampleKey(Keysym key, std::function<void(std::optional<bool>)> answer) = 0;
    // Adds or removes a key of the keyDown feed.
    virtual void setKeyMonitored(Keysym key, bool monitored) = 0;
    // Whether a modifier key alone (Right Alt) is taken by registerHotKey; otherwise it is followed
    // on the modifier feed only.
    virtual bool grabsModifierKeys() const { return false; }
    // What the desktop says triggers a registration ("F9") where the desktop binds the keys itself and
    // the user may reassign them there; empty when it says nothing. triggersChanged tells when it may
    // read otherwise.
    virtual QString desktopTrigger(quint32 /*owner*/, quint32 /*id*/) const { return {}; }
    // Which source this is: the X11 grabs, the desktop portal's shortcuts, or neither.
    virtual Kind kind() const { return Kind::none; }

    Availability availability() const { return m_availability; }
    // While this application types into another one, the keys it sends may fire a hold key (a
    // portal keyboard's AltGr is the Right Alt hold key): presses and releases then are no holds.
    void setSelfTyping(bool typing) { m_selfTyping = typing; }
    bool selfTyping() const { return m_selfTyping; }

    // The desktop portal's keys on Wayland (XWayland too: X11 grabs there see only X windows), X11's
    // on an X11 display, otherwise a source that reports nothing.
    static std::unique_ptr<GlobalKeySource> create();
    static Kind kindFor(const QString &platformName, bool waylandDisplaySet);

Q_SIGNALS:
    // A modifier key went down or up; `held` is the families held after it (KeyModifiers::familyOf).
    void modifierChanged(quillstead::Keysym key, quillstead::KeyModifiers held);
    void keyDown(quillstead::Keysym key, quillstead::KeyModifiers held);
    void hotKey(quint32 owner, quint32 id, bool pressed);
    void grabAnswered(quint32 owner, quint32 id, int status);
    void availabilityChanged(quillstead::GlobalKeySource::Availability availability);
    void triggersChanged();

protected:
    // The registrations wished for now, by owner and id: a number for each, so that answers and
    // reports of one since replaced or unregistered are dropped.
    quint64 noteRegistered(quint32 owner, quint32 id);
    void noteUnregistered(quint32 owner, quint32 id);
    bool isNewest(quint32 owner, quint32 id, quint64 registration) const;
    // grabAnswered for a registration still the newest, later, on this thread.
    void answerGrab(quint32 owner, quint32 id, quint64 registration, int status);

    // sampleKey's answer for a key that cannot be sampled: none, later, on this thread.
    void answerUnsampled(std::function<void(std::optional<bool>)> answer);

    void setAvailability(Availability availability);

private:
    Availability m_availability = Availability::unknown;
    bool m_selfTyping = false;
    std::map<std::pair<quint32, quint32>, quint64> m_registrations;
    quint64 m_lastRegistration = 0;
};

// No global keys (no display, offscreen): install() is false and every grab is unavailable.
class NullGlobalKeySource final : public GlobalKeySource
{
    Q_OBJECT
public:
    using GlobalKeySource::GlobalKeySource;
    bool install() override
    {
        setAvailability(Availability::none);
        return false;
    }
    void registerHotKey(quint32 owner, quint32 id, Keysym, KeyModifiers) override
    {
        answerGrab(owner, id, noteRegistered(owner, id), unavailable);
    }
    void unregisterHotKey(quint32 owner, quint32 id) override { noteUnregistered(owner, id); }
    void sampleKey(Keysym, std::function<void(std::optional<bool>)> answer) override
    {
        answerUnsampled(std::move(answer));
    }
    void setKeyMonitored(Keysym, bool) override { }
};

} // namespace quillstead
