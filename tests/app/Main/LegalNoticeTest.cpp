/*
 * Checks when the legal notice card appears, under which settings key its acknowledgement is kept,
 * and what its buttons do. The model tests work on plain values and a temporary settings store.
 * The banner tests go through a small harness that records opened addresses and acknowledged
 * versions, and lets a test decide whether opening succeeds. A version counts as seen only once
 * the policy has opened or the card has been closed.
 */
#include "app/Main/LegalNotice.h"
#include "app/Coordinator/AppCoordinator.h"
#include "app/Main/MainSetupServices.h"
#include "core/Services/Config/Defaults.h"
#include "tests/support/TempFixtures.h"

#include <QAbstractButton>
#include <QApplication>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

const QString current = LegalNoticeModel::currentVersion;

TEST(LegalNoticeModel, KeysShowingAndAcknowledgement)
{
    // No account and an empty account are different cases. The first gives the bare key, the
    // second keeps the trailing dot, so the two never share an entry.
    EXPECT_EQ(LegalNoticeModel::seenVersionKey(std::nullopt), QStringLiteral("legal.notice.seenVersion"));
    EXPECT_EQ(LegalNoticeModel::seenVersionKey(QStringLiteral("u1")), QStringLiteral("legal.notice.seenVersion.u1"));
    EXPECT_EQ(LegalNoticeModel::seenVersionKey(QString()), QStringLiteral("legal.notice.seenVersion."));
    // The coordinator acknowledges at onboarding with its own constant: the two must agree.
    EXPECT_EQ(AppCoordinator::legalNoticeVersion, current);

    struct Row
    {
        const char *name;
        bool onboarded;
        QString seen;
        bool shown;
    };
    const Row rows[] = {
        {"before onboarding nothing shows", false, QString(), false},
        {"nothing seen", true, QString(), true},
        {"an older version", true, QStringLiteral("2025-01-01"), true},
        {"a later date still differs", true, QStringLiteral("2099-12-31"), true},
        {"the current version", true, current, false},
    };
    // The seen version is compared for equality, not by date. "2099-12-31" is later than any
    // current version would suggest, yet the card shows because the text differs.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LegalNoticeModel::shouldShow(row.onboarded, row.seen), row.shown);
    }
}

TEST(LegalNoticeModel, AcknowledgesUnderTheAccountsKey)
{
    ScopedTempDefaults temp;
    Defaults &defaults = temp.store();
    // Without a version there is nothing to acknowledge. Neither a missing nor an empty one may
    // leave a key behind, which the check on the whole store below confirms.
    LegalNoticeModel::acknowledgeAtOnboarding(std::nullopt, QStringLiteral("u1"), defaults);
    LegalNoticeModel::acknowledgeAtOnboarding(QString(), QStringLiteral("u1"), defaults);
    EXPECT_TRUE(defaults.keys().isEmpty());

    // Through the coordinator's setup service, as onboarding completes.
    MainSetupServices setup(CoordinatorServices().withNullsForMissing().setup, defaults);
    setup.acknowledgeLegalNotice(current, QStringLiteral("u1"));
    // With no account the version goes under the bare key and leaves the account's own entry as it
    // was.
    LegalNoticeModel::acknowledgeAtOnboarding(current, std::nullopt, defaults);
    EXPECT_EQ(defaults.string(QStringLiteral("legal.notice.seenVersion.u1")), current);
    EXPECT_EQ(defaults.string(QStringLiteral("legal.notice.seenVersion")), current);
    // Another account still sees the card.
    EXPECT_FALSE(defaults.contains(QStringLiteral("legal.notice.seenVersion.u2")));
}

