#include "platform/Input/PortalGlobalKeySource.h"

#include "core/Services/Diagnostics/Logger.h"
#include "platform/Input/KdeShortcutList.h"
#include "platform/Input/PortalTriggers.h"

#include <QDBusConnection>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace quillstead {

PortalGlobalKeySource::PortalGlobalKeySource(QObject *parent)
    : GlobalKeySource(parent)
{
    m_apply.setSingleShot(true);
    m_apply.setInterval(0);
    connect(&m_apply, &QTimer::timeout, this, &PortalGlobalKeySource::applyChanges);
}

PortalGlobalKeySource::~PortalGlobalKeySource()
{
    // A session's end releases what it holds: nobody is told any more.
    for (auto &[name, group] : m_groups) {
        if (group.session)
            group.session->disconnect(this);
    }
    m_groups.clear();
}

QString PortalGlobalKeySource::sessionTokenOf(const QString &group)
{
    return group.isEmpty() ? PortalShortcuts::sessionToken() : PortalShortcuts::sessionToken() + u'_' + group;
}

QString PortalGlobalKeySource::shortcutIdOf(const QString &name, const QString &trigger)
{
    return name + u':' + trigger;
}

bool PortalGlobalKeySource::install()
{
    // The portal is asked when the first keys are registered; its answer comes as availability.
    return true;
}

void PortalGlobalKeySource::describeHotKey(quint32 owner, quint32 id, const HotKeyDescription &description)
{
    m_descriptions[{owner, id}] = description;
}

void PortalGlobalKeySource::registerHotKey(quint32 owner, quint32 id, Keysym key, KeyModifiers modifiers)
{
    const quint64 number = noteRegistered(owner, id);
    if (const auto old = m_registrations.find({owner, id}); old != m_registrations.end()) {
        changed(old->second.group);
        m_registrations.erase(old);
    }
    const std::optional<QString> trigger = PortalTriggers::of(key, modifiers);
    if (!trigger) {
        answerGrab(owner, id, number, unknownKey);
        return;
    }
    const auto description = m_descriptions.find({owner, id});
    if (description == m_descriptions.end()) {
        // A trial grab, say: the desktop would list it as a key of its own and tell nothing.
        qCInfo(Log::hotkey, "portal: %s is not offered (no description)", qPrintable(*trigger));
        answerGrab(owner, id, number, unavailable);
        return;
    }
    const HotKeyDescription &named = description->second;
    m_registrations[{owner, id}]
        = {number, named.group, {shortcutIdOf(named.name, *trigger), named.text, *trigger}, false};
    changed(named.group);
}

void PortalGlobalKeySource::unregisterHotKey(quint32 owner, quint32 id)
{
    noteUnregistered(owner, id);
    m_descriptions.erase({owner, id});
    if (const auto found = m_registrations.find({owner, id}); found != m_registrations.end()) {
        changed(found->second.group);
        m_registrations.erase(found);
    }
}

QString PortalGlobalKeySource::desktopTrigger(quint32 owner, quint32 id) const
{
    const auto registration = m_registrations.find({owner, id});
    if (registration == m_registrations.end())
        return {};
    const auto group = m_groups.find(registration->second.group);
    if (group == m_groups.end() || !group->second.session || !group->second.triggersRead)
        return {};
    return group->second.session->triggerDescription(registration->second.shortcut.id);
}

void PortalGlobalKeySource::sampleKey(Keysym, std::function<void(std::optional<bool>)> answer)
{
    answerUnsampled(std::move(answer));
}

void PortalGlobalKeySource::changed(const QString &group)
{
    m_groups[group].changed = true;
    m_apply.start();
}

void PortalGlobalKeySource::applyChanges()
{
    for (auto &[name, group] : m_groups) {
        if (!std::exchange(group.changed, false))
            continue;
        std::vector<PortalShortcuts::Shortcut> shortcuts;
        for (const auto &[key, registration] : m_registrations) {
            const bool listed = std::any_of(shortcuts.begin(), shortcuts.end(), [&](const auto &shortcut) {
                return shortcut.id == registration.shortcut.id;
            });
            if (registration.group == name && !listed)
                shortcuts.push_back(registration.shortcut);
        }
        // In a fixed order, so the same keys registered again are no change.
        std::sort(shortcuts.begin(), shortcuts.end(), [](const auto &a, const auto &b) { return a.id < b.id; });
        if (!group.session && shortcuts.empty())
            continue;
        sessionOf(name).setShortcuts(std::move(shortcuts));
        answerWaiting(name);
    }
}

