#pragma once

// What the context-gather card needs of the model that follows a gather run: the run as it stands,
// whether it failed to load, the last review error, the headline, the reviewable fact groups (the
// model's own view), and following, forgetting, finishing and stopping. One model per card. The
// null model follows nothing and reports the run as failed to load. GUI thread.

#include "core/Services/Memory/MemoryValues.h"

#include <QObject>
#include <QString>

#include <optional>

class QWidget;

namespace quillstead {

class ContextGatherCardModel : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual const std::optional<GatherRun> &run() const = 0;
    virtual bool failedToLoad() const = 0;
    virtual std::optional<QString> reviewError() const = 0;
    // "I just read your … — here's what I learned" for the run (or none yet).
    virtual QString headline() const = 0;
    // The run's facts grouped, with their review controls; null when the model has no such view.
    virtual QWidget *factGroups(const QList<GatherFact> &facts, QWidget *parent) = 0;

    // Follows the run: fetches it and keeps polling until it is finished; nothing when followed.
    virtual void attach(const QString &runId) = 0;
    // Forgets everything the run learned.
    virtual void forgetAll() = 0;
    // The review is over (reported once per model).
    virtual void finishReview() = 0;
    virtual void cancelPoll() = 0;

Q_SIGNALS:
    // The run, the load failure or the review error changed.
    void changed();
};

class NullContextGatherCardModel final : public ContextGatherCardModel
{
    Q_OBJECT

public:
    using ContextGatherCardModel::ContextGatherCardModel;

    const std::optional<GatherRun> &run() const override { return m_run; }
    bool failedToLoad() const override { return true; }
    std::optional<QString> reviewError() const override { return std::nullopt; }
    QString headline() const override
    {
        return QStringLiteral("I just read your new connection \u2014 here's what I learned");
    }
    QWidget *factGroups(const QList<GatherFact> &, QWidget *) override { return nullptr; }
    void attach(const QString &) override { }
    void forgetAll() override { }
    void finishReview() override { }
    void cancelPoll() override { }

private:
    std::optional<GatherRun> m_run;
};

} // namespace quillstead
