// What a screen reader is told while a card arrives in the open thread: each new widget shows once, and
// nothing already on the screen is hidden and shown again by the publishes that bring the card.

#include "app/Main/Thread/ThreadPane.h"
#include "tests/app/Main/Thread/ReadableCardMessages.h"
#include "tests/app/Main/Thread/ThreadPaneFixture.h"
#include "tests/support/ShowHideCounts.h"

#include <QPointer>
#include <gtest/gtest.h>

#include <algorithm>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// What showed at some moment, with the shows and hides it had had by then.
struct Shown
{
    QPointer<QWidget> widget;
    QString name;
    int shows = 0;
    int hides = 0;
};

// Adds what shows now and is not noted yet, leaving out what is inside `changing`.
void noteShown(QWidget &root, const ShowHideCounts &counts, QList<Shown> &noted, const QWidget *changing = nullptr)
{
    for (QWidget *widget : root.findChildren<QWidget *>()) {
        if (!widget->isVisible() || (changing && (widget == changing || changing->isAncestorOf(widget))))
            continue;
        if (std::none_of(noted.cbegin(), noted.cend(), [&](const Shown &seen) { return seen.widget == widget; }))
            noted.append({widget, widget->objectName(), counts.shows(widget), counts.hides(widget)});
    }
}

// Everything noted is still there and showing, and was neither hidden nor shown again since.
void expectUntouched(const QList<Shown> &noted, const ShowHideCounts &counts, const char *when)
{
    for (const Shown &seen : noted) {
        if (!seen.widget) {
            ADD_FAILURE() << when << ": " << qPrintable(seen.name) << " was made again";
            continue;
        }
        EXPECT_EQ(counts.shows(seen.widget), seen.shows) << when << ": " << qPrintable(seen.name) << " shown again";
        EXPECT_EQ(counts.hides(seen.widget), seen.hides) << when << ": " << qPrintable(seen.name) << " hidden";
        EXPECT_TRUE(seen.widget->isVisible()) << when << ": " << qPrintable(seen.name);
        EXPECT_LE(counts.shows(seen.widget), 1) << when << ": " << qPrintable(seen.name) << " shown twice";
    }
}

ChatSession stamped(ChatSession thread, int seconds)
{
    thread.updatedAt = QDateTime(QDate(2026, 1, 5), QTime(13, 0), Qt::UTC).addSecs(seconds);
    return thread;
}

struct ArrivingCard
{
    const char *name;
    MessageKind kind;
};

void PrintTo(const ArrivingCard &card, std::ostream *out)
{
    *out << card.name;
}

class CardArrival : public testing::TestWithParam<ArrivingCard>
{
};

// The publishes a turn that brings a card makes, as the chat makes them: the person's message, the reply
// streaming, the card beside it, the reply finished; the thread is stamped on each.
TEST_P(CardArrival, ShowsEachNewWidgetOnceAndLeavesWhatShowedAlone)
{
    std::optional<ChatMessage> card = readableCardMessage(GetParam().kind);
    ASSERT_TRUE(card) << GetParam().name;
    PaneFixture f;
    const ChatSession thread = paneThread(QStringLiteral("t"), ThreadChannel::assistant);
    QList<ChatMessage> messages{
        paneMessage(QStringLiteral("u1"), QStringLiteral("t"), 0),
        paneMessage(QStringLiteral("a1"), QStringLiteral("t"), 1, MessageRole::assistant, QStringLiteral("Hi there")),
    };
    f.pane.setThread(stamped(thread, 0), messages);
    QCoreApplication::processEvents();

    ShowHideCounts counts;
    QList<Shown> shown;
    noteShown(f.pane, counts, shown);
    ASSERT_FALSE(shown.isEmpty());
    // The finishing reply's body alone may change: its working block gives way to its text.
    const auto publish = [&](int stamp) {
        f.pane.setThread(stamped(thread, stamp));
        f.pane.setMessages(messages);
        QCoreApplication::processEvents();
        const MessageRow *reply = f.pane.row(QStringLiteral("a2"));
        noteShown(f.pane, counts, shown,
                  reply ? reply->findChild<QWidget *>(QStringLiteral("messageBodyHolder")) : nullptr);
    };
    messages << paneMessage(QStringLiteral("u2"), QStringLiteral("t"), 2, MessageRole::user, QStringLiteral("a card"));
    publish(1);
    messages << paneMessage(QStringLiteral("a2"), QStringLiteral("t"), 2, MessageRole::assistant, QString(),
                            MessageStatus::sending);
    publish(2);
    card->id = QStringLiteral("c2");
    card->sessionId = QStringLiteral("t");
    card->role = MessageRole::assistant;
    card->createdAt = messages.last().createdAt;
    messages << *card;
    publish(3);
    ASSERT_TRUE(f.pane.row(QStringLiteral("c2")));
    messages[3].body = QStringLiteral("Here it is for you to check.");
    messages[3].status = MessageStatus::sent;
    publish(4);
    expectUntouched(shown, counts, "the card's arrival");
    const MessageRow *arrivedCard = f.pane.row(QStringLiteral("c2"));
    for (const QWidget *widget : arrivedCard->findChildren<QWidget *>())
        if (widget->isVisible()) {
            EXPECT_EQ(counts.shows(widget), 1) << qPrintable(widget->objectName()) << " of the card";
        }

    // Published again with nothing new, and laid out again at another width: nothing hides or shows.
    ShowHideCounts again;
    QList<Shown> arrived;
    noteShown(f.pane, again, arrived);
    publish(5);
    f.pane.resize(f.pane.width() - 300, f.pane.height());
    QCoreApplication::processEvents();
    expectUntouched(arrived, again, "a publish of the same messages");
    EXPECT_EQ(again.allShows(), 0);
    EXPECT_EQ(again.allHides(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CardArrival,
                         testing::Values(ArrivingCard{"calendar", MessageKind::calendarProposal},
                                         ArrivingCard{"mail", MessageKind::emailProposal},
                                         ArrivingCard{"slack", MessageKind::slackProposal}),
                         [](const testing::TestParamInfo<ArrivingCard> &info) { return std::string(info.param.name); });

} // namespace
