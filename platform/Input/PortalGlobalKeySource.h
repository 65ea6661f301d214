#pragma once

#include "platform/Input/GlobalKeySource.h"
#include "platform/Input/PortalShortcuts.h"

#include <QString>
#include <QTimer>

#include <map>
#include <memory>
#include <utility>

namespace quillstead {

// Global keys on Wayland, from the desktop portal's global shortcuts: each described registration is
// a shortcut named after its description and key, its press and release the portal's Activated and
// Deactivated. A group of keys is one portal session; the registrations of one event-loop turn make
// one change of it, since the portal makes the whole session again for any change. Nothing feeds
// modifier keys or monitored keys, and no key can be sampled: the portal tells neither.
// Main thread; nothing is asked of the bus before the first registration.
class PortalGlobalKeySource final : public GlobalKeySource
{
    Q_OBJECT
public:
    explicit PortalGlobalKeySource(QObject *parent = nullptr);
    ~PortalGlobalKeySource() override;

    bool install() override;
    void registerHotKey(quint32 owner, quint32 id, Keysym key, KeyModifiers modifiers) override;
    void unregisterHotKey(quint32 owner, quint32 id) override;
    void describeHotKey(quint32 owner, quint32 id, const HotKeyDescription &description) override;
    void sampleKey(Keysym key, std::function<void(std::optional<bool>)> answer) override;
    void setKeyMonitored(Keysym, bool) override { }
    bool grabsModifierKeys() const override { return true; }
    QString desktopTrigger(quint32 owner, quint32 id) const override;
    Kind kind() const override { return Kind::portal; }

    // The session token of a group: the application's own for the unnamed group, whose session
    // alone says whether the keys serve.
    static QString sessionTokenOf(const QString &group);
    // A shortcut's id: its description's name and its preferred trigger ("talk:LOGO+F5").
    static QString shortcutIdOf(const QString &name, const QString &trigger);

private:
    using Key = std::pair<quint32, quint32>; // owner, id
    struct Registration
    {
        quint64 number;
        QString group;
        PortalShortcuts::Shortcut shortcut;
        bool answered = false;
    };
    struct Pressed
    {
        QString group;
        QString shortcutId;
    };
    struct Group
    {
        std::unique_ptr<PortalShortcuts> session;
        bool changed = false;
        bool triggersRead = false;
    };

    void changed(const QString &group);
    void applyChanges();
    PortalShortcuts &sessionOf(const QString &group);
    void answerWaiting(const QString &group);
    void tidyDesktopList(const QString &group);
    void onActivated(const QString &group, const QString &shortcutId);
    void onDeactivated(const QString &group, const QString &shortcutId);
    void updateAvailability();

    std::map<Key, HotKeyDescription> m_descriptions;
    std::map<Key, Registration> m_registrations;
    // Presses reported and not yet released: a release passes only for one of them.
    std::map<Key, Pressed> m_pressed;
    std::map<QString, Group> m_groups;
    QTimer m_apply;
};

} // namespace quillstead
