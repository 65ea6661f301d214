#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace quillstead {

class Defaults;

// The three getting-set-up steps, one done flag each.
struct SetupTasksState
{
    enum class Step { integrations, tour, firstTask };
    static constexpr int total = 3;

    bool integrationsDone = false;
    bool tourDone = false;
    bool firstTaskDone = false;

    int doneCount() const { return int(integrationsDone) + int(tourDone) + int(firstTaskDone); }
    // The first open step, decided on the first two flags only.
    Step currentStep() const
    {
        return !integrationsDone ? Step::integrations : !tourDone ? Step::tour : Step::firstTask;
    }
    bool operator==(const SetupTasksState &) const = default;
};

// The providers whose connection counts for the checklist, in the order they are asked.
enum class IntegrationProvider { slack, google, microsoft, linear };

// What the checklist asks of the integrations: a provider's connection status and whether the
// Messages source is fully connected. The integrations work supplies the real one.
class IntegrationStatusSource
{
public:
    struct Status
    {
        bool connected = false;
        QStringList accountStatuses; // each connected account's status text
    };

    virtual ~IntegrationStatusSource() = default;
    // Throws when the status cannot be had.
    virtual QCoro::Task<Status> status(IntegrationProvider provider) = 0;
    virtual bool messagesFullyConnected() const = 0;
};

// The checklist's shared state: whether an integration is connected and whether the sidebar's rail
// was hidden (kept for the device under "Quillstead.setup.railDismissed").
class SetupTasksModel : public QObject
{
    Q_OBJECT

public:
    static inline const QString railDismissedKey = QStringLiteral("Quillstead.setup.railDismissed");
    static inline const QString helpersTourSeenKey = QStringLiteral("helpers.tour.v1.seen");

    // `defaults` must outlive the model; without one, each read and write goes to the shared store in
    // force at that moment. A null source counts nothing as connected.
    SetupTasksModel(Defaults *defaults, std::shared_ptr<IntegrationStatusSource> source, QObject *parent = nullptr);

    static SetupTasksModel &shared();
    static SetupTasksModel *makeDefault();

    void setStatusSource(std::shared_ptr<IntegrationStatusSource> source) { m_source = std::move(source); }

    bool integrationsConnected() const { return m_integrationsConnected; }
    bool railDismissed() const { return m_railDismissed; }
    // Every assignment is written to the user defaults at once.
    void setRailDismissed(bool dismissed);
    // The helpers tour's device-wide flag, which the helpers screen writes.
    bool helpersTourSeen() const;

    // Asks the providers whether one is connected; without force, only the first call since launch
    // (or since sign-out) asks. Never throws.
    QCoro::Task<void> refreshIntegrations(bool force);
    // Sign-out: the rail shows again, nothing counts as connected, and the next refresh asks again.
    void resetForSignOut();

Q_SIGNALS:
    void integrationsConnectedChanged();
    void railDismissedChanged();

private:
    void setIntegrationsConnected(bool connected);
    Defaults &defaults() const;

    Defaults *m_defaults;
    std::shared_ptr<IntegrationStatusSource> m_source;
    bool m_integrationsConnected = false;
    bool m_railDismissed = false;
    bool m_refreshed = false;
};

} // namespace quillstead
