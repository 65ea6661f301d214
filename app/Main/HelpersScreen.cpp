#include "app/Main/HelpersScreen.h"

#include "app/Main/Design/ScreenMotion.h"
#include "app/Main/Helpers/LibraryDoor.h"

#include "app/Actions/ApplicationAppliers.h"
#include "app/Coordinator/AppCoordinator.h"
#include "app/Main/MainAppView.h"
#include "app/Main/Skills/LibraryView.h"
#include "app/Main/Skills/NewSkillForm.h"
#include "app/Main/Thread/InviteHeaderButton.h"
#include "app/Main/Tour/TourAnchors.h"
#include "app/Services/Scheduled/ScheduledStore.h"
#include "app/Services/Skills/SavedSkillsStore.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Diagnostics/Analytics.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillstead {

HelpersScreenHost::HelpersScreenHost(Factory make, Defaults &defaults, TourAnchors &anchors, QWidget *parent)
    : QWidget(parent)
    , m_make(std::move(make))
    , m_defaults(defaults)
    , m_anchors(anchors)
{
    setObjectName(QStringLiteral("helpersScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void HelpersScreenHost::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_view)
        return;
    m_view = m_make(this);
    layout()->addWidget(m_view);
    m_tour = new HelpersTourOverlay(m_anchors, m_view);
    m_tour->setAnimated(ScreenMotion::plays());
    connect(m_tour, &HelpersTourOverlay::advanceRequested, this, &HelpersScreenHost::advanceTour);
    connect(m_tour, &HelpersTourOverlay::skipRequested, this, &HelpersScreenHost::skipTour);
    connect(m_view, &HelpersView::contentMoved, m_tour, &HelpersTourOverlay::place);
    connect(m_view, &HelpersView::libraryOpenChanged, this, &HelpersScreenHost::markAnchors);
    markAnchors();
    // Before the view's own appearance: the tour shows while the lists load.
    maybeStartTour();
    m_view->show();
}

void HelpersScreenHost::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Made afresh at the next appearance; an unfinished tour starts again then.
    if (m_view) {
        m_view->hide();
        m_view->deleteLater();
        m_view = nullptr;
        m_tour = nullptr;
    }
}

void HelpersScreenHost::markAnchors()
{
    if (!m_view)
        return;
    m_anchors.mark(TourAnchor::discoverSeg, m_view->discoverSegment());
    m_anchors.mark(TourAnchor::runningSeg, m_view->runningSegment());
    m_anchors.mark(TourAnchor::libraryDoor, m_view->libraryDoor());
    // The starter library marks its own way back; the plain page stands in for it until then.
    if (QWidget *library = m_view->library()) {
        if (auto *back = library->findChild<QWidget *>(QStringLiteral("libraryBack")))
            m_anchors.mark(TourAnchor::libraryBack, back);
    }
}

void HelpersScreenHost::maybeStartTour()
{
    if (m_defaults.boolean(HelpersTourScript::seenKey).value_or(false) || tourStep() != HelpersTour::done)
        return;
    // Seen once it shows: leaving the screen half-way does not bring the welcome back.
    m_defaults.set(HelpersTourScript::seenKey, true);
    m_tour->setStep(HelpersTour::intro);
    Analytics::shared().capture(QStringLiteral("tour_started"),
                                {{QStringLiteral("tour_id"), QStringLiteral("helpers")},
                                 {QStringLiteral("step_count"), HelpersTourScript::stepCount}});
}

void HelpersScreenHost::advanceTour()
{
    const HelpersTour step = tourStep();
    if (step == HelpersTour::done || !m_view)
        return;
    if (step == HelpersTour::backToHelpers)
        recordCompletion(step, false);
    switch (step) {
    case HelpersTour::running:
        m_view->setTab(HelperTab::running, HelpersTourOverlay::advanceMs);
        break;
    case HelpersTour::back:
        m_view->setTab(HelperTab::discover, HelpersTourOverlay::advanceMs);
        break;
    case HelpersTour::library:
        m_view->setLibraryOpen(true, HelpersTourOverlay::advanceMs);
        break;
    default:
        break;
    }
    const HelpersTour next = HelpersTourScript::next(step);
    if (next == HelpersTour::library)
        m_view->scrollDoorIntoView();
    m_tour->setStep(next);
}

void HelpersScreenHost::skipTour()
{
    const HelpersTour step = tourStep();
    if (step == HelpersTour::done || !m_view)
        return;
    recordCompletion(step, true);
    m_tour->setStep(HelpersTour::done);
}

void HelpersScreenHost::recordCompletion(HelpersTour at, bool skipped)
{
    m_defaults.set(HelpersTourScript::seenKey, true);
    Analytics::shared().capture(QStringLiteral("tour_completed"),
                                {{QStringLiteral("tour_id"), QStringLiteral("helpers")},
                                 {QStringLiteral("step_index"), static_cast<int>(at)},
                                 {QStringLiteral("step_count"), HelpersTourScript::stepCount},
                                 {QStringLiteral("skipped"), skipped}});
}

QWidget *makeHelpersScreen(AppCoordinator &coordinator, QWidget *parent)
{
    AppCoordinator *app = &coordinator;
    auto make = [app](QWidget *host) -> HelpersView * {
        ScheduledStore *scheduled = ScheduledStore::registered();
        SavedSkillsStore *skills = SavedSkillsStore::registered();
        HelpersView::Services services;
        QPointer<ChatViewModel> chat(&app->chat());
        services.ask = [chat](const QString &text) {
            if (chat)
                chat->askChiefOfStaff(text);
        };
        services.openCatchup = [chat] {
            if (chat)
                chat->selectCatchup();
        };
        services.scheduled = scheduled;
        services.skills = skills;
        services.library = [chat, skills](QWidget *parent, std::function<void()> onBack) -> QWidget * {
            LibraryServices library;
            library.askChiefOfStaff = [chat](const QString &seed) {
                if (chat)
                    chat->askChiefOfStaff(seed);
            };
            library.store = skills;
            auto *view = new LibraryView(std::move(library), parent);
            QObject::connect(view, &LibraryView::backRequested, view, std::move(onBack)); // its button or Esc
            // A job switched off elsewhere turns its card back to "Set up".
            if (ScheduledStore *scheduled = ScheduledStore::registered())
                QObject::connect(scheduled, &ScheduledStore::changed, view, &LibraryView::refreshCards);
            return view;
        };
        if (skills) {
            services.editSkill
                = [skills](const Skill &skill, QDialog *sheet, std::function<void()> close) -> QWidget * {
                auto *form = new NewSkillForm(
                    NewSkillFormModel::live(ApplicationAppliers::shared().cronJobs(), *skills), skill, sheet);
                QObject::connect(form, &NewSkillForm::cancelled, sheet, close);
                QObject::connect(form, &NewSkillForm::saved, sheet, [close](const Skill &) { close(); });
                return form;
            };
        }
        services.headerAccessory = [](QWidget *header) {
            return makeInviteHeaderButton(
                [header] {
                    for (QWidget *up = header; up; up = up->parentWidget()) {
                        if (auto *pane = qobject_cast<MainPane *>(up)) {
                            Q_EMIT pane->inviteRequested();
                            return;
                        }
                    }
                },
                header);
        };
        auto *view = new HelpersView(std::move(services), host);
        view->setAssistantKeyLabel(app->assistantKeyLabel());
        QObject::connect(app, &AppCoordinator::assistantKeyLabelChanged, view,
                         [view, app] { view->setAssistantKeyLabel(app->assistantKeyLabel()); });
        return view;
    };
    return new HelpersScreenHost(make, Defaults::shared(), TourAnchors::shared(), parent);
}

void refreshScheduledJobs()
{
    if (ScheduledStore *store = ScheduledStore::registered())
        detach(store->refresh(), "MainAppView.refreshScheduled");
}

} // namespace quillstead
