#pragma once

// What a plugin of the integrations API's own calls (Gmail modify, Linear) is made with in a test: the
// application's appliers for an integrations base, a resolver registry with nothing in it and an
// in-memory calendar. Header-only.

#include "app/Actions/ApplicationAppliers.h"
#include "app/Actions/PluginServices.h"
#include "app/Services/LocalSources/EventKitService.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Contacts/ContactResolving.h"
#include "platform/Calendar/InMemoryCalendarStore.h"

#include <memory>
#include <optional>

namespace quillstead::test {

struct IntegrationsPluginServices
{
    ContactResolverRegistry resolver;
    EventKitService eventKit{std::make_unique<InMemoryCalendarStore>()};
    std::unique_ptr<ProposalAppliers> appliers = ApplicationAppliers::fromConfig(AppConfig({}, QString(), {}));

    // Plugins made after this call the base (none: not configured).
    void useBase(const std::optional<QString> &base)
    {
        QHash<QString, QString> values;
        if (base)
            values.insert(AppConfig::IntegrationsApiBaseUrl, *base);
        appliers = ApplicationAppliers::fromConfig(AppConfig(values, QString(), {}));
    }
    PluginServices services() { return {.appliers = *appliers, .resolver = resolver, .eventKit = eventKit}; }
};

} // namespace quillstead::test
