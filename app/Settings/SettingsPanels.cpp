#include "app/Settings/SettingsSheet.h"

#include "app/Settings/Panels/MemorySettingsPanel.h"

namespace quillstead {

SettingsPanelTable settingsPanels()
{
    // The panels arrive one by one; until then each tab shows its empty page.
    SettingsPanelTable panels;
    panels[SettingsTab::memory] = [](const SettingsPanelContext &context, QWidget *parent) -> QWidget * {
        if (!context.services.memory)
            return nullptr;
        return new MemorySettingsPanel(context.memorySource, *context.services.memory, context.services.policy, parent);
    };
    return panels;
}

} // namespace quillstead
