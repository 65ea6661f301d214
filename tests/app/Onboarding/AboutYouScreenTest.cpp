/*
 * Exercises the about-you form by typing and clicking in a shown screen while the test decides
 * when and how each save is answered. Saves records the request bodies and hands out pending
 * answers; Screen puts a coordinator at the about-you step and builds the form on those services.
 * A test acts, inspects the body, completes the answer by index and then runs the event loop
 * before it looks at the step or the widgets. Saves has to be declared before Screen, because the
 * services point back into it.
 */
#include "app/Onboarding/AboutYouScreen.h"

#include "app/Onboarding/OnboardingChrome.h"
#include "core/Services/Async/Completion.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>

using namespace quillstead;
using Step = OnboardingCoordinator::Step;

namespace {

// The completion is taken by value, so the suspended coroutine keeps its own copy in its frame.
// Completing the one stored in Saves::answers must still resume it, which means copies have to
// share one state.
QCoro::Task<std::optional<int>> held(Completion<std::optional<int>> answer)
{
    co_return co_await answer.wait();
}

// Saves whose answers the test gives, with the bodies they carried.
struct Saves
{
    // bodies and answers grow together in one call, so answers[i] settles the request whose body
    // is bodies[i].
    QList<QJsonObject> bodies;
    std::deque<Completion<std::optional<int>>> answers;
    // This and firstName are read through callbacks, so a test sets them before it builds the
    // Screen, whose constructor already shows the form.
    bool onboardedBefore = false;
    std::optional<QString> firstName;

    // The callbacks capture this and need the Saves object to outlive the screen that holds them.
    AboutYouServices services()
    {
        return {[this](QJsonObject body) {
                    bodies.append(body);
                    answers.emplace_back();
                    return held(answers.back());
                },
                [this] { return onboardedBefore; }, [this] { return firstName; }};
    }
    // Indexes count from zero in the order the saves were sent; nullopt stands for a request that
    // got no answer at all. The screen reacts once the event loop has run, so callers follow this
    // with settle().
    void answer(qsizetype index, std::optional<int> status) { answers[size_t(index)].complete(status); }
    // Nothing is left waiting: an unanswered save ends as no answer.
    ~Saves()
    {
        // This loop also reaches saves that a test has already answered, so a second complete() on
        // one of them has to be tolerated.
        for (const auto &pending : answers)
            pending.complete(std::nullopt);
    }
};

// Makes several passes because handling one event can queue another, for example when a resumed
// save goes on to update the screen. It handles what is pending and does not wait for timers that
// are not yet due.
void settle()
{
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
}

// At about-you, signed in, shown.
struct Screen
{
    // The step is set before the form is built and shown, since the first appearance may itself
    // move the coordinator on.
    explicit Screen(Saves &saves)
        : onboarding([] { return true; })
    {
        onboarding.jump(Step::aboutYou);
        screen = std::make_unique<AboutYouScreen>(onboarding, saves.services());
        screen->resize(1000, 760);
        screen->show();
        settle();
    }

