#include "app/Settings/SettingsSheet.h"

#include "app/Settings/Panels/DictationSettingsPanel.h"
#include "app/Settings/Panels/WearableSettingsPanel.h"

namespace quillstead {

SettingsPanelTable settingsPanels()
{
    // The panels arrive one by one; until then each tab shows its empty page.
    SettingsPanelTable table;
    table[SettingsTab::dictation] = [](const SettingsPanelContext &context, QWidget *parent) -> QWidget * {
        if (!context.services.dictation)
            return nullptr;
        DictationPanelServices services = *context.services.dictation;
        if (!services.policy)
            services.policy = context.services.policy;
        return new DictationSettingsPanel(std::move(services), parent);
    };
    table[SettingsTab::omi] = [](const SettingsPanelContext &context, QWidget *parent) -> QWidget * {
        return context.services.omi ? makeWearableSettingsPanel(*context.services.omi, parent) : nullptr;
    };
    return table;
}

} // namespace quillstead
