#pragma once

#include "platform/Input/GlobalKeySource.h"

#include <QMetaObject>

#include <map>
#include <ostream>
#include <set>
#include <tuple>
#include <vector>

namespace quillstead::test {

// A global key source driven by the test: it presses and releases keys, answers grabs and samples
// as told, and records what was asked of it. Grabs are made at once (active) and answered, as
// samples are, on a later event-loop turn, as the real source does.
// No Q_OBJECT: it adds no signals, and the support library links no platform code.
class ScriptedKeySource final : public GlobalKeySource
{
public:
    struct Registration
    {
        quint32 owner;
        quint32 id;
        Keysym keyCode;
        KeyModifiers mask;
        bool operator==(const Registration &) const = default;
        friend void PrintTo(const Registration &r, std::ostream *out)
        {
            *out << r.owner << '/' << r.id << " keysym 0x" << std::hex << r.keyCode << " modifiers 0x" << r.mask.bits
                 << std::dec;
        }
    };

    bool installAnswer = true;
    int installs = 0;
    // Whether a modifier key alone is grabbed (as the portal's keys are) rather than fed.
    bool grabsModifiers = false;
    // What each registration was described as, by owner and id.
    std::map<std::pair<quint32, quint32>, HotKeyDescription> descriptions;
    // Registrations that answer this status instead of ok, by (key, modifiers bits).
    std::map<std::pair<Keysym, quint16>, int> refusals;
    // Every registration asked for, in order, and those in force.
    std::vector<Registration> registered;
    std::vector<Registration> active;
    // What sampleKey answers; a key not listed cannot be sampled.
    std::map<Keysym, bool> physicallyDown;
    std::vector<Keysym> sampled;
    std::set<Keysym> monitored;

    bool install() override
    {
        ++installs;
        return installAnswer;
    }
    void registerHotKey(quint32 owner, quint32 id, Keysym keyCode, KeyModifiers mask) override
    {
        registered.push_back({owner, id, keyCode, mask});
        drop(owner, id);
        const quint64 registration = noteRegistered(owner, id);
        if (const auto refused = refusals.find({keyCode, mask.bits}); refused != refusals.end()) {
            answerGrab(owner, id, registration, refused->second);
            return;
        }
        active.push_back({owner, id, keyCode, mask});
        answerGrab(owner, id, registration, ok);
    }
    void describeHotKey(quint32 owner, quint32 id, const HotKeyDescription &description) override
    {
        descriptions[{owner, id}] = description;
    }
    bool grabsModifierKeys() const override { return grabsModifiers; }
    // What the desktop says triggers each registration, by owner and id (desktopRenamed tells).
    std::map<std::pair<quint32, quint32>, QString> triggers;
    QString desktopTrigger(quint32 owner, quint32 id) const override
    {
        const auto found = triggers.find({owner, id});
        return found == triggers.end() ? QString() : found->second;
    }
    void desktopRenamed() { Q_EMIT triggersChanged(); }
    void unregisterHotKey(quint32 owner, quint32 id) override
    {
        noteUnregistered(owner, id);
        drop(owner, id);
    }
    void sampleKey(Keysym keyCode, std::function<void(std::optional<bool>)> answer) override
    {
        sampled.push_back(keyCode);
        std::optional<bool> down;
        if (const auto found = physicallyDown.find(keyCode); found != physicallyDown.end())
            down = found->second;
        QMetaObject::invokeMethod(
            this, [down, answer = std::move(answer)] { answer(down); }, Qt::QueuedConnection);
    }
    void setKeyMonitored(Keysym keyCode, bool on) override
    {
        if (on)
            monitored.insert(keyCode);
        else
            monitored.erase(keyCode);
    }

    // The active registration of a key and mask, as the display would match a key press.
    std::optional<Registration> grabOf(Keysym keyCode, KeyModifiers mask = {}) const
    {
        for (const Registration &r : active) {
            if (r.keyCode == keyCode && r.mask == mask)
                return r;
        }
        return std::nullopt;
    }
    // Presses or releases a grabbed key; false when nothing holds that key and mask.
    bool grabbed(Keysym keyCode, KeyModifiers mask, bool pressed)
    {
        const auto grab = grabOf(keyCode, mask);
        if (!grab)
            return false;
        Q_EMIT hotKey(grab->owner, grab->id, pressed);
        return true;
    }
    void modifier(Keysym keyCode, KeyModifiers heldAfter) { Q_EMIT modifierChanged(keyCode, heldAfter); }
    void monitoredDown(Keysym keyCode, KeyModifiers held) { Q_EMIT keyDown(keyCode, held); }

private:
    void drop(quint32 owner, quint32 id)
    {
        std::erase_if(active, [&](const Registration &r) { return r.owner == owner && r.id == id; });
    }
};

} // namespace quillstead::test

namespace quillstead {
inline void PrintTo(const GlobalKeySource::HotKeyDescription &description, std::ostream *out)
{
    *out << '{' << description.name.toStdString() << ", " << description.text.toStdString() << ", "
         << description.group.toStdString() << '}';
}
} // namespace quillstead
