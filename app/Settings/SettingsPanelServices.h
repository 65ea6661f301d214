#pragma once

namespace quillstead {

struct DictationPanelServices;
class EffectivePolicyStore;
class EventKitService;
class GeneralSettingsModel;
struct HotkeysPanelServices;
struct MemorySettingsCalls;
class ModelSettingsModel;
class CatchupFiltersService;
class ScheduledHelpersService;
class VaultPanelService;
class VoiceProfileService;
class OmiBluetoothService;

// The live services the panels are views over, one narrow model per panel. The application fills
// one and registers it (SharedInstance<SettingsPanelServices>) for the life of the process; a sheet
// takes the registered one when it opens. Members stay null where nothing was registered (tests,
// the gallery): a panel whose model is null is not made, and its tab shows the empty page.
// Add one member per panel, in its own line.
struct SettingsPanelServices
{
    EffectivePolicyStore *policy = nullptr;
    GeneralSettingsModel *general = nullptr;
    ModelSettingsModel *models = nullptr;
    VaultPanelService *vault = nullptr;
    ScheduledHelpersService *scheduledHelpers = nullptr;
    CatchupFiltersService *catchupFilters = nullptr;
    VoiceProfileService *voiceProfile = nullptr;
    DictationPanelServices *dictation = nullptr;
    OmiBluetoothService *omi = nullptr;
    HotkeysPanelServices *hotkeys = nullptr;
    // The general panel's calendar and reminders row reads it; none: no row.
    EventKitService *calendar = nullptr;
    const MemorySettingsCalls *memory = nullptr;

    // The registered services, or all null.
    static SettingsPanelServices registered();
};

} // namespace quillstead
