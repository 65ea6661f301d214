/*
 * Checks the feedback sheet on two levels: its wording functions against tables of expected texts,
 * and the dialog itself through its fields, buttons and keys while a local backend answers.
 * SheetRun holds what the dialog tests share: backend, sign-in, hand-moved clock and sheet. A note
 * takes the sheet from idle through submitting to sent or failed. The request finishes on the
 * event loop, so a test pumps events until the status settles before it reads texts, focus or
 * recorded requests. Backend answers have to be scripted before send() is called.
 */
#include "app/Main/Sidebar/FeedbackSheet.h"
#include "app/Main/Design/PlainTextButton.h"
#include "app/Services/Desktop/MainWindowOpener.h"
#include "app/Services/Diagnostics/SupportLinks.h"
#include "core/Services/Async/Async.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/FakeSignInAccess.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScopedContactsBackend.h"
#include "tests/support/TempFixtures.h"
#include "tools/devbackend/DiagnosticsRoutes.h"

#include "ui/Announcer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;
using Status = FeedbackSheet::Status;

namespace {

TEST(FeedbackSheetCopy, LimitsHintsAndFailureTexts)
{
    // A hint of nullopt means that nothing is said about length, which is a different result from
    // an empty text.
    struct Row
    {
        const char *name;
        QString summary, message;
        std::optional<QString> hint;
    };
    // Both limits are inclusive and count trimmed text: the padded summary has 202 raw characters
    // but 200 after trimming, so it passes. In the "summary over" row both texts are too long, and
    // the summary's hint wins because one hint is returned at a time.
    const Row rows[] = {
        {"within the limits", QString(200, u'a'), QString(8000, u'b'), std::nullopt},
        {"padding is not counted", QStringLiteral(" ") + QString(200, u'a') + QStringLiteral("\n"), QStringLiteral("b"),
         std::nullopt},
        {"summary over", QString(201, u'a'), QString(9000, u'b'),
         QStringLiteral("Summary is too long — keep it under 200 characters.")},
        {"message over", QStringLiteral("a"), QString(8001, u'b'),
         QStringLiteral("Message is too long — keep it under 8000 characters.")},
        {"blank texts give no hint", QStringLiteral("  "), QString(), std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(FeedbackSheetCopy::lengthHint(row.summary, row.message), row.hint) << row.name;

    using Kind = FeedbackClient::SubmitError::Kind;
    // The factory fills in a complete error from the status, then the kind is overwritten, so a
    // row can pair a kind such as transport with a status of 0.
    const auto error = [](Kind kind, int status) {
        FeedbackClient::SubmitError e = FeedbackClient::SubmitError::http(status, {});
        e.kind = kind;
        return e;
    };
    // The lead sentence stands alone unless the status has an explanation of its own. 503 and 422
    // add a second sentence; -1 and 0 add nothing even though their kind is http. Being signed out
    // replaces the lead altogether, because trying again would not help there.
    const struct
    {
        const char *name;
        FeedbackClient::SubmitError error;
        const char *text;
    } failures[] = {
        {"signed out", error(Kind::notSignedIn, 0), "You're signed out — sign in to send from the app."},
        {"a status", error(Kind::http, 503),
         "Couldn't send your note. The server isn't available right now — try again in a moment."},
        {"refused", error(Kind::http, 422),
         "Couldn't send your note. The server didn't accept the request — check the details and try again."},
        {"no response", error(Kind::http, -1), "Couldn't send your note."},
        {"body not made", error(Kind::http, 0), "Couldn't send your note."},
        {"not configured", error(Kind::notConfigured, 0), "Couldn't send your note."},
        {"transport", error(Kind::transport, 0), "Couldn't send your note."},
    };
    // The expected texts contain long dashes, so they are read as UTF-8. The table of kinds below
    // is plain ASCII and can use QLatin1String.
    for (const auto &row : failures)
        EXPECT_EQ(FeedbackSheetCopy::failureCopy(row.error), QString::fromUtf8(row.text)) << row.name;

    const struct
    {
        FeedbackKind kind;
        const char *title, *summary, *message;
    } kinds[] = {
        {FeedbackKind::bug, "Bug", "What went wrong?", "What happened, and what did you expect instead?"},
        {FeedbackKind::feature, "Idea", "What would make Ondi better?", "Tell us a bit about how you'd use it."},
        {FeedbackKind::question, "Question", "What do you want to know?", "Any details that help us answer."},
    };
    for (const auto &row : kinds) {
        EXPECT_EQ(FeedbackSheetCopy::kindTitle(row.kind), QLatin1String(row.title));
        EXPECT_EQ(FeedbackSheetCopy::summaryPlaceholder(row.kind), QLatin1String(row.summary));
        EXPECT_EQ(FeedbackSheetCopy::messagePlaceholder(row.kind), QLatin1String(row.message));
    }
}

TEST(FeedbackSheetCopy, TheSupportMailCarriesSubjectAndDiagnosticFooter)
{
    ScopedContactsBackend contacts;
    const std::optional<QUrl> url = SupportLinks::supportMailtoURL(QStringLiteral("support@example.com"));
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url->path(), QStringLiteral("support@example.com"));
    const QUrlQuery query(*url);
    // FullyDecoded turns the percent escapes of the link back into spaces, line breaks and dashes,
    // so the values compare with plain text.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Ondi support"));
    // Just the start of the body is compared: what follows "OS: " depends on the machine running
    // the test.
    EXPECT_TRUE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded)
                    .startsWith(QStringLiteral("\n\n—\nApp: Ondi 1.4.2 (318)\nOS: ")));
    EXPECT_FALSE(FeedbackSheetCopy::footnote.contains(QStringLiteral("mac"), Qt::CaseInsensitive));
}

