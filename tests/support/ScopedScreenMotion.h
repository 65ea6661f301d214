#pragma once

#include "app/Main/Design/ScreenMotion.h"
#include "core/Services/Config/SharedInstance.h"
#include "tests/support/ScopedTransitions.h"

#include <QVariantAnimation>
#include <gtest/gtest.h>

namespace quillstead::test {

// The screens animate, or land at once as when the desktop asks for reduced motion, for the life of
// the guard; the desktop itself is never asked.
class ScopedScreenMotion
{
public:
    explicit ScopedScreenMotion(bool reduced, bool transitions = true)
        : m_transitions(transitions)
        , m_motion{[reduced] { return reduced; }}
        , m_override(&m_motion)
    {
    }

private:
    ScopedTransitions m_transitions;
    ScreenMotion m_motion;
    SharedInstance<ScreenMotion>::ScopedOverride m_override;
};

// Drives a running motion to its end instead of waiting; whether one ran, and over `expectedMs`.
inline bool finishMotion(MotionValue *motion, int expectedMs, const char *name)
{
    if (!motion || !motion->isRunning())
        return false;
    EXPECT_EQ(motion->animation()->duration(), expectedMs) << name;
    motion->animation()->setCurrentTime(expectedMs);
    return true;
}

} // namespace quillstead::test
