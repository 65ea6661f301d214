/*
 * Checks the two things a roster entry does by itself: describing its cost relative to a reference
 * model and decoding itself from JSON. The hint is a function of two output rates, tested with a
 * table that walks through the rounding limits and the values a division cannot handle. Decoding
 * is strict about required keys and their types but lenient about additional ones.
 */
#include "core/Services/Account/ModelRosterEntry.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

namespace quillstead {
namespace {

// Only the output rate varies between rows. The input rate stays at 1, so a hint that took input
// into account would show up as a wrong ratio.
ModelRosterEntry withOutputRate(double output)
{
    return ModelRosterEntry{QStringLiteral("m"), QStringLiteral("M"), QStringLiteral("d"), 1, {1, output}};
}

TEST(ModelRosterEntryTest, TheCostHintComparesOutputRatesWithTheReference)
{
    // Comparisons with NaN are false, so a plain "reference <= 0" test would let it through; that
    // is why it has its own rows on both sides.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row
    {
        const char *name;
        double output;
        double reference;
        std::optional<QString> hint;
    };
    // The ratio is output divided by reference. Near 1 there is no hint: 0.96 and 1.04 stay
    // silent, 0.95 and 1.06 speak. Small ratios are worded by their rounded inverse: 6/10 gives
    // 1.67, so half; 4/10 gives 2.5, so a third; 2/10 gives 1/5. For 8/10 the inverse 1.25 rounds
    // to 1, which is no fraction, so the decimal 0.8 is shown. 10.25 rounds up to 10.3.
    const Row rows[] = {
        {"no reference", 10, 0, std::nullopt},
        {"no output rate", 0, 10, std::nullopt},
        {"negative reference", 10, -1, std::nullopt},
        {"equal", 10, 10, std::nullopt},
        {"1.04", 10.4, 10, std::nullopt},
        {"0.96", 9.6, 10, std::nullopt},
        {"1.06", 10.6, 10, QStringLiteral("About 1.1\u00d7 the credits of Sonnet")},
        {"0.5", 5, 10, QStringLiteral("About half the credits of Sonnet")},
        {"0.6", 6, 10, QStringLiteral("About half the credits of Sonnet")},
        {"0.45", 4.5, 10, QStringLiteral("About half the credits of Sonnet")},
        {"0.4", 4, 10, QStringLiteral("About a third of the credits of Sonnet")},
        {"0.25", 2.5, 10, QStringLiteral("About a quarter of the credits of Sonnet")},
        {"0.2", 2, 10, QStringLiteral("About 1/5 of the credits of Sonnet")},
        {"0.1", 1, 10, QStringLiteral("About 1/10 of the credits of Sonnet")},
        {"0.8", 8, 10, QStringLiteral("About 0.8\u00d7 the credits of Sonnet")},
        {"0.95", 9.5, 10, QStringLiteral("About 1\u00d7 the credits of Sonnet")},
        {"2", 20, 10, QStringLiteral("About 2\u00d7 the credits of Sonnet")},
        {"5", 50, 10, QStringLiteral("About 5\u00d7 the credits of Sonnet")},
        {"1.5", 15, 10, QStringLiteral("About 1.5\u00d7 the credits of Sonnet")},
        {"10.25", 102.5, 10, QStringLiteral("About 10.3\u00d7 the credits of Sonnet")},
        {"no number", nan, 10, std::nullopt},
        {"reference no number", 10, nan, std::nullopt},
        {"infinite output", inf, 10, std::nullopt},
        {"ratio beyond 64 bits", 1e300, 1e-10, std::nullopt},
        {"inverse beyond 64 bits", 1e-300, 1e10, std::nullopt},
        {"tiny reference", 1, 1e-300, std::nullopt},
    };
    // In the extreme rows 1e300 / 1e-10 overflows a double to infinity, while 1 / 1e-300 is still
    // finite but far too large for a 64-bit integer. Converting such a value to an integer is
    // undefined in C++, so these ratios must give no hint before any rounding to a whole number.
    for (const Row &row : rows)
        EXPECT_EQ(withOutputRate(row.output).costHint(row.reference), row.hint) << row.name;
}

TEST(ModelRosterEntryTest, EveryKeyIsRequiredWithItsType)
{
    // The unknown key "extra" is ignored, so a server may add fields without breaking this
    // decoder. The rate 15.5 shows that rates, unlike sortOrder, may be fractional.
    const auto entry = ModelRosterEntry::decode(
        R"({"id":"claude-sonnet-5","displayName":"Sonnet","description":"Balanced","sortOrder":2,)"
        R"("ratesUsdPerMTok":{"input":3,"output":15.5},"extra":true})");
    ASSERT_TRUE(entry);
    EXPECT_EQ(*entry, (ModelRosterEntry{QStringLiteral("claude-sonnet-5"), QStringLiteral("Sonnet"),
                                        QStringLiteral("Balanced"), 2, {3, 15.5}}));
    // Each row breaks one thing in an otherwise good entry: sortOrder absent, sortOrder as text,
    // the output rate absent, the rates null, the id null, and a sortOrder of 2.5, which is
    // refused and not cut down to 2.
    const char *bad[] = {
        R"({"id":"a","displayName":"A","description":"d","ratesUsdPerMTok":{"input":1,"output":2}})",
        R"({"id":"a","displayName":"A","description":"d","sortOrder":"2","ratesUsdPerMTok":{"input":1,"output":2}})",
        R"({"id":"a","displayName":"A","description":"d","sortOrder":2,"ratesUsdPerMTok":{"input":1}})",
        R"({"id":"a","displayName":"A","description":"d","sortOrder":2,"ratesUsdPerMTok":null})",
        R"({"id":null,"displayName":"A","description":"d","sortOrder":2,"ratesUsdPerMTok":{"input":1,"output":2}})",
        R"({"id":"a","displayName":"A","description":"d","sortOrder":2.5,"ratesUsdPerMTok":{"input":1,"output":2}})",
    };
    for (const char *json : bad)
        EXPECT_EQ(ModelRosterEntry::decode(json), std::nullopt) << json;
}

} // namespace
} // namespace quillstead
