#include "tools/devbackend/AvatarRoutes.h"
#include "tools/devbackend/DevBackend.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

TEST(AvatarRoutes, PortraitsWithOneMissingAndOneThatIsNoImage)
{
    devbackend::DevBackend backend;
    ASSERT_TRUE(backend.start());
    httplib::Client client("127.0.0.1", backend.port());
    const auto fetch = [&](int id) { return client.Get("/avatars/200?img=" + std::to_string(id)); };

    const auto portrait = fetch(12);
    ASSERT_TRUE(portrait);
    EXPECT_EQ(portrait->status, 200);
    EXPECT_EQ(portrait->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(portrait->body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

    const auto missing = fetch(devbackend::avatarMissingId);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);

    // The status is 200 here, so a client that goes by status alone would take this body for a
    // portrait.
    const auto notImage = fetch(devbackend::avatarNotImageId);
    ASSERT_TRUE(notImage);
    EXPECT_EQ(notImage->status, 200);
    EXPECT_NE(notImage->body.substr(0, 4), std::string("\x89PNG", 4));
}

} // namespace
