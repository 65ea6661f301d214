#pragma once

namespace quillstead {

class EffectivePolicyStore;
class GeneralSettingsModel;
struct MemorySettingsCalls;
class ModelSettingsModel;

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
    const MemorySettingsCalls *memory = nullptr;

    // The registered services, or all null.
    static SettingsPanelServices registered();
};

} // namespace quillstead
