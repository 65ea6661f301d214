#pragma once

// The helpers screen's Running tab: every scheduled job (automatic helpers) and then every on-call
// skill, with "Pause all" while a job is on, an empty state when nothing runs, and the stores' last
// errors under the list (skills first). It owns no data: it follows the two stores' published state
// and calls their operations; it never refreshes them. Rows are kept by id, so a row's run and
// detail states survive refreshes. Main thread.

#include "core/Actions/Appliers/CronJobsClient.h"
#include "core/Actions/Skills/HelpersPartition.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace quillstead {

class ChatViewModel;
class EditCronForm;
class FramedSymbolButton;
class HelperRow;
class OnCallRow;
class SavedSkillsStore;
class ScheduledStore;

class RunningPane : public QWidget
{
    Q_OBJECT
public:
    // Builds the skill's edit form inside `sheet`; `close` ends the sheet.
    using SkillEditor = std::function<QWidget *(const Skill &skill, QDialog *sheet, std::function<void()> close)>;

    struct Services
    {
        ScheduledStore *scheduled = nullptr; // not owned
        SavedSkillsStore *skills = nullptr;  // not owned; null: no on-call helpers
        // Opens the catch-up screen.
        std::function<void()> openCatchup;
        // Without it a skill's Edit opens nothing.
        SkillEditor editSkill;
    };

    explicit RunningPane(Services services, QWidget *parent = nullptr);

    // The assistant key's label, for the on-call rows' key caps.
    void setAssistantKeyLabel(const QString &label);

    // Pauses every job switched on now: one switch-off each, started side by side.
    void pauseAll();
    void editJob(const QString &jobId);
    void editSkill(const QString &skillId);

    static QList<Skill> onCallSkills(const QList<Skill> &skills);
    // The scheduled jobs that are helpers: reminder jobs belong to the reminders list.
    static QList<CronJob> helperJobs(const QList<CronJob> &jobs);

    FramedSymbolButton *pauseAllButton() const { return m_pauseAll; }
    QWidget *emptyState() const { return m_empty; }
    QList<HelperRow *> jobRows() const;
    QList<OnCallRow *> onCallRows() const;
    QList<QLabel *> errorLines() const;
    QDialog *jobSheet() const { return m_jobSheet; }
    QDialog *skillSheet() const { return m_skillSheet; }

private:
    void render();
    // The list's rows of one kind, in order.
    template <typename Row>
    QList<Row *> rowsOf() const;

    Services m_services;
    // Read once per pane: its rows animate their changes.
    bool m_animate;
    QString m_assistantKeyLabel;
    FramedSymbolButton *m_pauseAll;
    QWidget *m_empty;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    QLabel *m_skillsError;
    QLabel *m_scheduledError;
    QHash<QString, HelperRow *> m_jobRows;
    QHash<QString, OnCallRow *> m_onCallRows;
    QHash<QString, Skill> m_shownSkills;
    QPointer<QDialog> m_jobSheet;
    QPointer<QDialog> m_skillSheet;
};

} // namespace quillstead
