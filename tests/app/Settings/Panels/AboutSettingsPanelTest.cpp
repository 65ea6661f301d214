/*
 * Builds the About panel and checks the text it shows and the addresses it asks to open. The panel
 * receives an optional support address and a callback for opening URLs, so the tests collect URLs
 * in a list and no browser or mail program starts. Version details and the web base come from
 * overrides that are set before the panel is built and last for one scope. Widgets are looked up
 * by object name, which ties these tests to the names the panel gives them.
 */
#include "app/Settings/Panels/AboutSettingsPanel.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Diagnostics/AppVersion.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/ScopedAppConfig.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// The bundle information for the scope.
struct ScopedBundle
{
    // The override is static and so shared by the whole process; the destructor clears it for the
    // tests that follow. It clears rather than restores, so an inner scope would also end the
    // effect of an outer one.
    explicit ScopedBundle(QVariantMap info) { AppVersion::setBundleInfoForTesting(std::move(info)); }
    ~ScopedBundle() { AppVersion::setBundleInfoForTesting(std::nullopt); }
};

const QString support = QStringLiteral("support@example.com");

QString valueOf(const AboutSettingsPanel &panel, const char *name)
{
    // The name must belong to an existing label, because findChild returns null for an unknown
    // one.
    return panel.findChild<QLabel *>(QLatin1String(name))->text();
}

} // namespace

TEST(AboutSettingsPanel, ShowsTheBuildSelectablyWithStandInsForWhatIsMissing)
{
    const struct
    {
        QVariantMap info;
        QString version, copyright;
    } rows[] = {
        {{{AppVersion::shortVersionKey, "1.4.2"},
          {AppVersion::buildNumberKey, "318"},
          {AppVersion::copyrightKey, " © Makers "}},
         QStringLiteral("1.4.2 (318)"),
         QStringLiteral("© Makers")},
        {{{AppVersion::shortVersionKey, " "}}, QStringLiteral("? (?)"), QStringLiteral("—")},
        // The line is labelled "Copyright": the text does not say it twice.
        {{{AppVersion::shortVersionKey, "1.4.2"},
          {AppVersion::buildNumberKey, "318"},
          {AppVersion::copyrightKey, "Copyright © 2026 Makers. All rights reserved."}},
         QStringLiteral("1.4.2 (318)"),
         QStringLiteral("© 2026 Makers. All rights reserved.")},
    };
    for (const auto &row : rows) {
        // Declared before the panel, so the values are in place when it is built and are cleared
        // only after it is destroyed.
        ScopedBundle bundle(row.info);
        AboutSettingsPanel panel(support, [](const QUrl &) {});
        EXPECT_EQ(valueOf(panel, "aboutProduct"), AppVersion::productNameWithBuild(false));
        EXPECT_EQ(valueOf(panel, "aboutVersion"), row.version);
        EXPECT_EQ(valueOf(panel, "aboutCopyright"), row.copyright);
        for (const char *name : {"aboutProduct", "aboutVersion", "aboutCopyright"})
            EXPECT_TRUE(panel.findChild<QLabel *>(QLatin1String(name))->textInteractionFlags()
                        & Qt::TextSelectableByMouse);
        // The captions share one object name, so this finds them as a group. Only the values
        // beside them may be selected.
        for (QLabel *label : panel.findChildren<QLabel *>(QStringLiteral("aboutLabel")))
            EXPECT_FALSE(label->textInteractionFlags() & Qt::TextSelectableByMouse) << "labels cannot be selected";
        EXPECT_TRUE(test::everyInteractiveWidgetIsNamed(&panel));
    }
}

