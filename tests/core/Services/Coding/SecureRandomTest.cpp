#include "core/Services/Coding/SecureRandom.h"

#include <QByteArray>
#include <gtest/gtest.h>

using namespace quillstead;

// Any size fills whole, past the 256 bytes one request is sure to return; two fills differ; a
// negative size is refused.
TEST(SecureRandom, FillsWholeBuffersAndRefusesANegativeSize)
{
    for (const qsizetype size : {0, 1, 32, 257, 100'000}) {
        SCOPED_TRACE(size);
        QByteArray first(size + 1, '\0'), second(size + 1, '\0');
        ASSERT_TRUE(fillSecureRandom(first.data(), size));
        ASSERT_TRUE(fillSecureRandom(second.data(), size));
        EXPECT_EQ(first.back(), '\0') << "nothing past the buffer";
        if (size >= 32) {
            EXPECT_NE(first, second);
            EXPECT_NE(first.left(size).count('\0'), size) << "filled, not left as it was";
        }
    }
    char byte = 0;
    EXPECT_FALSE(fillSecureRandom(&byte, -1));
}
