// The helpers screen's views in their states: the scheduled and on-call rows, the detail panel, the
// edit form, the ask bar, the library door, the running pane, the screen itself and its tour.
#include "tools/gallery/GalleryRegistry.h"

#include "app/Main/Helpers/EditCronForm.h"
#include "app/Main/Helpers/HelperAskBar.h"
#include "app/Main/Helpers/HelperDetailPanel.h"
#include "app/Main/Helpers/HelperRow.h"
#include "app/Main/Helpers/HelpersView.h"
#include "app/Main/Helpers/LibraryDoor.h"
#include "app/Main/Helpers/OnCallRow.h"
#include "app/Main/Helpers/RunningPane.h"
#include "app/Main/Skills/LibraryView.h"
#include "app/Main/Tour/HelpersTour.h"
#include "app/Main/Tour/TourAnchors.h"
#include "app/Services/Scheduled/ScheduledStore.h"
#include "ui/AgentVisual.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quillstead::gallery {

namespace {

// featured chooses between two sample jobs, the daily catchup and a weekday brief. enabled decides
// whether the job gets run times: a switched-off one keeps both unset.
CronJob sampleJob(bool featured, bool enabled)
{
    CronJob job;
    job.id = featured ? QStringLiteral("default-catchup") : QStringLiteral("job-1");
    job.name = featured ? QStringLiteral("Daily Catchup") : QStringLiteral("Morning brief");
    job.prompt = featured ? QStringLiteral("Catch me up on what I missed.\nGroup the drafts by sender.")
                          : QStringLiteral("Summarize today's meetings and who I'm meeting.");
    // The fields are minute, hour, day, month and weekday: "0 8 * * *" is 08:00 each day, "0 7 * *
    // 1-5" is 07:00 from Monday to Friday.
    job.cronExpr = featured ? QStringLiteral("0 8 * * *") : QStringLiteral("0 7 * * 1-5");
    job.timezone = QStringLiteral("Europe/Berlin");
    job.enabled = enabled;
    job.createdAt = QStringLiteral("2026-01-01T00:00:00Z");
    job.featured = featured;
    if (enabled) {
        // As the server reports a switched-on job on the gallery's Thursday: this morning's run and
        // tomorrow's (08:00 and 07:00 in Berlin).
        job.lastRunAt = featured ? QStringLiteral("2026-01-15T07:00:00Z") : QStringLiteral("2026-01-15T06:00:00Z");
        // Written without the zone suffix that lastRunAt has, but still in UTC: Berlin is one hour
        // ahead in January, so 2026-01-16T07:00 is 08:00 there, which matches the cron hour.
        job.nextFireAt = featured ? QStringLiteral("2026-01-16T07:00") : QStringLiteral("2026-01-16T06:00");
    }
    // The catchup job is also marked as customized, which gives the "managed-changed" form entry
    // its state.
    if (featured) {
        job.runKind = QStringLiteral("catchup");
        job.customized = true;
    }
    return job;
}

// A store with no backend, kept alive by the view that shows it.
ScheduledStore *idleStore(QWidget *owner)
{
    auto *client = new CronJobsClient(QString());
    auto *store = new ScheduledStore(*client);
    // The store was built on a reference to the client, so it is deleted first. The two are freed
    // only when the owner is destroyed, so the owner must itself be owned by something.
    QObject::connect(owner, &QObject::destroyed, [client, store] {
        delete store;
        delete client;
    });
    return store;
}

std::unique_ptr<QWidget> row(bool featured, bool enabled, bool expanded, bool running)
{
    auto *view = new HelperRow(sampleJob(featured, enabled), {.onEdit = [] {}}, nullptr);
    view->setExpanded(expanded);
    if (running)
        view->runNowTapped();
    return framed(view);
}

OnCallRow::Content onCall(bool withMenu)
{
    const QString name = QStringLiteral("Document Summarizer");
    OnCallRow::Content content;
    content.tile = AgentVisual::tile(QString(), name);
    content.systemImage = AgentVisual::icon(QString(), name);
    content.name = name;
    content.desc = QStringLiteral("Use when the user asks to summarize a document, URL, file or transcript.");
    // An empty lambda is still a set handler, unlike a default-constructed std::function, so the
    // row with a menu gets handlers that can be called and do nothing.
    if (withMenu) {
        content.onEdit = [] {};
        content.onDelete = [] {};
    }
    // Built last because it reuses the description set above. The third value is where the
    // helper-detail entry puts its schedule text; an on-call helper has none.
    content.detail = HelperDetail{content.desc,
                                  QStringLiteral("Lead with the conclusion."),
                                  std::nullopt,
                                  {QStringLiteral("summarize"), QStringLiteral("tl;dr")},
                                  [] {}};
    return content;
}

// The library the screen opens in the application, not the bare fallback page.
HelpersView::LibraryFactory starterLibrary()
{
    // The caller supplies the parent and what to do on going back. onBack is moved into a
    // connection that has the library as its context, so it is dropped when the library is
    // destroyed.
    return [](QWidget *parent, std::function<void()> onBack) -> QWidget * {
        auto *library = new LibraryView(LibraryServices{}, parent);
        QObject::connect(library->backButton(), &QAbstractButton::clicked, library, std::move(onBack));
        return library;
    };
}

EditCronForm *editForm(const CronJob &job)
{
    // The form takes its store by reference, so the store must exist first and can't have the form
    // as its owner. This widget, which is not shown, owns it instead: once the form is destroyed
    // the holder is deleted, and that frees the store and then the client.
    auto *holder = new QWidget;
    auto *form = new EditCronForm(job, *idleStore(holder));
    // deleteLater waits for the event loop, so the store isn't freed in the middle of the form's
    // own destruction.
    QObject::connect(form, &QObject::destroyed, holder, &QObject::deleteLater);
    return form;
}

// The screen with its tour's overlay at one step, over anchors of its own. The step is set once the
// screen shows, as the screen's own host does: a gated step lights only a control on screen.
class HelpersTourHost : public QWidget
{
public:
    HelpersTourHost(HelpersTour step, int height)
        : m_step(step)
    {
        setFixedSize(1000, height);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_view = new HelpersView({.library = starterLibrary()}, this);
        m_view->setAssistantKeyLabel(QStringLiteral("Right Alt"));
        layout->addWidget(m_view);
        // Opened before the anchors are marked, since the last step points at the library's back
        // button, which can be looked up only when the library page exists.
        if (step == HelpersTour::backToHelpers)
            m_view->setLibraryOpen(true, 0);
        m_anchors.mark(TourAnchor::discoverSeg, m_view->discoverSegment());
        m_anchors.mark(TourAnchor::runningSeg, m_view->runningSegment());
        m_anchors.mark(TourAnchor::libraryDoor, m_view->libraryDoor());
        // Without a library page there is no back button to find, and the libraryBack anchor stays
        // unmarked.
        if (QWidget *library = m_view->library())
            m_anchors.mark(TourAnchor::libraryBack, library->findChild<QWidget *>(QStringLiteral("libraryBack")));
        m_overlay = new HelpersTourOverlay(m_anchors, m_view);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        // The base class handles the event first. The step is set on each show, not just the
        // first.
        QWidget::showEvent(event);
        m_overlay->setStep(m_step);
    }

private:
    HelpersTour m_step;
    TourAnchors m_anchors;
    HelpersView *m_view;
    HelpersTourOverlay *m_overlay;
};

} // namespace

