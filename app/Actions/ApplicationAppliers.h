#pragma once

#include "core/Actions/Appliers/ProposalAppliers.h"

namespace quillstead::ApplicationAppliers {

// The appliers the application's plugins run approved cards through: the configured API bases and
// provider hosts, and the application's Google and Microsoft token services. Made at first use and
// kept for the life of the process; one installed through SharedInstance<ProposalAppliers> (tests)
// is used instead. Main thread.
ProposalAppliers &shared();

} // namespace quillstead::ApplicationAppliers
