#pragma once

// The sheet in which the user edits one scheduled job: its name, the prompt it runs and its
// five-field schedule (a preset or typed). Saves through the scheduled-job store with the job's own
// time zone; a managed job the user changed can also be reset to the platform's settings. It
// never closes itself: `cancelled` and `saved` tell its presenter.

#include "core/Actions/Appliers/CronJobsClient.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quillstead {

class CardButton;
class ScheduledStore;

class EditCronForm : public QWidget
{
    Q_OBJECT
public:
    struct Preset
    {
        QString label;
        QString cron;
    };
    static const QList<Preset> &presets();

    // Five pieces when split at blanks only (tabs and line breaks are no separators).
    static bool hasFiveFields(const QString &cron);

    // `store` is not owned.
    EditCronForm(CronJob job, ScheduledStore &store, QWidget *parent = nullptr);

    bool canSave() const;
    bool isSaving() const { return m_saving; }
    bool isResetting() const { return m_resetting; }
    // What the error line shows: the form's own message, else the store's.
    std::optional<QString> shownError() const;

    QLineEdit *nameField() const { return m_name; }
    QPlainTextEdit *promptField() const { return m_prompt; }
    QLineEdit *cronField() const { return m_cron; }
    QLabel *scheduleHint() const { return m_hint; }
    QLabel *errorLine() const { return m_error; }
    CardButton *saveButton() const { return m_save; }
    CardButton *cancelButton() const { return m_cancel; }
    // Null unless the job is managed by the platform and was changed by the user.
    CardButton *resetButton() const { return m_reset; }
    QList<QPushButton *> presetChips() const { return m_chips; }

    void save();
    void resetToDefault();

Q_SIGNALS:
    void cancelled();
    void saved();

private:
    void render();
    // Ends a save or reset: clears its flag, shows the store's message (else `fallback`) on failure.
    void finish(bool succeeded, bool &running, const QString &fallback);

    CronJob m_job;
    QPointer<ScheduledStore> m_store;
    bool m_saving = false;
    bool m_resetting = false;
    std::optional<QString> m_localError;

    QLineEdit *m_name;
    QPlainTextEdit *m_prompt;
    QLineEdit *m_cron;
    QLabel *m_hint;
    QLabel *m_error;
    QList<QPushButton *> m_chips;
    CardButton *m_reset = nullptr;
    CardButton *m_cancel;
    CardButton *m_save;
};

} // namespace quillstead
