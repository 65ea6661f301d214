/*
 * Checks which sites get an icon address and how fetched icons are shared between VaultFavicon
 * widgets. The cache is one object for the whole process, so the second test points its address
 * function at a local server and puts the usual one back at the end.
 */
#include "app/Settings/Panels/VaultFavicon.h"
#include "core/Services/Async/Async.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/QtPrinters.h"

#include <QBuffer>
#include <QTest>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

TEST(VaultFaviconTest, OnlyASiteInItsStoredFormHasAnAddressOverHttps)
{
    struct Row
    {
        const char *site;
        std::optional<QUrl> address;
    };
    // A site has to be a bare lower-case host already. A capital, path, user part, port or leading
    // blank gives no address at all and isn't tidied into one.
    const Row rows[] = {
        {"bank.example.com", QUrl(QStringLiteral("https://bank.example.com/favicon.ico"))},
        {"abc", QUrl(QStringLiteral("https://abc/favicon.ico"))},
        {"Bank.example.com", std::nullopt},
        {"bank.example.com/evil", std::nullopt},
        {"user@bank.example.com", std::nullopt},
        {"bank.example.com:8443", std::nullopt},
        {" bank.example.com", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(VaultFaviconCache::iconAddress(QString::fromLatin1(row.site)), row.address) << row.site;
    EXPECT_EQ(VaultFavicon::monogram(QStringLiteral("bank.example.com")), QStringLiteral("B"));
    EXPECT_EQ(VaultFavicon::monogram(QString()), QString());
}

TEST(VaultFaviconTest, EachSiteIsFetchedOnceAndAFailureLeavesTheMonogram)
{
    test::LoopbackServer server;
    // The image is encoded as a real PNG in memory, so the reply can be decoded like a site's
    // icon.
    QImage square(16, 16, QImage::Format_ARGB32);
    square.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    square.save(&buffer, "PNG");
    test::ScriptedResponse icon{.status = 200, .contentType = "image/png", .body = png.toStdString()};
    server.enqueue("GET", "/good.example.com/favicon.ico", icon);
    server.enqueue("GET", "/bad.example.com/favicon.ico", test::ScriptedResponse::json(404, "{}"));
    VaultFaviconCache &cache = VaultFaviconCache::shared();
    // Keeps the real check on the site's form, then puts the site into the path, so one server can
    // tell the sites apart.
    cache.setAddress([&server](const QString &site) -> std::optional<QUrl> {
        if (!VaultFaviconCache::iconAddress(site))
            return std::nullopt;
        return server.url(QLatin1Char('/') + site + QStringLiteral("/favicon.ico"));
    });

    VaultFavicon good(QStringLiteral("good.example.com"));
    VaultFavicon bad(QStringLiteral("bad.example.com"));
    VaultFavicon odd(QStringLiteral("odd.example.com/x"));
    for (VaultFavicon *favicon : {&good, &bad, &odd})
        favicon->show();
    // Waits for the tasks as well as the icon: bad shows no icon while its reply is pending
    // either, so checking earlier would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return good.showsIcon() && detachedTasksRunning() == 0; }, 5000));
    EXPECT_FALSE(bad.showsIcon());
    EXPECT_FALSE(odd.showsIcon());

    // Another row of the same site reuses what was fetched.
    VaultFavicon again(QStringLiteral("good.example.com"));
    again.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return again.showsIcon(); }, 2000));
    EXPECT_EQ(server.count("GET", "/good.example.com/favicon.ico"), 1);
    EXPECT_EQ(server.count("GET", "/bad.example.com/favicon.ico"), 1);
    EXPECT_EQ(server.requests().size(), 2u) << "nothing asked for the site that is not in stored form";
    for (const auto &request : server.requests())
        EXPECT_TRUE(request.header("Cookie").empty());
    // The function set above refers to the local server, which ends with this test, so the shared
    // cache must not keep it.
    cache.setAddress(&VaultFaviconCache::iconAddress);
}

} // namespace
} // namespace quillstead
