// The account panels of the settings sheet in their states: the vault (with its activity and the
// add-login sheet), the scheduled helpers, the catch-up filters and the voice profile. Each panel
// runs over a fixed service that answers at once (or never, for the loading states).
#include "core/Services/Async/Clock.h"
#include "tools/gallery/GalleryRegistry.h"

#include "app/Settings/Panels/CatchupFiltersModel.h"
#include "app/Settings/Panels/CatchupFiltersSettings.h"
#include "app/Settings/Panels/CronJobsSettingsView.h"
#include "app/Settings/Panels/ScheduledHelpersModel.h"
#include "app/Settings/Panels/VaultActivityList.h"
#include "app/Settings/Panels/VaultAddLoginSheet.h"
#include "app/Settings/Panels/VaultFavicon.h"
#include "app/Settings/Panels/VaultPanelModel.h"
#include "app/Settings/Panels/VaultSettingsView.h"
#include "app/Settings/Panels/VoiceProfileModel.h"
#include "app/Settings/Panels/VoiceProfileSettings.h"
#include "core/Services/Async/Async.h"
#include "tools/gallery/fixtures/NeverEnding.h"
#include "ui/ConfirmPrompt.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace quillstead::gallery {

namespace {

constexpr int panelWidth = 612;
// The height of the view itself; panel() makes the frame around it 24 taller, 584 in all.
constexpr int panelHeight = 560;

// Wraps the error as a pointer, so that a fixture can store it now and rethrow it when the call
// comes. A null pointer in the same field means the call succeeds.
std::exception_ptr refused(int status)
{
    return std::make_exception_ptr(VaultClient::ClientError::badResponse(status));
}

// Counts back from the shared Clock, not the system time, so the ages follow whatever that clock
// says. For 24 * 9 = 216 hours it goes back 777,600 seconds.
QDateTime hoursAgo(int hours)
{
    return Clock::shared().now().addSecs(-hours * 3600);
}

// Answers the vault panel from its public fields. Set them before the service goes to vault(),
// which shows the panel, and so starts its load, before it returns. Saving and removing leave
// `sites` as it is, so a later list gives the same logins.
class FixedVault final : public VaultPanelService
{
public:
    QCoro::Task<QList<VaultSite>> list() override
    {
        // Held before the failure is looked at, so with both set the list stays loading.
        if (hold)
            co_await fixtures::neverEnding();
        // The check is needed, as rethrowing a null exception_ptr is undefined. Thrown inside a
        // coroutine, the error is kept in the task and reaches whoever awaits it.
        if (listFailure)
            std::rethrow_exception(listFailure);
        // A copy: QCoro 0.8 moves from an lvalue given to co_return, which would empty the member for the next list.
        co_return QList<VaultSite>(sites);
    }
    QCoro::Task<QList<VaultAuditEntry>> audit() override { co_return QList<VaultAuditEntry>(entries); }
    QCoro::Task<void> save(QString, QString, QString, std::optional<QString>) override { co_return; }
    // Success changes nothing here; a set removeFailure makes each removal fail, however often it
    // is tried.
    QCoro::Task<void> remove(QString) override
    {
        if (removeFailure)
            std::rethrow_exception(removeFailure);
        co_return;
    }

