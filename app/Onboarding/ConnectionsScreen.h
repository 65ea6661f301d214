#pragma once

#include "app/Onboarding/ConnectionsScreenModel.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace quillstead {

class AppCoordinator;
class IMessagePermissions;
class OnboardingCoordinator;

namespace ConnectionsScreenCopy {
// Defined in the source file: an inline QString is initialised at start by every file that includes this.
extern const QString windowTitle;
extern const QString title;
extern const QString titleItalic;
extern const QString sub;
extern const QString consent;
extern const QString consentDetail;
extern const QString note;
extern const QString skip;
extern const QString done;
extern const QString finishInBrowser;
extern const QString connected;
extern const QString connect;
extern const QString cancel;
} // namespace ConnectionsScreenCopy

// One provider's card: logo, name, subtitle by state and the control at its right edge.
class IntegrationCardV3 : public QWidget
{
    Q_OBJECT
public:
    using State = ConnectionsScreenModel::ProviderState;
    IntegrationCardV3(QWidget *logo, const QString &name, const QString &desc, QWidget *parent = nullptr);
    void setState(const State &state);
    const State &state() const { return m_state; }
    QLabel *subtitle() const { return m_subtitle; }
    // The control shown for the state: "Connected", a spinner, the hidden "Cancel", or "Connect".
    QWidget *trailing() const;

Q_SIGNALS:
    void connectRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_desc;
    State m_state;
    QLabel *m_subtitle = nullptr;         // parent: this
    QStackedWidget *m_trailing = nullptr; // parent: this
    QPushButton *m_cancel = nullptr;      // parent: m_trailing
};

// The connections step's content. Values in, intents out.
class ConnectionsScreenView : public QWidget
{
    Q_OBJECT
public:
    using Provider = IntegrationsClient::Provider;
    struct State
    {
        std::map<Provider, ConnectionsScreenModel::ProviderState> statuses;
        bool appleConnected = false;
        bool gatherConsent = true;
    };

    explicit ConnectionsScreenView(QWidget *parent = nullptr);
    void setState(const State &state);
    IntegrationCardV3 *card(Provider provider) const;
    IntegrationCardV3 *appleCard() const { return m_apple; }
    QCheckBox *consentToggle() const { return m_consent; }

Q_SIGNALS:
    void connectRequested(IntegrationsClient::Provider provider);
    void appleRequested();
    void consentToggled(bool consent);
    void leaveRequested();

private:
    std::map<Provider, IntegrationCardV3 *> m_cards;
    IntegrationCardV3 *m_apple = nullptr; // parent: this
    QCheckBox *m_consent = nullptr;       // parent: this
};

// The live step in the onboarding chrome: the model, the iMessage grants for the Apple card and its
// sheet.
class ConnectionsScreen : public QWidget
{
    Q_OBJECT
public:
    // Without an `advance` in the dependencies, leaving moves the coordinator on.
    ConnectionsScreen(OnboardingCoordinator &onboarding, ConnectionsScreenModel::Dependencies dependencies,
                      IMessagePermissions &imessage, QWidget *parent = nullptr);
    // The step as the onboarding window shows it: the shared integrations client, clock, defaults and
    // iMessage grants, the application's directory syncs and the default browser.
    static ConnectionsScreen *make(OnboardingCoordinator &onboarding, AppCoordinator &app);

    ConnectionsScreenModel &model() const { return *m_model; }
    ConnectionsScreenView *view() const { return m_view; }

    void appeared();
    void disappeared();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void render();
    void showIMessageSheet();

    Clock &m_clock;
    IMessagePermissions &m_imessage;
    ConnectionsScreenModel *m_model = nullptr; // parent: this
    ConnectionsScreenView *m_view = nullptr;   // parent: this
};

} // namespace quillstead
