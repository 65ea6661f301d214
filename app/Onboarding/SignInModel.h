#pragma once

#include "app/Onboarding/SignInRules.h"
#include "core/Services/Async/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <optional>

namespace quillstead {

class AuthCore;
class HomeRealmClient;
class InstanceClient;
class OnboardingScreenFlow;
class TestimonialPhotoCache;

// Asks the instance service for the account's standing (without waking it) and stores the result,
// none included, on both coordinators; a failed request changes nothing, and so does an answer that
// arrives after `owner` (whose lifetime bounds the flow's) is gone.
QCoro::Task<void> refreshCapacitySnapshot(OnboardingScreenFlow &flow, const InstanceClient &instance,
                                          QPointer<QObject> owner);

// What the sign-in screen reads of the desktop and the network besides the sign-in service.
struct SignInServices
{
    // Whether Alt is held at this moment; by default the keyboard's state.
    std::function<bool()> altHeld;
    // The testimonial portraits: prefetched when the screen appears. None: nothing is fetched.
    TestimonialPhotoCache *photos = nullptr;
    // Whether every testimonial photo has loaded; by default the cache's word, or true without one.
    std::function<bool()> photosLoaded;
    HomeRealmClient *realm = nullptr; // HomeRealmClient::shared()
};

// A sign-in page the browser did not show: what went wrong and the link to open by hand.
struct SignInLinkNotice
{
    QString text;
    QUrl link;
    bool operator==(const SignInLinkNotice &) const = default;
};

// The sign-in screen's state and actions: the attempts (the primary button, Alt held at the
// click choosing the identity pool's own page; the work e-mail path through the realm lookup), the
// gate that keeps only the newest attempt's outcome, the move on after a success, the re-arm after
// a trip to the browser, the link offered when no browser showed the page (the attempt still waits
// for it) and the testimonial rotation on the shared clock. Main thread.
class SignInModel final : public QObject
{
    Q_OBJECT
public:
    using Services = SignInServices;

    SignInModel(OnboardingScreenFlow &flow, AuthCore &auth, const InstanceClient &instance, Services services = {},
                QObject *parent = nullptr);
    ~SignInModel() override;

    const SignInAttemptGate &gate() const { return m_gate; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<SignInLinkNotice> &linkNotice() const { return m_linkNotice; }
    const QString &workEmail() const { return m_workEmail; }
    bool showSSO() const { return m_showSSO; }
    qint64 cycle() const { return m_cycle; }
    bool isRotating() const { return m_rotation.has_value(); }
    int stepCount() const;
    bool dictationOnly() const;

    QString primaryTitle() const;
    bool continueEnabled() const;
    // The setup-help mail for the error shown; none when no link can be formed.
    std::optional<QUrl> supportMailURL(const std::optional<QString> &supportEmail) const;

    // The primary button: the web application, or with Alt held the identity pool's page.
    void signInDirect(const std::optional<QString> &ssoIdp = std::nullopt);
    // "Continue" and Return in the work e-mail field.
    void signInEmailFirst();
    void setWorkEmail(const QString &email);
    void openSSO();
    // The application became active again (back from the browser).
    void applicationBecameActive();

    // The screen came into view: the rotation, then a pending sign-in notice.
    void appear();
    void disappear();

Q_SIGNALS:
    void changed();

private:
    void startRotationWhenReady();
    void pageNotOpened(const QUrl &page, SignInPageFailure why);
    static QCoro::Task<void> attempt(QPointer<SignInModel> self, qint64 token, std::optional<QString> ssoIdp,
                                     bool altHeld);
    static QCoro::Task<void> afterSignIn(QPointer<SignInModel> self);
    static QCoro::Task<void> lookUpRealm(QPointer<SignInModel> self, QString email);
    static QCoro::Task<void> reArm(QPointer<SignInModel> self);
    static QCoro::Task<void> rotate(QPointer<SignInModel> self, CancellationToken token);

    OnboardingScreenFlow &m_flow;
    AuthCore &m_auth;
    const InstanceClient &m_instance;
    Services m_services;
    SignInAttemptGate m_gate;
    std::optional<QString> m_error;
    std::optional<SignInLinkNotice> m_linkNotice;
    QString m_workEmail;
    bool m_showSSO = false;
    qint64 m_cycle = 0;
    std::optional<CancellationSource> m_rotation;
};

} // namespace quillstead
