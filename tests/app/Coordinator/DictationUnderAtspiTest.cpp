// Dictation end to end into another process's window on a private virtual X server: the coordinator
// with the live desktop seams (the front window watcher, AT-SPI, XTest keys, the screen reader), the
// skills client against the stand-in backend and the real voice panel; only the voice devices are
// scripted. Runs under scripts/accessibility-xvfb.
#include "app/Coordinator/LiveDictationServices.h"
#include "app/HUD/HudController.h"
#include "app/HUD/HudPanel.h"
#include "app/Services/Dictation/LiveScreenContextReader.h"
#include "app/Services/Dictation/TextInserter.h"
#include "app/Services/Voice/EscapeHotkey.h"
#include "app/Services/Voice/HotkeyBinding.h"
#include "core/Actions/Skills/SkillsBackendClient.h"
#include "platform/Accessibility/Accessibility.h"
#include "platform/Desktop/FrontApplication.h"
#include "platform/Input/X11SyntheticKeys.h"
#include "platform/ScreenText/WindowTextRecognizer.h"
#include "tests/app/Coordinator/VoiceTurnFixture.h"
#include "tests/support/RecordingPasteboard.h"
#include "tests/support/ScriptedKeySource.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/DictationRoutes.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <gtest/gtest.h>

#ifdef QUILLSTEAD_HAVE_X11

// Last: X11's macros would clash with what comes before.
#include <X11/Xlib.h>

using namespace quillstead;
using namespace quillstead::test;
using namespace std::chrono_literals;
using Case = CoordinatorPhase::Case;

namespace {

// The other application: its window id and its message field's text as it reports them.
class TypingTarget
{
public:
    bool start()
    {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { readLines(); });
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(QUILLSTEAD_TYPING_TARGET), QStringList());
        return m_process.waitForStarted(5000);
    }
    ~TypingTarget()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("quit\n");
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }
    void focusField() { m_process.write("focus\n"); }
    qint64 pid() const { return m_process.processId(); }
    unsigned long window() const { return m_window; }
    QString field() const { return m_field; }

private:
    void readLines()
    {
        while (m_process.canReadLine()) {
            const QJsonArray line = QJsonDocument::fromJson(m_process.readLine()).array();
            const QString what = line.at(0).toString();
            if (what == QLatin1String("window"))
                m_window = line.at(1).toString().toULong();
            else if (what == QLatin1String("field"))
                m_field = line.at(1).toString();
        }
    }

    QProcess m_process;
    unsigned long m_window = 0;
    QString m_field = QStringLiteral("Hi Ana, ");
};

// The screen reader of the application, keeping the last read it started so the test can let it finish
// before the key is released (the coordinator waits only 150 ms for it).
class KeptScreenReads final : public ScreenContextReader
{
public:
    explicit KeptScreenReads(std::unique_ptr<ScreenContextReader> live)
        : m_live(std::move(live))
    {
    }
    std::shared_ptr<ScreenContextHandle> start(bool enabled) override
    {
        last = m_live->start(enabled);
        return last;
    }
    std::shared_ptr<ScreenContextHandle> last;

private:
    std::unique_ptr<ScreenContextReader> m_live;
};

// The X input focus and whether a window is on screen, read on a connection of the test's own.
class XFocus
{
public:
    XFocus()
        : m_display(XOpenDisplay(nullptr))
    {
    }
    ~XFocus()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool isOpen() const { return m_display != nullptr; }
    unsigned long focus() const
    {
        ::Window window = 0;
        int revert = 0;
        XGetInputFocus(m_display, &window, &revert);
        return window;
    }
    bool isViewable(unsigned long window) const
    {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable;
    }

private:
    Display *m_display;
};

