#include "platform/Input/PortalTriggers.h"
#include "platform/Input/GlobalKeySource.h"

#include <gtest/gtest.h>

namespace quillstead {
namespace {

TEST(PortalTriggers, NameEachStoredKeyInThePortalsSyntax)
{
    struct Row
    {
        quint16 keyCode;
        quint16 mask;
        std::optional<QString> expected;
    };
    const Row rows[] = {
        {61, 0, QStringLiteral("Alt_R")},
        {54, 0, QStringLiteral("Super_R")},
        {62, 0, QStringLiteral("Control_R")},
        {96, GlobalKeySource::commandMask, QStringLiteral("LOGO+F5")},
        {111, 0, QStringLiteral("F12")},
        {53, 0, QStringLiteral("Escape")},
        {2, GlobalKeySource::controlMask | GlobalKeySource::shiftMask, QStringLiteral("CTRL+SHIFT+d")},
        {46, GlobalKeySource::optionMask, QStringLiteral("ALT+m")},
        {29, 0, QStringLiteral("0")},
        {27, 0, QStringLiteral("minus")},
        {49, GlobalKeySource::controlMask, QStringLiteral("CTRL+space")},
        {63, 0, std::nullopt}, // Fn: no PC keyboard reports it
        {999, 0, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.keyCode);
        EXPECT_EQ(PortalTriggers::of(row.keyCode, row.mask), row.expected);
    }
}

} // namespace
} // namespace quillstead
