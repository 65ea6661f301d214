/*
 * Holds the checklist's two observable flags and works out one of them by asking the status
 * source. refreshIntegrations tries the Messages permissions first and walks the providers only
 * when those are not complete. Both flags emit their signal on a real change only, and sign-out
 * puts them back to false.
 */
#include "app/Services/Setup/SetupTasksModel.h"

#include "core/Services/Config/Defaults.h"
#include "core/Services/Config/SharedInstance.h"

#include <QPointer>

namespace quillstead {

SetupTasksModel::SetupTasksModel(Defaults *defaults, std::shared_ptr<IntegrationStatusSource> source, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_source(std::move(source))
    , m_railDismissed(this->defaults().boolean(railDismissedKey).value_or(false))
{
}

Defaults &SetupTasksModel::defaults() const
{
    return m_defaults ? *m_defaults : Defaults::shared();
}

SetupTasksModel &SetupTasksModel::shared()
{
    return SharedInstance<SetupTasksModel>::get();
}

SetupTasksModel *SetupTasksModel::makeDefault()
{
    return new SetupTasksModel(nullptr, nullptr);
}

void SetupTasksModel::setRailDismissed(bool dismissed)
{
    // Written even when the flag is unchanged, so the store holds the value after every call; only
    // the signal depends on a change.
    defaults().set(railDismissedKey, dismissed);
    if (m_railDismissed == dismissed)
        return;
    m_railDismissed = dismissed;
    Q_EMIT railDismissedChanged();
}

bool SetupTasksModel::helpersTourSeen() const
{
    return defaults().boolean(helpersTourSeenKey).value_or(false);
}

void SetupTasksModel::setIntegrationsConnected(bool connected)
{
    if (m_integrationsConnected == connected)
        return;
    m_integrationsConnected = connected;
    Q_EMIT integrationsConnectedChanged();
}

namespace {

bool anyActive(const QStringList &statuses)
{
    // Matches a whole entry, case included: "active" counts, "Active" or "inactive" does not.
    return statuses.contains(QStringLiteral("active"), Qt::CaseSensitive);
}

// Asks one provider after the other; the first connected one ends the walk.
QCoro::Task<bool> anyProviderConnected(std::shared_ptr<IntegrationStatusSource> source)
{
    for (const auto provider : {IntegrationProvider::slack, IntegrationProvider::google, IntegrationProvider::microsoft,
                                IntegrationProvider::linear}) {
        // The try sits inside the loop, so a provider that throws does not keep the later ones
        // from being asked.
        try {
            const IntegrationStatusSource::Status status = co_await source->status(provider);
            if (status.connected || anyActive(status.accountStatuses))
                co_return true;
        } catch (...) {
            // A provider whose status cannot be had counts as not connected.
        }
    }
    co_return false;
}

} // namespace

QCoro::Task<void> SetupTasksModel::refreshIntegrations(bool force)
{
    if (m_refreshed && !force)
        co_return;
    m_refreshed = true; // before the first suspension: a second unforced call returns at once
    // A copy of the pointer keeps this source alive through the walk even if setStatusSource
    // replaces it meanwhile.
    std::shared_ptr<IntegrationStatusSource> source = m_source;
    if (!source) {
        setIntegrationsConnected(false);
        co_return;
    }
    if (source->messagesFullyConnected()) {
        setIntegrationsConnected(true);
        co_return;
    }
    QPointer<SetupTasksModel> self(this);
    const bool connected = co_await anyProviderConnected(source);
    if (self)
        self->setIntegrationsConnected(connected);
}

void SetupTasksModel::resetForSignOut()
{
    setRailDismissed(false);
    setIntegrationsConnected(false);
    m_refreshed = false;
}

} // namespace quillstead
