/*
 * Builds the onboarding widgets in fixed states and hands them to a registry, so they can be drawn
 * without running the flow. registerOnboardingViews adds entries made of a view name, a state
 * name, a width and a factory; the factory calls one of the helpers above it, which puts together
 * a fresh widget tree and returns its owner. Small parts go through onbGround and framed, while
 * chrome and page bodies are wrapped by window. The about-you entries go further: they build the
 * real screen on a coordinator, then drive it with clicks and typed text to reach their state.
 */
#include "app/Onboarding/AboutYouScreen.h"
#include "app/Onboarding/ChipFlow.h"
#include "app/Onboarding/OnboardingBrandMarks.h"
#include "app/Onboarding/OnboardingChrome.h"
#include "app/Onboarding/OnboardingScaffold.h"
#include "app/Onboarding/OnboardingTestimonials.h"
#include "tools/gallery/GalleryRegistry.h"
#include "tools/gallery/fixtures/SupportAddress.h"
#include "ui/Ground.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quillstead::gallery {

namespace {

// A window-sized frame of the onboarding chrome around one screen, its help link naming `support`.
std::unique_ptr<QWidget> window(int step, int total, const QString &title, QWidget *content,
                                const std::optional<QString> &support = supportAddress)
{
    // Leaving out support uses the gallery's address, while an explicit std::nullopt, as the
    // no-support-address entry passes, gives the window none.
    auto view = std::make_unique<OnbWindow>(step, total, title, content, support);
    // The fixed size keeps tall content from stretching the window: fourteen paragraphs get the
    // same 520 pixels of height as one.
    view->setFixedSize(760, 520);
    return view;
}

// Takes a layout that has no parent yet. setLayout makes the ground its owner and reparents the
// widgets already added to it, so callers can fill the layout first and create its widgets without
// a parent.
QWidget *onbGround(QLayout *layout)
{
    auto *ground = new QWidget;
    setGround(ground, OnbColor::bg());
    ground->setLayout(layout);
    return ground;
}

// Lays out one row for each value of big, with the four styles in both, and a full-width button
// below: 2 x 4 + 1 = 9 buttons, enabled or disabled together.
std::unique_ptr<QWidget> buttons(bool disabled)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(12);
    for (const bool big : {false, true}) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        const std::pair<const char *, OnbButton::Style> styles[] = {{"Continue", OnbButton::Style::primary},
                                                                    {"Allow", OnbButton::Style::accent},
                                                                    {"Skip for now", OnbButton::Style::ghost},
                                                                    {"Not now", OnbButton::Style::tertiary}};
        for (const auto &[title, style] : styles) {
            auto *button = new OnbButton(QString::fromLatin1(title), style, big);
            button->setEnabled(!disabled);
            row->addWidget(button);
        }
        // The stretch takes the spare width, so the buttons stay together at the left.
        row->addStretch(1);
        column->addLayout(row);
    }
    auto *wide = new OnbButton(QStringLiteral("Continue with Google"), OnbButton::Style::ghost, true);
    wide->setFullWidth(true);
    wide->setLeading(new GoogleGLogo(16));
    wide->setTrailing(new QLabel(QStringLiteral("→")));
    wide->setEnabled(!disabled);
    column->addWidget(wide);
    return framed(onbGround(column));
}

// Shows some parts twice with different input in one column: the help link with and without an
// address, the bars at 8 and 0, the trust line with one and three claims.
std::unique_ptr<QWidget> controls()
{
    auto *column = new QVBoxLayout;
    column->setSpacing(14);
    // AlignLeft keeps the link at its own width; without it the column could stretch the widget
    // across.
    column->addWidget(new OnbTextLink(QStringLiteral("Use a different account")), 0, Qt::AlignLeft);
    column->addWidget(new OnbHelpLink(supportAddress), 0, Qt::AlignLeft);
    column->addWidget(new OnbHelpLink(std::nullopt), 0, Qt::AlignLeft);
    auto *live = new QHBoxLayout;
    live->addWidget(new LiveDot(8));
    live->addWidget(new WaveformBars(8));
    live->addWidget(new WaveformBars(0));
    live->addStretch(1);
    column->addLayout(live);
    column->addWidget(new TrustLine({QStringLiteral("SOC 2")}));
    column->addWidget(new TrustLine({QStringLiteral("Private by default"), QStringLiteral("Encrypted at rest"),
                                     QStringLiteral("Yours to delete")}));
    column->addWidget(
        new AgreeLine(QStringLiteral("By continuing you agree to the"), QStringLiteral("https://quillstead.example")));
    return framed(onbGround(column));
}

// The cap on holder limits how wide a line of chips can be. The two entries pass 600 and 200 in
// views registered at 640 and 240, so the same seven chips are laid out with much room and with
// little.
std::unique_ptr<QWidget> chips(int width)
{
    auto *holder = new QWidget;
    auto *flow = new ChipFlow(holder, 8);
    for (const char *title : {"Email", "Calendar", "Meetings", "Writing", "Research", "Travel", "Hiring"})
        flow->addWidget(new OnbButton(QString::fromLatin1(title), OnbButton::Style::ghost));
    holder->setMaximumWidth(width);
    auto *column = new QVBoxLayout;
    column->addWidget(holder);
    return framed(onbGround(column));
}