// The callbacks capture this object's address, so it must stay where it was built and not be
// copied or moved. The two lists are declared before the banner, so they exist before its
// callbacks can run and outlive it.
struct BannerRun
{
    explicit BannerRun(std::optional<QUrl> policy, bool opens = true)
        : banner(true, QString(), std::move(policy), [this, opens](const QUrl &url) {
            // The address is recorded even when opening is scripted to fail, so a test can tell a
            // failed attempt from no attempt.
            opened.append(url);
            return opens;
        })
    {
        QObject::connect(&banner, &LegalNoticeBanner::acknowledged, &banner,
                         [this](const QString &version) { acknowledged.append(version); });
    }
    // Gives nullptr when the banner has no such button, which the test without a policy address
    // relies on.
    QAbstractButton *button(const char *name) const
    {
        return banner.findChild<QAbstractButton *>(QString::fromLatin1(name));
    }

    QList<QUrl> opened;
    QStringList acknowledged;
    LegalNoticeBanner banner;
};

TEST(LegalNoticeBanner, ReviewOpensThePolicyThenCountsItSeen)
{
    const QUrl policy(QStringLiteral("https://web.example/privacy"));
    BannerRun run(policy);
    ASSERT_TRUE(run.banner.isShowing());
    EXPECT_EQ(run.banner.width(), LegalNoticeBanner::cardWidth);
    run.button("legalNoticeReview")->click();
    EXPECT_EQ(run.opened, QList<QUrl>{policy});
    EXPECT_EQ(run.acknowledged, QStringList{current});
    EXPECT_FALSE(run.banner.isShowing());
}

// The card's shadow falls inside the banner: drawn past its edge it was cut off square.
TEST(LegalNoticeBanner, TheCardsShadowFitsInsideTheBanner)
{
    BannerRun run(QUrl(QStringLiteral("https://web.example/privacy")));
    // No layout sizes the banner here, so it is given the height it asks for at the card's width.
    // A guessed height could make the shadow check pass or fail for the wrong reason.
    run.banner.resize(LegalNoticeBanner::cardWidth, run.banner.heightForWidth(LegalNoticeBanner::cardWidth));
    run.banner.show();
    QApplication::processEvents();
    const QWidget *card = run.banner.findChild<QWidget *>(QStringLiteral("legalNoticeCard"));
    ASSERT_NE(card, nullptr);
    // The shadow is the card's rectangle moved down by the drop and grown by the blur on each
    // side. With a blur of 10 and a drop of 4 it would reach 6 above the card and 14 below, so the
    // bottom margin needs the most room.
    const int blur = LegalNoticeBanner::shadowBlur;
    const QRect shadow
        = card->geometry().translated(0, LegalNoticeBanner::shadowDrop).adjusted(-blur, -blur, blur, blur);
    EXPECT_TRUE(run.banner.rect().contains(shadow))
        << shadow.x() << "," << shadow.y() << " " << shadow.width() << "x" << shadow.height() << " in "
        << run.banner.width() << "x" << run.banner.height();
}

TEST(LegalNoticeBanner, WithoutAPolicyAddressOnlyClosingIsOffered)
{
    BannerRun run(std::nullopt);
    EXPECT_FALSE(run.button("legalNoticeReview"));
    QAbstractButton *close = run.button("legalNoticeDismiss");
    ASSERT_TRUE(close);
    EXPECT_EQ(close->accessibleName(), QStringLiteral("Dismiss"));
    close->click();
    // Closing the card counts as seen just as reading the policy does, though no address was
    // opened.
    EXPECT_EQ(run.acknowledged, QStringList{current});
    EXPECT_TRUE(run.opened.isEmpty());
}

TEST(LegalNoticeBanner, APolicyThatDidNotOpenIsNotSeen)
{
    BannerRun run(QUrl(QStringLiteral("https://web.example/privacy")), false);
    run.button("legalNoticeReview")->click();
    // The attempt was made once, but a page that did not open must leave the card up and the
    // version unacknowledged, so the person can try again.
    EXPECT_EQ(run.opened.size(), 1);
    EXPECT_TRUE(run.acknowledged.isEmpty());
    EXPECT_TRUE(run.banner.isShowing());
}

} // namespace