    bool hold = false;
    std::exception_ptr listFailure;
    std::exception_ptr removeFailure;
    // Two rows are dated, 3 hours and 9 days back; the third has no date and a long username, so
    // the list shows both the missing value and a tight fit.
    QList<VaultSite> sites{
        {QStringLiteral("bank.example.com"), QStringLiteral("sam@example.com"), hoursAgo(3)},
        {QStringLiteral("mail.example.com"), QStringLiteral("sam"), hoursAgo(24 * 9)},
        {QStringLiteral("shop.example.com"), QStringLiteral("sam.longname.with.a.long.address@example.com"),
         std::nullopt},
    };
    // Kept newest first, at 2 hours, 5 hours, 9 days and 40 days, and audit() hands them over in
    // this order without sorting. A new entry belongs at the place its age gives it.
    QList<VaultAuditEntry> entries{
        VaultAuditEntry::make(QStringLiteral("bank.example.com"), QStringLiteral("fill"), QStringLiteral("agent"),
                              QStringLiteral("ok"), hoursAgo(2), QStringLiteral("a")),
        VaultAuditEntry::make(QStringLiteral("shop.example.com"), QStringLiteral("fill"), QStringLiteral("agent"),
                              QStringLiteral("failed"), hoursAgo(5), QStringLiteral("b")),
        // The login's last change is the one its row dates ("updated 1 wk. ago"); it was added before that.
        VaultAuditEntry::make(QStringLiteral("mail.example.com"), QStringLiteral("rotate"), QStringLiteral("user"),
                              QStringLiteral("ok"), hoursAgo(24 * 9), QStringLiteral("d")),
        VaultAuditEntry::make(QStringLiteral("mail.example.com"), QStringLiteral("add"), QStringLiteral("user"),
                              QStringLiteral("ok"), hoursAgo(24 * 40), QStringLiteral("c")),
    };
};

// A panel at the sheet's size, shown at once so its load and any action run before the picture.
template <typename View, typename Service>
std::unique_ptr<QWidget> panel(Service *service, const std::function<void(View &)> &after = {})
{
    // The view holds a reference to the service, so the service has to live longer. It is deleted
    // on `destroyed`, which QObject emits from its own destructor, after the destructor of the
    // view class has run.
    auto *view = new View(*service);
    view->setFixedHeight(panelHeight);
    std::unique_ptr<QWidget> frame = framed(view);
    // The view only borrows its service.
    QObject::connect(view, &QObject::destroyed, [service] { delete service; });
    // Set before show(), or a real window would appear for a moment.
    frame->setAttribute(Qt::WA_DontShowOnScreen);
    frame->resize(panelWidth, panelHeight + 24);
    frame->show();
    // No events are processed between show() and this call. That works for services that finish
    // without suspending; a held service is still loading when `after` runs.
    if (after)
        after(*view);
    return frame;
}

// The address lookup is replaced on the shared cache, so it stays replaced for whatever uses that
// cache later in the process. It comes before the panel is built because the panel is shown, with
// its rows, inside the call below.
std::unique_ptr<QWidget> vault(FixedVault *service, const std::function<void(VaultSettingsView &)> &after = {})
{
    // No icon leaves the machine: every row shows its monogram.
    VaultFaviconCache::shared().setAddress([](const QString &) { return std::nullopt; });
    return panel<VaultSettingsView>(service, after);
}

// Builds the add-login sheet over a save call that gives back `answer`: a text is the failure to
// show, none is no failure. With `hold` the call does not return, and `answer` is never reached.
std::unique_ptr<QWidget> addSheet(const std::function<void(VaultAddLoginSheet &)> &fill,
                                  std::optional<QString> answer = std::nullopt, bool hold = false)
{
    auto *sheet = new VaultAddLoginSheet([answer, hold](QString, QString, QString, std::optional<QString>) {
        // The inner lambda captures nothing and takes both values as parameters. Parameters are
        // copied into the coroutine's frame, while captures would stay in this temporary closure,
        // gone by the time a held save could resume.
        return [](std::optional<QString> text, bool wait) -> QCoro::Task<std::optional<QString>> {
            if (wait)
                co_await fixtures::neverEnding();
            co_return text;
        }(answer, hold);
    });
    // Plain widget flags let the sheet sit inside the frame instead of opening as a window of its
    // own.
    sheet->setWindowFlags(Qt::Widget);
    // Runs before the sheet is framed or shown, so `fill` cannot count on a layout or on focus.
    if (fill)
        fill(*sheet);
    return framed(sheet);
}

void typeLogin(VaultAddLoginSheet &sheet)
{
    // Typed as a whole address with capitals, as someone would paste it; the "save-failed" message
    // names the bare lower-case host.
    sheet.siteField()->setText(QStringLiteral("https://Shop.Example.com/login"));
    sheet.usernameField()->setText(QStringLiteral("sam@example.com"));
    sheet.passwordField()->setText(QStringLiteral("correct horse"));
}

// The scheduled jobs counterpart of FixedVault, with the same rule that fields are set before the
// panel is built. It has no hold, so its list either answers or fails.
class FixedJobs final : public ScheduledHelpersService
{
public:
    QCoro::Task<QList<CronJob>> list() override
    {
        if (listFailure)
            std::rethrow_exception(listFailure);
        co_return QList<CronJob>(jobs); // a copy, as the vault's
    }
    QCoro::Task<void> setEnabled(QString, bool) override { co_return; }
    QCoro::Task<void> remove(QString) override
    {
        if (removeFailure)
            std::rethrow_exception(removeFailure);
        co_return;
    }

