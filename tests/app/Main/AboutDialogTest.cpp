/*
 * Checks the credits of the about dialog at two levels: first as the list of text runs that
 * credits() builds from a support address and a web base, then as the HTML shown in the dialog's
 * label. Both levels cover the case without an address, where the support line disappears.
 */
#include "app/Main/AboutDialog.h"

#include "tests/support/ScopedAppConfig.h"

#include <QLabel>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

using test::ScopedAppConfig;

QStringList texts(const QList<SupportLinks::TextRun> &runs)
{
    QStringList out;
    for (const auto &run : runs)
        out << run.text;
    return out;
}

const QString support = QStringLiteral("support@example.com");

TEST(AboutDialog, CreditsLinkTheWebPagesOnlyWithAWebBase)
{
    // The checks below index into this order: 1 is the address, 3, 5 and 7 are the web pages, and
    // the even runs are plain text between them.
    const QStringList expected{QStringLiteral("Support: "), support,
                               QStringLiteral("\n"),        QStringLiteral("Help center"),
                               QStringLiteral(" · "),       QStringLiteral("Privacy"),
                               QStringLiteral(" · "),       QStringLiteral("Terms")};
    {
        // An empty base keeps the page names in the text and only takes their links away.
        const auto runs = AboutDialog::credits(support, QString());
        EXPECT_EQ(texts(runs), expected);
        for (int i : {3, 5, 7})
            EXPECT_FALSE(runs[i].link) << runs[i].text.toStdString();
    }
    // The base ends in a slash, yet the links expected below have a single one before "help".
    const QString base = QStringLiteral("http://127.0.0.1:8787/");
    const auto runs = AboutDialog::credits(support, base);
    EXPECT_EQ(texts(runs), expected);
    EXPECT_EQ(runs[3].link, QUrl(QStringLiteral("http://127.0.0.1:8787/help")));
    EXPECT_EQ(runs[5].link, QUrl(QStringLiteral("http://127.0.0.1:8787/privacy")));
    EXPECT_EQ(runs[7].link, QUrl(QStringLiteral("http://127.0.0.1:8787/terms")));
    for (int i : {0, 2, 4, 6})
        EXPECT_FALSE(runs[i].link);

    // Stops the test here if the link is unset, because the next line dereferences it.
    ASSERT_TRUE(runs[1].link);
    const QString mail = runs[1].link->toString(QUrl::FullyEncoded);
    EXPECT_TRUE(mail.startsWith(QStringLiteral("mailto:support@example.com?"))) << mail.toStdString();
    EXPECT_TRUE(mail.contains(QStringLiteral("subject=Ondi%20support"))) << mail.toStdString();

    // Without an address the support line is left out, and the pages' line stands alone.
    const auto without = AboutDialog::credits(std::nullopt, base);
    // Skipping three runs removes the label, the address and the line break, so "Help center"
    // moves from index 3 to 0.
    EXPECT_EQ(texts(without), expected.mid(3));
    EXPECT_EQ(without[0].link, QUrl(QStringLiteral("http://127.0.0.1:8787/help")));
}

TEST(AboutDialog, ShowsNameVersionAndTheCreditsAsLinks)
{
    // Set before the loop so that both dialogs are built with this web base, which is not passed
    // to the constructor.
    ScopedAppConfig configured({{AppConfig::WebBaseUrl, QStringLiteral("https://web.example")}});
    const struct
    {
        const char *name;
        std::optional<QString> address;
        bool supportLine;
    } rows[] = {{"with an address", support, true}, {"without one", std::nullopt, false}};
    for (const auto &row : rows) {
        AboutDialog dialog(row.address);
        const auto *credits = dialog.findChild<QLabel *>(QStringLiteral("aboutCredits"));
        ASSERT_TRUE(credits);
        EXPECT_TRUE(credits->text().contains(QStringLiteral("<a href=\"https://web.example/privacy\">Privacy</a>")));
        // The line break belongs to the support line, so without an address neither it nor the
        // label may show up.
        EXPECT_EQ(credits->text().contains(QStringLiteral("<br>")), row.supportLine) << row.name;
        EXPECT_EQ(credits->text().contains(QStringLiteral("Support: ")), row.supportLine) << row.name;
        EXPECT_FALSE(dialog.findChild<QLabel *>(QStringLiteral("aboutName"))->text().isEmpty());
    }
}

} // namespace
} // namespace quillstead
