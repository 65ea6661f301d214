/*
 * Checks the helpers that turn a base URL, a mailbox or an error into page links, rich text and
 * mail drafts. Most tests pass their input as arguments and compare the result with fixed text.
 * Three of them go through state that the whole process shares: the version info, the installed
 * configuration and the desktop's URL handlers. They put that state back so that later tests start
 * from the usual one.
 */
#include "app/Services/Diagnostics/SupportLinks.h"

#include "core/Services/Config/AppConfig.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/AppVersion.h"

#include "tests/support/QtPrinters.h"
#include <QDesktopServices>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

TEST(SupportLinks, WebUrlsDropTrailingSlashesAndRefusePlaceholders)
{
    struct Row
    {
        const char *row;
        QString base;
        std::optional<QString> url;
    };
    // In the second row the whitespace has to go before the slashes, which are at the end of the
    // text only after that. Both slashes are then removed, so the joined path is "/terms" and not
    // "//terms".
    const std::vector<Row> rows = {
        {"plain", "https://quillstead.example", "https://quillstead.example/terms"},
        {"two trailing slashes", " https://quillstead.example// \n", "https://quillstead.example/terms"},
        {"empty", "", std::nullopt},
        {"blank", " \n ", std::nullopt},
        {"placeholder", "https://REPLACE_WEB_BASE_URL", std::nullopt},
        {"not a url", "::::", std::nullopt},
    };
    for (const Row &row : rows) {
        const auto url = SupportLinks::webURL(row.base, QStringLiteral("/terms"));
        // A refused base gives no URL at all, so the missing value is mapped to nullopt and both
        // kinds of row share one comparison.
        EXPECT_EQ(url ? std::optional(url->toString()) : std::nullopt, row.url) << row.row;
    }
}

TEST(SupportLinks, AgreementSentenceLinksBothPagesOrNone)
{
    const auto linked = SupportLinks::agreeText(QStringLiteral("By continuing you agree to the"),
                                                QStringLiteral("https://q.example/"));
    // Stops here on a wrong count, because the checks below index runs up to 4: lead-in, link,
    // joining text, link, full stop.
    ASSERT_EQ(linked.size(), 5);
    QString sentence;
    for (const auto &run : linked)
        sentence += run.text;
    // The lead-in is passed without a trailing space, so the helper has to supply the one before
    // the first link.
    EXPECT_EQ(sentence, "By continuing you agree to the Terms of Service and Privacy Policy.");
    EXPECT_EQ(linked[1].link, QUrl("https://q.example/terms"));
    EXPECT_EQ(linked[3].link, QUrl("https://q.example/privacy"));
    EXPECT_FALSE(linked[0].link || linked[2].link || linked[4].link);
    EXPECT_EQ(SupportLinks::toHtml(linked),
              "By continuing you agree to the <a href=\"https://q.example/terms\">Terms of Service</a> and "
              "<a href=\"https://q.example/privacy\">Privacy Policy</a>.");

    for (const auto &run : SupportLinks::agreeText(QStringLiteral("I agree to the"), QString()))
        EXPECT_FALSE(run.link) << qPrintable(run.text);
}

TEST(SupportLinks, ComponentEncodingKeepsOnlyTheAllowedSet)
{
    EXPECT_EQ(SupportLinks::percentEncodeComponent(QString::fromLatin1(SupportLinks::componentAllowed)),
              QString::fromLatin1(SupportLinks::componentAllowed));
    // A character outside the set is encoded by its UTF-8 bytes, so the em dash becomes three
    // escapes, %E2%80%94.
    EXPECT_EQ(SupportLinks::percentEncodeComponent(QStringLiteral("a b&c=d+e/f?g\nh—")),
              "a%20b%26c%3Dd%2Be%2Ff%3Fg%0Ah%E2%80%94");
}

