#include "core/Services/Contacts/SlackIds.h"

#include <gtest/gtest.h>

using namespace quillstead;

TEST(SlackIds, LooksLikeSlackId)
{
    const struct
    {
        const char16_t *text;
        bool expected;
    } rows[] = {
        {u"U0123ABCD", true},       {u"W0123ABCD", true},       {u"C012ABCDEF", true},  {u"G0123ABCD", true},
        {u"D0123ABCD", true},       {u"U0123ABC", false},       {u"X0123ABCD", false},  {u"U0123abcd", false},
        {u"U0123\u00c4BCD", false}, {u"U0123\uff21BCD", false}, {u"U0123ABC\n", false}, {u"", false},
        {u"U0123AB\u0661D", false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(SlackMentionPolicy::looksLikeSlackId(QStringView(row.text)), row.expected)
            << QString::fromUtf16(row.text).toStdString();
}
