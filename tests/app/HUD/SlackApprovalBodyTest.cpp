#include "app/HUD/SlackApprovalBody.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Contacts/ContactMemory.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempFixtures.h"

#include <QTextBlock>
#include <QTextDocument>

#include <atomic>

#include <gtest/gtest.h>

using namespace quillstead;
using Range = SlackMentionTagger::CharacterRange;

namespace {

// The counter is atomic because a lookup can call entries() on a worker thread while the test
// polls reads on the GUI thread.
class CountingDirectory final : public SlackDirectorySource
{
public:
    explicit CountingDirectory(QList<SlackDirectoryEntry> entries)
        : m_entries(std::move(entries))
    {
    }
    QList<SlackDirectoryEntry> entries(const QDateTime &) override
    {
        ++reads;
        return m_entries;
    }
    std::atomic<int> reads{0};

private:
    QList<SlackDirectoryEntry> m_entries;
};

SlackDirectoryEntry member(const QString &name, std::optional<QString> handle)
{
    SlackDirectoryEntry entry;
    entry.userId = QStringLiteral("U") + name;
    entry.displayName = name;
    entry.handle = std::move(handle);
    return entry;
}

// The tinted runs of the rich text, in order.
QStringList tinted(const QString &html)
{
    QStringList out;
    QTextDocument document;
    document.setHtml(html);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().foreground().color().name() == SlackApprovalBody::tint().name())
                out << it.fragment().text();
    return out;
}

TEST(SlackApprovalBody, TintsExactlyTheRangesInCharacters)
{
    struct Row
    {
        const char *name;
        QString text;
        QList<Range> spans;
        QStringList tinted;
    };
    // Three emoji held together by zero-width joiners are eight UTF-16 units but one character.
    // The space is then character 1 and "@sam" is {2, 6}, where QString indices would give {9,
    // 13}.
    const QString family = QStringLiteral("👨‍👩‍👧");
    // Ranges are half-open. The PastTheEnd text has 12 characters, so {9, 40} is dropped whole,
    // not cut to {9, 12}, and the range before it stays tinted.
    const Row rows[] = {
        {"None", QStringLiteral("hi @sam"), {}, {}},
        {"One", QStringLiteral("hi @sam there"), {{3, 7}}, {QStringLiteral("@sam")}},
        {"EmojiBefore", family + QStringLiteral(" @sam"), {{2, 6}}, {QStringLiteral("@sam")}},
        {"Two", QStringLiteral("@ana and @bo"), {{0, 4}, {9, 12}}, {QStringLiteral("@ana"), QStringLiteral("@bo")}},
        {"PastTheEnd", QStringLiteral("@ana and @bo"), {{0, 4}, {9, 40}}, {QStringLiteral("@ana")}},
        {"Markup", QStringLiteral("<b>@sam</b>"), {{3, 7}}, {QStringLiteral("@sam")}},
    };
    for (const Row &row : rows) {
        const QString html = SlackApprovalBody::attributed(row.text, row.spans);
        EXPECT_EQ(tinted(html), row.tinted) << row.name;
        QTextDocument document;
        document.setHtml(html);
        // For the Markup row this fails if the tags are not escaped, since "<b>" would turn into
        // formatting and vanish from the text.
        EXPECT_EQ(document.toPlainText(), row.text) << row.name << ": shown as plain text";
    }
}

TEST(SlackApprovalBody, LooksMentionsUpOffTheGuiThreadAndTintsThem)
{
    test::ManualClock clock;
    auto directory = std::make_shared<CountingDirectory>(
        QList<SlackDirectoryEntry>{member(QStringLiteral("Ana Pérez"), QStringLiteral("ana"))});
    SlackApprovalBody body(directory, clock);
    body.setMessage(QStringLiteral("ping @ANA and @nobody"));
    EXPECT_TRUE(body.spans().isEmpty()) << "plain until the lookup comes back";
    ASSERT_TRUE(test::processEventsUntil([&] { return !body.spans().isEmpty(); }));
    // "@ANA" matches the handle "ana" despite its case; "@nobody" has no entry and gets no range.
    EXPECT_EQ(body.spans(), (QList<Range>{{5, 9}}));
    EXPECT_EQ(directory->reads, 1);
}

TEST(SlackApprovalBody, AnEmptyMessageReadsNoDirectory)
{
    test::ManualClock clock;
    auto directory = std::make_shared<CountingDirectory>(QList<SlackDirectoryEntry>{});
    SlackApprovalBody body(directory, clock);
    body.setMessage(QString());
    EXPECT_EQ(body.lookups(), 0);
    EXPECT_TRUE(body.spans().isEmpty());
}

TEST(SlackApprovalBody, ANewTextDropsTheEarlierAnswer)
{
    test::ManualClock clock;
    auto directory
        = std::make_shared<CountingDirectory>(QList<SlackDirectoryEntry>{member(QStringLiteral("Sam"), std::nullopt)});
    SlackApprovalBody body(directory, clock);
    body.setMessage(QStringLiteral("so @sam first"));
    body.setMessage(QStringLiteral("@sam second"));
    ASSERT_TRUE(test::processEventsUntil([&] { return directory->reads == 2 && !body.spans().isEmpty(); }));
    // The count rises as a read begins, so the first text's answer, {3, 7}, may still be on its
    // way. These extra turns give it time to land and fail the check below.
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(body.spans(), (QList<Range>{{0, 4}})) << "whichever read ends last, only the newest text's answer shows";
}

} // namespace
