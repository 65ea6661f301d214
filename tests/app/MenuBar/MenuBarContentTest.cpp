/*
 * Checks what the tray panel shows for a given state, without a controller or a tray. The static
 * helpers for phase titles, recent threads and commands are tested on plain values, then whole
 * panels are built from a state and their child widgets looked up by object name. Clicks on those
 * children come back as the panel's signals, carrying a thread id or a command. The signed-in flag
 * in the state decides which commands are offered and whether threads are listed, and setState
 * switches a live panel from one form to the other.
 */
#include "app/MenuBar/MenuBarContent.h"

#include <QAbstractButton>
#include <QLabel>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace quillstead;
using Case = CoordinatorPhase::Case;

namespace {

// The title is made from the id, so a row built without a recipient can be told from one that
// shows the recipient's name: thread "b" reads "Title b".
ChatSession thread(const QString &id, std::optional<ThreadStatus> status = std::nullopt,
                   std::optional<QString> recipient = std::nullopt)
{
    ChatSession session = ChatSession::newSession(QStringLiteral("Title ") + id);
    session.id = id;
    session.status = status;
    session.recipientName = std::move(recipient);
    return session;
}

QStringList idsOf(const QList<ChatSession> &threads)
{
    QStringList ids;
    for (const ChatSession &session : threads)
        ids << session.id;
    return ids;
}

TEST(MenuBarContent, PhaseTitlesAndTheIdleHint)
{
    struct Row
    {
        CoordinatorPhase phase;
        const char *title;
        bool hinted;
    };
    const Row rows[] = {
        {CoordinatorPhase::launching(), "Launching…", false},
        {CoordinatorPhase::onboarding(), "Setting up…", false},
        {CoordinatorPhase::idle(), "Ready", true},
        {CoordinatorPhase::recording(), "Recording…", false},
        {CoordinatorPhase::sending(), "Sending…", false},
        {CoordinatorPhase::dictating(), "Dictating…", false},
        {CoordinatorPhase::approving(QStringLiteral("m1")), "Confirm send…", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.title);
        EXPECT_EQ(MenuBarContent::phaseTitle(row.phase), QString::fromUtf8(row.title));
        // The hint is an optional: idle alone among these phases has one, and the key's name is
        // placed into its sentence.
        const auto hint = MenuBarContent::subheadText(row.phase, QStringLiteral("Right Ctrl"));
        EXPECT_EQ(hint.has_value(), row.hinted);
        if (hint) {
            EXPECT_EQ(*hint, QStringLiteral("Hold Right Ctrl anywhere on this computer"));
        }
    }
}

TEST(MenuBarContent, RecentListsTheFirstFiveOtherThanTheAssistant)
{
    // Eight threads go in. The assistant is dropped without using up a place, the next five are
    // kept in the order given, and "f" and "g" fall off the end.
    QList<ChatSession> threads{ChatSession::assistant()};
    for (const char *id : {"pinned-old", "b", "c", "d", "e", "f", "g"})
        threads << thread(QString::fromLatin1(id));
    EXPECT_EQ(idsOf(MenuBarContent::recentThreads(threads)), (QStringList{"pinned-old", "b", "c", "d", "e"}));
    // The id is compared exactly.
    EXPECT_EQ(idsOf(MenuBarContent::recentThreads({thread(QStringLiteral("Assistant"))})), QStringList{"Assistant"});
    EXPECT_TRUE(MenuBarContent::recentThreads({ChatSession::assistant()}).isEmpty());
}

TEST(MenuBarContent, RowsShowNamesDotsAndTheEmptyLine)
{
    // The fourth value of the state, the signed-in flag, is left out here and counts as signed in.
    // The assistant alone is no recent thread, so the line for an empty list takes the place of
    // the heading.
    MenuBarContent empty({CoordinatorPhase::idle(), QStringLiteral("F5"), {ChatSession::assistant()}});
    EXPECT_EQ(empty.width(), MenuBarContent::columnWidth);
    EXPECT_TRUE(empty.findChild<QLabel *>(QStringLiteral("menuNoRecent")));
    EXPECT_FALSE(empty.findChild<QLabel *>(QStringLiteral("menuRecentLabel")));

    // Far wider than the column, so the third row has to shorten its name.
    const QString longName(300, u'n');
    MenuBarContent content({CoordinatorPhase::approving(QStringLiteral("m")),
                            QString(),
                            {thread(QStringLiteral("a"), ThreadStatus::newReply, QStringLiteral("Renko")),
                             thread(QStringLiteral("b"), ThreadStatus::awaitingReply),
                             thread(QStringLiteral("c"), ThreadStatus::active, longName),
                             thread(QStringLiteral("d"), ThreadStatus::closed), thread(QStringLiteral("e"))}});
    EXPECT_FALSE(content.findChild<QLabel *>(QStringLiteral("menuPhaseHint")));
    const QList<QAbstractButton *> rows = content.findChildren<QAbstractButton *>(QStringLiteral("menuRecentThread"));
    // An assertion, since the lines below index into the list and would read past its end if rows
    // were missing.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0]->accessibleName(), QStringLiteral("Renko"));
    EXPECT_EQ(rows[1]->accessibleName(), QStringLiteral("Title b"));
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        // The dot belongs to the newReply status alone; a thread awaiting a reply, an active or
        // closed one and one with no status go without.
        EXPECT_EQ(rows[i]->findChild<QWidget *>(QStringLiteral("menuNewReplyDot")) != nullptr, i == 0);
        // The hint must fit too, or one long name could widen the whole panel.
        EXPECT_LE(rows[i]->sizeHint().width(), MenuBarContent::columnWidth);
    }
    const QLabel *cut = rows[2]->findChild<QLabel *>(QStringLiteral("menuRecentName"));
    // The label's own text is shortened, not merely clipped when painted, and it stays on one
    // line.
    EXPECT_LT(cut->text().size(), longName.size());
    EXPECT_FALSE(cut->wordWrap());

