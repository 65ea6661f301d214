// What a screen reader has of a card: its fields with it (a person approves a meeting knowing when it
// is, a mail knowing what it says), and at its arrival its kind, when and to whom, and what it waits for.

#include "app/Main/Thread/Cards/CardAccessibleContext.h"
#include "tests/app/Main/Thread/MailCardFixture.h"
#include "tools/gallery/fixtures/MailCardFixtures.h"
#include "tools/gallery/fixtures/ScheduleCardFixtures.h"
#include "ui/LineLimitedText.h"

#include <QAccessible>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// The words a widget of the card draws, found by its object name (a row's own text where it has one).
QString drawn(QWidget &card, const char *name)
{
    auto *widget = card.findChild<QWidget *>(QString::fromLatin1(name));
    if (!widget)
        return {};
    if (auto *text = qobject_cast<LineLimitedText *>(widget))
        return text->text();
    if (auto *text = widget->findChild<LineLimitedText *>(QStringLiteral("rowText")))
        return text->text();
    return {};
}

TEST(CardAccessibleContext, ACardIsDescribedByTheFieldsItShowsAndTheyReadAsText)
{
    const struct
    {
        const char *name;
        ChatMessage message;
        QStringList said;          // in the card's description, in this order
        QList<const char *> texts; // drawn fields a screen reader reads among the card's words
    } rows[] = {
        {"calendar",
         fixtures::calendarProposalStates().first().message,
         {QStringLiteral("With Ana Ruiz, ana@example.com, ben@example.com."), QStringLiteral("On me@example.com."),
          QStringLiteral("Walk through the new onboarding flow and agree on the copy."),
          QStringLiteral("Review before creating.")},
         {"calendarTime", "calendarDescription"}},
        {"mail",
         fixtures::emailStates().first().message,
         {QStringLiteral("To Ana Ruiz, ana@example.com."), QStringLiteral("Cc Ben Okafor, ben@example.com."),
          QStringLiteral("Subject Onboarding copy review."), QStringLiteral("Thanks for the draft."),
          QStringLiteral("Review before sending.")},
         {"emailBody"}},
        {"slack",
         fixtures::slackStates().first().message,
         {QStringLiteral("To #design-review."), QStringLiteral("the new onboarding copy is in the doc"),
          QStringLiteral("Review before sending.")},
         {}},
    };
    for (const auto &row : rows) {
        RecordingCardActions actions;
        const std::unique_ptr<MessageRow> shown = shownCardRow(actions, row.message);
        QWidget *card = shown->bodyContent();
        ASSERT_NE(card, nullptr) << row.name;
        const QString description = QAccessible::queryAccessibleInterface(card)->text(QAccessible::Description);
        qsizetype at = 0;
        for (const QString &part : row.said) {
            const qsizetype found = description.indexOf(part, at);
            EXPECT_GE(found, at) << row.name << ": " << part.toStdString() << " in " << description.toStdString();
            at = std::max(at, found);
        }
        for (const char *name : row.texts) {
            auto *widget = card->findChild<QWidget *>(QString::fromLatin1(name));
            ASSERT_NE(widget, nullptr) << row.name << ": " << name;
            if (auto *text = widget->findChild<LineLimitedText *>(QStringLiteral("rowText")))
                widget = text;
            QAccessibleInterface *node = QAccessible::queryAccessibleInterface(widget);
            EXPECT_EQ(node->role(), QAccessible::StaticText) << row.name << ": " << name;
            EXPECT_FALSE(node->text(QAccessible::Name).isEmpty()) << row.name << ": " << name;
        }
    }
}

// The time a sighted person reads, as a screen reader says it: in the card's description and in the text
// it reads on entering the card, its separators as words (it would say "middle dot" and "en dash").
TEST(CardAccessibleContext, AnEventsTimeIsSaidInWords)
{
    RecordingCardActions actions;
    const ChatMessage event = fixtures::calendarProposalStates().first().message;
    const std::unique_ptr<MessageRow> shown = shownCardRow(actions, event);
    QWidget *card = shown->bodyContent();
    ASSERT_NE(card, nullptr);
    QString time = drawn(*card, "calendarTime");
    ASSERT_TRUE(time.contains(u'\u00B7') && time.contains(u'\u2013')) << time.toStdString();
    const QString said = time.replace(QStringLiteral(" \u00B7 "), QStringLiteral(", "))
                             .replace(QStringLiteral(" \u2013 "), QStringLiteral(" to "));
    auto *text = card->findChild<QWidget *>(QStringLiteral("calendarTime"))->findChild<LineLimitedText *>();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(text)->text(QAccessible::Name), said);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(card)->text(QAccessible::Description).startsWith(said + u'.'));

    EXPECT_EQ(CardAccessibleContext::arrivalOf(event, QStringLiteral("Calendar event: Design review with Ana")),
              QStringLiteral("Calendar event: Design review with Ana. %1. With Ana Ruiz, ana@example.com, "
                             "ben@example.com. Review before creating.")
                  .arg(said))
        << "the description and the account are left for the card";
}

} // namespace