void registerHelpersViews(GalleryRegistry &registry)
{
    // The flags are featured, enabled, expanded and running, in that order: row(false, true,
    // false, true) is the weekday job, switched on, collapsed and running.
    registry.add(QStringLiteral("helper-row"), QStringLiteral("featured"), 760,
                 [] { return row(true, true, false, false); });
    registry.add(QStringLiteral("helper-row"), QStringLiteral("switched-off"), 760,
                 [] { return row(false, false, false, false); });
    registry.add(QStringLiteral("helper-row"), QStringLiteral("details-open"), 760,
                 [] { return row(true, true, true, false); });
    registry.add(QStringLiteral("helper-row"), QStringLiteral("running"), 760,
                 [] { return row(false, true, false, true); });
    registry.add(QStringLiteral("on-call-row"), QStringLiteral("with-menu"), 760, [] {
        auto *view = new OnCallRow(onCall(true));
        view->setAssistantKeyLabel(QStringLiteral("Caps Lock"));
        return framed(view);
    });
    registry.add(QStringLiteral("on-call-row"), QStringLiteral("details-open"), 760, [] {
        auto *view = new OnCallRow(onCall(false));
        view->setAssistantKeyLabel(QStringLiteral("Caps Lock"));
        view->setExpanded(true);
        return framed(view);
    });
    registry.add(QStringLiteral("helper-detail"), QStringLiteral("everything"), 620, [] {
        return framed(new HelperDetailPanel({QStringLiteral("When a document lands."),
                                             QStringLiteral("Summarize it."),
                                             QStringLiteral("Weekdays \u00b7 9:00 AM"),
                                             {QStringLiteral("summarize"), QStringLiteral("brief")},
                                             [] {}}));
    });
    registry.add(QStringLiteral("edit-cron-form"), QStringLiteral("managed-changed"), 560,
                 [] { return framed(editForm(sampleJob(true, true))); });
    registry.add(QStringLiteral("edit-cron-form"), QStringLiteral("not-five-fields"), 560, [] {
        EditCronForm *form = editForm(sampleJob(false, true));
        // Splits at white space, the tab included, into 0, 7, * and *: four fields where the cron
        // expressions above have five.
        form->cronField()->setText(QStringLiteral("0\t7 * *"));
        return framed(form);
    });
    registry.add(QStringLiteral("helper-ask-bar"), QStringLiteral("placeholder"), 660,
                 [] { return framed(new HelperAskBar(620)); });
    registry.add(QStringLiteral("helper-ask-bar"), QStringLiteral("typed"), 660, [] {
        auto *bar = new HelperAskBar(620);
        bar->field()->setText(QStringLiteral("Every Friday, send me a digest of open deals"));
        return framed(bar);
    });
    registry.add(QStringLiteral("library-door"), QStringLiteral("closed"), 660,
                 [] { return framed(new LibraryDoor()); });
    registry.add(QStringLiteral("library-door"), QStringLiteral("hovered"), 660, [] {
        auto *door = new LibraryDoor();
        QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
        // sendEvent delivers the event before it returns, so the door has handled the hover by the
        // time it is framed, and the event can live on the stack.
        QCoreApplication::sendEvent(door, &enter);
        return framed(door);
    });
    registry.add(QStringLiteral("running-pane"), QStringLiteral("empty"), 900,
                 [] { return framed(new RunningPane({})); });
    registry.add(QStringLiteral("helpers-view"), QStringLiteral("discover"), 1000, [] {
        auto *view = new HelpersView({});
        view->setAssistantKeyLabel(QStringLiteral("Right Alt"));
        view->resize(1000, 900);
        return framed(view);
    });
    // Tall enough that the welcome card, centred, leaves the screen's controls above it in sight.
    const struct
    {
        const char *state;
        HelpersTour step;
        int height;
    } tourSteps[] = {
        {"welcome", HelpersTour::intro, 1800},
        {"running-spotlight", HelpersTour::running, 700},
        {"last-step", HelpersTour::backToHelpers, 700},
    };
    // row is captured by copy because the table is local and the factory can run after this
    // function has returned. The copied state pointer stays good, as it points to a string
    // literal. Inside the loop the name hides the row function above.
    for (const auto &row : tourSteps)
        registry.add(QStringLiteral("helpers-tour"), QString::fromLatin1(row.state), 1000,
                     [row] { return std::make_unique<HelpersTourHost>(row.step, row.height); });
    registry.add(QStringLiteral("helpers-view"), QStringLiteral("library-open"), 1000, [] {
        HelpersView::Services services;
        services.library = starterLibrary();
        // The library factory has to be set before this line, because the services are moved into
        // the view and are not to be used afterwards.
        auto *view = new HelpersView(std::move(services));
        view->setLibraryOpen(true);
        view->resize(1000, 600);
        return framed(view);
    });
}

} // namespace quillstead::gallery