class DictationIntoAnotherWindowUnderAtspi : public ::testing::Test, public VoiceTurnFixture
{
protected:
    void SetUp() override
    {
        if (qgetenv("QUILLSTEAD_PRIVATE_DISPLAY") != "1" || QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP()
                << "types keys: runs only on a private virtual X server with AT-SPI (scripts/accessibility-xvfb)";
        ASSERT_TRUE(backend.start());
        skills.emplace(backend.baseUrl());
        ASSERT_TRUE(probe.isOpen());
        ASSERT_TRUE(front.start());
        ASSERT_TRUE(keys.isOpen());

        f.replaceServices = [this](CoordinatorServices &services) {
            services.dictation = std::make_shared<LiveDictationServices>(inserter, *accessibility, front, *skills);
            services.screenContext = screen;
            services.hud = hud;
        };
        coordinator = f.startIdle();
        ASSERT_TRUE(coordinator);

        // The listener is up before the other window takes the focus; it is asked again until heard.
        ASSERT_TRUE(target.start());
        ASSERT_TRUE(runUntil(
            [&] {
                const std::optional<FrontApplication> app = front.current();
                return target.window() != 0 && app && app->pid == target.pid();
            },
            10000));
        QElapsedTimer sinceAsked;
        ASSERT_TRUE(runUntil(
            [&] {
                if (!sinceAsked.isValid() || sinceAsked.elapsed() > 500) {
                    target.focusField();
                    sinceAsked.start();
                }
                return waitForTask(accessibility->focusedElement()).role == QLatin1String("text");
            },
            10000));
        ASSERT_EQ(probe.focus(), target.window());
        ASSERT_FALSE(front.current()->appClass.isEmpty());
    }
    // The coordinator goes first: it holds the live services made from this fixture's members.
    void TearDown() override { f.coordinator.reset(); }

    // Runs the event loop with the manual clock following real time, so the live seams' waits pass
    // as they would, until `done` holds.
    bool runUntil(const std::function<bool()> &done, int limitMs = 15000)
    {
        QElapsedTimer real;
        real.start();
        qint64 followed = 0;
        return processEventsUntil(
            [&] {
                if (done())
                    return true;
                const qint64 now = real.elapsed();
                clock().advance(std::chrono::milliseconds(now - followed));
                followed = now;
                return false;
            },
            limitMs);
    }

    // A held dictation key: the panel shows while the other window keeps the keyboard, and the read of
    // that window finishes before the release.
    void dictate(const QString &spoken, bool revising)
    {
        f.voice->transcript = spoken;
        altHeld = revising;
        ASSERT_TRUE(pressFor(HotkeyMode::dictation, 1200ms));
        ASSERT_TRUE(runUntil([&] { return hud->panel() && probe.isViewable(hud->panel()->winId()); }, 5000));
        EXPECT_EQ(probe.focus(), target.window()) << "the panel took the focus";
        if (!revising) {
            ASSERT_TRUE(screen->last && runUntil([&] { return screen->last->isFinished(); }, 5000));
        }
        coordinator->handleHotkeyRelease(HotkeyMode::dictation);
        ASSERT_TRUE(runUntil([&] { return coordinator->phase().is(Case::idle); }));
    }

    devbackend::DevBackend backend;
    ScopedTokenProvider tokens;
    std::optional<SkillsBackendClient> skills; // on the stand-in once it listens
    XFocus probe;
    X11FrontApplicationWatcher front;
    const std::unique_ptr<Accessibility> accessibility = Accessibility::create([this]() -> std::optional<qint64> {
        const std::optional<FrontApplication> app = front.current();
        return app ? app->pid : std::nullopt;
    });
    X11SyntheticKeys keys;
    RecordingPasteboard pasteboard;
    TextInserter inserter{*accessibility, keys, pasteboard, front, clock()};
    NullWindowTextRecognizer noRecognition; // the walk alone: the texts come over AT-SPI
    std::shared_ptr<KeptScreenReads> screen = std::make_shared<KeptScreenReads>(
        std::make_unique<LiveScreenContextReader>(*accessibility, noRecognition, front, clock()));
    HotkeyBinding binding{f.defaults(), f.settings};
    ScriptedKeySource escapeKeys;
    EscapeHotkey escape{escapeKeys, clock()};
    std::shared_ptr<HudController> hud = std::make_shared<HudController>(HudController::Dependencies{
        &clock(), &escape, &dictationSettings, &binding, [] { return QGuiApplication::primaryScreen(); }, {}, {}});
    TypingTarget target;
};

TEST_F(DictationIntoAnotherWindowUnderAtspi, TheWindowsTextsGoWithTheCleanUpAndAHandEditIsReported)
{
    const QString spoken = QStringLiteral("See you at the caf\u00E9 on Friday.");
    ASSERT_NO_FATAL_FAILURE(dictate(spoken, false));

    // The stand-in's clean text, typed into the other window's field after what was there.
    ASSERT_TRUE(runUntil([&] { return target.field() == QStringLiteral("Hi Ana, ") + spoken; }, 5000))
        << qPrintable(target.field());
    EXPECT_TRUE(pasteboard.written.isEmpty()) << "typed, not pasted";
    EXPECT_TRUE(hud->mode().is(HudMode::Case::dictationInserted));
    EXPECT_EQ(probe.focus(), target.window());

    const QList<QJsonObject> bodies = devbackend::dictationBodies(backend);
    ASSERT_EQ(bodies.size(), 1);
    const QJsonObject request = bodies.first();
    EXPECT_EQ(request.value(u"transcript").toString(), spoken);
    EXPECT_EQ(request.value(u"window_title").toString(), QStringLiteral("Trip to Lisbon \u2014 Notes"));
    EXPECT_EQ(request.value(u"app_bundle_id").toString(), front.current()->appClass);
    EXPECT_EQ(request.value(u"context_before").toString(), QStringLiteral("Hi Ana, "));
    const QString context = request.value(u"screen_context").toString();
    EXPECT_TRUE(context.contains(QStringLiteral("spare projector cable"))) << qPrintable(context);
    EXPECT_TRUE(context.contains(QStringLiteral("Dinner is booked for eight"))) << qPrintable(context);
    EXPECT_FALSE(context.contains(QStringLiteral("Hi Ana"))) << "the field itself is never walked";
    EXPECT_FALSE(context.contains(QStringLiteral("hunter2"))) << "nor a password field";

    // The user fixes a word by hand; when the watch ends, the fix goes to the correction route.
    ASSERT_TRUE(runUntil([&] { return coordinator->correctionTracker().isWatching(); }, 5000));
    ASSERT_TRUE(waitForTask(keys.selectLeft(7)));
    ASSERT_TRUE(waitForTask(keys.type(QStringLiteral("Monday."))));
    const QString corrected = QStringLiteral("See you at the caf\u00E9 on Monday.");
    ASSERT_TRUE(runUntil([&] { return target.field() == QStringLiteral("Hi Ana, ") + corrected; }, 5000))
        << qPrintable(target.field());
    clock().advance(90s);
    ASSERT_TRUE(runUntil([&] { return !devbackend::dictationCorrectionBodies(backend).isEmpty(); }, 10000));
    const QJsonObject report = devbackend::dictationCorrectionBodies(backend).first();
    EXPECT_EQ(report.value(u"raw_transcript").toString(), spoken);
    EXPECT_EQ(report.value(u"inserted").toString(), spoken);
    EXPECT_EQ(report.value(u"corrected").toString(), corrected);
    EXPECT_EQ(report.value(u"app_kind").toString(), QStringLiteral("unknown"));
}

TEST_F(DictationIntoAnotherWindowUnderAtspi, ARevisionRewritesTheLastDictationInPlace)
{
    const QString spoken = QStringLiteral("lets meet at noon");
    ASSERT_NO_FATAL_FAILURE(dictate(spoken, false));
    ASSERT_TRUE(runUntil([&] { return target.field() == QStringLiteral("Hi Ana, ") + spoken; }, 5000))
        << qPrintable(target.field());

    ASSERT_NO_FATAL_FAILURE(dictate(QStringLiteral("make it more formal"), true));
    const QString rewritten = devbackend::dictationRewrite(spoken);
    ASSERT_TRUE(runUntil([&] { return target.field() == QStringLiteral("Hi Ana, ") + rewritten; }, 5000))
        << qPrintable(target.field());
    const QList<QJsonObject> bodies = devbackend::dictationBodies(backend);
    ASSERT_EQ(bodies.size(), 2);
    EXPECT_EQ(bodies.last().value(u"mode").toString(), QStringLiteral("revise"));
    EXPECT_EQ(bodies.last().value(u"previous_text").toString(), spoken);
    EXPECT_TRUE(hud->mode().is(HudMode::Case::dictationInserted));
    EXPECT_EQ(probe.focus(), target.window()) << "the panel took the focus";
}

} // namespace

#endif
