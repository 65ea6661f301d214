#include "core/Services/Http/HttpClient.h"
#include "tools/devbackend/DevBackend.h"

#include <gtest/gtest.h>

using namespace quillstead;

TEST(DevBackend, ListensOnLoopbackAndRecordsRequests)
{
    devbackend::DevBackend backend;
    ASSERT_TRUE(backend.start());
    EXPECT_TRUE(backend.baseUrl().startsWith(QLatin1String("http://127.0.0.1:")));
    HttpRequest request{.url = QUrl(backend.baseUrl() + QStringLiteral("/health"))};
    const HttpResponse response = QCoro::waitFor(HttpClient::send(request));
    EXPECT_EQ(response.status, 200);
    ASSERT_EQ(backend.requests().size(), 1u);
    EXPECT_EQ(backend.requests()[0].path, "/health");
}
