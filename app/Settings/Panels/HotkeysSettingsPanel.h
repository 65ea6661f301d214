#pragma once

#include "app/Services/Account/GlobalKeysState.h"
#include "app/Settings/Panels/HotkeysPanelRules.h"
#include "app/Settings/SettingsPanelScroll.h"

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;

namespace quillstead {

class HotkeyBinding;
class HotkeyCapture;
class HotkeyCaptureMonitor;
class HotkeyKeycap;
class HudDebounceSettings;
class PermissionsService;
class SettingsSyncNote;
class UserSettingsStore;

// What the hot-keys panel reads and writes.
struct HotkeysPanelServices
{
    HotkeyBinding &binding;
    HudDebounceSettings &hudDebounce;
    // Whose per-setting outcomes say whether the account stored a key; none: the caption always shows.
    UserSettingsStore *settings = nullptr;
    // Whose global-key state the notice above the keys follows; none: no notice.
    const PermissionsService *permissions = nullptr;
};

// The hot-keys tab: each hot key's keycap, label and capture control, and the hold-debounce switch.
// Keeps nothing: the binding and the switch are the shared ones. The caption under a key reads
// "Saved · active everywhere" only while the account has stored that key; a refused or unsent write
// shows the not-saved line instead. Where the desktop does not pass the keys to Ondi from other
// windows, a notice above the keys says why and the caption no longer claims "everywhere"; the
// keys can still be changed.
class HotkeysSettingsPanel final : public SettingsPanelScroll
{
    Q_OBJECT
public:
    using Section = HotkeysPanelRules::HotkeySection;

    // `dismiss` closes the sheet ("Done"). Monitors are for tests (none: the desktop's).
    HotkeysSettingsPanel(HotkeysPanelServices services, std::function<void()> dismiss, QWidget *parent = nullptr,
                         HotkeyCaptureMonitor *delegateMonitor = nullptr,
                         HotkeyCaptureMonitor *dictationMonitor = nullptr);

    HotkeyCapture *capture(Section section) const;
    QLabel *keyLabel(Section section) const;
    QLabel *savedCaption(Section section) const;
    SettingsSyncNote *syncNote(Section section) const;
    QCheckBox *debounceSwitch() const { return m_debounce; }
    QWidget *globalKeysNotice() const { return m_keysNotice; }

    void setGlobalKeys(const GlobalKeysState &state);

private:
    struct KeyRow
    {
        HotkeyKeycap *keycap = nullptr;
        QLabel *label = nullptr;
        QLabel *caption = nullptr;
        SettingsSyncNote *note = nullptr;
        HotkeyCapture *capture = nullptr;
    };
    const KeyRow &row(Section section) const { return section == Section::delegate ? m_delegate : m_dictation; }
    QWidget *makeSection(Section section, HotkeyCaptureMonitor *monitor, const std::function<void()> &dismiss);
    void showKey(Section section);
    void showOutcome(Section section);
    void showCaption(Section section);
    QWidget *makeKeysNotice();

    HotkeysPanelServices m_services;
    KeyRow m_delegate;
    KeyRow m_dictation;
    QCheckBox *m_debounce = nullptr;
    QWidget *m_keysNotice = nullptr;
    QLabel *m_keysTitle = nullptr;
    QLabel *m_keysBody = nullptr;
    GlobalKeysState m_globalKeys;
};

} // namespace quillstead
