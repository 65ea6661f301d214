/*
 * Runs the mail thread view against two kinds of answers: a DevBackend with scripted replies,
 * reached through the live fetchers, and fixture fetchers that hand back a thread built in the
 * test. Most view tests show the widget, wait until its phase is no longer Loading, and then read
 * labels, rows and buttons by object name, looking at what is visible. The text and date rules are
 * also called directly, with boundary values. The last test covers the disclosure row, which
 * creates a view when expanded and drops it when collapsed.
 */
#include "ui/MailThreadView.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/MailThreadRoutes.h"
#include "tools/gallery/fixtures/DesignFixtures.h"
#include "ui/DesignTokens.h"
#include "ui/LineLimitedText.h"
#include "ui/MailRichBodyView.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

using devbackend::MailThreadScript;

// Gives the tests one common starting point, a gmail thread named "thread-1". The preview has a
// default because the fallback display shows it; pass std::nullopt to test a thread that comes
// without one.
MailThreadView::Options options(bool fullEmail, std::optional<QString> preview = QStringLiteral("The preview"))
{
    return {MailThreadProvider::gmail, QStringLiteral("thread-1"), std::nullopt,
            std::move(preview),        QColor(0x4B, 0x2F, 0xB8),   fullEmail};
}

// Success and failure both count as settled, so a caller still has to check which of them it got.
bool settled(const MailThreadView &view)
{
    return !std::holds_alternative<MailThreadView::Loading>(view.phase());
}

// The first widget is the one resized and shown, the second the one waited for, so a view could
// also sit inside a host. On a timeout the ASSERT leaves only this helper; the calling test
// carries on with its own checks.
void showAndSettle(QWidget &widget, MailThreadView &view)
{
    widget.resize(420, 600);
    widget.show();
    ASSERT_TRUE(QTest::qWaitFor([&view] { return settled(view); }, 5000));
    // The phase can change before the new rows have been laid out. One more round of events lets
    // pending layout requests run, so that positions and sizes read afterwards are current.
    QCoreApplication::processEvents();
}

// Collects the shown texts under one object name, whichever of the two widget classes displays
// them. Labels come first and line-limited texts after them, each in child order and not in screen
// order, so the order means something only where one class is used for that name.
QStringList texts(const QWidget &root, const char *objectName)
{
    QStringList out;
    for (const QLabel *label : root.findChildren<QLabel *>(QString::fromLatin1(objectName))) {
        // isVisibleTo() looks at the chain of parents up to root, so a label inside a hidden
        // container is left out even if it was never hidden itself.
        if (label->isVisibleTo(&root))
            out.append(label->text());
    }
    for (const LineLimitedText *lines : root.findChildren<LineLimitedText *>(QString::fromLatin1(objectName))) {
        if (lines->isVisibleTo(&root))
            out.append(lines->text());
    }
    return out;
}

QList<QWidget *> visibleRows(const QWidget &root, const char *objectName)
{
    QList<QWidget *> rows;
    for (QWidget *row : root.findChildren<QWidget *>(QString::fromLatin1(objectName))) {
        if (row->isVisibleTo(&root))
            rows.append(row);
    }
    // Child order need not match the screen, so rows are sorted from top to bottom and index 0 is
    // the topmost. y() is relative to the parent, which makes the order meaningful for rows that
    // share one.
    std::sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    return rows;
}

class MailThreadFromStandIn : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(backend.start()); }

    // Members are destroyed in reverse order, so the configuration override ends first and the
    // backend goes last, after everything that was set up to use it.
    devbackend::DevBackend backend;
    test::ScopedTokenProvider tokens;
    std::optional<test::ScopedAppConfig> config;
    void configure(QString base = {})
    {
        // The old override is ended before the new one begins, so two of them never overlap.
        config.reset();
        // Only a null base, the default argument, stands for the backend's own address. Any string
        // that is not null is used as given, which lets a test put in another value.
        config.emplace(
            QHash<QString, QString>{{AppConfig::ContactsApiBaseUrl, base.isNull() ? backend.baseUrl() : base}});
    }
};

