#pragma once

#include <optional>

#include "platform/Input/KeyboardLayout.h"
#include "platform/Input/SyntheticKeys.h"

#include <QDBusConnection>

#include <functional>
#include <memory>
#include <vector>

namespace quillstead {

class Clock;
class PortalKeyboard;

// Keys typed through the desktop portal's remote keyboard (Wayland), by keysym, so that chords
// follow the layout. The session is asked for when keys are first sent and kept. Text the layout
// cannot type is refused whole, before any key: the compositor would drop those characters silently.
class PortalSyntheticKeys final : public SyntheticKeys
{
public:
    // `selfTyping` is told true before the first key of a call and false once its keys have had
    // time to arrive: keys sent here may fire the desktop's global keys (AltGr is Right Alt).
    PortalSyntheticKeys(QDBusConnection bus, KeyboardLayoutNames layout, Clock &clock,
                        std::function<void(bool)> selfTyping);
    ~PortalSyntheticKeys() override;

    // Until the portal says it has no remote keyboard or the user refused one.
    bool canPost() const override;
    bool canType(const QString &text) const override;
    // Starts the session, and its settle, ahead of the first keys.
    void prepare() override;
    QCoro::Task<bool> type(QString text) override;
    QCoro::Task<bool> paste(PasteChord chord) override;
    QCoro::Task<bool> selectLeft(int count) override;
    QCoro::Task<bool> collapseRight() override;
    // The portal cannot read it: nothing, so a selection is never taken for the previous text.
    QCoro::Task<std::optional<QString>> primarySelection() override;

    // The first keys of a new session may still meet a US layout (KDE): the wait before them.
    static constexpr std::chrono::milliseconds newSessionSettle{1200};
    // After the last key, before the global keys count again.
    static constexpr std::chrono::milliseconds selfTypingSettle{300};
    // How long a session may take to start (a dialog may ask the user).
    static constexpr std::chrono::milliseconds sessionWait{60000};

    struct Key
    {
        quint32 keysym;
        bool pressed;
    };

private:
    const KeyboardLayout *layout() const;
    // Waits for a ready session, starting one where needed.
    QCoro::Task<bool> session();
    // The keys in order, with the self-typing hook around them; false when one could not be sent.
    QCoro::Task<bool> send(std::vector<Key> keys);
    // A chord's key presses and releases: the modifiers held around `times` taps of the key.
    static std::vector<Key> chord(quint32 key, std::vector<quint32> modifiers, int times = 1);

    std::unique_ptr<PortalKeyboard> m_keyboard;
    KeyboardLayoutNames m_layoutNames;
    mutable std::shared_ptr<const KeyboardLayout> m_layout; // compiled on first use
    mutable bool m_layoutCompiled = false;
    Clock &m_clock;
    std::function<void(bool)> m_selfTyping;
    std::optional<qint64> m_settledAtMs; // when the session's first keys may go; none before it is ready
    int m_sending = 0;                   // calls between their first key and the end of their settle
};

} // namespace quillstead
