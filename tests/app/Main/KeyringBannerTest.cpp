#include "app/Main/KeyringBanner.h"

#include "app/Services/Account/KeyringCopy.h"

#include <QAbstractButton>
#include <QLabel>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

QStringList shownTexts(const KeyringBanner &banner)
{
    QStringList texts;
    for (const QLabel *label : banner.findChildren<QLabel *>()) {
        if (label->isVisibleTo(&banner) && !label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

QAbstractButton *button(const KeyringBanner &banner, const QString &name)
{
    for (QAbstractButton *candidate : banner.findChildren<QAbstractButton *>()) {
        if (candidate->accessibleName() == name)
            return candidate;
    }
    return nullptr;
}

TEST(KeyringBanner, EachWayTheKeyringFailsSaysWhatHappenedAndWhatToDo)
{
    struct Row
    {
        const char *name;
        KeychainCondition condition;
        const char *says; // empty: the strip does not show
        bool tryAgain;
    };
    const Row rows[] = {
        {"kept", KeychainCondition::kept, "", false},
        {"nothing asked yet", KeychainCondition::unknown, "", false},
        {"locked", KeychainCondition::locked, "Unlock your keyring", true},
        {"no login collection", KeychainCondition::noKeyring, "no Login keyring", true},
        {"refusing", KeychainCondition::refusing, "refused to store it", true},
        {"silent", KeychainCondition::silent, "isn't answering", true},
        {"no keyring service", KeychainCondition::inMemory, "no keyring service", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        KeyringBanner banner;
        banner.resize(960, 80);
        banner.setCondition(row.condition);
        banner.show();
        const QStringList texts = shownTexts(banner);
        if (QString::fromLatin1(row.says).isEmpty()) {
            EXPECT_FALSE(banner.isShowing());
            EXPECT_TRUE(texts.isEmpty()) << qPrintable(texts.join(u'|'));
            EXPECT_EQ(banner.maximumHeight(), 0);
            continue;
        }
        EXPECT_TRUE(banner.isShowing());
        ASSERT_EQ(texts.size(), 2) << qPrintable(texts.join(u'|'));
        EXPECT_EQ(texts.at(0), KeyringCopy::notRemembered);
        EXPECT_TRUE(texts.at(1).contains(QString::fromLatin1(row.says))) << qPrintable(texts.at(1));
        EXPECT_TRUE(texts.at(1).contains(QStringLiteral("until you quit"))) << "the session goes on for the run";
        QAbstractButton *again = button(banner, KeyringCopy::tryAgain);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->isVisibleTo(&banner), row.tryAgain);
    }
}

TEST(KeyringBanner, TryAgainAsksAndDismissingHidesUntilTheKeyringFailsAnotherWay)
{
    KeyringBanner banner;
    banner.resize(960, 80);
    banner.show();
    int asked = 0;
    QObject::connect(&banner, &KeyringBanner::tryAgainRequested, [&] { ++asked; });
    banner.setCondition(KeychainCondition::locked);
    button(banner, KeyringCopy::tryAgain)->click();
    EXPECT_EQ(asked, 1);

    button(banner, KeyringCopy::dismiss)->click();
    EXPECT_FALSE(banner.isShowing());
    banner.setCondition(KeychainCondition::locked);
    EXPECT_FALSE(banner.isShowing()) << "the same failure again stays dismissed";
    banner.setCondition(KeychainCondition::silent);
    EXPECT_TRUE(banner.isShowing());
    banner.setCondition(KeychainCondition::kept);
    EXPECT_FALSE(banner.isShowing());
}

} // namespace