TEST_F(MailThreadFromStandIn, LiveThreadListsPreviewsNewestFirstAndTheFullEmailOnRequest)
{
    configure();
    MailThreadView previews(options(false), MailThreadFetchers::live());
    showAndSettle(previews, previews);
    // The list follows the rows, newest message first. The second sender has no display name, so
    // its address stands in for one.
    EXPECT_EQ(texts(previews, "sender"),
              QStringList({QStringLiteral("Priya Raman"), QStringLiteral("lee@quillstead.test"),
                           QStringLiteral("Sam Okafor")}));
    EXPECT_EQ(visibleRows(previews, "previewRow").size(), 3);
    EXPECT_TRUE(visibleRows(previews, "fullEmailRow").isEmpty());
    EXPECT_TRUE(test::everyInteractiveWidgetIsNamed(&previews));

    MailThreadView full(options(true), MailThreadFetchers::live());
    showAndSettle(full, full);
    const auto fullRows = visibleRows(full, "fullEmailRow");
    // In full mode the three messages split into one full row and two previews; no message is
    // shown twice.
    ASSERT_EQ(fullRows.size(), 1);
    EXPECT_EQ(visibleRows(full, "previewRow").size(), 2);
    // A smaller y is higher up, so the full email stands above the first of the previews.
    EXPECT_LT(fullRows[0]->y(), visibleRows(full, "previewRow")[0]->y());
    EXPECT_EQ(texts(*fullRows[0], "headerLabel"),
              QStringList({QStringLiteral("From"), QStringLiteral("To"), QStringLiteral("Cc"), QStringLiteral("Date"),
                           QStringLiteral("Subject")}));
    // The search starts at the full row, which proves that the rich body belongs to that message
    // and not to a preview.
    auto *rich = fullRows[0]->findChild<MailRichBodyView *>();
    ASSERT_TRUE(rich);
    EXPECT_TRUE(rich->document()->toPlainText().contains(QStringLiteral("\u26A0")));
    EXPECT_TRUE(test::everyInteractiveWidgetIsNamed(&full));
}

TEST_F(MailThreadFromStandIn, FallbacksAndFailuresShowThePreviewAndTheReason)
{
    configure();
    struct Row
    {
        const char *name;
        std::vector<MailThreadScript> scripts;
        QString reason;
    };
    // The first row shows that the source decides: a reauth answer falls back even though messages
    // came with it. The last row depends on the token provider as well: no refresh result is set
    // in this test, so the 401 is not recovered and the reason is the sign-in one.
    const std::vector<Row> rows{
        {"reauth even with messages",
         {MailThreadScript::reauthRequired},
         QStringLiteral("Mail sign-in expired — reconnect the account in Integrations to view the thread.")},
        {"scope",
         {MailThreadScript::scopeNotGranted},
         QStringLiteral(
             "Mail access wasn't granted — reconnect the account with mail permissions to view the thread.")},
        {"live but empty", {MailThreadScript::liveEmpty}, QStringLiteral("The thread has no messages anymore.")},
        {"404", {MailThreadScript::notFound}, QStringLiteral("Thread not found — it may have been deleted.")},
        {"500",
         {MailThreadScript::serverError},
         QStringLiteral("Couldn't load the thread. The server had a problem — try again in a moment.")},
        {"401 then refused", {MailThreadScript::unauthorizedOnce}, QStringLiteral("Not signed in")},
    };
    for (const Row &row : rows) {
        // The answers are set before the view exists, because the view loads by itself once it is
        // created and shown.
        devbackend::scriptMailThreadAnswers(backend, row.scripts);
        MailThreadView view(options(false), MailThreadFetchers::live());
        showAndSettle(view, view);
        EXPECT_EQ(texts(view, "fallbackReason"), QStringList{row.reason}) << row.name;
        // In the failed rows' one error style, not the small grey mono of the meta lines.
        if (const auto *reason = view.findChild<QLabel *>(QStringLiteral("fallbackReason"))) {
            // These two checks are skipped when the reason is not a QLabel; the text check above
            // is what proves that it is shown.
            EXPECT_EQ(reason->font(), AppFont::geist(12)) << row.name;
            EXPECT_EQ(reason->palette().color(QPalette::WindowText), AppColor::dangerFg()) << row.name;
        }
        // The preview replaces the rows: a fallback shows exactly one preview text and no message
        // row at all.
        EXPECT_EQ(texts(view, "previewText"), QStringList{QStringLiteral("The preview")}) << row.name;
        EXPECT_TRUE(visibleRows(view, "previewRow").isEmpty()) << row.name;
    }
}

