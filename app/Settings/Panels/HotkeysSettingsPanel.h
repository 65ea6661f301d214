#pragma once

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
class SettingsSyncNote;
class UserSettingsStore;

// What the hot-keys panel reads and writes.
struct HotkeysPanelServices
{
    HotkeyBinding &binding;
    HudDebounceSettings &hudDebounce;
    // Whose per-setting outcomes say whether the account stored a key; none: the caption always shows.
    UserSettingsStore *settings = nullptr;
};

// The hot-keys tab: each hot key's keycap, label and capture control, and the hold-debounce switch.
// Keeps nothing: the binding and the switch are the shared ones. The caption under a key reads
// "Saved · active everywhere" only while the account has stored that key; a refused or unsent write
// shows the not-saved line instead.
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

    HotkeysPanelServices m_services;
    KeyRow m_delegate;
    KeyRow m_dictation;
    QCheckBox *m_debounce = nullptr;
};

} // namespace quillstead