QWidget *headBody(bool withSub)
{
    // The subtitle's conditional names std::optional<QString> in one branch because a plain
    // QString and std::nullopt have no common type.
    auto *content
        = new V3Head(QStringLiteral("Where do you"), QStringLiteral("work?"),
                     withSub ? std::optional<QString>(QStringLiteral(
                         "We'll use this to tailor what Ondi reads first. You can change it later in Settings."))
                             : std::nullopt);
    auto *footer = new QWidget;
    auto *row = new QHBoxLayout(footer);
    // Zero margins let the footer's outer widgets reach its edges; the stretch between them keeps
    // Skip left and Continue right.
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new OnbTextLink(QStringLiteral("Skip")));
    row->addStretch(1);
    row->addWidget(new OnbButton(QStringLiteral("Continue"), OnbButton::Style::primary));
    return new V3Body(content, footer);
}

// paragraphs sets how tall the content is: 1 for the short entry, 14 for the tall one. Zero would
// leave just the headline.
QWidget *centeredColumn(int paragraphs)
{
    auto *scaffold = new OnbScreenScaffold(true);
    scaffold->addItem(new CenteredHeadline(QStringLiteral("Setting up your"), QStringLiteral("assistant"),
                                           QStringLiteral("now"), 34));
    for (int i = 0; i < paragraphs; ++i)
        scaffold->addItem(new CenteredSubtitle(
            QStringLiteral("This takes about a minute. We'll let you know the moment everything is ready.")));
    return scaffold;
}

std::unique_ptr<QWidget> testimonials()
{
    auto *column = new QVBoxLayout;
    column->setSpacing(10);
    const QList<OnbTestimonial> &roster = OnbTestimonialRoster::all();
    column->addWidget(new MainTestimonialCard(TestimonialPhotoCache::offline(), roster[0]));
    column->addSpacing(24);
    // i == 3 is true for the last small card alone. With the main card above, indexes 0 to 3 are
    // read, so the roster must hold at least four entries.
    for (int i = 1; i < 4; ++i)
        column->addWidget(new MiniTestimonialCard(TestimonialPhotoCache::offline(), roster[i], i == 3));
    return framed(onbGround(column));
}

std::unique_ptr<QWidget> brandMarks()
{
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    // The three marks are added at 18 and then again at 30, which gives six widgets in one row.
    for (const qreal size : {18.0, 30.0}) {
        row->addWidget(new GoogleGLogo(size));
        row->addWidget(new SlackBrandLogo(size));
        row->addWidget(new MicrosoftBrandLogo(size));
    }
    row->addStretch(1);
    return framed(onbGround(row));
}

// co_return makes this a coroutine, so a plain number becomes the Task a save callback has to
// return, with no request sent. The optional is filled whatever the status; std::nullopt is never
// answered here.
QCoro::Task<std::optional<int>> answered(int status)
{
    co_return status;
}

// fresh is left untouched; the other three share one filled-in form. work stops there, invalidLink
// adds links and submits, and rejected submits the form as it is and is answered with 400.
enum class AboutYouState { fresh, work, invalidLink, rejected };

// The screen on its own coordinator at the about-you step; saves are answered at once.
std::unique_ptr<QWidget> aboutYou(AboutYouState state)
{
    // The window's size, taller where the state needs more.
    auto host = std::make_unique<QWidget>();
    host->setFixedWidth(1000);
    host->setMinimumHeight(760);
    // The coordinator and the screen are both children of host, so they live as long as the widget
    // this function returns.
    auto *onboarding = new OnboardingCoordinator([] { return true; }, host.get());
    onboarding->jump(OnboardingCoordinator::Step::aboutYou);
    // The status matters only once a save is sent. Of the three states given 204, this function
    // calls submit for invalidLink alone.
    const int status = state == AboutYouState::rejected ? 400 : 204;
    // status is captured by value, so the callback does not depend on this function's locals. The
    // JSON it receives is ignored, so the answer follows from the state alone.
    AboutYouServices services{[status](QJsonObject) { return answered(status); }, [] { return false; },
                              [] { return std::optional<QString>(QStringLiteral("Ada")); }};
    auto *screen = new AboutYouScreen(*onboarding, services, host.get());
    auto *layout = new QVBoxLayout(host.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);
    // Searches the whole tree under the screen by object name at the moment of the call. A name
    // that is not found does nothing, so renaming a button in the screen leaves an entry short of
    // its state without an error.
    const auto click = [screen](const char *name) {
        if (auto *button = screen->findChild<QAbstractButton *>(QLatin1String(name)))
            button->click();
    };
    // index picks among line edits that share a name, as the link inputs do. An index past the end
    // is ignored.
    const auto type = [screen](const char *name, const QString &text, int index = 0) {
        const QList<QLineEdit *> edits = screen->findChildren<QLineEdit *>(QLatin1String(name));
        if (index < edits.size()) {
            edits[index]->setText(text);
            // setText emits textChanged but not textEdited, which Qt keeps for edits by the user,
            // so the signal is sent by hand to reach whatever listens for it.
            Q_EMIT edits[index]->textEdited(text);
        }
    };
    // Order matters here: type looks for its input when called, so a field that a click brings up
    // can be filled only after that click.
    if (state != AboutYouState::fresh) {
        click("usage-work");
        type("roleInput", QStringLiteral("Head of Operations"));
        type("companyInput", QStringLiteral("Analytical Engines"));
        type("websiteInput", QStringLiteral("engines.example"));
        click("heard-other");
        type("heardAboutOtherInput", QStringLiteral("A conference talk"));
    }
    // Both link texts are entered before submit. The second goes to index 1, so it lands only if
    // two inputs named linkInput exist by then.
    if (state == AboutYouState::invalidLink) {
        click("addLink");
        type("linkInput", QStringLiteral("docs.engines.example"), 0);
        type("linkInput", QStringLiteral("printer.local"), 1);
        screen->submit();
    }
    if (state == AboutYouState::rejected)
        screen->submit();
    return host;
}

} // namespace

