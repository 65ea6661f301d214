/*
 * Draws the scheduled helpers tab from the state of its ScheduledHelpersModel. Switch, delete,
 * refresh and Retry each start a model coroutine without waiting for it, and the model's changed
 * signal leads to render, which updates the header, the action error, the visible page and the
 * rows. Rows are rebuilt only when a fingerprint of the jobs changes, and m_rowById finds a job's
 * row and its buttons by id. Schedules and last runs are worded for the current locale and the
 * system time zone.
 */
#include "app/Settings/Panels/CronJobsSettingsView.h"

#include "app/Main/Design/GlyphButton.h"
#include "app/Main/Design/LoadFailedRow.h"
#include "app/Main/Design/ToggleSwitch.h"
#include "app/Settings/Panels/PanelWidgets.h"
#include "app/Settings/Panels/ScheduledHelpersModel.h"
#include "app/Settings/SettingsPanelScroll.h"
#include "core/Actions/Reminders/CronFormat.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Coding/ChatDateCoding.h"
#include "core/Services/Coding/DateTexts.h"
#include "ui/ActivitySpinner.h"
#include "ui/DesignTokens.h"
#include "ui/LineLimitedText.h"
#include "ui/TextLabel.h"

#include <QCryptographicHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quillstead {

namespace {

// Each row carries its job's id under this dynamic property name.
const char jobProperty[] = "cronJobId";

// Hands back two things: the page as the result and its layout through column, which the caller
// fills. The side margins of 28 are the same as those of the action error.
QWidget *statePage(QWidget *parent, int spacing, QVBoxLayout **column)
{
    auto *page = new QWidget(parent);
    *column = new QVBoxLayout(page);
    (*column)->setContentsMargins(28, 0, 28, 0);
    (*column)->setSpacing(spacing);
    return page;
}

QLabel *dot(QWidget *parent)
{
    return textLabel(QStringLiteral("\u00b7"), AppFont::geistMono(11), AppColor::muted2(), QStringLiteral("cronDot"),
                     parent);
}

// What the rows were built from: the same list builds the same rows.
QByteArray fingerprint(const QList<CronJob> &jobs)
{
    // A missing last run is hashed as the character 1, so it differs from one that is present but
    // empty. The NUL after each part keeps neighbouring texts apart: "ab" then "c" does not hash
    // like "a" then "bc".
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const CronJob &job : jobs)
        for (const QString &part : {job.id, job.name, job.cronExpr, job.timezone, job.prompt,
                                    QString::number(job.enabled), job.lastRunAt.value_or(QStringLiteral("\x01"))})
            hash.addData((part + QLatin1Char('\x00')).toUtf8());
    return hash.result();
}

} // namespace

