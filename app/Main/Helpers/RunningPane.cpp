#include "app/Main/Helpers/RunningPane.h"

#include "app/Main/Design/RowPlacement.h"
#include "app/Main/Design/ScreenMotion.h"
#include "app/Main/Helpers/EditCronForm.h"
#include "app/Main/Helpers/HelperPills.h"
#include "app/Main/Helpers/HelperRow.h"
#include "app/Main/Helpers/OnCallRow.h"
#include "app/Services/Scheduled/ScheduledStore.h"
#include "app/Services/Skills/SavedSkillsStore.h"
#include "core/Services/Async/Async.h"
#include "ui/AgentVisual.h"
#include "ui/DesignTokens.h"
#include "ui/ScrollAreaAccess.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quillstead {

namespace {

const QString onCallFallbackDesc = QStringLiteral("A saved helper you can ask for anytime.");

// The empty state's dashed outline.
class DashedOutline : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(AppColor::hairlineStrong(), 1);
        pen.setDashPattern({4, 4});
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }
};

QLabel *errorLine(const QString &name, QWidget *parent)
{
    QLabel *label = textLabel(QString(), AppFont::geist(11), AppColor::dangerFg(), name, parent);
    label->setWordWrap(true);
    label->hide();
    return label;
}

void showError(QLabel *line, const std::optional<QString> &text)
{
    line->setText(text.value_or(QString()));
    line->setVisible(text.has_value());
}

QCoro::Task<void> removeSkill(QPointer<SavedSkillsStore> store, QString id)
{
    if (store)
        co_await store->remove(id);
}

QDialog *sheet(QWidget *parent, const QString &name)
{
    auto *dialog = new QDialog(parent); // parent: the pane
    dialog->setObjectName(name);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    return dialog;
}

} // namespace