    QStringList chosen;
    QObject::connect(&content, &MenuBarContent::threadChosen, [&](const QString &id) { chosen << id; });
    // The signal carries the thread's id, not its title or its place in the list: row 3 gives "d".
    rows[3]->click();
    EXPECT_EQ(chosen, QStringList{QStringLiteral("d")});
}

// A long name cut at a word's end carries the ellipsis right after the word, never after a blank.
TEST(MenuBarContent, ACutNameEndsInTheEllipsisRightAfterAWord)
{
    const QString words = QStringLiteral("A conversation whose name is far too long for one line at all");
    // Each added x pushes the words further right, so the cut falls at another place in the
    // phrase. A single length might land inside a word and never try the case where a blank comes
    // just before the cut.
    for (int shift = 0; shift < 12; ++shift) {
        const QString name = QString(shift, u'x') + words;
        MenuBarContent content(
            {CoordinatorPhase::idle(), QString(), {thread(QStringLiteral("a"), ThreadStatus::active, name)}});
        const QLabel *label = content.findChild<QLabel *>(QStringLiteral("menuRecentName"));
        ASSERT_NE(label, nullptr);
        // The ellipsis is asserted first: on a name that was not cut, the check for a blank before
        // it would pass without testing anything.
        ASSERT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
        EXPECT_FALSE(label->text().endsWith(QStringLiteral(" \u2026"))) << label->text().toStdString();
    }
}

TEST(MenuBarContent, CommandRowsInOrder)
{
    struct Row
    {
        const char *name;
        bool signedIn;
        QStringList titles;
    };
    const Row rows[] = {
        {"signed in",
         true,
         {"Open Ondi", "Settings…", "Check for Updates…", "Diagnostics…", "Help & Feedback…", "Sign Out", "Quit"}},
        {"signed out", false, {"Sign In…", "Check for Updates…", "Diagnostics…", "Quit"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        MenuBarContent content({CoordinatorPhase::onboarding(), QString(), {}, row.signedIn});
        QStringList titles;
        QList<MenuBarContent::Command> clicked;
        QObject::connect(&content, &MenuBarContent::commandChosen,
                         [&](MenuBarContent::Command command) { clicked << command; });
        // The static list gives the expected order, and each command's number, appended to
        // "menuCommand", names its button. List and panel are thereby checked against one another.
        for (const auto &[command, title] : MenuBarContent::commands(row.signedIn)) {
            titles << title;
            auto *button
                = content.findChild<QAbstractButton *>(QStringLiteral("menuCommand") + QString::number(int(command)));
            ASSERT_TRUE(button);
            EXPECT_EQ(button->accessibleName(), title);
            button->click();
        }
        EXPECT_EQ(titles, row.titles);
        EXPECT_EQ(clicked.size(), titles.size());
        // Counting by the name's prefix catches a button that the panel has but the list lacks,
        // which the lookups above would not notice.
        EXPECT_EQ(content.findChildren<QAbstractButton *>(QRegularExpression(QStringLiteral("^menuCommand"))).size(),
                  titles.size());
    }
}

// Signed out, the panel says so, lists none of the account's threads and offers to sign in.
TEST(MenuBarContent, SignedOutSaysSoAndListsNothingOfTheAccount)
{
    // A thread is passed in although the person is signed out, so the empty list below is the work
    // of the flag and not of missing data.
    MenuBarContent content(
        {CoordinatorPhase::onboarding(), QStringLiteral("Right Alt"), {thread(QStringLiteral("catchup"))}, false});
    EXPECT_EQ(content.findChild<QLabel *>(QStringLiteral("menuPhaseTitle"))->text(), QStringLiteral("Signed out"));
    const QLabel *hint = content.findChild<QLabel *>(QStringLiteral("menuPhaseHint"));
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->text(), QStringLiteral("Sign in to use Ondi"));
    EXPECT_TRUE(content.findChildren<QAbstractButton *>(QStringLiteral("menuRecentThread")).isEmpty());
    // The line for an empty list stays away as well, as it would say something about the account's
    // threads.
    EXPECT_FALSE(content.findChild<QLabel *>(QStringLiteral("menuNoRecent")));

    // Signing in again brings the account's rows back.
    content.setState(
        {CoordinatorPhase::onboarding(), QStringLiteral("Right Alt"), {thread(QStringLiteral("catchup"))}});
    // The phase was onboarding all along; signed out, its title had given way to "Signed out".
    EXPECT_EQ(content.findChild<QLabel *>(QStringLiteral("menuPhaseTitle"))->text(), QStringLiteral("Setting up…"));
    EXPECT_EQ(content.findChildren<QAbstractButton *>(QStringLiteral("menuRecentThread")).size(), 1);
    EXPECT_TRUE(content.findChild<QAbstractButton *>(QStringLiteral("menuCommand")
                                                     + QString::number(int(MenuBarContent::Command::signOut))));
}

} // namespace
