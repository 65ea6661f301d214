/*
 * Checks the small rows a card ends in: the failed line, the link chip and the applied row that
 * carries a chip. The table tests stream the case name into their expectations, so a failure tells
 * which row broke. The link test swaps the shared opener for a recording one, so a click leaves an
 * address in a list and no browser starts. The layout tests show real widgets and compare their
 * geometry.
 */
#include "app/Main/Thread/Cards/CardStatusRows.h"

#include "core/Services/Config/SharedInstance.h"
#include "tests/app/Main/Thread/RecordingOpener.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// The kind of line is read from its object name. The match is character for character, so one
// changed letter, space or full stop makes it an ordinary failure, and the text is shown unchanged
// either way.
TEST(CardStatusRow, OnlyTheExactBlockedTextBecomesThePolicyNotice)
{
    struct Row
    {
        const char *name;
        QString message;
        const char *shown;
    };
    const Row rows[] = {
        {"exact", QStringLiteral("Your organization has turned this off."), "cardPolicyNotice"},
        {"other case", QStringLiteral("your organization has turned this off."), "cardStatusFailed"},
        {"trailing space", QStringLiteral("Your organization has turned this off. "), "cardStatusFailed"},
        {"no full stop", QStringLiteral("Your organization has turned this off"), "cardStatusFailed"},
        {"plain failure", QStringLiteral("Calendar refused the event"), "cardStatusFailed"},
    };
    for (const Row &row : rows) {
        std::unique_ptr<QWidget> line(CardStatusRow::failed(row.message));
        EXPECT_EQ(line->objectName(), QString::fromLatin1(row.shown)) << row.name;
        EXPECT_EQ(line->findChild<QLabel *>(QStringLiteral("statusText"))->text(), row.message) << row.name;
    }
}

TEST(CardExternalLink, OpensWebAddressesOnly)
{
    RecordingOpener opener;
    SharedInstance<ExternalOpener>::ScopedOverride installed(&opener);
    struct Row
    {
        const char *name;
        QUrl url;
        bool enabled;
    };
    const Row rows[] = {
        {"https", QUrl(QStringLiteral("https://meet.example/abc")), true},
        {"http", QUrl(QStringLiteral("http://drive.example/f")), true},
        {"file", QUrl(QStringLiteral("file:///etc/passwd")), false},
        {"script", QUrl(QStringLiteral("javascript:alert(1)")), false},
        {"custom scheme", QUrl(QStringLiteral("linear://issue/1")), false},
        {"no scheme", QUrl(QStringLiteral("meet.example/abc")), false},
    };
    for (const Row &row : rows) {
        // The opener outlives the rows, so an address left from one would count against the next.
        opener.opened.clear();
        CardExternalLink chip(QStringLiteral("Open in Drive"), row.url);
        EXPECT_EQ(chip.isEnabled(), row.enabled) << row.name;
        // A disabled button ignores click(), so a refused address must leave the list empty here.
        chip.click();
        EXPECT_EQ(opener.opened, row.enabled ? QList<QUrl>{row.url} : QList<QUrl>{}) << row.name;
        EXPECT_EQ(chip.accessibleName(), QStringLiteral("Open in Drive, opens in your browser"));
    }
}

TEST(CardExternalLink, StaysAsWideAsItsWordsInAWideColumn)
{
    QWidget column;
    auto *layout = new QVBoxLayout(&column);
    auto *chip = new CardExternalLink(QStringLiteral("Open file"), QUrl(QStringLiteral("https://drive.example/f")));
    layout->addWidget(chip);
    column.resize(600, 80);
    column.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(chip->width(), chip->sizeHint().width());
}

TEST(CardAppliedRow, OneLineWhenItFitsElseTheChipGoesUnder)
{
    auto *chip = new CardExternalLink(QStringLiteral("Open event"), QUrl(QStringLiteral("https://cal.example/e")));
    CardAppliedRow row(QStringLiteral("Added to your calendar"), chip);
    row.show();
    const int oneLine = row.sizeHint().width();
    // With a one-line width of 200, the row gets 250 here and stays on one line, then 180 below
    // and has to stack.
    row.resize(oneLine + 50, row.heightForWidth(oneLine + 50));
    EXPECT_FALSE(row.isStacked());
    EXPECT_GE(chip->x(), 10);
    row.resize(oneLine - 20, row.heightForWidth(oneLine - 20));
    EXPECT_TRUE(row.isStacked());
    EXPECT_EQ(chip->x(), 0);
    EXPECT_GE(chip->y(), 8);

    // The chip is optional, and a row without one has nothing to move under the text.
    CardAppliedRow alone(QStringLiteral("Sent"), nullptr);
    alone.show();
    alone.resize(300, alone.heightForWidth(300));
    EXPECT_FALSE(alone.isStacked());
}

} // namespace
