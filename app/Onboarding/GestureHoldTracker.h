#pragma once

#include "platform/Input/KeyChord.h"

#include <QMetaObject>
#include <QObject>

#include <memory>

namespace quillstead {

class NativeKeyMap;
class NotificationHub;

// Whether one hot key is held now, for the practice step's pictures. A plain modifier key is read
// from the application's own key events (its press and release; Caps Lock from its lock); any
// other key or a combo from the hot-key service's grabHoldChanged posts for exactly that binding.
// `held` follows the key: no debounce, no minimum hold. Main thread.
class ModifierHoldTracker : public QObject
{
    Q_OBJECT
public:
    // `keys` none: this display's layout, read at the first start.
    explicit ModifierHoldTracker(NotificationHub &hub, std::shared_ptr<const NativeKeyMap> keys = nullptr,
                                 QObject *parent = nullptr);
    ~ModifierHoldTracker() override;

    bool held() const { return m_held; }
    KeyChord keyCode() const { return m_keyCode; }
    bool tracking() const { return m_monitoring || bool(m_grabObserver); }

    // Stops any tracking, then tracks `keyCode` (a hot key); again retargets.
    void start(const KeyChord &keyCode);
    // Stops listening; `held` becomes false.
    void stop();

Q_SIGNALS:
    void heldChanged(bool held);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setHeld(bool held);

    NotificationHub &m_hub;
    std::shared_ptr<const NativeKeyMap> m_keys;
    bool m_held = false;
    bool m_monitoring = false;
    QMetaObject::Connection m_grabObserver;
    KeyChord m_keyCode;
};

} // namespace quillstead