TEST(SupportLinks, SetupHelpMailCarriesStepErrorAndFooter)
{
    AppVersion::setBundleInfoForTesting(
        QVariantMap{{AppVersion::shortVersionKey, "1.4.2"}, {AppVersion::buildNumberKey, "318"}});
    const auto url = SupportLinks::setupHelpMailtoURL(QStringLiteral("support@example.com"),
                                                      QStringLiteral("Sign in & verify"), QStringLiteral("timed out"));
    // The URL already holds its footer text, so the override can go. Clearing it before the first
    // ASSERT matters: a failed ASSERT leaves the test at once.
    AppVersion::setBundleInfoForTesting(std::nullopt);
    ASSERT_TRUE(url);
    const QString encoded = QString::fromLatin1(url->toEncoded());
    // The ampersand in the step must arrive as %26. Left bare it would start a new query item and
    // cut the body off after "Sign in ".
    EXPECT_TRUE(encoded.startsWith(
        "mailto:support@example.com?subject=Ondi%20setup%20help&body=Step%3A%20Sign%20in%20%26%20verify%0AError%3A%20"
        "timed%20out"))
        << qPrintable(encoded);
    const QUrlQuery query(*url);
    // The OS line differs between machines, so the expected text takes it from the same helper.
    EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded),
              "Step: Sign in & verify\nError: timed out\n\n—\nApp: Ondi 1.4.2 (318)\nOS: "
                  + SupportLinks::currentOSVersion());
}

// No mailbox, no mail: every link to support is left out rather than made to nowhere.
TEST(SupportLinks, NoMailWithoutAnAddress)
{
    EXPECT_FALSE(SupportLinks::setupHelpMailtoURL(std::nullopt, QStringLiteral("step"), QStringLiteral("error")));
    EXPECT_FALSE(SupportLinks::supportMailtoURL(std::nullopt));
    EXPECT_FALSE(SupportLinks::mailtoURL(std::nullopt, QStringLiteral("subject"), QString()));
    // Without a body the link carries the subject alone, with no empty body item behind it.
    EXPECT_EQ(SupportLinks::mailtoURL(QStringLiteral("support@example.com"), QStringLiteral("Hi there"), QString()),
              QUrl(QStringLiteral("mailto:support@example.com?subject=Hi%20there")));
    // The product's own address is a real one or none: never blank, never a placeholder.
    if (const std::optional<QString> own = SupportLinks::supportEmail()) {
        EXPECT_FALSE(own->trimmed().isEmpty());
        EXPECT_FALSE(own->contains(QStringLiteral("quillstead.invalid"))) << own->toStdString();
    }
}

TEST(SupportLinks, FooterLayout)
{
    // The footer begins with a line break and an empty line, so it can be appended straight to a
    // message.
    EXPECT_EQ(SupportLinks::diagnosticFooter("1.0", "7", "Debian GNU/Linux 12 (bookworm)"),
              "\n\n—\nApp: Ondi 1.0 (7)\nOS: Debian GNU/Linux 12 (bookworm)");
}

TEST(SupportLinks, WebBaseComesFromTheSetting)
{
    const struct
    {
        const char *name;
        QHash<QString, QString> values;
        QString expected;
    } rows[] = {
        {"trimmed", {{AppConfig::WebBaseUrl, "  https://q.example/ \n"}}, "https://q.example/"},
        {"unset", {}, ""},
    };
    for (const auto &row : rows) {
        const AppConfig config(row.values, QString(), {});
        // Declared after the configuration it points to, so it is undone first and the shared
        // pointer does not outlive its target.
        SharedInstance<const AppConfig>::ScopedOverride installed(&config);
        EXPECT_EQ(SupportLinks::webBase(), row.expected) << row.name;
    }
}

// The handler is called by its slot name, which needs the meta-object from Q_OBJECT. As the class
// lives in a .cpp file, the .moc include at the end is needed too.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

TEST(SupportLinks, OpensThroughTheDesktopHandler)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");
    const auto url = SupportLinks::setupHelpMailtoURL(QStringLiteral("support@example.com"), QStringLiteral("step"),
                                                      QStringLiteral("error"));
    ASSERT_TRUE(url);
    // No event loop turn follows before the list is checked, so the slot has to run inside this
    // call.
    EXPECT_TRUE(SupportLinks::open(*url));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened.front(), *url);
}

} // namespace
} // namespace quillstead

#include "SupportLinksTest.moc"
