/*
 * Runs a table of links through ShownLink::withoutTracking and compares the resulting text
 * exactly, so what is cut and what is left are both checked.
 */
#include "core/Services/LinkPreview/ShownLink.h"

#include <gtest/gtest.h>

using namespace quillstead;

// A shown link keeps what says where it goes and loses only what says who followed it.
TEST(ShownLink, DropsOnlyTrackingQueryItems)
{
    struct Row
    {
        const char *link;
        const char *shown;
    };
    // Item names match whatever their case, so UTM_Source goes while the fragment after it stays;
    // utm_source inside the value of q is kept.
    const Row rows[] = {
        {"https://ondi.example/r/MAYA42?utm_source=app&utm_medium=referral&utm_campaign=winter",
         "https://ondi.example/r/MAYA42"},
        {"https://shop.example/item?id=7&UTM_Source=mail&fbclid=abc#reviews", "https://shop.example/item?id=7#reviews"},
        {"https://docs.example/search?q=utm_source+guide", "https://docs.example/search?q=utm_source+guide"},
        {"https://example.com/plan", "https://example.com/plan"},
        {"https://example.com/?a=1&gclid=x&b=2", "https://example.com/?a=1&b=2"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.link);
        EXPECT_EQ(ShownLink::withoutTracking(QUrl(QString::fromLatin1(row.link))), QString::fromLatin1(row.shown));
    }
}
