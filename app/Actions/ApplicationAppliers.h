#pragma once

#include "core/Actions/Appliers/ProposalAppliers.h"

#include <memory>

namespace quillstead {

class AppConfig;

namespace ApplicationAppliers {

// The appliers of a configuration: its API bases and provider hosts, the given token sources, and the
// integrations API's own calls (Gmail modify, Linear) authorised with the stored sign-in access token.
std::unique_ptr<ProposalAppliers> fromConfig(const AppConfig &config, ProviderTokenSources sources = {});

// The appliers the application's plugins run approved cards through: those of the process's
// configuration with the application's Google and Microsoft token services. Made at first use and
// kept for the life of the process; one installed through SharedInstance<ProposalAppliers> (tests)
// is used instead. Main thread.
ProposalAppliers &shared();

} // namespace ApplicationAppliers

} // namespace quillstead
