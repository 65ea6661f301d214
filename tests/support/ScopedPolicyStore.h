#pragma once

#include "core/Actions/Policy/EffectivePolicyStore.h"
#include "core/Services/Config/SharedInstance.h"

namespace quillstead::test {

// The shared organisation policy store for the scope, on the shared clock: its fetches are counted,
// never leave the process and answer `answer`.
class ScopedPolicyStore
{
public:
    int fetches = 0;
    EffectivePolicy answer = EffectivePolicy::unmanaged();
    EffectivePolicyStore store{[this]() -> QCoro::Task<EffectivePolicy> {
        ++fetches;
        co_return answer;
    }};

private:
    SharedInstance<EffectivePolicyStore>::ScopedOverride m_installed{&store};
};

} // namespace quillstead::test
