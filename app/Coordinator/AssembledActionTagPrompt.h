#pragma once

// The action-tag prompt the coordinator publishes: the head and the registry's fragments, the
// hot-key token still in it for the coordinator to fill.

#include "app/Coordinator/CoordinatorServices.h"
#include "core/Actions/ActionTags/ActionTagPrompt.h"

namespace quillstead {

class AssembledActionTagPrompt final : public ActionTagPromptSource
{
public:
    QString systemPrompt() override { return ActionTagPrompt::assembledPrompt(); }
};

} // namespace quillstead
