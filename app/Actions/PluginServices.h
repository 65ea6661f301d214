#pragma once

// What the application's plugins work through, handed to every plugin by the plugin maker: the
// application's own there, a test's fakes in a test. None is owned. The notification centre and the
// helpers screen's jobs are registrations that come and go, so they are read when used.

#include <functional>

namespace quillstead {

class ContactResolving;
class EventKitService;
class LocalNotificationCenter;
class ProposalAppliers;
class ScheduledJobsSource;

struct PluginServices
{
    ProposalAppliers &appliers;
    ContactResolving &resolver;
    EventKitService &eventKit;
    // nullptr while none is registered.
    std::function<LocalNotificationCenter *()> notifications = [] { return nullptr; };
    std::function<const ScheduledJobsSource *()> scheduledJobs = [] { return nullptr; };
};

} // namespace quillstead