const QString support = QStringLiteral("support@example.com");

// One sheet with everything it depends on, shown on construction and wound down on destruction.
// Each test, and each table row that needs a fresh form, makes its own.
struct SheetRun
{
    explicit SheetRun(bool signedIn = true, const std::optional<QString> &address = support)
        : sheet(signedIn, address, nullptr, {}, &clock)
    {
        signIn.email = QStringLiteral("ada@example.com");
        sheet.show();
    }
    // This body runs while the members still exist, so the clock can still wake the sheet and
    // detached work can still reach the backend. Ten seconds is well past the 1.6 s of a copy
    // confirmation, which ends that wait before the tasks are counted.
    ~SheetRun()
    {
        clock.advance(std::chrono::seconds(10)); // ends a copy confirmation still waiting
        processEventsUntil([] { return detachedTasksRunning() == 0; }, 2000);
    }
    // Both setters replace the previous text and emit the fields' change signals, so the sheet
    // works out its hint, red mark and Send state just as it does for typing.
    void type(const QString &summary, const QString &message)
    {
        sheet.summaryField()->setText(summary);
        sheet.messageField()->setPlainText(message);
    }
    // The label has to exist, since the result of the search is used unchecked. Ask shown() first
    // where a widget may be absent.
    QString text(const char *name) const { return sheet.findChild<QLabel *>(QLatin1String(name))->text(); }
    bool shown(const char *name) const
    {
        // A widget that was not built counts as not shown, the same as a hidden one. isVisibleTo()
        // looks at visibility relative to the sheet, so the answer does not depend on whether the
        // sheet itself is on screen.
        const QWidget *widget = sheet.findChild<QWidget *>(QLatin1String(name));
        return widget && widget->isVisibleTo(&sheet);
    }
    QScrollArea *scroll() const { return sheet.findChild<QScrollArea *>(QStringLiteral("feedbackScroll")); }
    // Wholly inside the part of the sheet's scroll that is on screen.
    bool inView(const char *name) const
    {
        const QWidget *widget = sheet.findChild<QWidget *>(QLatin1String(name));
        const QWidget *viewport = scroll()->viewport();
        // Mapping into the viewport takes the scroll position into account: a widget scrolled past
        // the top gets a negative y and fails the containment check below.
        const QRect placed(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
        return shown(name) && viewport->rect().contains(placed);
    }

    // The order matters. The sheet receives the address of the clock when it is built, and members
    // are destroyed in reverse, so the sheet has to come last to be gone before the clock, the
    // sign-in and the backend.
    ScopedContactsBackend contacts;
    FakeSignInAccess signIn;
    ManualClock clock;
    FeedbackSheet sheet;
};

TEST(FeedbackSheet, ANoteReachesTheBackendAndDoneCloses)
{
    SheetRun run;
    EXPECT_EQ(run.sheet.size(), QSize(FeedbackSheet::sheetWidth, FeedbackSheet::sheetHeight));
    EXPECT_TRUE(everyInteractiveWidgetIsNamed(&run.sheet));
    EXPECT_FALSE(run.sheet.sendButton()->isEnabled()) << "blank texts";
    run.sheet.findChild<QAbstractButton *>(QStringLiteral("feedbackKind.question"))->click();
    EXPECT_EQ(run.sheet.summaryField()->placeholderText(), QStringLiteral("What do you want to know?"));
    run.type(QStringLiteral("  How do helpers run?  "), QStringLiteral("\nEvery morning?\n"));
    ASSERT_TRUE(run.sheet.sendButton()->isEnabled());
    // Qt gives keyboard focus to widgets of the active window, so without this the focus checks
    // below would have nothing to look at.
    QApplication::setActiveWindow(&run.sheet);
    run.sheet.messageField()->setFocus();
    // A plain Return in a multi-line field starts a new line, which is why sending from the
    // keyboard needs Ctrl. The status is read right after the key press without pumping events, so
    // the sheet has to enter submitting within the key handler.
    QTest::keyClick(run.sheet.messageField(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(run.sheet.status(), Status::submitting);
    EXPECT_FALSE(run.sheet.summaryField()->isEnabled());
    EXPECT_EQ(run.sheet.sendButton()->text(), QStringLiteral("Sending…"));
    // Disabling a focused field makes Qt move the focus along the tab chain. The sheet has to
    // place it on Send itself, or it would land on whichever control comes next.
    EXPECT_EQ(QApplication::focusWidget(), run.sheet.sendButton()) << "the focus waits on Send, not on Close";
    ASSERT_TRUE(processEventsUntil([&] { return run.sheet.status() == Status::sent; }));
    EXPECT_EQ(QApplication::focusWidget(), run.sheet.doneButton()) << "the form went: the focus is on Done";
    EXPECT_TRUE(
        run.sheet.doneButton()->accessibleDescription().startsWith(QStringLiteral("Thanks — it's on its way.")));
    const auto seen = run.contacts.backend.requests();
    // Exactly one request: the shortcut must not send the note twice. The fields compared below
    // also show that the padding typed around both texts was trimmed before sending.
    ASSERT_EQ(seen.size(), 1u);
    const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(seen[0].body)).object();
    EXPECT_EQ(body.value("kind"), QStringLiteral("question"));
    EXPECT_EQ(body.value("title"), QStringLiteral("How do helpers run?"));
    EXPECT_EQ(body.value("message"), QStringLiteral("Every morning?"));
    EXPECT_TRUE(run.shown("feedbackSent"));
    EXPECT_FALSE(run.shown("feedbackForm"));
    // The scroll range is recalculated when the layout runs, which happens on the event loop after
    // the form is swapped for the thank-you.
    ASSERT_TRUE(processEventsUntil([&] { return run.scroll()->verticalScrollBar()->maximum() == 0; }))
        << "the short thank-you fits without scrolling";

    // The key goes to the dialog and not to the Done button, so this covers Return as the dialog's
    // default action.
    QTest::keyClick(&run.sheet, Qt::Key_Return);
    EXPECT_FALSE(run.sheet.isVisible()) << "Return is Done once sent";
    EXPECT_EQ(run.sheet.result(), QDialog::Accepted);
}

TEST(FeedbackSheet, FailuresKeepTheTextsAndOfferTheMail)
{
    struct Row
    {
        const char *name;
        // Answers are used up in order, one for each request to the path. With a single entry the
        // first send fails and the retry gets the backend's normal answer.
        std::vector<int> scripted;
        QString failure;
    };
    // The dropped connection expects the same sentence as 503: the status in the response head
    // decides the wording even though the body never arrives.
    const Row rows[] = {
        {"refused with 500",
         {500},
         QStringLiteral("Couldn't send your note. The server had a problem — try again in a moment.")},
        {"not found",
         {404},
         QStringLiteral("Couldn't send your note. The server couldn't find it — it may have been deleted.")},
        {"unavailable",
         {503},
         QStringLiteral("Couldn't send your note. The server isn't available right now — try again in a moment.")},
        {"a 502 head, then the connection drops",
         {devbackend::droppedDiagnosticsAnswer},
         QStringLiteral("Couldn't send your note. The server isn't available right now — try again in a moment.")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SheetRun run;
        devbackend::scriptDiagnosticsAnswers(run.contacts.backend, "/v1/feedback", row.scripted);
        run.type(QStringLiteral("Crash"), QStringLiteral("It crashed."));
        QApplication::setActiveWindow(&run.sheet);
        // The focus is put on Send beforehand, so the check after the failure shows that disabling
        // and enabling the form has brought it back there.
        run.sheet.sendButton()->setFocus();
        run.sheet.send();
        ASSERT_TRUE(processEventsUntil([&] { return run.sheet.status() == Status::failed; }));
        EXPECT_EQ(run.sheet.failureText(), row.failure);
        // Said, with the focus left on Send to try again.
        EXPECT_EQ(QApplication::focusWidget(), run.sheet.sendButton());
        // The announcer gathers for a moment before it speaks, so its last announcement is read
        // once the gathering is over.
        ASSERT_TRUE(processEventsUntil([&] { return !run.sheet.announcer().isGathering(); }));
        EXPECT_EQ(run.sheet.announcer().lastAnnouncement(), row.failure);
        EXPECT_TRUE(run.shown("feedbackFailure"));
        // Under the fold the failed form would look like the untouched one.
        EXPECT_TRUE(processEventsUntil([&] { return run.inView("feedbackFailure") && run.inView("feedbackSend"); }));
        EXPECT_EQ(run.text("feedbackFailureText"), row.failure);
        EXPECT_EQ(run.sheet.summaryField()->text(), QStringLiteral("Crash"));
        EXPECT_TRUE(run.sheet.sendButton()->isEnabled()) << "a retry is offered";

        // The retry removes the banner while it runs and lands.
        run.sheet.send();
        // No events are processed between send() and this check, so the old banner has to be
        // hidden inside send() and not when the answer arrives.
        EXPECT_FALSE(run.shown("feedbackFailure"));
        ASSERT_TRUE(processEventsUntil([&] { return run.sheet.status() == Status::sent; }));
    }
}

TEST(FeedbackSheet, OverlongTextsTurnRedAndBlockSending)
{
    SheetRun run;
    run.type(QString(201, u'a'), QStringLiteral("fine"));
    EXPECT_TRUE(run.sheet.summaryField()->property("over").toBool());
    EXPECT_EQ(run.text("feedbackFootnote"), QStringLiteral("Summary is too long — keep it under 200 characters."));
    EXPECT_FALSE(run.sheet.sendButton()->isEnabled());
    // Calling send() directly goes around the disabled button, so the length check has to exist in
    // send() as well.
    run.sheet.send();
    EXPECT_EQ(run.sheet.status(), Status::idle);

    // Over by its raw length only: red at once, no hint, sendable.
    run.type(QString(200, u'a') + QStringLiteral("  "), QStringLiteral("fine"));
    // 200 letters and two spaces make 202 raw characters and 200 trimmed ones. The red mark
    // follows the first number, the hint and Send the second.
    EXPECT_TRUE(run.sheet.summaryField()->property("over").toBool());
    EXPECT_EQ(run.text("feedbackFootnote"), FeedbackSheetCopy::footnote);
    EXPECT_TRUE(run.sheet.sendButton()->isEnabled());
}

TEST(FeedbackSheet, CopyConfirmsForAWhileWithoutBeingExtended)
{
    SheetRun run;
    // The clipboard is shared by the whole process and may still hold the address from an earlier
    // test.
    QApplication::clipboard()->clear();
    auto *copy = run.sheet.findChild<PlainTextButton *>(QStringLiteral("feedbackCopyEmail"));
    copy->click();
    EXPECT_EQ(QApplication::clipboard()->text(), support);
    EXPECT_EQ(copy->text(), QStringLiteral("Copied"));
    // The first copy is made at 0 ms and the second at 1000 ms. After 600 ms more the clock stands
    // at 1600, the end of the first confirmation. Had the second click restarted it, it would last
    // until 2600 and the wait below would run out.
    run.clock.advance(std::chrono::milliseconds(1000));
    copy->click();
    run.clock.advance(std::chrono::milliseconds(600));
    ASSERT_TRUE(processEventsUntil([&] { return !run.sheet.copiedTarget().has_value(); }));
    EXPECT_EQ(copy->text(), QStringLiteral("Copy")) << "the first copy's 1.6 s ends it";
}

// The note card's content sits inside its padding, never on its border: signed out or in.
TEST(FeedbackSheet, TheNoteCardsContentKeepsItsPadding)
{
    for (const bool signedIn : {false, true}) {
        SheetRun run(signedIn);
        // Positions are valid once the layout has run, so pending events are handled before
        // anything is measured.
        QApplication::processEvents();
        const QWidget *card = run.sheet.findChild<QWidget *>(QStringLiteral("feedbackNoteCard"));
        ASSERT_NE(card, nullptr);
        const QWidget *page
            = run.sheet.findChild<QWidget *>(QLatin1String(signedIn ? "feedbackForm" : "feedbackSignedOut"));
        ASSERT_NE(page, nullptr);
        const QRect placed(page->mapTo(card, QPoint()), page->size());
        EXPECT_EQ(placed.left(), 18) << signedIn;
        EXPECT_EQ(placed.top(), 18) << signedIn;
        // QRect::right() is the last column inside the rectangle, hence the extra 1. With a card
        // 400 wide and a page ending at column 381, 400 - 1 - 381 gives 18.
        EXPECT_EQ(card->width() - 1 - placed.right(), 18) << signedIn;
    }
}

TEST(FeedbackSheet, SignedOutOffersMailButNoForm)
{
    SheetRun run(false);
    EXPECT_TRUE(run.shown("feedbackSignedOut"));
    // The form is not built at all when signed out, as opposed to being hidden, so code that runs
    // in this state cannot count on the form being there.
    EXPECT_FALSE(run.sheet.findChild<QWidget *>(QStringLiteral("feedbackForm")));
    EXPECT_TRUE(run.shown("feedbackCopyEmail"));
    EXPECT_TRUE(everyInteractiveWidgetIsNamed(&run.sheet));
    QTest::keyClick(&run.sheet, Qt::Key_Escape);
    EXPECT_FALSE(run.sheet.isVisible());
}

// The signed-out notice is a way on, not only a sentence: its Sign in closes the sheet and brings the
// window (at sign-in) forward, with or without a support address.
TEST(FeedbackSheet, SignedOutOffersSignIn)
{
    for (const std::optional<QString> &address : {std::optional<QString>(support), std::optional<QString>()}) {
        SheetRun run(false, address);
        int broughtForward = 0;
        MainWindowOpener::setWindowSource([] { return QList<QWidget *>(); });
        MainWindowOpener::setBringToFront([&] { ++broughtForward; });
        auto *signIn = run.sheet.findChild<QAbstractButton *>(QStringLiteral("feedbackSignIn"));
        ASSERT_NE(signIn, nullptr) << address.has_value();
        ASSERT_TRUE(signIn->isVisibleTo(&run.sheet)) << address.has_value();
        signIn->click();
        EXPECT_FALSE(run.sheet.isVisible()) << address.has_value();
        EXPECT_EQ(broughtForward, 1) << address.has_value();
        // The hook holds a reference to a counter that ends with this loop pass, so it has to be
        // taken out before the next pass or test can call it.
        MainWindowOpener::setBringToFront({});
        MainWindowOpener::setWindowSource({});
    }
}

// Without a support address nothing offers mail, and the sentences that would name it stop before it.
TEST(FeedbackSheet, MailIsOfferedOnlyWithAnAddress)
{
    const struct
    {
        const char *name;
        std::optional<QString> address;
        QString signedOut;
    } rows[] = {
        {"with an address", support, QStringLiteral("Sign in to send from the app — or email us anytime.")},
        {"without one", std::nullopt, QStringLiteral("Sign in to send from the app.")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        {
            // The inner scope ends the signed-out run before the signed-in one is built, so two
            // scoped backends do not exist at the same time.
            SheetRun run(false, row.address);
            EXPECT_EQ(run.text("feedbackSignedOutText"), row.signedOut);
            EXPECT_EQ(run.shown("feedbackEmailTile"), row.address.has_value());
            EXPECT_EQ(run.shown("feedbackOpenMail"), row.address.has_value());
            // The help centre does not depend on the support address and is offered in both rows.
            EXPECT_TRUE(run.shown("feedbackHelpCenter"));
            EXPECT_TRUE(everyInteractiveWidgetIsNamed(&run.sheet));
            if (row.address) {
                EXPECT_EQ(run.text("feedbackEmailAddress"), *row.address);
            }
        }
        SheetRun run(true, row.address);
        // The address is also named in the failure banner, so the send is made to fail to bring
        // that banner up.
        devbackend::scriptDiagnosticsAnswers(run.contacts.backend, "/v1/feedback", {500});
        run.type(QStringLiteral("Crash"), QStringLiteral("It crashed."));
        run.sheet.send();
        ASSERT_TRUE(processEventsUntil([&] { return run.sheet.status() == Status::failed; }));
        EXPECT_TRUE(run.shown("feedbackFailureText"));
        EXPECT_EQ(run.shown("feedbackFailureEmail"), row.address.has_value());
        EXPECT_EQ(run.shown("feedbackFailureCopy"), row.address.has_value());
        if (row.address) {
            EXPECT_EQ(run.text("feedbackFailureEmail"), QStringLiteral("You can also email us at ") + *row.address);
        }
        run.sheet.copyEmail(FeedbackSheet::CopyTarget::failure); // harmless without an address
    }
}

} // namespace
