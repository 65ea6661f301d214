#include "core/Services/Diagnostics/ThreadName.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <thread>

namespace quillstead {
namespace {

Q_LOGGING_CATEGORY(lcNaming, "com.quillstead.test.threadname")

TEST(ThreadName, NamesUpTo15BytesAndReportsARefusal)
{
    struct Row
    {
        const char *name;
        bool named;
    };
    const std::vector<Row> rows = {
        {"qs-hangmicro", true},
        {"fifteen-bytes-x", true},
        {"sixteen-bytes-xx", false},
    };
    for (const Row &row : rows) {
        test::LogCapture log("com.quillstead.test.threadname");
        bool result = !row.named;
        char seen[64] = {};
        std::thread([&] {
            pthread_setname_np(pthread_self(), "before");
            result = nameCurrentThread(row.name, lcNaming);
            pthread_getname_np(pthread_self(), seen, sizeof seen);
        }).join();
        EXPECT_EQ(result, row.named) << row.name;
        EXPECT_STREQ(seen, row.named ? row.name : "before") << row.name;
        EXPECT_EQ(log.messages().size(), row.named ? 0 : 1) << row.name;
        if (!row.named) {
            EXPECT_TRUE(log.messages().value(0).contains(QLatin1String(row.name))) << row.name;
        }
    }
}

} // namespace
} // namespace quillstead
