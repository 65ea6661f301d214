#pragma once

// The scheduled helpers tab: each job's name with its switch and delete button, its raw schedule,
// time zone and last run as the server sent it, and its prompt cut at two lines. A switch never
// moves by itself: it shows the loaded value until the reload after the change. A failed switch or
// deletion leaves its description above the list. Loads once when first shown.

#include <QHash>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace quillstead {

class ActivitySpinner;
class GlyphButton;
class ScheduledHelpersModel;
class ScheduledHelpersService;

class CronJobsSettingsView final : public QWidget
{
    Q_OBJECT
public:
    explicit CronJobsSettingsView(ScheduledHelpersService &service, QWidget *parent = nullptr);

    ScheduledHelpersModel &model() const { return *m_model; }

    enum class Content { error, list, empty };
    Content content() const;

    void refresh();
    QWidget *row(const QString &jobId) const { return m_rowById.value(jobId); }
    QAbstractButton *switchOf(const QString &jobId) const;
    GlyphButton *deleteButton(const QString &jobId) const;

private:
    void render();
    void rebuildRows();

    ScheduledHelpersModel *m_model = nullptr;
    ActivitySpinner *m_spinner = nullptr;
    GlyphButton *m_refresh = nullptr;
    QLabel *m_actionError = nullptr;
    QStackedWidget *m_content = nullptr;
    QLabel *m_errorText = nullptr;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QHash<QString, QWidget *> m_rowById;
    QByteArray m_builtFrom;
};

} // namespace quillstead