    std::exception_ptr listFailure;
    std::exception_ptr removeFailure;
    QList<CronJob> jobs = sampleJobs();

    // Static, as it fills a member while the object is still being constructed and needs nothing
    // from it.
    static QList<CronJob> sampleJobs()
    {
        CronJob brief;
        brief.id = QStringLiteral("job-1");
        brief.name = QStringLiteral("Morning brief");
        // Minute 0 of hour 8, Monday to Friday, which is what the prompt below says in words.
        brief.cronExpr = QStringLiteral("0 8 * * 1-5");
        brief.timezone = QStringLiteral("Europe/Berlin");
        brief.prompt = QStringLiteral("Every weekday at 8am, give me a daily briefing of my calendar, the mail that "
                                      "needs me and anything due today. Keep it short and put the most urgent first, "
                                      "then the rest grouped by person.");
        brief.enabled = true;
        brief.createdAt = QStringLiteral("2026-01-01T00:00:00Z");
        // 07:00 UTC is 08:00 in Berlin in winter, so the last run agrees with the schedule and the
        // timezone.
        brief.lastRunAt = QStringLiteral("2026-03-04T07:00:02.118Z");
        // Starts as a copy, so the timezone carries over; a field added to the first job shows up
        // here too unless it is overwritten.
        CronJob weekly = brief;
        weekly.id = QStringLiteral("job-2");
        weekly.name = QStringLiteral("Friday wrap-up");
        // Minute 0 of hour 16 on day 5, a Friday, to match the name.
        weekly.cronExpr = QStringLiteral("0 16 * * 5");
        weekly.prompt = QStringLiteral("Summarize my week.");
        weekly.enabled = false;
        weekly.createdAt = QStringLiteral("2026-02-01T00:00:00Z");
        // Without the reset the copy would claim the morning job's last run as its own.
        weekly.lastRunAt.reset();
        return {brief, weekly};
    }
};

// Answers the catch-up filters from `rules`, or stays loading, or fails as if offline; `hold` is
// tested before `failed`.
class FixedFilters final : public CatchupFiltersService
{
public:
    QCoro::Task<QList<CatchupSuppression>> list() override
    {
        if (hold)
            co_await fixtures::neverEnding();
        if (failed)
            throw std::runtime_error("offline");
        co_return rules;
    }
    // Never finishes, which is what keeps the "removing" state on the picture.
    QCoro::Task<void> remove(QString) override { co_await fixtures::neverEnding(); }
    void recordRemoval() override { }

    bool hold = false;
    bool failed = false;
    // The rules differ in what they aim at: the first has a domain and no sender, the second a
    // sender and no domain, the third neither. The second also lacks a description, so the cards
    // cover that gap as well.
    QList<CatchupSuppression> rules{
        {QStringLiteral("r1"), std::nullopt, QStringLiteral("news.example.com"), QStringLiteral("Newsletters"),
         QStringLiteral("Weekly digests and product updates"), QStringLiteral("2026-03-01T00:00:00Z")},
        {QStringLiteral("r2"), QStringLiteral("deals@shop.example.com"), std::nullopt, QStringLiteral("Shop deals"),
         std::nullopt, QStringLiteral("2026-03-02T00:00:00Z")},
        {QStringLiteral("r3"), std::nullopt, std::nullopt, QStringLiteral("Calendar noise"),
         QStringLiteral("Automatic replies to invitations"), QStringLiteral("2026-03-03T00:00:00Z")},
    };
};

// Answers the voice profile's calls, both governed by the one `failed` flag. The errors differ, a
// 500 with a JSON body for the build and a 503 with an empty body for an override, so the panel
// has to word both kinds.
class FixedVoice final : public VoiceProfileService
{
public:
    QCoro::Task<VoiceBuildSummary> build() override
    {
        if (failed)
            throw VoiceProfileClient::ClientError::http(500, QStringLiteral("{\"error\":\"internal\"}"));
        // The counts are 200, 150 and 62, so 412 in all. Two sources share the first name and are
        // told apart by the second.
        co_return VoiceBuildSummary{true,
                                    {{QStringLiteral("gmail"), QStringLiteral("work"), 200},
                                     {QStringLiteral("gmail"), QStringLiteral("personal"), 150},
                                     {QStringLiteral("slack"), QStringLiteral("work"), 62}}};
    }
    QCoro::Task<void> setOverride(QString, QString, QString, bool) override
    {
        if (failed)
            throw VoiceProfileClient::ClientError::http(503, QString());
        co_return;
    }
    bool failed = false;
};

} // namespace