// A load that failed says to try again and offers the button that does; a thread that cannot be read
// at all offers none.
TEST_F(MailThreadFromStandIn, AFailedLoadOffersARetryThatLoadsTheThreadAgain)
{
    configure();
    // Only one failure is scripted. The first load uses it up, and the retry then gets the
    // backend's ordinary thread of three messages.
    devbackend::scriptMailThreadAnswers(backend, {MailThreadScript::serverError});
    MailThreadView view(options(false), MailThreadFetchers::live());
    showAndSettle(view, view);
    auto *retry = view.findChild<QPushButton *>(QStringLiteral("retryButton"));
    ASSERT_TRUE(retry);
    EXPECT_TRUE(retry->isVisibleTo(&view));
    EXPECT_TRUE(test::everyInteractiveWidgetIsNamed(&view));
    retry->click();
    // Waits for the rows and not for settled(): a failed load already counts as settled, so that
    // test could pass on the old state before the retry has done anything.
    ASSERT_TRUE(QTest::qWaitFor([&] { return visibleRows(view, "previewRow").size() == 3; }, 5000));

    devbackend::scriptMailThreadAnswers(backend, {MailThreadScript::notFound});
    MailThreadView gone(options(false), MailThreadFetchers::live());
    showAndSettle(gone, gone);
    const auto *none = gone.findChild<QPushButton *>(QStringLiteral("retryButton"));
    // Both forms are accepted, a button that was never created and one that exists but is hidden.
    EXPECT_TRUE(!none || !none->isVisibleTo(&gone));
}

TEST_F(MailThreadFromStandIn, A401IsRefreshedOnceAndTheThreadStillShows)
{
    configure();
    // One successful refresh and the token pair it yields. The backend answers 401 once, the
    // refresh succeeds, and the repeated request brings the thread.
    tokens.provider.refreshResults = {true};
    tokens.provider.refreshedTokens = {{QStringLiteral("id-2"), QStringLiteral("access-2")}};
    devbackend::scriptMailThreadAnswers(backend, {MailThreadScript::unauthorizedOnce});
    MailThreadView view(options(false), MailThreadFetchers::live());
    showAndSettle(view, view);
    EXPECT_EQ(visibleRows(view, "previewRow").size(), 3);
    // Exactly one forced refresh: the repeated request must not set off another.
    EXPECT_EQ(tokens.provider.forcedRefreshes, 1);
}

TEST_F(MailThreadFromStandIn, WithoutABaseUrlTheReasonIsNotConfiguredAndWithoutAPreviewOnlyTheReasonShows)
{
    // This argument is not null, so it takes the place of the backend's address.
    configure(QStringLiteral(""));
    MailThreadView view(options(false, std::nullopt), MailThreadFetchers::live());
    showAndSettle(view, view);
    EXPECT_EQ(
        texts(view, "fallbackReason"),
        QStringList{QStringLiteral(
            "Couldn't load the thread. Ondi isn't set up to reach its server yet — finish setup, then try again.")});
    EXPECT_TRUE(texts(view, "previewText").isEmpty());
    // The reason is found without any request, so nothing arrives at the backend.
    EXPECT_TRUE(backend.requests().empty());
}

