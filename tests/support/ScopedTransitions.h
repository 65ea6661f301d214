#pragma once

#include "core/Services/Config/SharedInstance.h"
#include "ui/OpacityFade.h"

namespace quillstead::test {

// Transitions play, or land at once, for the life of the guard; nesting restores in reverse order.
class ScopedTransitions
{
public:
    explicit ScopedTransitions(bool animated)
        : m_transitions{animated}
        , m_override(&m_transitions)
    {
    }

private:
    Transitions m_transitions;
    SharedInstance<Transitions>::ScopedOverride m_override;
};

} // namespace quillstead::test