void registerOnboardingViews(GalleryRegistry &registry)
{
    // The factories in this function capture nothing and build a new widget tree when called, so
    // registering creates no widgets.
    registry.add(QStringLiteral("onb-buttons"), QStringLiteral("styles"), 640, [] { return buttons(false); });
    registry.add(QStringLiteral("onb-buttons"), QStringLiteral("disabled"), 640, [] { return buttons(true); });
    registry.add(QStringLiteral("onb-controls"), QStringLiteral("all"), 480, [] { return controls(); });
    registry.add(QStringLiteral("onb-about-you"), QStringLiteral("fresh"), 1000,
                 [] { return aboutYou(AboutYouState::fresh); });
    registry.add(QStringLiteral("onb-about-you"), QStringLiteral("work"), 1000,
                 [] { return aboutYou(AboutYouState::work); });
    registry.add(QStringLiteral("onb-about-you"), QStringLiteral("invalid-link"), 1000,
                 [] { return aboutYou(AboutYouState::invalidLink); });
    registry.add(QStringLiteral("onb-about-you"), QStringLiteral("save-rejected"), 1000,
                 [] { return aboutYou(AboutYouState::rejected); });
    registry.add(QStringLiteral("onb-testimonials"), QStringLiteral("initials"), 420, [] { return testimonials(); });
    registry.add(QStringLiteral("onb-brand-marks"), QStringLiteral("sizes"), 360, [] { return brandMarks(); });
    registry.add(QStringLiteral("onb-chip-flow"), QStringLiteral("wide"), 640, [] { return chips(600); });
    registry.add(QStringLiteral("onb-chip-flow"), QStringLiteral("narrow"), 240, [] { return chips(200); });
    // The first two arguments are step and total: the entries cover 1 of 5, 0 of 4 and 4 of 4. The
    // content is a blank widget, which leaves the chrome to be seen by itself.
    registry.add(QStringLiteral("onb-window"), QStringLiteral("first-of-five"), 760,
                 [] { return window(1, 5, QStringLiteral("Sign in"), new QWidget); });
    registry.add(QStringLiteral("onb-window"), QStringLiteral("empty-track"), 760,
                 [] { return window(0, 4, QStringLiteral("Permissions"), new QWidget); });
    registry.add(QStringLiteral("onb-window"), QStringLiteral("full"), 760,
                 [] { return window(4, 4, QStringLiteral("Connections"), new QWidget); });
    registry.add(QStringLiteral("onb-window"), QStringLiteral("no-support-address"), 760,
                 [] { return window(1, 5, QStringLiteral("Sign in"), new QWidget, std::nullopt); });
    registry.add(QStringLiteral("onb-window"), QStringLiteral("long-title"), 760, [] {
        return window(
            2, 5, QStringLiteral("A very long screen title that runs on beneath the help link at the right of the bar"),
            new QWidget);
    });
    registry.add(QStringLiteral("onb-v3-body"), QStringLiteral("head-and-sub"), 760,
                 [] { return window(2, 5, QStringLiteral("About you"), headBody(true)); });
    registry.add(QStringLiteral("onb-v3-body"), QStringLiteral("title-only"), 760,
                 [] { return window(2, 5, QStringLiteral("About you"), headBody(false)); });
    registry.add(QStringLiteral("onb-scaffold"), QStringLiteral("centered-short"), 760,
                 [] { return window(5, 5, QStringLiteral("Setting up"), centeredColumn(1)); });
    registry.add(QStringLiteral("onb-scaffold"), QStringLiteral("tall-scrolls"), 760,
                 [] { return window(5, 5, QStringLiteral("Setting up"), centeredColumn(14)); });
}

} // namespace quillstead::gallery
