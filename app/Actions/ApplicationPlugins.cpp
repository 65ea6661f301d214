/*
 * Maps action tags to the application's own plugins and supplies the services they work with. make
 * looks a tag up in a table of makers and turns to the core factory for the rest; each maker
 * builds a new plugin, calling services() if its constructor takes them. installDispatch publishes
 * a dispatcher that makes its plugins through the same function.
 */
#include "app/Actions/ApplicationPlugins.h"

#include "app/Actions/ApplicationAppliers.h"
#include "app/Actions/BrowserApprovalPlugin.h"
#include "app/Actions/BrowserHandoffPlugin.h"
#include "app/Actions/CalendarPlugin.h"
#include "app/Actions/CronPlugin.h"
#include "app/Actions/DrivePlugin.h"
#include "app/Actions/GmailModifyPlugin.h"
#include "app/Actions/GmailPlugin.h"
#include "app/Actions/IMessagePlugin.h"
#include "app/Actions/LinearPlugin.h"
#include "app/Actions/MessagePlugin.h"
#include "app/Actions/OutlookPlugin.h"
#include "app/Actions/RememberPlugin.h"
#include "app/Actions/ReminderPlugin.h"
#include "app/Actions/SlackPlugin.h"
#include "app/Actions/TeamsPlugin.h"
#include "app/Services/LocalSources/EventKitService.h"
#include "core/Actions/Appliers/CronJobsClient.h"
#include "core/Actions/Appliers/LocalNotificationCenter.h"
#include "core/Actions/Plugins/PluginDispatch.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Contacts/ContactResolving.h"

#include <QHash>

#include <functional>
#include <type_traits>
#include <utility>

namespace quillstead::ApplicationPlugins {

namespace {

using Maker = std::function<std::unique_ptr<ActionPlugin>()>;

// The constructor is chosen at compile time. The services are fetched when a plugin is made, not
// when the table is built, so filling the table does not create the shared appliers.
template <typename Plugin>
Maker plugin()
{
    return [] {
        if constexpr (std::is_constructible_v<Plugin, PluginServices>)
            return std::make_unique<Plugin>(services());
        else
            return std::make_unique<Plugin>();
    };
}

// A card kind's plugin, under its kind's tag.
template <typename Plugin>
std::pair<QString, Maker> cardPlugin()
{
    // Needs a Payload type in the plugin; those without a card kind of their own are listed with
    // their tag spelled out.
    return {CardKind<typename Plugin::Payload>::tag(), plugin<Plugin>()};
}

// The tags with a real plugin, one line each.
const QHash<QString, Maker> &realPlugins()
{
    static const QHash<QString, Maker> makers = {
        cardPlugin<BrowserApprovalPlugin>(),
        cardPlugin<BrowserHandoffPlugin>(),
        cardPlugin<CalendarPlugin>(),
        cardPlugin<CronPlugin>(),
        cardPlugin<DrivePlugin>(),
        cardPlugin<GmailPlugin>(),
        cardPlugin<GmailModifyPlugin>(),
        {QStringLiteral("imessage"), plugin<IMessagePlugin>()},
        cardPlugin<LinearPlugin>(),
        {QStringLiteral("message"), plugin<MessagePlugin>()},
        {QStringLiteral("outlook"), plugin<OutlookPlugin>()},
        {QStringLiteral("teams"), plugin<TeamsPlugin>()},
        cardPlugin<ReminderPlugin>(),
        {QStringLiteral("remember"), plugin<RememberPlugin>()},
        cardPlugin<SlackPlugin>(),
    };
    return makers;
}

} // namespace

// The first three are settled at this call. The last two are functions, so a plugin that calls
// them later sees what is registered by then.
PluginServices services()
{
    return PluginServices{
        .appliers = ApplicationAppliers::shared(),
        .resolver = ContactResolverRegistry::shared(),
        .eventKit = EventKitService::shared(),
        .notifications = [] { return LocalNotificationCenter::registered(); },
        .scheduledJobs = []() -> const ScheduledJobsSource * { return ScheduledJobsSource::registered(); },
    };
}

std::unique_ptr<ActionPlugin> make(const QString &tag)
{
    if (const auto real = realPlugins().constFind(tag); real != realPlugins().constEnd())
        return (*real)();
    return ActionPluginFactory::make(tag);
}

void installDispatch()
{
    // Static because SharedInstance is given only its address. A second call sets the same object
    // again.
    static PluginDispatch dispatch(&ApplicationPlugins::make); // lives as long as the process
    SharedInstance<PluginDispatch>::set(&dispatch);
}

} // namespace quillstead::ApplicationPlugins
