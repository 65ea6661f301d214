/*
 * Fetches the help, privacy and terms pages from a running development backend through the
 * application's own HTTP client and checks that each answers 200 with its title as the heading.
 */
#include "core/Services/Http/HttpClient.h"
#include "tools/devbackend/DevBackend.h"

#include <gtest/gtest.h>

using namespace quillstead;

TEST(WebPagesRoutes, ServesTheHelpPrivacyAndTermsPages)
{
    devbackend::DevBackend backend;
    ASSERT_TRUE(backend.start());
    const struct
    {
        const char *path;
        const char *title;
    } rows[] = {{"/help", "Ondi Help"}, {"/privacy", "Privacy Policy"}, {"/terms", "Terms of Service"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.path);
        HttpRequest request{.url = QUrl(backend.baseUrl() + QLatin1String(row.path))};
        // Sending is asynchronous; waitFor runs an event loop until the response is there, so the
        // checks below can read it directly.
        const HttpResponse response = QCoro::waitFor(HttpClient::send(request));
        EXPECT_EQ(response.status, 200);
        EXPECT_TRUE(response.body.contains(QByteArray("<h1>") + row.title + "</h1>"));
    }
}
