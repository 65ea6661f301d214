/*
 * Runs a table of host strings through isLoopbackAddress and expects true just for whole IPv4 or
 * IPv6 literals in the loopback range, the bracketed and IPv4-mapped spellings included.
 */
#include "core/Services/Http/LoopbackAddress.h"

#include <QString>
#include <gtest/gtest.h>

using namespace quillstead;

TEST(LoopbackAddress, OnlyLiteralsOfTheLoopbackInterfaceCount)
{
    const struct
    {
        const char *host;
        bool loopback;
    } cases[] = {
        {"127.0.0.1", true},
        {"127.255.3.9", true},
        {"::1", true},
        {"[::1]", true},
        {"::ffff:127.0.0.1", true},
        {"0:0:0:0:0:0:0:1", true},
        {"128.0.0.1", false},
        {"10.0.0.1", false},
        {"::", false},
        {"::2", false},
        {"::ffff:10.0.0.1", false},
        {"localhost", false}, // a name, not an address
        {"127.0.0.1.example.com", false},
        {"127.1", false}, // shorthand forms are not literals here
        {" 127.0.0.1", false},
        {"[::1", false},
        {"", false},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(isLoopbackAddress(QString::fromLatin1(entry.host)), entry.loopback) << entry.host;
    // Kept out of the table because its hosts are decoded as Latin-1, which has no way to carry
    // this Arabic-Indic digit.
    EXPECT_FALSE(isLoopbackAddress(QStringLiteral("127.0.0.١"))) << "a digit outside ASCII";
}
