/*
 * Checks the strip that tells a person their sign-in could not be stored in, or read from, the
 * desktop keyring. One table covers the wording for each situation, a second test the retry and
 * dismiss buttons, and a third joins the strip to a real token store through its binder. The first
 * two set the banner's state directly. In the third the state comes from the store, so the
 * scripted keychain must be set to fail before loading starts, and events must be pumped until the
 * store settles.
 */
#include "app/Main/KeyringBanner.h"

#include "app/Services/Account/KeyringCopy.h"
#include "core/Services/Async/Async.h"
#include "tests/support/SignInFixtures.h"

#include <QAbstractButton>
#include <QLabel>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// Visibility is asked relative to the banner, so a label counts as shown even when the banner
// itself is not on screen. Callers rely on the order: the title comes first and the body second.
QStringList shownTexts(const KeyringBanner &banner)
{
    QStringList texts;
    for (const QLabel *label : banner.findChildren<QLabel *>()) {
        if (label->isVisibleTo(&banner) && !label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

// Hidden buttons are found too, so a caller that cares must check visibility itself. The lookup
// uses the accessible name, which ties these tests to what a screen reader is told.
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
        // Its first value is the condition. The second, when true, moves the title from "not
        // remembered" to "cannot read", as the two plain locked rows show.
        KeyringCopy::Situation situation;
        QString title;         // empty: the strip does not show
        QStringList says;      // parts of the body
        QStringList neverSays; // what would not be true
        bool tryAgain;
    };
    using C = KeychainCondition;
    using T = KeyringTool;
    // This phrase and the next belong to opposite cases. One promises a sign-in that lasts for
    // this run, the other says there is none to use, so a row that expects one often forbids the
    // other.
    const QString stay = QStringLiteral("until you quit");
    const QString notRead = QStringLiteral("can't use your sign-in");
    const Row rows[] = {
        {"kept", {C::kept}, {}, {}, {}, false},
        {"nothing asked yet", {C::unknown}, {}, {}, {}, false},
        {"locked while signing in",
         {C::locked},
         KeyringCopy::notRemembered,
         {"is locked", stay},
         {"Passwords and Keys", notRead},
         true},
        {"no login collection", {C::noKeyring}, KeyringCopy::notRemembered, {"no Login keyring", stay}, {}, true},
        {"refusing", {C::refusing}, KeyringCopy::notRemembered, {"refused to store it", stay}, {"KDE"}, true},
        {"silent", {C::silent}, KeyringCopy::notRemembered, {"isn't answering", stay}, {}, true},
        {"no keyring service", {C::inMemory}, KeyringCopy::notRemembered, {"no keyring service", stay}, {}, false},
        // Locked at login: the stored sign-in is in the keyring, and this run has none to stay signed in with.
        {"locked at the start",
         {C::locked, true},
         KeyringCopy::cannotRead,
         {"is locked", notRead, "chat history", "Try again"},
         {stay, "won't be remembered"},
         true},
        {"not answering at the start",
         {C::silent, true},
         KeyringCopy::cannotRead,
         {"isn't answering", notRead},
         {stay},
         true},
        {"refusing at the start",
         {C::refusing, true},
         KeyringCopy::cannotRead,
         {"refused to give Ondi your sign-in"},
         {stay},
         true},
        {"still locked after a try",
         {C::locked, true, T::none, true},
         KeyringCopy::cannotRead,
         {"still locked"},
         {stay},
         true},
        {"GNOME's program named",
         {C::locked, true, T::passwordsAndKeys},
         KeyringCopy::cannotRead,
         {"open Passwords and Keys", "Unlock"},
         {"KDE"},
         true},
        {"KDE's program named",
         {C::locked, true, T::kdeWalletManager},
         KeyringCopy::cannotRead,
         {"open KDE Wallet Manager"},
         {"Passwords and Keys"},
         true},
        {"a wallet to make on KDE",
         {C::noKeyring, false, T::kdeWalletManager},
         KeyringCopy::notRemembered,
         {"no wallet", "create a wallet"},
         {"Login keyring"},
         true},
        {"the program unknown",
         {C::refusing, false, T::none},
         KeyringCopy::notRemembered,
         {"your keyring is set up and unlocked"},
         {"Passwords and Keys", "KDE"},
         true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new banner for each row, so nothing remembered from an earlier situation, such as a
        // dismissal, can affect the next.
        KeyringBanner banner;
        banner.resize(960, 80);
        banner.setSituation(row.situation);
        banner.show();
        const QStringList texts = shownTexts(banner);
        if (row.title.isEmpty()) {
            EXPECT_FALSE(banner.isShowing());
            EXPECT_TRUE(texts.isEmpty()) << qPrintable(texts.join(u'|'));
            // A hidden strip must also give up its room. A maximum height of zero keeps a layout
            // from leaving a gap for it.
            EXPECT_EQ(banner.maximumHeight(), 0);
            continue;
        }
        EXPECT_TRUE(banner.isShowing());
        // This has to stop the test on failure, since the lines below read the second text by
        // index.
        ASSERT_EQ(texts.size(), 2) << qPrintable(texts.join(u'|'));
        EXPECT_EQ(texts.at(0), row.title);
        for (const QString &part : row.says)
            EXPECT_TRUE(texts.at(1).contains(part)) << qPrintable(part) << " in: " << qPrintable(texts.at(1));
        // Forbidden phrases are looked for in the title and body together, while the expected ones
        // above must be in the body.
        for (const QString &part : row.neverSays)
            EXPECT_FALSE(texts.join(u' ').contains(part)) << qPrintable(part) << " in: " << qPrintable(texts.at(1));
        QAbstractButton *again = button(banner, KeyringCopy::tryAgain);
        // The button exists in each shown row and only its visibility differs. With no keyring
        // service, for example, it is there but hidden.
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
    // Dismissal is tied to the condition it was made under. Here locked is dismissed, locked again
    // stays hidden, silent brings the strip back, and kept takes it away because nothing is wrong
    // any more.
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

// A person signed in on an earlier run whose keyring stayed locked at login: the strip says the
// sign-in cannot be read, a try while it is still locked says so, and once it is unlocked the try
// brings the stored sign-in in and the strip goes.
TEST(KeyringBannerBinder, TryAgainReadsTheSignInALockedKeyringKeptOnceItIsUnlocked)
{
    test::SignInEnvironment env;
    env.keychain.setPersists(true);
    const QString service = KeychainScope::service(QStringLiteral("client-1"));
    // The token is placed in the keychain before the store loads, as if an earlier run had left
    // it, and the read failure then keeps the store from reaching it.
    env.keychain.put(service, QStringLiteral("refresh_token"), "refresh-1", false);
    env.keychain.setReadFailure(false, KeychainStatus::locked);
    KeychainStore &store = *env.store;
    store.startLoading();
    // Loaded alone is not enough. The store must also have settled, so that the failed read is
    // already known when the binder is created below.
    ASSERT_TRUE(test::processEventsUntil([&] { return store.isLoaded() && store.isSettled(); }));
    int readAgain = 0;
    QObject::connect(&store, &KeychainStore::tokensReadAgain, [&] { ++readAgain; });

    // Declared after the environment and so destroyed before it. The binder goes with the banner
    // and never outlives the store it refers to.
    KeyringBanner banner;
    banner.resize(960, 80);
    new KeyringBannerBinder(banner, store); // parent: the banner
    banner.show();
    // No events are pumped after the binder is made. It has to take over the failure that already
    // happened, not just wait for the next change.
    ASSERT_TRUE(banner.isShowing());
    EXPECT_EQ(shownTexts(banner).value(0), KeyringCopy::cannotRead);
    EXPECT_FALSE(shownTexts(banner).join(u' ').contains(QStringLiteral("until you quit")))
        << "no sign-in is in this run to stay signed in with";

    QAbstractButton *again = button(banner, KeyringCopy::tryAgain);
    ASSERT_NE(again, nullptr);
    again->click();
    EXPECT_FALSE(again->isEnabled()) << "while the try is out";
    // Both conditions are needed: the store may settle before the binder has enabled the button
    // again, and a disabled button would ignore the second click.
    ASSERT_TRUE(test::processEventsUntil([&] { return store.isSettled() && again->isEnabled(); }));
    EXPECT_TRUE(shownTexts(banner).value(1).contains(QStringLiteral("still locked")))
        << qPrintable(shownTexts(banner).join(u'|'));
    // A try that fails must not announce new tokens, or listeners would act on a sign-in that was
    // never read.
    EXPECT_EQ(readAgain, 0);

    // A status of 0 clears the scripted failure, so the next try finds the token stored at the
    // start.
    env.keychain.setReadFailure(false, 0);
    again->click();
    ASSERT_TRUE(test::processEventsUntil([&] { return !banner.isShowing(); }))
        << qPrintable(shownTexts(banner).join(u'|'));
    // One announcement for the one try that worked. The failed try before it added none.
    EXPECT_EQ(readAgain, 1);
    EXPECT_EQ(store.read(QStringLiteral("refresh_token")), QStringLiteral("refresh-1"));
    EXPECT_FALSE(store.signInUnread());
    // Lets background tasks finish while the environment they may still use is alive.
    test::processEventsUntil([] { return detachedTasksRunning() == 0; });
}

} // namespace