TEST(MailThreadViewTest, ShowMoreExpandsOnlyItsOwnMessage)
{
    MailThreadFetchResult thread = fixtures::liveThread();
    // A long body is put in so that two messages offer a toggle. With a single toggle the test
    // could not tell expanding one message from expanding them all.
    thread.messages[2].body = fixtures::longBody();
    MailThreadView view(options(false), fixtures::answering(thread));
    showAndSettle(view, view);
    auto toggles = view.findChildren<QPushButton *>(QStringLiteral("toggle"));
    ASSERT_EQ(toggles.size(), 2);
    EXPECT_EQ(toggles[0]->text(), QStringLiteral("Show more"));
    const QString oldest = QStringLiteral("m-1");
    const QString middle = QStringLiteral("m-2");
    // Rows are newest first: m-2's toggle comes before m-1's.
    toggles[1]->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.isExpanded(oldest));
    EXPECT_FALSE(view.isExpanded(middle));
    // The buttons are looked up again, so the test does not depend on the old pointers surviving a
    // click that may rebuild rows. Only visible ones are then counted.
    toggles = view.findChildren<QPushButton *>(QStringLiteral("toggle"));
    QStringList labels;
    for (QPushButton *toggle : toggles) {
        if (toggle->isVisibleTo(&view))
            labels.append(toggle->text());
    }
    // Top to bottom: m-2 is still collapsed, m-1 is open.
    EXPECT_EQ(labels, QStringList({QStringLiteral("Show more"), QStringLiteral("Show less")}));
    for (QPushButton *toggle : toggles) {
        if (toggle->isVisibleTo(&view) && toggle->text() == u"Show less")
            toggle->click();
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.isExpanded(oldest));
}

// A thread the account itself keeps from being read offers the place that mends it, where the host
// gives one; other fallbacks, and a host without one, offer no such button.
TEST(MailThreadViewTest, AnAccountThatCannotReadTheThreadOffersItsReconnection)
{
    // Each row gives the source the answer names, whether its messages stay in, and whether the
    // account is what needs mending. The reauth row keeps its messages to show that the offer does
    // not depend on an empty thread.
    const struct
    {
        const char *source;
        bool keepMessages;
        bool offered;
    } rows[] = {
        {"reauth_required", true, true}, {"scope_not_granted", false, true},
        {"not_connected", false, true},  {"provider_unavailable", false, false},
        {"live", false, false},
    };
    for (const auto &row : rows) {
        // Each source runs with and without a host callback, since the button needs both:
        // "not_connected" shows it when hosted and hides it when not, while "provider_unavailable"
        // hides it in both cases.
        for (const bool hosted : {true, false}) {
            MailThreadFetchResult result = fixtures::liveThread();
            result.source = QString::fromLatin1(row.source);
            if (!row.keepMessages)
                result.messages.clear();
            MailThreadView::Options opened = options(false);
            // Differs from the gmail default in options(), so the callback check below can tell a
            // provider that was passed on from a fixed one.
            opened.provider = MailThreadProvider::outlook;
            // Declared before the view because the callback holds a reference to it; the list then
            // outlives the view that may call it.
            QList<MailThreadProvider> asked;
            if (hosted)
                opened.onReconnect = [&asked](MailThreadProvider provider) { asked.append(provider); };
            MailThreadView view(opened, fixtures::answering(result));
            showAndSettle(view, view);
            auto *button = view.findChild<QPushButton *>(QStringLiteral("reconnectButton"));
            const bool shown = button && button->isVisibleTo(&view);
            EXPECT_EQ(shown, row.offered && hosted) << row.source << " hosted " << hosted;
            if (!shown)
                continue;
            EXPECT_EQ(button->text(), QStringLiteral("Open Integrations"));
            EXPECT_TRUE(test::everyInteractiveWidgetIsNamed(&view));
            button->click();
            // Comparing the whole list also proves that one click asks once.
            EXPECT_EQ(asked, QList<MailThreadProvider>{MailThreadProvider::outlook}) << row.source;
        }
    }
    // The integration's id is not the provider's own name: gmail maps to "google" and outlook to
    // "microsoft".
    EXPECT_EQ(integrationId(MailThreadProvider::gmail), QStringLiteral("google"));
    EXPECT_EQ(integrationId(MailThreadProvider::outlook), QStringLiteral("microsoft"));
}

