/*
 * Checks the address built for replying to an Outlook message through Microsoft Graph, and the
 * decision to send a new mail when that reply request fails. Both are plain functions of their
 * arguments, so no request is made.
 */
#include "core/Actions/Plugins/OutlookGraphMail.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// A slash left bare in the id would split the path, so reserved characters must arrive
// percent-encoded: "a/b" has to travel as "a%2Fb".
TEST(OutlookGraphMailTest, AnIdBecomesOneEncodedSegment)
{
    EXPECT_EQ(
        OutlookGraphMail::replyURL(QStringLiteral("AAMk/a+b=c%d é~-._?#"))->toString(QUrl::FullyEncoded),
        QStringLiteral("https://graph.microsoft.com/v1.0/me/messages/AAMk%2Fa%2Bb%3Dc%25d%20%C3%A9~-._%3F%23/reply"));

    const auto url = OutlookGraphMail::replyURL(QStringLiteral("AAMk/x=="));
    ASSERT_TRUE(url);
    EXPECT_EQ(url->toString(QUrl::FullyEncoded),
              QStringLiteral("https://graph.microsoft.com/v1.0/me/messages/AAMk%2Fx%3D%3D/reply"));
    EXPECT_EQ(url->path(QUrl::FullyEncoded).count(QLatin1Char('/')), 5); // the id added no segment
    // Blanks around the id are trimmed before encoding, so this equals the address of the bare id.
    EXPECT_EQ(OutlookGraphMail::replyURL(QStringLiteral(" \n AAMk/x== \t")), url);
    // Ids that would name no message, or the folder above it, count as blank.
    for (const char *blank : {" \n\t ", ".", " .. ", ""})
        EXPECT_FALSE(OutlookGraphMail::replyURL(QString::fromUtf8(blank))) << blank;
    // The second argument replaces scheme and host only; the version and path are still appended.
    EXPECT_EQ(OutlookGraphMail::replyURL(QStringLiteral("id"), QStringLiteral("http://127.0.0.1:9"))->toString(),
              QStringLiteral("http://127.0.0.1:9/v1.0/me/messages/id/reply"));
}

TEST(OutlookGraphMailTest, FallBackTable)
{
    struct Row
    {
        int status;
        const char *body;
        bool expected;
    };
    // A 404 is enough whatever the body says. A 400 also needs a known marker in its body, matched
    // with case, and other statuses ignore the body even when the marker is there.
    const Row rows[] = {
        {404, "", true},
        {404, R"({"error":{"code":"Anything"}})", true},
        {400, R"({"error":{"code":"ErrorInvalidId","message":"Invalid id."}})", true},
        {400, R"({"error":{"code":"ErrorInvalidIdMalformed"}})", true},
        {400, "RequestBroker--ParseUri failed", true},
        {400, R"({"error":{"code":"ErrorInvalidRecipients"}})", false},
        {400, "errorinvalidid", false},
        {401, "ErrorInvalidId", false},
        {403, "ErrorInvalidId", false},
        {500, "ErrorInvalidId", false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(OutlookGraphMail::shouldFallBackToSendMail(row.status, QString::fromUtf8(row.body)), row.expected)
            << row.status << " " << row.body;
}

} // namespace
