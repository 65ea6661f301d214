/*
 * Posts to the money-action approval route of a backend run inside the test and checks the status
 * and body of its answers. A body with a site mints a token; a body with an approval id asks to
 * redeem it and gets the answer scripted for that id, or a pending one when no script is left.
 */
#include "tools/devbackend/SendRoutes.h"
#include "tools/devbackend/DevBackend.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// The money-action approval of the stand-in: a mint, then an admin request redeemed by script.
TEST(SendRoutesTest, MoneyActionMintsAndPlaysRedeemsPerApprovalId)
{
    devbackend::DevBackend backend;
    ASSERT_TRUE(backend.start());
    httplib::Client client("127.0.0.1", backend.port());
    const httplib::Headers bearer{{"Authorization", "Bearer id-1"}};
    const char *path = "/chat/approvals/money-action";

    auto minted = client.Post(path, bearer, R"({"site":"shop.example"})", "application/json");
    ASSERT_TRUE(minted);
    EXPECT_EQ(minted->status, 200);
    EXPECT_EQ(minted->body, R"({"ok":true,"token":"dev-approval-token-1"})");

    // The script belongs to ap-1 alone: ap-2 is asked first and still gets 202, so the queued 409
    // is neither used up nor given to another id.
    devbackend::scriptMoneyRedeem(backend, "ap-1",
                                  {{409, R"({"error":"approval_not_available","approval_status":"denied"})"}});
    auto pending = client.Post(path, bearer, R"({"approval_id":"ap-2"})", "application/json");
    EXPECT_EQ(pending->status, 202);
    EXPECT_EQ(pending->body, R"({"approval_id":"ap-2","status":"pending_admin_approval"})");
    auto denied = client.Post(path, bearer, R"({"approval_id":"ap-1"})", "application/json");
    EXPECT_EQ(denied->status, 409);
    auto again = client.Post(path, bearer, R"({"approval_id":"ap-1"})", "application/json");
    EXPECT_EQ(again->status, 202); // the script is used up

    auto unsigned_ = client.Post(path, R"({})", "application/json");
    EXPECT_EQ(unsigned_->status, 401);
}

} // namespace