CronJobsSettingsView::CronJobsSettingsView(ScheduledHelpersService &service, QWidget *parent)
    : QWidget(parent)
    , m_model(new ScheduledHelpersModel(service, this))
{
    setObjectName(QStringLiteral("cronJobsSettings"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    PanelWidgets::ListHeader header = PanelWidgets::listHeader(
        QStringLiteral("SCHEDULED HELPERS"),
        QStringLiteral("Scheduled prompts that run on your personal cloud instance \u2014 daily briefings, weekly "
                       "summaries, periodic check-ins. Each runs on its own schedule and posts the result into a "
                       "dedicated chat thread."),
        QStringLiteral("cron"), this);
    m_spinner = header.spinner;
    m_refresh = header.refresh;
    column->addLayout(header.layout);

    // Stands outside the stacked pages, so a failed switch or deletion can be reported while the
    // list stays visible.
    m_actionError = PanelWidgets::wrapped(QString(), 12, AppColor::dangerFg(), QStringLiteral("cronActionError"), this);
    m_actionError->setContentsMargins(28, 0, 28, 8);
    column->addWidget(m_actionError);

    m_content = new QStackedWidget(this);
    column->addWidget(m_content, 1);

    // The pages must be added in the order of the Content enum, error 0, list 1 and empty 2,
    // because render uses the enum value as the page index.
    const PanelWidgets::ErrorPage error
        = PanelWidgets::errorPage(QStringLiteral("Couldn't load scheduled helpers"), QStringLiteral("cron"), m_content);
    m_errorText = error.text;
    connect(error.failure, &LoadFailedRow::retryRequested, this, &CronJobsSettingsView::refresh);
    m_content->addWidget(error.page);

    PanelWidgets::ListScroll list
        = PanelWidgets::listScroll(QStringLiteral("cronScroll"), QStringLiteral("Scheduled helpers"), m_content);
    m_rows = list.rows;
    m_rowsLayout = list.rowsLayout;
    // The stretch takes up the spare height, so a few rows stay together at the top.
    list.column->addStretch(1);
    m_content->addWidget(list.scroll);

    QVBoxLayout *emptyColumn = nullptr;
    QWidget *emptyPage = statePage(m_content, 8, &emptyColumn);
    emptyColumn->addWidget(textLabel(QStringLiteral("No scheduled helpers yet."), AppFont::geist(13), AppColor::muted(),
                                     QStringLiteral("cronEmptyTitle")));
    emptyColumn->addWidget(PanelWidgets::wrapped(
        QStringLiteral("Ask Ondi to set one up \u2014 e.g. \"every weekday at 8am, give me a daily briefing\"."), 12,
        AppColor::muted2(), QStringLiteral("cronEmptyHint")));
    emptyColumn->addStretch(1);
    m_content->addWidget(emptyPage);

    connect(m_model, &ScheduledHelpersModel::changed, this, &CronJobsSettingsView::render);
    connect(m_refresh, &QAbstractButton::clicked, this, &CronJobsSettingsView::refresh);
    PanelWidgets::loadWhenFirstShown(this, [this] { refresh(); });
    // Puts the widgets into a state that fits the model before the first load.
    render();
}

void CronJobsSettingsView::refresh()
{
    detach(m_model->refresh(), "CronJobsSettings.refresh");
}

CronJobsSettingsView::Content CronJobsSettingsView::content() const
{
    // An error is tested first, so it hides jobs that may still be there from an earlier load.
    if (m_model->error())
        return Content::error;
    // Loading without jobs counts as the list, so "No scheduled helpers yet." isn't claimed before
    // the answer is in. For example, no jobs gives the blank list while loading and the empty page
    // afterwards.
    if (m_model->loading() || !m_model->jobs().isEmpty())
        return Content::list;
    return Content::empty;
}

void CronJobsSettingsView::render()
{
    m_spinner->setVisible(m_model->loading());
    m_refresh->setVisible(!m_model->loading());
    m_actionError->setText(m_model->actionError().value_or(QString()));
    m_actionError->setVisible(m_model->actionError().has_value());
    m_errorText->setText(m_model->error().value_or(QString()));
    m_content->setCurrentIndex(int(content()));
    // Comes before the loop, which must run over the rows of the current jobs and not over
    // discarded ones.
    rebuildRows();
    for (auto it = m_rowById.cbegin(); it != m_rowById.cend(); ++it) {
        // The switch stays enabled while its change goes (a press meanwhile does nothing): disabled, it
        // would throw the keyboard's focus to the settings' tab list.
        const bool pending = m_model->pendingJobId() == it.key();
        // The result is used without a null test, which relies on each row in m_rowById having its
        // delete button under the name deleteButton looks for.
        deleteButton(it.key())->setEnabled(!pending);
    }
}

void CronJobsSettingsView::rebuildRows()
{
    const QByteArray built = fingerprint(m_model->jobs());
    // An empty m_builtFrom means that nothing was built yet. A SHA-1 result has 20 bytes even for
    // no jobs, so the first call always goes on. Skipping an equal list also spares the rows, and
    // with them the keyboard focus, on renders that only change the loading or pending state.
    if (built == m_builtFrom && !m_builtFrom.isEmpty())
        return;
    m_builtFrom = built;
    // The row whose switch holds the focus is rebuilt with the server's value: the focus goes to the new
    // switch, which a screen reader reads in its new state.
    std::optional<QString> focusedSwitch;
    // Must run before the map is cleared, since switchOf finds the switch through it. The id is
    // remembered and not the widget, because the widget is about to be replaced.
    for (auto it = m_rowById.cbegin(); it != m_rowById.cend(); ++it) {
        if (const QAbstractButton *toggle = switchOf(it.key()); toggle && toggle->hasFocus())
            focusedSwitch = it.key();
    }
    PanelWidgets::clearLater(m_rowsLayout);
    // Drops the pointers to the old rows, also for jobs that are no longer listed, so that row
    // answers null for them.
    m_rowById.clear();
    const QLocale locale;
    const QTimeZone here = QTimeZone::systemTimeZone();
    for (const CronJob &job : m_model->jobs()) {
        auto *row = new QWidget(m_rows);
        row->setObjectName(QStringLiteral("cronRow"));
        row->setProperty(jobProperty, job.id);
        auto *lines = new QVBoxLayout(row);
        lines->setContentsMargins(0, 10, 0, 10);
        lines->setSpacing(6);

        auto *first = new QHBoxLayout;
        first->addWidget(
            textLabel(job.name, AppFont::geist(14, QFont::Medium), AppColor::fg(), QStringLiteral("cronRowName"), row),
            0, Qt::AlignBaseline);
        first->addStretch(1);
        auto *toggle = new ToggleSwitch(row);
        toggle->setObjectName(QStringLiteral("cronRowSwitch"));
        toggle->setAccessibleName(QStringLiteral("Run ") + job.name);
        // Set before the click handler is connected. The handler listens to clicked, which
        // setChecked doesn't emit, so setting the value in code never starts a change.
        toggle->setChecked(job.enabled);
        first->addWidget(toggle);
        GlyphButton *remove = PanelWidgets::circleButton(
            QStringLiteral("trash"), 11, QStringLiteral("Delete ") + job.name, QStringLiteral("cronRowDelete"), row);
        first->addWidget(remove);
        lines->addLayout(first);

        auto *second = new QHBoxLayout;
        second->setSpacing(8);
        second->addWidget(textLabel(CronFormat::humanize(job.cronExpr, job.timezone, locale, here), AppFont::geist(12),
                                    AppColor::muted(), QStringLiteral("cronRowSchedule"), row));
        // A stamp that does not read as a time is left out rather than shown as the server wrote it.
        if (const std::optional<QDateTime> ran
            = job.lastRunAt ? ChatDateCoding::date(QStringView(*job.lastRunAt)) : std::nullopt) {
            second->addWidget(dot(row));
            second->addWidget(textLabel(QStringLiteral("Last run ") + DateTexts::mediumDateTime(*ran, locale, here),
                                        AppFont::geist(11.5), AppColor::muted2(), QStringLiteral("cronRowLastRun"),
                                        row));
        }
        second->addStretch(1);
        lines->addLayout(second);

        auto *prompt = new LineLimitedText(row);
        prompt->setObjectName(QStringLiteral("cronRowPrompt"));
        prompt->setTextFont(AppFont::geist(11.5));
        prompt->setColour(AppColor::muted2());
        prompt->setMaximumLines(2);
        prompt->setText(job.prompt);
        lines->addWidget(prompt);

        m_rowsLayout->addWidget(row);
        m_rowsLayout->addWidget(SettingsPanelScroll::divider(m_rows));
        m_rowById.insert(job.id, row);

        // Copies for the handlers below: job refers to the model's list, which can be replaced
        // while the row still exists.
        const QString id = job.id;
        const bool loaded = job.enabled;
        // Not optimistic: the switch shows the loaded value until the reload brings the server's.
        connect(toggle, &QAbstractButton::clicked, this, [this, toggle, id, loaded](bool wanted) {
            // The click has already flipped the switch, so it is put back first. With loaded true,
            // a click arrives with wanted false: the switch returns to on, and toggleEnabled is
            // asked for false.
            toggle->setChecked(loaded);
            // Tested after the switch is put back, so a press that is ignored doesn't leave it
            // showing the wrong value.
            if (m_model->pendingJobId() == id)
                return;
            detach(m_model->toggleEnabled(id, wanted), "CronJobsSettings.toggle");
        });
        connect(remove, &QAbstractButton::clicked, this,
                [this, id] { detach(m_model->remove(id), "CronJobsSettings.delete"); });
    }
    // The map now holds the new rows. If the focused job is no longer listed, switchOf gives null
    // and no focus is set.
    if (QAbstractButton *toggle = focusedSwitch ? switchOf(*focusedSwitch) : nullptr)
        toggle->setFocus(Qt::OtherFocusReason);
}

// Null for an unknown id, which rebuildRows relies on when it restores the focus.
QAbstractButton *CronJobsSettingsView::switchOf(const QString &jobId) const
{
    QWidget *found = row(jobId);
    return found ? found->findChild<QAbstractButton *>(QStringLiteral("cronRowSwitch")) : nullptr;
}

GlyphButton *CronJobsSettingsView::deleteButton(const QString &jobId) const
{
    QWidget *found = row(jobId);
    return found ? found->findChild<GlyphButton *>(QStringLiteral("cronRowDelete")) : nullptr;
}

} // namespace quillstead
