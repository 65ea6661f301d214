#pragma once

#include "core/Services/Contacts/ContactResolving.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace quillstead {

// The data of an undo notice about a contact choice: which query the contact was resolved from, for
// which channel, the contact chosen and the other candidates, with a duration, a progress value, two
// task handles and the undo and timeout callbacks. Nothing presents it and nothing drives it yet.
// Main thread only; its teardown runs there too (make() hands out handles that see to it).
class UndoToastController final : public QObject
{
    Q_OBJECT
public:
    struct State
    {
        QUuid id;
        QString title;
        QString subtitle;
        QString query;
        QString channel;
        QString chosenContactId;
        QList<ResolvedContact> alternatives;

        bool operator==(const State &) const = default;
    };

    // A controller whose last handle, dropped on any thread, deletes it on the main thread.
    static std::shared_ptr<UndoToastController> make(double windowSeconds);

    explicit UndoToastController(double windowSeconds, QObject *parent = nullptr);
    // Releases the tasks' handles without cancelling their tasks.
    ~UndoToastController() override;

    const std::optional<State> &state() const { return m_state; }
    void setState(std::optional<State> state);
    double progress() const { return m_progress; }
    void setProgress(double progress);
    double windowSeconds() const { return m_windowSeconds; }

    std::optional<QCoro::Task<void>> tickTask;
    std::optional<QCoro::Task<void>> dismissTask;
    std::function<void(const State &)> onUndo;
    std::function<void(const State &)> onTimeout;

Q_SIGNALS:
    void stateChanged();
    void progressChanged();

private:
    std::optional<State> m_state;
    double m_progress = 0;
    const double m_windowSeconds;
};

} // namespace quillstead
