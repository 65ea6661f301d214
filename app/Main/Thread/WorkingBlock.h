#pragma once

// The progress panel of one agent turn: live while the reply streams (spinner, headline following the
// running step, elapsed seconds, step count), finished above a stored reply (check or dash and the
// summary line); either opens to list its steps.

#include "core/Chat/Model/WorkSteps.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace quillstead {

namespace WorkBlockPresentation {

inline const QString wakingLine = QStringLiteral("Waking Ondi…");

QString liveHeadline(const std::optional<QString> &stepLabel, bool waking, const std::optional<QString> &narration);
// The narration as a second line, only when a step label holds the headline and they differ.
std::optional<QString> liveDetail(const QString &headline, const std::optional<QString> &stepLabel,
                                  const std::optional<QString> &narration);
// "1 earlier step", "3 earlier steps"; none below 1.
std::optional<QString> earlierLine(qsizetype count);

} // namespace WorkBlockPresentation

struct WorkingBlockModel
{
    struct Row
    {
        QString id;
        QString label;
        WorkStepState state = WorkStepState::running;
        bool operator==(const Row &) const = default;
    };

    QList<Row> rows;
    bool live = false;
    QString headline;
    std::optional<QString> detail;
    std::optional<QDateTime> startedAt;
    qsizetype earlierSteps = 0;
    bool interrupted = false;

    static WorkingBlockModel liveBlock(const std::optional<WorkStepList> &list, const std::optional<QString> &narration,
                                       bool waking);
    static WorkingBlockModel finished(const WorkSummary &summary);

    // The listed rows (the last 20) and the earlier line over everything hidden.
    QList<Row> listedRows() const;
    std::optional<QString> earlierText() const;
    // The header's step count: live blocks with rows only.
    std::optional<QString> stepCountText() const;
    // The counter's text at `now`; none without a start time or outside the live form.
    std::optional<QString> elapsedText(const QDateTime &now) const;

    bool operator==(const WorkingBlockModel &) const = default;
};

class ActivitySpinner;

class WorkingBlock : public QWidget
{
    Q_OBJECT
public:
    explicit WorkingBlock(WorkingBlockModel model, QWidget *parent = nullptr);

    // Updates in place; `expanded` survives.
    void setModel(WorkingBlockModel model);
    const WorkingBlockModel &model() const { return m_model; }
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    // Whether the once-a-second counter is running.
    bool isTicking() const { return m_tick.isActive(); }
    QString headlineText() const;
    QString elapsedLabelText() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildHeader();
    void rebuildSteps();
    void updateElapsed();
    void updateTicking();

    WorkingBlockModel m_model;
    bool m_expanded = false;
    QWidget *m_header = nullptr;
    ActivitySpinner *m_spinner = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_headline = nullptr;
    QLabel *m_elapsed = nullptr;
    QLabel *m_stepCount = nullptr;
    QLabel *m_chevron = nullptr;
    QLabel *m_detail = nullptr;
    QWidget *m_steps = nullptr;
    QVBoxLayout *m_stepsLayout = nullptr;
    QTimer m_tick;
};

} // namespace quillstead