// Each state makes its own service, so clearing a list or setting a failure for one picture cannot
// show in another. The service is changed first and handed over last, because the builders show
// the panel at once.
void registerSettingsVaultViews(GalleryRegistry &registry)
{
    const QString vaultView = QStringLiteral("settings-vault");
    registry.add(vaultView, QStringLiteral("logins"), panelWidth, [] { return vault(new FixedVault); });
    registry.add(vaultView, QStringLiteral("activity-open"), panelWidth, [] {
        return vault(new FixedVault, [](VaultSettingsView &view) { view.activity()->setExpanded(true); });
    });
    registry.add(vaultView, QStringLiteral("empty"), panelWidth, [] {
        auto *service = new FixedVault;
        // The load succeeds with no logins, unlike "load-failed", where the list throws.
        service->sites.clear();
        return vault(service);
    });
    registry.add(vaultView, QStringLiteral("loading"), panelWidth, [] {
        auto *service = new FixedVault;
        service->hold = true;
        return vault(service);
    });
    registry.add(vaultView, QStringLiteral("load-failed"), panelWidth, [] {
        auto *service = new FixedVault;
        service->listFailure = refused(503);
        return vault(service);
    });
    registry.add(vaultView, QStringLiteral("removal-failed"), panelWidth, [] {
        auto *service = new FixedVault;
        service->removeFailure = refused(500);
        return vault(service, [](VaultSettingsView &view) {
            // The answer is set before the removal is asked for; nobody is there to answer the
            // prompt. The removal then goes ahead and meets the 500, while the list itself has
            // loaded normally.
            ConfirmPrompt::setNextAnswer(true);
            view.confirmRemoval(QStringLiteral("mail.example.com"));
        });
    });

    const QString sheetView = QStringLiteral("settings-vault-add-login");
    // The braces pass an empty function, so nothing is typed.
    registry.add(sheetView, QStringLiteral("empty"), 404, [] { return addSheet({}); });
    registry.add(sheetView, QStringLiteral("filled-with-2fa"), 404, [] {
        return addSheet([](VaultAddLoginSheet &sheet) {
            typeLogin(sheet);
            // Opens the section for the code before its field is filled, in the order a person
            // would do it.
            sheet.totpDisclosure()->click();
            sheet.totpField()->setText(QStringLiteral("JBSWY3DPEHPK3PXP"));
        });
    });
    // The last argument holds the save call, so the sheet stays as it is while saving.
    registry.add(sheetView, QStringLiteral("saving"), 404, [] {
        return addSheet(
            [](VaultAddLoginSheet &sheet) {
                typeLogin(sheet);
                sheet.save();
            },
            std::nullopt, true);
    });
    // The message comes from the app's own wording for a failed save, given a 500, so the picture
    // follows when that wording changes.
    registry.add(sheetView, QStringLiteral("save-failed"), 404, [] {
        return addSheet(
            [](VaultAddLoginSheet &sheet) {
                typeLogin(sheet);
                sheet.save();
            },
            VaultPanelCopy::saveFailedFor(QStringLiteral("shop.example.com"),
                                          std::make_exception_ptr(VaultClient::ClientError::badResponse(500))));
    });

    const QString cronView = QStringLiteral("settings-scheduled-helpers");
    registry.add(cronView, QStringLiteral("jobs"), panelWidth,
                 [] { return panel<CronJobsSettingsView>(new FixedJobs); });
    registry.add(cronView, QStringLiteral("empty"), panelWidth, [] {
        auto *service = new FixedJobs;
        service->jobs.clear();
        return panel<CronJobsSettingsView>(service);
    });
    registry.add(cronView, QStringLiteral("load-failed"), panelWidth, [] {
        auto *service = new FixedJobs;
        // The failure is on the list, so there are no jobs to show; "delete-failed" below loads
        // its jobs and fails later.
        service->listFailure = std::make_exception_ptr(CronJobsClientError::http(502, QStringLiteral("Bad gateway")));
        return panel<CronJobsSettingsView>(service);
    });
    registry.add(cronView, QStringLiteral("delete-failed"), panelWidth, [] {
        auto *service = new FixedJobs;
        service->removeFailure = std::make_exception_ptr(CronJobsClientError::http(500, QStringLiteral("boom")));
        return panel<CronJobsSettingsView>(
            service, std::function<void(CronJobsSettingsView &)>([](CronJobsSettingsView &view) {
                // The task is detached since this lambda cannot wait for it. It removes the second
                // sample job, the one switched off, and fails with the 500 set above.
                detach(view.model().remove(QStringLiteral("job-2")), "gallery.cron.delete");
            }));
    });

    const QString filtersView = QStringLiteral("settings-catchup-filters");
    registry.add(filtersView, QStringLiteral("rules"), panelWidth,
                 [] { return panel<CatchupFiltersSettings>(new FixedFilters); });
    registry.add(filtersView, QStringLiteral("removing"), panelWidth, [] {
        return panel<CatchupFiltersSettings>(
            new FixedFilters, std::function<void(CatchupFiltersSettings &)>([](CatchupFiltersSettings &view) {
                // Needs the cards to exist already, which holds because the rules load during
                // show(). The button is found by its object name; if that name changes, findChild
                // returns null and the click has nothing to act on.
                view.cards().first()->findChild<QPushButton *>(QStringLiteral("catchupFilterRemove"))->click();
            }));
    });
    registry.add(filtersView, QStringLiteral("loading"), panelWidth, [] {
        auto *service = new FixedFilters;
        service->hold = true;
        return panel<CatchupFiltersSettings>(service);
    });
    registry.add(filtersView, QStringLiteral("empty"), panelWidth, [] {
        auto *service = new FixedFilters;
        // An empty list that loaded, as against `failed`, where the load throws.
        service->rules.clear();
        return panel<CatchupFiltersSettings>(service);
    });
    registry.add(filtersView, QStringLiteral("load-failed"), panelWidth, [] {
        auto *service = new FixedFilters;
        service->failed = true;
        return panel<CatchupFiltersSettings>(service);
    });

    const QString voiceView = QStringLiteral("settings-voice-profile");
    // Nothing is clicked, so this is the panel before any rebuild.
    registry.add(voiceView, QStringLiteral("opened"), panelWidth,
                 [] { return panel<VoiceProfileSettings>(new FixedVoice); });
    registry.add(voiceView, QStringLiteral("rebuilt"), panelWidth, [] {
        return panel<VoiceProfileSettings>(new FixedVoice,
                                           std::function<void(VoiceProfileSettings &)>(
                                               [](VoiceProfileSettings &view) { view.rebuildButton()->click(); }));
    });
    registry.add(voiceView, QStringLiteral("failed"), panelWidth, [] {
        auto *service = new FixedVoice;
        service->failed = true;
        return panel<VoiceProfileSettings>(service,
                                           std::function<void(VoiceProfileSettings &)>([](VoiceProfileSettings &view) {
                                               // Both controls are clicked because the flag fails
                                               // both service calls, so one picture holds the two
                                               // errors.
                                               view.rebuildButton()->click();
                                               view.terseToggle()->click();
                                           }));
    });
}

} // namespace quillstead::gallery