TEST(AboutSettingsPanel, WebsiteLinksOpenTheirPagesOnlyWhenTheWebBaseIsSet)
{
    // Outer spaces and trailing slashes are dropped before the page path is added, so the first
    // two rows open the same help page. The last row's text is no web address and acts like an
    // empty base.
    const struct
    {
        QString base;
        QString helpPage; // empty: nothing opens
    } rows[] = {
        {QStringLiteral("https://ondi.example/"), QStringLiteral("https://ondi.example/help")},
        {QStringLiteral(" https://ondi.example// "), QStringLiteral("https://ondi.example/help")},
        {QString(), QString()},
        {QStringLiteral("REPLACE_WEB_BASE"), QString()},
    };
    for (const auto &row : rows) {
        test::ScopedAppConfig config({{AppConfig::WebBaseUrl, row.base}});
        QList<QUrl> opened;
        AboutSettingsPanel panel(support, [&opened](const QUrl &url) { opened << url; });
        panel.show();
        // Object names contain the path, as in "aboutLink/help". The buttons are clicked in every
        // row, so an unset base has to show as a click that opens nothing, not as a missing
        // button.
        for (const char *path : {"/help", "/privacy", "/terms"})
            QTest::mouseClick(panel.findChild<QAbstractButton *>(QStringLiteral("aboutLink") + QLatin1String(path)),
                              Qt::LeftButton);
        if (row.helpPage.isEmpty()) {
            EXPECT_TRUE(opened.isEmpty()) << row.base.toStdString();
            // Nothing was opened in this row, so the index reads below would be out of range.
            continue;
        }
        // The URLs arrive in the order of the clicks: help, privacy, terms.
        ASSERT_EQ(opened.size(), 3);
        EXPECT_EQ(opened[0].toString(), row.helpPage);
        EXPECT_TRUE(opened[1].toString().endsWith(QStringLiteral(".example/privacy")));
        EXPECT_TRUE(opened[2].toString().endsWith(QStringLiteral(".example/terms")));
    }
}

TEST(AboutSettingsPanel, SupportLinkComposesTheMailWithTheDiagnosticFooter)
{
    ScopedBundle bundle({{AppVersion::shortVersionKey, "2.0"}, {AppVersion::buildNumberKey, "7"}});
    QList<QUrl> opened;
    AboutSettingsPanel panel(support, [&opened](const QUrl &url) { opened << url; });
    panel.show();
    QTest::mouseClick(panel.findChild<QAbstractButton *>(QStringLiteral("aboutSupportMail")), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    const QUrl mail = opened[0];
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    const QUrlQuery query(mail);
    // Full decoding turns percent sequences back into characters, so the subject and body can be
    // compared with plain text.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Ondi support"));
    const QString body = query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    EXPECT_TRUE(body.contains(QStringLiteral("App: Ondi 2.0 (7)"))) << body.toStdString();
    // A mailto URL has no host; the address is its path.
    EXPECT_EQ(mail.path(), support);
}

// Without a support address the Support row is left out; the pages' row stays.
TEST(AboutSettingsPanel, TheSupportRowNeedsAnAddress)
{
    const struct
    {
        const char *name;
        std::optional<QString> address;
    } rows[] = {{"with an address", support}, {"without one", std::nullopt}};
    for (const auto &row : rows) {
        AboutSettingsPanel panel(row.address, [](const QUrl &) {});
        panel.show();
        // Null is the wanted result in the row without an address, so the pointer is tested before
        // the text is read.
        const auto *mail = panel.findChild<QAbstractButton *>(QStringLiteral("aboutSupportMail"));
        EXPECT_EQ(mail != nullptr, row.address.has_value()) << row.name;
        if (mail) {
            EXPECT_EQ(mail->text(), *row.address) << row.name;
        }
        QStringList labels;
        for (const QLabel *label : panel.findChildren<QLabel *>(QStringLiteral("aboutLabel")))
            labels << label->text();
        EXPECT_EQ(labels.contains(QStringLiteral("Support")), row.address.has_value()) << row.name;
        // Finding this caption in both rows shows that the rest of the panel is still built when
        // the support row is left out.
        EXPECT_TRUE(labels.contains(QStringLiteral("Links"))) << row.name;
    }
}
