#include "app/Settings/SettingsSheet.h"

#include "app/Settings/Panels/AboutSettingsPanel.h"
#include "app/Settings/Panels/CatchupFiltersSettings.h"
#include "app/Settings/Panels/CronJobsSettingsView.h"
#include "app/Settings/Panels/GeneralSettingsPanel.h"
#include "app/Settings/Panels/ModelSettingsPanel.h"
#include "app/Settings/Panels/VaultSettingsView.h"
#include "app/Settings/Panels/VoiceProfileSettings.h"

namespace quillstead {

// One row per panel. A panel whose model was not registered is not made: its tab shows the empty
// page (tests and the gallery build the sheet without services).
SettingsPanelTable settingsPanels()
{
    SettingsPanelTable table;
    table[SettingsTab::general] = [](const SettingsPanelContext &context, QWidget *parent) -> QWidget * {
        if (!context.services.general)
            return nullptr;
        return new GeneralSettingsPanel(*context.services.general, context.viewReminders, nullptr, parent);
    };
    table[SettingsTab::model] = [](const SettingsPanelContext &context, QWidget *parent) -> QWidget * {
        if (!context.services.models)
            return nullptr;
        return new ModelSettingsPanel(*context.services.models, parent);
    };
    table[SettingsTab::vault] = [](const SettingsPanelContext &context, QWidget *parent) -> QWidget * {
        return context.services.vault ? new VaultSettingsView(*context.services.vault, parent) : nullptr;
    };
    table[SettingsTab::crons] = [](const SettingsPanelContext &context, QWidget *parent) -> QWidget * {
        return context.services.scheduledHelpers ? new CronJobsSettingsView(*context.services.scheduledHelpers, parent)
                                                 : nullptr;
    };
    table[SettingsTab::catchupFilters] = [](const SettingsPanelContext &context, QWidget *parent) -> QWidget * {
        return context.services.catchupFilters ? new CatchupFiltersSettings(*context.services.catchupFilters, parent)
                                               : nullptr;
    };
    table[SettingsTab::voiceProfile] = [](const SettingsPanelContext &context, QWidget *parent) -> QWidget * {
        return context.services.voiceProfile ? new VoiceProfileSettings(*context.services.voiceProfile, parent)
                                             : nullptr;
    };
    table[SettingsTab::about]
        = [](const SettingsPanelContext &, QWidget *parent) -> QWidget * { return new AboutSettingsPanel({}, parent); };
    return table;
}

} // namespace quillstead
