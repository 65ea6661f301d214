#pragma once

// The connections step's state: each account provider's card state, the poll that follows a
// browser sign-in (every 2 s for 120 s, then every 10 s for 600 s, on the clock), one directory
// sync per provider that turns connected, and the consent to read the connected accounts once.

#include "core/Actions/Integrations/IntegrationsClient.h"
#include "core/Services/Async/Cancellation.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <map>
#include <optional>

namespace quillstead {

class Clock;
class Defaults;

class ConnectionsScreenModel : public QObject
{
    Q_OBJECT
public:
    using Provider = IntegrationsClient::Provider;

    struct ProviderState
    {
        enum class Kind { connected, error, unknown, disconnected, connecting };
        Kind kind = Kind::unknown;
        std::optional<QString> label; // connected: the account label the status reported
        QString message;              // error: shown on the card

        static ProviderState connected(std::optional<QString> label) { return {Kind::connected, std::move(label), {}}; }
        static ProviderState error(QString message) { return {Kind::error, std::nullopt, std::move(message)}; }
        static ProviderState of(Kind kind) { return {kind, std::nullopt, {}}; }
        bool operator==(const ProviderState &) const = default;
    };

    struct Dependencies
    {
        IntegrationsClient &client;
        Clock &clock;
        Defaults &defaults;
        // Starts the provider's directory sync ("google", "slack", "microsoft"); nobody waits for it.
        std::function<void(const QString &provider)> kickDirectorySync;
        // Opens an address in the default browser.
        std::function<void(const QUrl &)> open;
        // Moves the flow to the upcoming step, or finishes it.
        std::function<void()> advance;
        // IntegrationsClient::authorizeURL unless a test gives another.
        std::function<QUrl(const QString &, const std::optional<QString> &, bool)> authorizeURL;
    };

    static constexpr std::chrono::seconds fastInterval{2};
    static constexpr std::chrono::seconds fastDeadline{120};
    static constexpr std::chrono::seconds slowInterval{10};
    static constexpr std::chrono::seconds slowDeadline{600};

    explicit ConnectionsScreenModel(Dependencies dependencies, QObject *parent = nullptr);
    // Cancels every poll and the status load.
    ~ConnectionsScreenModel() override;

    // Google, Slack and Microsoft start unknown; Linear is filled by the status load only.
    const std::map<Provider, ProviderState> &statuses() const { return m_statuses; }
    ProviderState state(Provider provider) const;
    bool gatherConsent() const { return m_gatherConsent; }
    bool initialLoadDone() const { return m_initialLoadDone; }
    bool isPolling(Provider provider) const;

    // The first call starts the status load; later ones do nothing.
    void appeared();
    // Cancels every poll; card states stay.
    void disappeared();
    void connect(Provider provider);
    // Stores the consent at once under "quillstead.contextGather.onboardingConsent".
    void setGatherConsent(bool consent);
    // "Skip for now" and "Done" alike.
    void leave();
    // Reads the four providers' statuses at once and applies each as it arrives; never fails.
    QCoro::Task<void> refreshAllStatuses();

    // What the status load makes of a provider's status.
    static ProviderState loadedState(const IntegrationsClient::Status &status);

Q_SIGNALS:
    void changed();

private:
    void setState(Provider provider, ProviderState state);
    void applyConnected(Provider provider, const IntegrationsClient::Status &status);

    Dependencies m_deps;
    std::map<Provider, ProviderState> m_statuses;
    std::map<Provider, CancellationSource> m_pollers;
    bool m_initialLoadDone = false;
    bool m_gatherConsent = true;
    CancellationSource m_lifetime;
};

} // namespace quillstead
