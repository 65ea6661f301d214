/*
 * Maps tabs to factories that build their panels, and gives the sheet the finished table. Building
 * the table makes no widget: a factory runs when the sheet shows its tab, with the context of that
 * moment and the widget the panel is to live in. Most check their service pointer first and return
 * null without it, and the sheet then puts in an empty page. The services are passed on by
 * reference, so they have to outlive the panel. The reminders and about panels take nothing from
 * the context and are made in either case.
 */
#include "app/Settings/SettingsSheet.h"

#include "app/Main/Reminders/ScheduledRemindersView.h"
#include "app/Services/Diagnostics/SupportLinks.h"
#include "app/Settings/Panels/AboutSettingsPanel.h"
#include "app/Settings/Panels/CalendarGrantRow.h"
#include "app/Settings/Panels/CatchupFiltersSettings.h"
#include "app/Settings/Panels/CronJobsSettingsView.h"
#include "app/Settings/Panels/DictationSettingsPanel.h"
#include "app/Settings/Panels/GeneralSettingsPanel.h"
#include "app/Settings/Panels/HotkeysSettingsPanel.h"
#include "app/Settings/Panels/MemorySettingsPanel.h"
#include "app/Settings/Panels/ModelSettingsPanel.h"
#include "app/Settings/Panels/VaultSettingsView.h"
#include "app/Settings/Panels/VoiceProfileSettings.h"
#include "app/Settings/Panels/WearableSettingsPanel.h"

#include <QPointer>

namespace quillstead {

// One row per panel. A panel whose model was not registered is not made: its tab shows the empty
// page (tests and the gallery build the sheet without services).
SettingsPanelTable settingsPanels()
{
    // The factories capture nothing, so the table can be copied into one sheet after another. It
    // is keyed by tab: the order of the assignments below has no effect on the order of the rows.
    SettingsPanelTable table;
    table[SettingsTab::general] = [](const SettingsPanelContext &context, QWidget *parent) -> QWidget * {
        if (!context.services.general)
            return nullptr;
        // Made without a parent and handed to the panel's constructor. It stays null without a
        // calendar service, which does not keep the panel itself from being made.
        QWidget *grantRow = context.services.calendar ? new CalendarGrantRow(*context.services.calendar) : nullptr;
        return new GeneralSettingsPanel(*context.services.general, context.viewReminders, grantRow, parent);
    };
    table[SettingsTab::model] = [](const SettingsPanelContext &context, QWidget *parent) -> QWidget * {
        if (!context.services.models)
            return nullptr;
        return new ModelSettingsPanel(*context.services.models, parent);
    };
    table[SettingsTab::memory] = [](const SettingsPanelContext &context, QWidget *parent) -> QWidget * {
        if (!context.services.memory)
            return nullptr;
        // The source is the one the sheet holds when it makes the panel. After a click on another
        // tab the sheet has reset it, so coming back to this tab builds the panel with
        // MemoryViewSource::settings.
        return new MemorySettingsPanel(context.memorySource, *context.services.memory, context.services.policy, parent);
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
    // It reads the registered notification centre itself, so it needs no service of its own.
    table[SettingsTab::reminders] = [](const SettingsPanelContext &, QWidget *parent) -> QWidget * {
        return new ScheduledRemindersView(nullptr, parent);
    };
    table[SettingsTab::about] = [](const SettingsPanelContext &, QWidget *parent) -> QWidget * {
        return new AboutSettingsPanel(SupportLinks::supportEmail(), {}, parent);
    };
    table[SettingsTab::dictation] = [](const SettingsPanelContext &context, QWidget *parent) -> QWidget * {
        if (!context.services.dictation)
            return nullptr;
        // A copy, so that filling in the policy leaves the registered struct as it was. A policy
        // set in the dictation services wins; the shared one is used when theirs is null.
        DictationPanelServices services = *context.services.dictation;
        if (!services.policy)
            services.policy = context.services.policy;
        return new DictationSettingsPanel(std::move(services), parent);
    };
    table[SettingsTab::omi] = [](const SettingsPanelContext &context, QWidget *parent) -> QWidget * {
        return context.services.omi ? makeWearableSettingsPanel(*context.services.omi, parent) : nullptr;
    };
    table[SettingsTab::hotkeys] = [](const SettingsPanelContext &context, QWidget *parent) -> QWidget * {
        if (!context.services.hotkeys)
            return nullptr;
        // "Done" closes the sheet that holds the panel.
        const QPointer<QWidget> host(parent);
        return new HotkeysSettingsPanel(
            *context.services.hotkeys,
            [host] {
                // window() climbs from the page widget passed as parent to the sheet itself. The
                // QPointer turns a late call into a no-op once that widget is gone.
                if (host)
                    host->window()->close();
            },
            parent);
    };
    return table;
}

} // namespace quillstead