TEST(MailThreadViewTest, ToggleRuleAndCollapsedBodyIsFourLines)
{
    // Pairs on both sides of each limit: 280 characters or four lines offer no toggle, 281
    // characters or a fifth line do. The line rule works alone, as "1\n2\n3\n4\n5" has only 9
    // characters.
    const std::vector<std::pair<QString, bool>> rows{
        {QString(280, u'a'), false},
        {QString(281, u'a'), true},
        {QStringLiteral("1\n2\n3\n4"), false},
        {QStringLiteral("1\n2\n3\n4\n5"), true},
        {QString(), false},
    };
    for (const auto &[body, offered] : rows)
        EXPECT_EQ(MailThreadRules::offersToggle(body), offered) << body.size();

    MailThreadFetchResult thread = fixtures::liveThread();
    MailThreadView view(options(false), fixtures::answering(thread));
    showAndSettle(view, view);
    const auto bodies = view.findChildren<LineLimitedText *>(QStringLiteral("body"));
    const auto longOne = std::find_if(bodies.begin(), bodies.end(), [](LineLimitedText *text) {
        // The view shows bodies without surrounding white space, so the expected text has to be
        // trimmed as well before comparing.
        return text->text() == fixtures::longBody().trimmed();
    });
    // Must be an ASSERT: the lines below dereference the iterator.
    ASSERT_NE(longOne, bodies.end());
    EXPECT_EQ((*longOne)->maximumLines(), 4);
    // Four lines shown while the full text needs more at the same width: the body really is cut,
    // and does not just happen to be four lines long.
    EXPECT_EQ((*longOne)->shownLineCount((*longOne)->width()), 4);
    EXPECT_GT((*longOne)->lineCount((*longOne)->width()), 4);
}

TEST(MailThreadViewTest, EmptyBodiesUndatedMessagesAndAnEmptyRichBody)
{
    MailThreadFetchResult thread;
    thread.threadId = QStringLiteral("t");
    thread.source = QStringLiteral("live");
    MailThreadMessage message;
    message.messageId = QStringLiteral("only");
    // White space alone counts as no text, so both modes show "(no text)" in its place.
    message.body = QStringLiteral("  \n ");
    // A date that cannot be parsed is left out altogether: there is no date label in the preview
    // and no Date header in the full email, and the raw string is not shown.
    message.date = QStringLiteral("not a date");
    // The rich body is present but has no paragraphs. That counts as having none, so the full
    // email makes no rich view and uses the plain body.
    message.bodyRich = MailRichParagraphs{};
    thread.messages = {message};

    MailThreadView preview(options(false), fixtures::answering(thread));
    showAndSettle(preview, preview);
    EXPECT_TRUE(texts(preview, "date").isEmpty());
    EXPECT_EQ(texts(preview, "sender"), QStringList{QStringLiteral("Unknown sender")});
    EXPECT_TRUE(preview.findChildren<QPushButton *>(QStringLiteral("toggle")).isEmpty());
    const auto body = preview.findChild<LineLimitedText *>(QStringLiteral("body"));
    ASSERT_TRUE(body);
    EXPECT_EQ(body->text(), QStringLiteral("(no text)"));

    MailThreadView full(options(true), fixtures::answering(thread));
    showAndSettle(full, full);
    EXPECT_FALSE(full.findChild<MailRichBodyView *>());
    EXPECT_EQ(texts(full, "plainBody"), QStringList{QStringLiteral("(no text)")});
    EXPECT_FALSE(texts(full, "headerLabel").contains(QStringLiteral("Date")));
}

