/*
 * Covers the way from a desktop's settings to what its keyboard can type. namesFrom() picks layout
 * and variant names out of text passed in, so its rows read nothing from the machine's own
 * settings. compile() turns such names into a layout, which then tells what can be typed and
 * whether Right Alt is AltGr.
 */
#include "platform/Input/KeyboardLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace quillstead {
namespace {

TEST(KeyboardLayoutRules, TheDesktopsLayoutComesFromTheFirstPlaceThatNamesOne)
{
    struct Row
    {
        const char *what;
        QString layout, variant, kxkbrc, etcDefault;
        KeyboardLayoutNames names;
    };
    // The two lists run in parallel: `de,us` with `nodeadkeys,` gives de its variant and leaves us
    // plain. The trailing comma therefore has to survive.
    const QString kde = QStringLiteral("[$Version]\nupdate_info=kxkb.upd\n\n[Layout]\nDisplayNames=,\n"
                                       "LayoutList=de,us\nUse=true\nVariantList=nodeadkeys,\n");
    const QString debian = QStringLiteral("# KEYBOARD CONFIGURATION FILE\nXKBMODEL=\"pc105\"\nXKBLAYOUT=\"fr\"\n"
                                          "XKBVARIANT=\"azerty\"\nXKBOPTIONS=\"\"\n");
    // Layout and variant are taken from one place as a pair. In the second row the variant
    // variable says `fr`, but the layout variable is empty, so both are passed over for KDE's
    // pair. In the last row a variant without a layout counts for nothing, and the default `us`
    // comes out alone.
    const Row rows[] = {
        {"the variables win", "ch", "fr", kde, debian, {"ch", "fr"}},
        {"then KDE's list", "", "fr", kde, debian, {"de,us", "nodeadkeys,"}},
        {"a kxkbrc without a list", "", "", "[Layout]\nUse=false\n", debian, {"fr", "azerty"}},
        {"a list in another section is not the layout's", "", "", "[Other]\nLayoutList=ru\n", debian, {"fr", "azerty"}},
        {"the system's file, unquoted", "", "", "", "XKBLAYOUT=gb\n", {"gb", ""}},
        {"nothing anywhere", "", "", "", "XKBMODEL=pc105\n", {"us", ""}},
        {"single quotes and spaces", "", "", "", "  XKBLAYOUT = 'it' \nXKBVARIANT= 'us' # no\n", {"it", "us"}},
        {"a commented line is not read", "", "", "", "# XKBLAYOUT=\"de\"\nXKBLAYOUT=se\n", {"se", ""}},
        {"a longer name is another variable", "", "", "", "XKBLAYOUTS=pl\nXKBLAYOUT=cz\n", {"cz", ""}},
        {"an empty value does not take the next line", "", "", "", "XKBLAYOUT=\nXKBVARIANT=\"x\"\n", {"us", ""}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const KeyboardLayoutNames names
            = KeyboardLayoutRules::namesFrom(row.layout, row.variant, row.kxkbrc, row.etcDefault);
        EXPECT_EQ(names.layout, row.names.layout);
        EXPECT_EQ(names.variant, row.names.variant);
    }
}

TEST(KeyboardLayout, ACharacterIsTypeableWhereEveryListedLayoutHasItWithoutShiftAndAltGrTogether)
{
    struct Row
    {
        const char *layout;
        const char *variant;
        const char32_t character;
        bool typeable;
    };
    // On `de` alone ü passes, on `us,de` it fails because us lacks it. é passes on fr, which has
    // it on a key, and fails on de, where it takes a dead key and a second stroke.
    const Row rows[] = {
        {"us", "", U'a', true},     {"us", "", U'A', true}, // Shift
        {"us", "", U'@', true},                             // Shift+2
        {"us", "", U'\n', true},                            // Return
        {"us", "", U'\b', true},                            // BackSpace: a letter taken back
        {"us", "", U'é', false},                            // the compositor would drop it
        {"us", "", U'€', false},    {"de", "", U'ü', true},
        {"de", "", U'€', true},  // AltGr+E
        {"de", "", U'@', true},  // AltGr+Q
        {"de", "", U'é', false}, // a dead key's, not a key's
        {"de", "", U'ẞ', false}, // Shift+AltGr+ß
        {"fr", "", U'é', true},     {"us,de", "", U'a', true},
        {"us,de", "", U'ü', false}, // which of the two is current is not known
        {"us", "intl", U'é', true}, // AltGr+E
        {"us", "", U'👋', false},
    };
    for (const Row &row : rows) {
        // The cast makes the trace show the code point in hex, such as U+e9 for é.
        SCOPED_TRACE(testing::Message() << row.layout << "(" << row.variant << ") U+" << std::hex
                                        << quint32(row.character));
        const std::shared_ptr<const KeyboardLayout> layout
            = KeyboardLayout::compile({QString::fromLatin1(row.layout), QString::fromLatin1(row.variant)});
        // The pointer is used next, so a null one must end the test.
        ASSERT_TRUE(layout);
        // A code point above U+FFFF, such as 👋, becomes two UTF-16 units in the string and still
        // has to be judged as one character.
        EXPECT_EQ(layout->typesAll(QString::fromUcs4(&row.character, 1)), row.typeable);
    }
}

TEST(KeyboardLayout, RightAltIsAltGrWhereAnyListedLayoutMakesItLevelThree)
{
    struct Row
    {
        const char *layout;
        const char *variant;
        bool altGr;
    };
    // One layout is enough here, the reverse of typesAll(): `us,de` is true through de alone. `us`
    // turns from false to true with the variant `intl`, so the variant must reach the compiled
    // layout.
    const Row rows[] = {
        {"us", "", false}, {"de", "", true},     {"fr", "", true},
        {"gb", "", true},  {"us", "intl", true}, {"us,de", ",", true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.layout + std::string(" ") + row.variant);
        const auto layout
            = KeyboardLayout::compile({QString::fromLatin1(row.layout), QString::fromLatin1(row.variant)});
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->rightAltIsAltGr(), row.altGr);
    }
}

TEST(KeyboardLayout, ALayoutThatDoesNotCompileTypesNothing)
{
    // Failure shows as a null pointer, not as a layout that refuses each character.
    EXPECT_FALSE(KeyboardLayout::compile({QStringLiteral("no-such-layout"), QString()}));
}

} // namespace
} // namespace quillstead