    // Looks up a descendant by object name, hidden ones included. The index tells repeated widgets
    // apart, such as the link inputs; past the end the result is null, which callers check.
    template <typename T>
    T *find(const char *name, int index = 0) const
    {
        const QList<T *> all = screen->findChildren<T *>(QLatin1String(name));
        return index < all.size() ? all[index] : nullptr;
    }
    // Selecting everything first makes the typed text replace the old value. Keys are sent one by
    // one, so the form handles each edit as it would from a person. A failed ASSERT leaves this
    // helper but not the calling test.
    void type(const char *name, const QString &text, int index = 0) const
    {
        QLineEdit *edit = find<QLineEdit>(name, index);
        ASSERT_NE(edit, nullptr) << name;
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    void click(const char *name) const
    {
        auto *button = find<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name;
        button->click();
        settle();
    }
    // A widget that does not exist counts as not showing, so an expectation of false holds whether
    // the form hides the widget or has not created it.
    bool showing(const char *name, int index = 0) const
    {
        QWidget *widget = find<QWidget>(name, index);
        return widget && widget->isVisible();
    }

    // Declared before the screen so that it is destroyed after it: the screen is built on a
    // reference to this coordinator.
    OnboardingCoordinator onboarding;
    std::unique_ptr<AboutYouScreen> screen;
};

} // namespace

// Follows one save from a bad field to acceptance. The step may change only after the answer
// arrives, so the saving state is checked between the request and its answer.
TEST(AboutYouScreen, ContinueSendsTheCollapsedProfileAndMovesOnOnlyWhenAccepted)
{
    Saves saves;
    Screen s(saves);
    EXPECT_FALSE(s.showing("companyRow"));
    EXPECT_FALSE(s.showing("linksField"));
    EXPECT_EQ(s.find<QLabel>("aboutCounter")->text(), QStringLiteral("0/280"));

    // Outer spaces are trimmed and inner runs collapse to one, so this is sent as "Ada Lovelace".
    s.type("firstNameInput", QStringLiteral("  Ada   Lovelace "));
    s.click("usage-work");
    EXPECT_TRUE(s.showing("companyRow"));
    EXPECT_TRUE(s.showing("linksField"));
    s.type("companyInput", QStringLiteral("Analytical Engines"));
    // A bare word has no dot-separated domain and is refused; "engines.example" below is accepted.
    s.type("websiteInput", QStringLiteral("engines"));
    s.click("continueButton");
    EXPECT_TRUE(saves.bodies.isEmpty()) << "an invalid website sends nothing";
    EXPECT_TRUE(s.showing("fieldError"));

    s.type("websiteInput", QStringLiteral("engines.example"));
    EXPECT_FALSE(s.showing("fieldError")) << "fixing the field clears its line without Continue";
    s.type("linkInput", QStringLiteral("wiki.engines.example/team"));
    s.click("heard-other");
    s.type("heardAboutOtherInput", QStringLiteral("  a   talk "));
    s.click("continueButton");
    s.click("continueButton");
    ASSERT_EQ(saves.bodies.size(), 1) << "a second press while saving sends nothing";
    const QJsonObject body = saves.bodies.first();
    const QJsonObject profile = body.value(QStringLiteral("onboarding_profile")).toObject();
    EXPECT_EQ(profile.value(QStringLiteral("first_name")).toString(), QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(body.value(QStringLiteral("heard_about")).toString(), QStringLiteral("other"));
    EXPECT_EQ(body.value(QStringLiteral("heard_about_other")).toString(), QStringLiteral("a talk"));
    EXPECT_TRUE(QJsonDocument(profile).toJson().contains("https://wiki.engines.example/team"));
    EXPECT_TRUE(s.screen->saving());

    saves.answer(0, 204);
    settle();
    EXPECT_FALSE(s.screen->saving());
    EXPECT_EQ(s.onboarding.step(), Step::permissions);
}

// Refusals, a server error and a missing answer must all end alike: the step stays, the typed role
// survives and one message is shown. Each row gets a fresh screen so that no failure state carries
// over.
TEST(AboutYouScreen, EveryOutcomeButTwoHundredsKeepsTheDraftAndSaysSo)
{
    const std::vector<std::pair<const char *, std::optional<int>>> rows{
        {"400", 400}, {"401", 401}, {"500", 500}, {"no answer", std::nullopt}};
    for (const auto &[name, status] : rows) {
        Saves saves;
        Screen s(saves);
        s.type("roleInput", QStringLiteral("Engineer"));
        s.click("continueButton");
        saves.answer(0, status);
        settle();
        EXPECT_EQ(s.onboarding.step(), Step::aboutYou) << name;
        EXPECT_TRUE(s.screen->saveRejected()) << name;
        ASSERT_TRUE(s.showing("saveFailed")) << name;
        EXPECT_EQ(s.find<QLabel>("saveFailed")->text(),
                  QStringLiteral("Couldn't save that — try again, or skip for now"));
        EXPECT_FALSE(s.showing("aboutYouNote")) << name << ": the failure stands in the note's place";
        EXPECT_EQ(s.screen->draft().role, QStringLiteral("Engineer")) << name;

        // Trying again clears the line; Skip still moves on.
        s.click("continueButton");
        // The second save is still unanswered here, so the message goes away when the retry is
        // sent, not when it succeeds. Skip is then pressed during that pending save and must still
        // work.
        EXPECT_FALSE(s.showing("saveFailed")) << name;
        EXPECT_TRUE(s.showing("aboutYouNote")) << name;
        s.click("skipButton");
        EXPECT_EQ(s.onboarding.step(), Step::permissions) << name;
    }
}

// An accepted save normally advances the flow, but its answer can arrive after the person has gone
// elsewhere. Three such cases are tried, and in each the late 200 must leave the step where it is.
TEST(AboutYouScreen, ALateAnswerMovesTheFlowOnlyFromItsOwnStepWhileShown)
{
    {
        // Skipped while saving: the skip moves on once; the late acceptance moves nothing.
        Saves saves;
        Screen s(saves);
        s.click("continueButton");
        s.click("skipButton");
        // Skipping sends a body of its own without waiting for the first save: index 0 is the
        // draft and index 1 the skip.
        ASSERT_EQ(saves.bodies.size(), 2);
        EXPECT_EQ(saves.bodies[1], OnboardingProfileDraft::skipPayload());
        EXPECT_EQ(s.onboarding.step(), Step::permissions);
        // Only the draft's save is answered. The skip's request is still pending, yet the screen
        // must not report that it is saving.
        saves.answer(0, 200);
        settle();
        EXPECT_EQ(s.onboarding.step(), Step::permissions);
        EXPECT_FALSE(s.screen->saving());
    }
    {
        // The flow moved elsewhere meanwhile.
        Saves saves;
        Screen s(saves);
        s.click("continueButton");
        // The screen stays visible here, so visibility alone cannot be what decides whether an
        // answer advances the flow.
        s.onboarding.jump(Step::signIn);
        saves.answer(0, 200);
        settle();
        EXPECT_EQ(s.onboarding.step(), Step::signIn);
    }
    {
        // The screen is no longer shown.
        Saves saves;
        Screen s(saves);
        s.click("continueButton");
        // The reverse case: the step is still about-you, but the form is hidden, so the acceptance
        // must not advance it.
        s.screen->hide();
        saves.answer(0, 200);
        settle();
        EXPECT_EQ(s.onboarding.step(), Step::aboutYou);
    }
}

// Showing the form for the first time has two outcomes. A known first name fills both the input
// and the draft; an account that was onboarded before goes straight to permissions.
TEST(AboutYouScreen, FirstAppearancePrefillsTheNameOrMovesAnOnboardedAccountOn)
{
    Saves named;
    named.firstName = QStringLiteral("Grace");
    Screen s(named);
    EXPECT_EQ(s.find<QLineEdit>("firstNameInput")->text(), QStringLiteral("Grace"));
    EXPECT_EQ(s.screen->draft().firstName, QStringLiteral("Grace"));
    EXPECT_EQ(s.onboarding.step(), Step::aboutYou);

    Saves onboarded;
    onboarded.onboardedBefore = true;
    // A name is supplied as well, to show that the onboarded check wins: nothing is prefilled and
    // no save is sent.
    onboarded.firstName = QStringLiteral("Grace");
    Screen again(onboarded);
    EXPECT_EQ(again.onboarding.step(), Step::permissions);
    EXPECT_TRUE(onboarded.bodies.isEmpty());
    EXPECT_TRUE(again.screen->draft().firstName.isEmpty());
}

TEST(AboutYouScreen, InputsAreCutAtTheirLimitsAndLinksStopAtFive)
{
    Saves saves;
    Screen s(saves);
    auto *about = s.find<QPlainTextEdit>("aboutInput");
    ASSERT_NE(about, nullptr);
    // Lengths count UTF-16 units, and the emoji takes two. A cut at 280 would fall after 279
    // letters plus half of the emoji, so the whole emoji is dropped along with the tail, leaving
    // 279.
    about->setPlainText(QString(279, u'a') + QString::fromUtf8("😀") + QStringLiteral("tail"));
    EXPECT_EQ(s.screen->draft().about.size(), 279);
    EXPECT_EQ(s.find<QLabel>("aboutCounter")->text(), QStringLiteral("279/280"));

    s.click("usage-personal");
    // The form starts with one link input, so four presses reach five. The button then disappears
    // and the remaining rounds do nothing.
    for (int i = 0; i < 6; ++i) {
        if (auto *add = s.find<QAbstractButton>("addLink"); add && add->isVisible())
            s.click("addLink");
    }
    EXPECT_EQ(s.screen->draft().links.size(), 5);
    EXPECT_FALSE(s.showing("addLink"));

    // An error on the second link moves to the third when the second is fixed.
    s.type("linkInput", QStringLiteral("http://10.0.0.1"), 1);
    // The second and third links are now both invalid, one a private IP address and the other a
    // .local name, so fixing one still leaves an error to show.
    s.type("linkInput", QStringLiteral("printer.local"), 2);
    s.click("continueButton");
    EXPECT_TRUE(saves.bodies.isEmpty());
    // Error lines are found by the same index as their inputs: 1 is the second link.
    EXPECT_TRUE(s.showing("linkError", 1));
    s.type("linkInput", QStringLiteral("docs.example"), 1);
    EXPECT_FALSE(s.showing("linkError", 1));
    EXPECT_TRUE(s.showing("linkError", 2));
}

// A field is read by the label shown over it, its example as the description (the example goes once the
// person types); the usage pair and the heard-about chips are choices read with the question they answer.
TEST(AboutYouScreen, FieldsAreReadByTheirLabelsAndChoicesAsChoicesOfTheirQuestion)
{
    Saves saves;
    Screen s(saves);
    // Choosing work brings in the company, website and link fields that the table below looks up.
    s.click("usage-work");
    const struct
    {
        const char *field;
        QString name, description;
    } fields[] = {
        {"roleInput", QStringLiteral("What do you do?"), QStringLiteral("e.g. Head of Operations")},
        {"companyInput", QStringLiteral("Company"), QStringLiteral("Example Co.")},
        {"websiteInput", QStringLiteral("Company website"), QStringLiteral("example.com")},
        {"linkInput", QStringLiteral("Links Ondi should read"), QStringLiteral("Team wiki, LinkedIn, docs…")},
        {"heardAboutOtherInput", QStringLiteral("Where did you hear about us?"), QStringLiteral("Where?")},
    };
    for (const auto &row : fields) {
        SCOPED_TRACE(row.field);
        // A missing field gives a null pointer here and so a null interface, which the assertion
        // below reports for that row.
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(s.find<QLineEdit>(row.field));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->text(QAccessible::Name), row.name);
        EXPECT_EQ(node->text(QAccessible::Description), row.description);
    }
    const struct
    {
        const char *choice;
        bool chosen;
        QString question;
    } choices[] = {
        {"usage-work", true, QStringLiteral("I'll mostly use Ondi for")},
        {"usage-personal", false, QStringLiteral("I'll mostly use Ondi for")},
        {"heard-newsletter", false, QStringLiteral("How did you hear about us?")},
    };
    for (const auto &row : choices) {
        SCOPED_TRACE(row.choice);
        auto *button = s.find<QAbstractButton>(row.choice);
        ASSERT_NE(button, nullptr);
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(button);
        // The role tells a screen reader that choosing one option replaces another; the checked
        // state is compared separately.
        EXPECT_EQ(node->role(), QAccessible::RadioButton) << "not a check box";
        EXPECT_EQ(node->state().checked, row.chosen);
        EXPECT_EQ(node->text(QAccessible::Description), row.question);
    }
}

// Tab reads the form as it is laid out: the links (top right) before the chips at the bottom, and
// "+ Add link" after the link it adds to, a second link too.
TEST(AboutYouScreen, TabFollowsTheFormAsItIsLaidOut)
{
    Saves saves;
    Screen s(saves);
    s.click("usage-work");
    s.type("linkInput", QStringLiteral("wiki.example.com"));
    s.click("addLink");
    QStringList stops;
    // The focus chain is a ring through the window's widgets, so the walk starts at the first
    // field and ends when it comes back there.
    QWidget *const start = s.find<QWidget>("firstNameInput");
    QWidget *w = start;
    do {
        // The chain also holds labels, containers and hidden fields. Keeping visible descendants
        // that accept Tab leaves the stops a person would reach.
        if (s.screen->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(s.screen.get()))
            stops.append(w->objectName());
        w = w->nextInFocusChain();
    } while (w && w != start);
    // Both link inputs share one object name, so it appears twice, with the add button after the
    // second.
    const QStringList expected{"firstNameInput", "roleInput", "usage-work", "usage-personal", "companyInput",
                               "websiteInput",   "linkInput", "linkInput",  "addLink",        "aboutInput"};
    ASSERT_GE(stops.size(), expected.size());
    EXPECT_EQ(stops.mid(0, expected.size()), expected);
    EXPECT_TRUE(stops.at(expected.size()).startsWith(QStringLiteral("heard-"))) << stops.join(u' ').toStdString();
}

// Choosing work makes the form taller. Three window sizes check that the added fields do not bring
// in a scroll bar while there is still room.
TEST(AboutYouScreen, ChoosingWorkGivesNoScrollBarWhenTheFormStillFits)
{
    for (const QSize size : {QSize(1000, 760), QSize(1280, 860), QSize(1600, 1000)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        Saves saves;
        Screen s(saves);
        s.screen->resize(size);
        // The new size and the fields added by the click reach the layout through events, so both
        // are followed by a settle before anything is measured.
        settle();
        s.click("usage-work");
        ASSERT_TRUE(s.showing("companyInput"));
        auto *scroll = s.screen->findChild<QScrollArea *>();
        ASSERT_TRUE(scroll);
        QWidget *form = scroll->widget();
        ASSERT_TRUE(form);
        // What the form needs against what the area gives it: it fits.
        ASSERT_LE(form->minimumSizeHint().height(), scroll->viewport()->height());
        // A maximum of zero means there is no distance to scroll; the bar must also be hidden,
        // since a bar can be shown with an empty range.
        EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
        EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    }
}