RunningPane::RunningPane(Services services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_animate(ScreenMotion::plays())
{
    setObjectName(QStringLiteral("runningPane"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("runningScroll"));
    scroll->setAccessibleName(QStringLiteral("Running for you"));
    ScrollAreaAccess::holdControls(*scroll);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(scroll);
    auto *viewport = new QWidget;
    viewport->setObjectName(QStringLiteral("runningViewport"));
    auto *centring = new QHBoxLayout(viewport);
    centring->setContentsMargins(0, 0, 0, 0);
    auto *column = new QWidget(viewport);
    column->setObjectName(QStringLiteral("runningColumn"));
    column->setMaximumWidth(880);
    centring->addWidget(column);
    scroll->setWidget(viewport);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(24, 18, 24, 28);
    stack->setSpacing(28);

    auto *top = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(textLabel(QStringLiteral("Running for you"), AppFont::geist(16, QFont::DemiBold), AppColor::fg(),
                                QStringLiteral("runningTitle"), column));
    titles->addWidget(textLabel(QStringLiteral("Everything working on your behalf \u2014 flip any off and I'll stop."),
                                AppFont::geist(12.5), AppColor::muted(), QStringLiteral("runningSubtitle"), column));
    top->addLayout(titles);
    top->addStretch(1);
    m_pauseAll
        = new FramedSymbolButton({.leadingSymbol = QStringLiteral("pause.fill"),
                                  .leadingSize = 11,
                                  .textFont = AppFont::geist(12, QFont::Medium),
                                  .colour = AppColor::fgSoft(),
                                  .spacing = 6},
                                 {Qt::transparent, AppColor::hairlineStrong(), 9}, QMargins(12, 7, 12, 7), column);
    m_pauseAll->setText(QStringLiteral("Pause all"));
    m_pauseAll->setObjectName(QStringLiteral("pauseAll"));
    m_pauseAll->setAccessibleName(QStringLiteral("Pause all"));
    m_pauseAll->setToolTip(QStringLiteral("Switch every scheduled helper off"));
    connect(m_pauseAll, &QAbstractButton::clicked, this, &RunningPane::pauseAll);
    top->addWidget(m_pauseAll, 0, Qt::AlignTop);
    stack->addLayout(top);

    m_empty = new DashedOutline(column);
    m_empty->setObjectName(QStringLiteral("runningEmpty"));
    auto *emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setContentsMargins(20, 50, 20, 50);
    emptyColumn->setSpacing(10);
    auto *wind = new QLabel(SymbolGlyphs::text(u"wind"), m_empty);
    wind->setObjectName(QStringLiteral("runningEmptySymbol"));
    wind->setFont(SymbolGlyphs::font(26));
    wind->setStyleSheet(QStringLiteral("color: %1;").arg(AppColor::muted2().name()));
    wind->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(wind, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(textLabel(QStringLiteral("Nothing running yet"), AppFont::geist(14, QFont::DemiBold),
                                     AppColor::fg(), QStringLiteral("runningEmptyTitle"), m_empty),
                           0, Qt::AlignHCenter);
    QLabel *emptyText = textLabel(
        QStringLiteral(
            "Turn something on from the Library, or just ask in Discover \u2014 what you set up shows here."),
        AppFont::geist(12.5), AppColor::muted(), QStringLiteral("runningEmptyText"), m_empty);
    emptyText->setWordWrap(true);
    emptyText->setAlignment(Qt::AlignHCenter);
    emptyText->setMaximumWidth(380);
    emptyColumn->addLayout(placedRow(emptyText, Qt::AlignHCenter));
    stack->addWidget(m_empty);

    m_list = new QWidget(column);
    m_list->setObjectName(QStringLiteral("runningList"));
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(10);
    stack->addWidget(m_list);

    m_skillsError = errorLine(QStringLiteral("skillsError"), column);
    m_scheduledError = errorLine(QStringLiteral("scheduledError"), column);
    stack->addWidget(m_skillsError);
    stack->addWidget(m_scheduledError);
    stack->addStretch(1);

    if (m_services.scheduled)
        connect(m_services.scheduled, &ScheduledStore::changed, this, &RunningPane::render);
    if (m_services.skills)
        connect(m_services.skills, &SavedSkillsStore::changed, this, &RunningPane::render);
    render();
}

QList<Skill> RunningPane::onCallSkills(const QList<Skill> &skills)
{
    QList<Skill> onCall;
    for (const Skill &skill : skills) {
        if (HelpersPartition::isOnCallSkill(skill.triggers))
            onCall.append(skill);
    }
    return onCall;
}

QList<CronJob> RunningPane::helperJobs(const QList<CronJob> &jobs)
{
    QList<CronJob> helpers;
    for (const CronJob &job : jobs) {
        if (job.runKind != QLatin1String("reminder"))
            helpers.append(job);
    }
    return helpers;
}

void RunningPane::setAssistantKeyLabel(const QString &label)
{
    m_assistantKeyLabel = label;
    for (OnCallRow *row : std::as_const(m_onCallRows))
        row->setAssistantKeyLabel(label);
}

template <typename Row>
QList<Row *> RunningPane::rowsOf() const
{
    QList<Row *> rows;
    for (int i = 0; i < m_listLayout->count(); ++i) {
        if (auto *row = qobject_cast<Row *>(m_listLayout->itemAt(i)->widget()))
            rows.append(row);
    }
    return rows;
}

QList<HelperRow *> RunningPane::jobRows() const
{
    return rowsOf<HelperRow>();
}

QList<OnCallRow *> RunningPane::onCallRows() const
{
    return rowsOf<OnCallRow>();
}

QList<QLabel *> RunningPane::errorLines() const
{
    QList<QLabel *> lines;
    for (QLabel *line : {m_skillsError, m_scheduledError}) {
        if (!line->isHidden())
            lines.append(line);
    }
    return lines;
}

void RunningPane::render()
{
    const QList<CronJob> jobs = helperJobs(m_services.scheduled ? m_services.scheduled->jobs() : QList<CronJob>());
    const QList<Skill> onCall = onCallSkills(m_services.skills ? m_services.skills->skills() : QList<Skill>());
    const bool anyOn = std::any_of(jobs.cbegin(), jobs.cend(), [](const CronJob &job) { return job.enabled; });
    m_pauseAll->setVisible(anyOn);
    const bool empty = jobs.isEmpty() && onCall.isEmpty();
    m_empty->setVisible(empty);
    m_list->setVisible(!empty);

    // Take the rows out in order, then put back the ones still listed (kept by id) and new ones.
    while (QLayoutItem *item = m_listLayout->takeAt(0))
        delete item;
    QHash<QString, HelperRow *> jobRows;
    for (const CronJob &job : jobs) {
        if (jobRows.contains(job.id))
            continue;
        HelperRow *row = m_jobRows.take(job.id);
        if (row) {
            row->setJob(job);
        } else {
            const QString id = job.id;
            QPointer<ScheduledStore> store = m_services.scheduled;
            HelperRow::Actions actions;
            actions.onToggle = [store, id](bool on) {
                if (store)
                    detach(store->setEnabled(id, on), "RunningPane.setEnabled");
            };
            actions.onRunNow = [store, id] {
                if (store)
                    detach(store->runNow(id), "RunningPane.runNow");
            };
            actions.onDelete = [store, id] {
                if (store)
                    detach(store->deleteJob(id), "RunningPane.deleteJob");
            };
            actions.onOpenCatchup = [this] {
                if (m_services.openCatchup)
                    m_services.openCatchup();
            };
            actions.onEdit = [this, id] { editJob(id); };
            row = new HelperRow(job, std::move(actions), m_services.scheduled, m_list, m_animate);
        }
        jobRows.insert(job.id, row);
        m_listLayout->addWidget(row);
        row->show();
    }
    qDeleteAll(m_jobRows);
    m_jobRows = jobRows;

    QHash<QString, OnCallRow *> skillRows;
    for (const Skill &skill : onCall) {
        if (skillRows.contains(skill.id))
            continue;
        // A changed skill gets a new row; an unchanged one keeps its open details.
        OnCallRow *row = m_onCallRows.take(skill.id);
        if (row && m_shownSkills.value(skill.id) != skill) {
            delete row;
            row = nullptr;
        }
        if (!row) {
            const QString id = skill.id;
            QPointer<SavedSkillsStore> store = m_services.skills;
            OnCallRow::Content content;
            content.tile = AgentVisual::tile(QString(), skill.name);
            content.systemImage = AgentVisual::icon(QString(), skill.name);
            content.name = skill.name;
            content.desc = skill.description.isEmpty() ? onCallFallbackDesc : skill.description;
            content.onEdit = [this, id] { editSkill(id); };
            content.onDelete = [store, id] { detach(removeSkill(store, id), "RunningPane.removeSkill"); };
            HelperDetail detail;
            detail.whenToUse = skill.description;
            detail.instructions = skill.instructions;
            detail.triggers = skill.triggers;
            detail.onEdit = content.onEdit;
            content.detail = std::move(detail);
            row = new OnCallRow(std::move(content), m_list);
            row->setAnimated(m_animate);
            row->setAssistantKeyLabel(m_assistantKeyLabel);
        }
        skillRows.insert(skill.id, row);
        m_listLayout->addWidget(row);
        row->show();
    }
    qDeleteAll(m_onCallRows);
    m_onCallRows = skillRows;
    m_shownSkills.clear();
    for (const Skill &skill : onCall)
        m_shownSkills.insert(skill.id, skill);

    showError(m_skillsError, m_services.skills ? m_services.skills->lastError() : std::nullopt);
    showError(m_scheduledError, m_services.scheduled ? m_services.scheduled->lastError() : std::nullopt);
}

void RunningPane::pauseAll()
{
    if (!m_services.scheduled)
        return;
    const QList<CronJob> jobs = helperJobs(m_services.scheduled->jobs());
    for (const CronJob &job : jobs) {
        if (job.enabled)
            detach(m_services.scheduled->setEnabled(job.id, false), "RunningPane.pauseAll");
    }
}

void RunningPane::editJob(const QString &jobId)
{
    if (!m_services.scheduled || m_jobSheet)
        return;
    const QList<CronJob> jobs = m_services.scheduled->jobs();
    const auto job = std::find_if(jobs.cbegin(), jobs.cend(), [&](const CronJob &j) { return j.id == jobId; });
    if (job == jobs.cend())
        return;
    m_jobSheet = sheet(this, QStringLiteral("editJobSheet"));
    m_jobSheet->setAccessibleName(QStringLiteral("Edit helper"));
    auto *form = new EditCronForm(*job, *m_services.scheduled, m_jobSheet);
    m_jobSheet->layout()->addWidget(form);
    connect(form, &EditCronForm::cancelled, m_jobSheet, &QDialog::close);
    connect(form, &EditCronForm::saved, m_jobSheet, &QDialog::close);
    m_jobSheet->show();
}

void RunningPane::editSkill(const QString &skillId)
{
    if (!m_services.skills || !m_services.editSkill || m_skillSheet)
        return;
    const QList<Skill> &skills = m_services.skills->skills();
    const auto skill = std::find_if(skills.cbegin(), skills.cend(), [&](const Skill &s) { return s.id == skillId; });
    if (skill == skills.cend())
        return;
    m_skillSheet = sheet(this, QStringLiteral("editSkillSheet"));
    m_skillSheet->setAccessibleName(QStringLiteral("Edit helper"));
    QPointer<QDialog> dialog = m_skillSheet;
    QWidget *form = m_services.editSkill(*skill, m_skillSheet, [dialog] {
        if (dialog)
            dialog->close();
    });
    if (form)
        m_skillSheet->layout()->addWidget(form);
    m_skillSheet->show();
}

} // namespace quillstead