// The header row: the sender as wide as its name, the date after it; a name too long for the row is
// shortened so that the date still shows.
TEST(MailThreadViewTest, EverySenderShowsItsNameBeforeTheDate)
{
    MailThreadFetchResult thread = fixtures::liveThread();
    // Only this one sender is too long; the others keep ordinary names, so both cases are checked
    // in the same view.
    thread.messages[0].from = QStringLiteral("Maximiliana-Josefina Wolkenstein-Trostburg <max@quillstead.test>");
    for (const int width : {420, 200}) {
        MailThreadView view(options(false), fixtures::answering(thread));
        // Sized here and not through showAndSettle(), which would set the width to 420 in both
        // rounds.
        view.resize(width, 600);
        view.show();
        ASSERT_TRUE(QTest::qWaitFor([&view] { return settled(view); }, 5000));
        QCoreApplication::processEvents();
        const QList<QWidget *> rows = visibleRows(view, "previewRow");
        ASSERT_EQ(rows.size(), thread.messages.size()) << width;
        for (QWidget *row : rows) {
            auto *sender = row->findChild<QWidget *>(QStringLiteral("sender"));
            ASSERT_TRUE(sender) << width;
            const std::string name = texts(*row, "sender").value(0).toStdString();
            EXPECT_GT(sender->height(), 0) << width << " " << name;
            EXPECT_GT(sender->width(), 0) << width << " " << name;
            if (auto *date = row->findChild<QWidget *>(QStringLiteral("date"))) {
                // right() is the last pixel inside a rectangle: a sender at 0 with width 100 ends
                // at 99, and a date starting at 100 passes. The strict comparison therefore means
                // no overlap.
                EXPECT_LT(sender->geometry().right(), date->x()) << width << " " << name;
                EXPECT_LE(date->geometry().right(), row->contentsRect().right()) << width << " " << name;
            }
            // A sender narrower than its size hint is acceptable only if it is a LineLimitedText
            // that reports being cut. Any other widget would lose the end of the name without a
            // sign of it.
            const bool whole = sender->width() >= sender->sizeHint().width();
            auto *shortened = qobject_cast<LineLimitedText *>(sender);
            EXPECT_TRUE(whole || (shortened && shortened->isCut()))
                << width << " " << name << ": cut without an ellipsis";
            // At 420 only the long name may be shortened; at 200 any name may be.
            if (width == 420 && !name.starts_with("Maximiliana")) {
                EXPECT_TRUE(whole) << name;
            }
        }
    }
}

TEST(MailThreadViewTest, ALateAnswerForAnEarlierThreadIsDropped)
{
    // The first thread's answer never comes; the second answers at once.
    int calls = 0;
    MailThreadFetcher fetcher = [&calls](MailThreadProvider provider, QString id, std::optional<QString> account) {
        // Counts every load, including the one that stays open, so the total shows that both ids
        // were really asked for.
        ++calls;
        if (id == u"thread-1")
            return fixtures::neverAnswering()(provider, id, account);
        MailThreadFetchResult result = fixtures::liveThread();
        result.threadId = id;
        return fixtures::answering(result)(provider, id, account);
    };
    MailThreadView view(options(false), fetcher);
    view.show();
    // Lets the first load start before the id changes; the count of 2 at the end depends on it. As
    // that load stays open, only the second can take the view out of Loading.
    QCoreApplication::processEvents();
    view.setThreadId(QStringLiteral("thread-2"));
    ASSERT_TRUE(QTest::qWaitFor([&view] { return settled(view); }, 2000));
    // std::get throws if the phase is anything but Loaded, so a failed load cannot pass here.
    EXPECT_EQ(std::get<MailThreadView::Loaded>(view.phase()).result.threadId, QStringLiteral("thread-2"));
    EXPECT_EQ(calls, 2);
}

// The header shows addresses as a person writes them, never the quoting of the mail's header.
TEST(MailThreadViewTest, AddressesReadWithoutTheirQuoting)
{
    struct Row
    {
        const char *header;
        const char *shown;
    };
    const Row rows[] = {
        {R"("Priya Raman" <priya@x.test>)", "Priya Raman (priya@x.test)"},
        {R"("Raman, Priya" <priya@x.test>, "Lee" <lee@x.test>)", "Raman, Priya (priya@x.test), Lee (lee@x.test)"},
        {R"("Sam \"the boss\" Okafor"<sam@x.test>)", R"(Sam "the boss" Okafor (sam@x.test))"},
        {"Sam Okafor <sam@x.test>, lee@x.test", "Sam Okafor (sam@x.test), lee@x.test"},
        {"<a@x.test>", "a@x.test"},
        {R"("A@x.test" <a@x.test>)", "a@x.test"},
        {R"("unclosed <a@x.test>)", R"("unclosed <a@x.test>)"},
        {"", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.header);
        EXPECT_EQ(MailThreadRules::readableMailboxes(QString::fromUtf8(row.header)), QString::fromUtf8(row.shown));
    }
}

