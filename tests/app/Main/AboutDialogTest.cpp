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

TEST(AboutDialog, CreditsLinkTheWebPagesOnlyWithAWebBase)
{
    const QStringList expected{QStringLiteral("Support: "),   SupportLinks::supportEmail(), QStringLiteral("\n"),
                               QStringLiteral("Help center"), QStringLiteral(" · "),        QStringLiteral("Privacy"),
                               QStringLiteral(" · "),         QStringLiteral("Terms")};
    {
        ScopedAppConfig none({});
        const auto runs = AboutDialog::credits();
        EXPECT_EQ(texts(runs), expected);
        for (int i : {3, 5, 7})
            EXPECT_FALSE(runs[i].link) << runs[i].text.toStdString();
    }
    ScopedAppConfig configured({{AppConfig::WebBaseUrl, QStringLiteral("http://127.0.0.1:8787/")}});
    const auto runs = AboutDialog::credits();
    EXPECT_EQ(texts(runs), expected);
    EXPECT_EQ(runs[3].link, QUrl(QStringLiteral("http://127.0.0.1:8787/help")));
    EXPECT_EQ(runs[5].link, QUrl(QStringLiteral("http://127.0.0.1:8787/privacy")));
    EXPECT_EQ(runs[7].link, QUrl(QStringLiteral("http://127.0.0.1:8787/terms")));
    for (int i : {0, 2, 4, 6})
        EXPECT_FALSE(runs[i].link);

    ASSERT_TRUE(runs[1].link);
    const QString mail = runs[1].link->toString(QUrl::FullyEncoded);
    EXPECT_TRUE(mail.contains(QStringLiteral("subject=Ondi%20support"))) << mail.toStdString();
}

TEST(AboutDialog, ShowsNameVersionAndTheCreditsAsLinks)
{
    ScopedAppConfig configured({{AppConfig::WebBaseUrl, QStringLiteral("https://web.example")}});
    AboutDialog dialog;
    const auto *credits = dialog.findChild<QLabel *>(QStringLiteral("aboutCredits"));
    ASSERT_TRUE(credits);
    EXPECT_TRUE(credits->text().contains(QStringLiteral("<a href=\"https://web.example/privacy\">Privacy</a>")));
    EXPECT_TRUE(credits->text().contains(QStringLiteral("<br>")));
    EXPECT_FALSE(dialog.findChild<QLabel *>(QStringLiteral("aboutName"))->text().isEmpty());
}

} // namespace
} // namespace quillstead
