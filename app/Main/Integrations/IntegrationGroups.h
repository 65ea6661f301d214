#pragma once

#include "core/Actions/Integrations/IntegrationsCatalog.h"
#include "core/Actions/Integrations/IntegrationsClient.h"
#include "core/Actions/Integrations/IntegrationsSheetRules.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;

namespace quillstead {

class RoundedPanel;

// A provider group of the integrations sheet: it draws what it is given and reports each click as
// a signal; the sheet decides what the click does. Redrawn whole on every state.
class ProviderGroupView : public QWidget
{
    Q_OBJECT

public:
    explicit ProviderGroupView(QWidget *parent = nullptr);

    const IntegrationRowState &rowState() const { return m_state; }
    bool isConnecting() const { return m_connecting; }
    void setState(const IntegrationRowState &state, bool connecting);

Q_SIGNALS:
    void connectClicked();
    void addAccountClicked();

protected:
    // Fills the fresh frame for the current state.
    virtual void build(RoundedPanel *frame) = 0;
    // A bordered button at the end of an account row.
    void rowButton(QHBoxLayout *line, const QString &text, bool small, const QColor &tint,
                   std::function<void()> onClick);
    // The waiting line, the error and "Add another account", as the plan says.
    void addFooter(RoundedPanel *frame, const IntegrationsSheetRules::GroupPlan &plan, int addSpacing);

    IntegrationRowState m_state;
    bool m_connecting = false;

private:
    RoundedPanel *m_frame = nullptr;
};

// One of the four built-in providers: fixed title and subtitle, the planned account rows with
// Reconnect, Make primary and Disconnect, and a Cancel while an attempt waits.
class IntegrationGroup final : public ProviderGroupView
{
    Q_OBJECT

public:
    using Provider = IntegrationsClient::Provider;

    IntegrationGroup(Provider provider, QColor reconnectAmber, QWidget *parent = nullptr);

    Provider provider() const { return m_provider; }
    static QString title(Provider provider);
    static QString subtitle(Provider provider);

Q_SIGNALS:
    void cancelConnectClicked();
    // The row's key to remove; none when removing it disconnects the provider.
    void disconnectAccountClicked(const std::optional<QString> &accountKey);
    void makePrimaryClicked(const QString &accountKey);
    void reconnectClicked();

protected:
    void build(RoundedPanel *frame) override;

private:
    Provider m_provider;
    QColor m_amber;
};

// Any other provider of the catalogue, drawn from its entry: simpler rows, small buttons, no cancel.
class GenericIntegrationGroup final : public ProviderGroupView
{
    Q_OBJECT

public:
    explicit GenericIntegrationGroup(IntegrationsCatalog::Entry entry, QWidget *parent = nullptr);

    const IntegrationsCatalog::Entry &entry() const { return m_entry; }

Q_SIGNALS:
    void disconnectAccountClicked(const QString &accountKey);
    void makePrimaryClicked(const QString &accountKey);

protected:
    void build(RoundedPanel *frame) override;

private:
    IntegrationsCatalog::Entry m_entry;
};

} // namespace quillstead