TEST(MailThreadViewTest, RelativeDayWords)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // A fixed now keeps the test independent of the clock. Day words go by calendar date and not
    // by elapsed hours: 3 March 9:05 lies almost 33 hours back and is still "Yesterday". Only the
    // beginning of the text is compared, which leaves the time's format out of it.
    const QDateTime now(QDate(2026, 3, 4), QTime(18, 0));
    EXPECT_TRUE(
        MailThreadRules::shortDate(QDateTime(QDate(2026, 3, 4), QTime(9, 5)), now, english).startsWith(u"Today at"));
    EXPECT_TRUE(MailThreadRules::shortDate(QDateTime(QDate(2026, 3, 3), QTime(9, 5)), now, english)
                    .startsWith(u"Yesterday at"));
    // Twelve days back there is no day word any more, and the short form equals the header form
    // exactly.
    EXPECT_EQ(MailThreadRules::shortDate(QDateTime(QDate(2026, 2, 20), QTime(9, 5)), now, english),
              MailThreadRules::headerDate(QDateTime(QDate(2026, 2, 20), QTime(9, 5)), english));
    EXPECT_TRUE(
        MailThreadRules::headerDate(QDateTime(QDate(2026, 2, 20), QTime(9, 5)), english).startsWith(u"Feb 20, 2026"));
}

// The header date is the cards' one style: in the C locale too, month first and a 12-hour clock.
TEST(MailThreadViewTest, HeaderDateIsTheCardsStyle)
{
    // The British locale keeps its own habits, day first and a 24-hour clock, so the month-first
    // form is not forced on every locale.
    const struct
    {
        QLocale locale;
        const char *shown;
    } rows[] = {
        {QLocale::c(), "Feb 20, 2026, 9:05 AM"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "20 Feb 2026, 09:05"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.locale.name().toStdString());
        EXPECT_EQ(MailThreadRules::headerDate(QDateTime(QDate(2026, 2, 20), QTime(9, 5)), row.locale),
                  QString::fromUtf8(row.shown));
    }
}

TEST(MailThreadDisclosureRowTest, ExpandingFetchesAnewAndCollapsingDiscards)
{
    int calls = 0;
    MailThreadFetcher fetcher = [&calls](MailThreadProvider provider, QString id, std::optional<QString> account) {
        ++calls;
        return fixtures::answering(fixtures::liveThread())(provider, id, account);
    };
    MailThreadDisclosureRow row(options(true), fetcher);
    row.show();
    // Nothing is created before the first expansion, so a collapsed row costs no fetch.
    EXPECT_FALSE(row.threadView());
    EXPECT_EQ(row.toggleButton()->text(), QStringLiteral("Show thread"));
    EXPECT_TRUE(test::everyInteractiveWidgetIsNamed(&row));

    row.toggleButton()->click();
    ASSERT_TRUE(row.threadView());
    // The row was given options with fullEmail set and still opens its thread with previews only.
    EXPECT_FALSE(row.threadView()->options().fullEmail);
    EXPECT_EQ(row.toggleButton()->text(), QStringLiteral("Hide thread"));
    ASSERT_TRUE(QTest::qWaitFor([&row] { return settled(*row.threadView()); }, 2000));

    row.toggleButton()->click();
    EXPECT_FALSE(row.threadView());
    row.toggleButton()->click();
    ASSERT_TRUE(row.threadView());
    // The new view starts in Loading although the earlier one had finished, so no result is
    // carried over from it.
    EXPECT_TRUE(std::holds_alternative<MailThreadView::Loading>(row.threadView()->phase()));
    ASSERT_TRUE(QTest::qWaitFor([&row] { return settled(*row.threadView()); }, 2000));
    // One fetch for each of the two expansions; building the row and collapsing it add none.
    EXPECT_EQ(calls, 2);
}

} // namespace
} // namespace quillstead
