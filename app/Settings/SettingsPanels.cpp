#include "app/Settings/SettingsSheet.h"

namespace quillstead {

SettingsPanelTable settingsPanels()
{
    // The panels arrive one by one; until then each tab shows its empty page.
    return {};
}

} // namespace quillstead
