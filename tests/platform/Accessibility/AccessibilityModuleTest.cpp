#include "core/Services/Libraries/ProgramModule.h"

#include <gtest/gtest.h>

using namespace quillstead;

// The module binds every name it takes from the program when it opens: one the program does not export
// (cmake/module-exports.list) fails the open, and dictation would silently fall back to pasting.
TEST(AccessibilityModule, OpensFromAProgramOfThePlatformLibraryWithItsEntry)
{
#ifndef QUILLSTEAD_HAVE_ATSPI
    GTEST_SKIP() << "built without libatspi: there is no accessibility module";
#endif
    EXPECT_NE(ProgramModule::entry("quillstead_accessibility", "quillstead_accessibility_atspi"), nullptr);
}