PortalShortcuts &PortalGlobalKeySource::sessionOf(const QString &name)
{
    Group &group = m_groups[name];
    if (group.session)
        return *group.session;
    group.session = std::make_unique<PortalShortcuts>(QDBusConnection::sessionBus(), sessionTokenOf(name));
    PortalShortcuts *session = group.session.get();
    connect(session, &PortalShortcuts::stateChanged, this, [this, name](PortalShortcuts::State state) {
        if (state == PortalShortcuts::State::starting)
            m_groups[name].triggersRead = false;
        answerWaiting(name);
        updateAvailability();
    });
    connect(session, &PortalShortcuts::triggersChanged, this, [this, name] {
        m_groups[name].triggersRead = true;
        updateAvailability();
        tidyDesktopList(name);
        Q_EMIT triggersChanged();
    });
    connect(session, &PortalShortcuts::activated, this,
            [this, name](const QString &shortcutId) { onActivated(name, shortcutId); });
    connect(session, &PortalShortcuts::deactivated, this,
            [this, name](const QString &shortcutId) { onDeactivated(name, shortcutId); });
    return *session;
}

void PortalGlobalKeySource::tidyDesktopList(const QString &group)
{
    // Ids name their key: each key once bound stays in KDE's list unless taken out.
    QStringList current;
    QString description;
    QString name;
    for (const auto &[key, registration] : m_registrations) {
        if (registration.group != group || current.contains(registration.shortcut.id))
            continue;
        current << registration.shortcut.id;
        if (description.isEmpty())
            description = registration.shortcut.description;
        if (const auto described = m_descriptions.find(key); name.isEmpty() && described != m_descriptions.end())
            name = described->second.listedUnder;
    }
    if (name.isEmpty())
        name = sessionTokenOf(group);
    KdeShortcutList::tidy(QDBusConnection::sessionBus(), sessionTokenOf(group), current, name, description);
}

void PortalGlobalKeySource::answerWaiting(const QString &group)
{
    const PortalShortcuts::State state = m_groups[group].session->state();
    int status = ok;
    if (state == PortalShortcuts::State::unavailable || state == PortalShortcuts::State::declined)
        status = unavailable;
    else if (state != PortalShortcuts::State::ready)
        return;
    for (auto &[key, registration] : m_registrations) {
        if (registration.group == group && !std::exchange(registration.answered, true))
            answerGrab(key.first, key.second, registration.number, status);
    }
}

void PortalGlobalKeySource::onActivated(const QString &group, const QString &shortcutId)
{
    if (selfTyping()) {
        qCInfo(Log::hotkey, "portal: %s fired by our own typing, ignored", qPrintable(shortcutId));
        return;
    }
    // Collected first: whoever hears a press may register keys.
    std::vector<Key> pressed;
    for (const auto &[key, registration] : m_registrations) {
        if (registration.group == group && registration.shortcut.id == shortcutId && !m_pressed.count(key))
            pressed.push_back(key);
    }
    for (const Key &key : pressed) {
        m_pressed[key] = {group, shortcutId};
        Q_EMIT hotKey(key.first, key.second, true);
    }
}

void PortalGlobalKeySource::onDeactivated(const QString &group, const QString &shortcutId)
{
    // By the press, not the registration: a session made again releases keys since replaced.
    std::vector<Key> released;
    for (const auto &[key, pressed] : m_pressed) {
        if (pressed.group == group && pressed.shortcutId == shortcutId)
            released.push_back(key);
    }
    for (const Key &key : released) {
        m_pressed.erase(key);
        Q_EMIT hotKey(key.first, key.second, false);
    }
}

void PortalGlobalKeySource::updateAvailability()
{
    const auto main = m_groups.find(QString());
    if (main == m_groups.end() || !main->second.session)
        return;
    const PortalShortcuts &session = *main->second.session;
    switch (session.state()) {
    case PortalShortcuts::State::idle:
    case PortalShortcuts::State::starting:
        return; // the last answer holds until the next
    case PortalShortcuts::State::unavailable:
        setAvailability(Availability::none);
        return;
    case PortalShortcuts::State::declined:
        setAvailability(Availability::declined);
        return;
    case PortalShortcuts::State::lost:
        setAvailability(Availability::unknown);
        return;
    case PortalShortcuts::State::ready:
        break;
    }
    bool unassigned = false;
    if (main->second.triggersRead) {
        for (const auto &[key, registration] : m_registrations) {
            if (registration.group.isEmpty() && session.triggerDescription(registration.shortcut.id).isEmpty())
                unassigned = true;
        }
    }
    setAvailability(unassigned ? Availability::unassigned : Availability::available);
}

} // namespace quillstead
