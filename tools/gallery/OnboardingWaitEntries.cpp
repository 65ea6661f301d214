/*
 * Fills the gallery with the onboarding screens in fixed states: sign-in, waitlist and
 * provisioning. State values are put together once, at registration, and copied into factories; a
 * widget exists only after its factory runs. Nearly all entries go through addState, which creates
 * the view, applies the state, sets the minimum height and frames the result. The entry with a
 * typed address repeats those steps by hand because it also has to fill a child field.
 */
#include "app/Main/MainWindow.h"
#include "app/Onboarding/OnboardingTestimonials.h"
#include "app/Onboarding/ProvisioningRules.h"
#include "app/Onboarding/ProvisioningView.h"
#include "app/Onboarding/SignInRules.h"
#include "app/Onboarding/WaitlistRules.h"
#include "app/Onboarding/WaitlistView.h"
#include "app/Onboarding/WelcomeSignInView.h"
#include "core/Services/Account/SSOAuthError.h"
#include "tools/gallery/GalleryRegistry.h"

#include <QLineEdit>

namespace quillstead::gallery {

namespace {

constexpr int screenWidth = 1100;

// View has to be named at the call, since a lambda passed for make gives the compiler nothing to
// deduce it from; State is deduced from the argument.
template <typename View, typename State>
void addState(GalleryRegistry &registry, const QString &view, const QString &name, State state,
              std::function<View *()> make)
{
    // Both captures are copies, so the factory can run after the registering function and its
    // local states are gone.
    registry.add(view, name, screenWidth, [state, make] {
        View *widget = make();
        widget->setState(state);
        // Never shorter than the window a person sees it in; taller where the state needs it.
        widget->setMinimumHeight(MainWindow::MinimumHeight);
        return framed(widget);
    });
}

// A missing position or total stays nullopt, which is distinct from zero: queued(0, 240) has a
// position, queued(12, std::nullopt) has no total. Standing is left at its default, and callers
// that need another one set it afterwards.
CapacitySnapshot queued(std::optional<qint64> position, std::optional<qint64> total)
{
    CapacitySnapshot snapshot;
    snapshot.position = position;
    snapshot.total = total;
    return snapshot;
}

void registerSignIn(GalleryRegistry &registry)
{
    const auto make = [] { return new WelcomeSignInView(TestimonialPhotoCache::offline()); };
    const QString view = QStringLiteral("onboarding-sign-in");
    // The base for the other sign-in states: each is a copy of this one, or of sso, with one or
    // two fields changed. A change here therefore reaches all of them.
    const WelcomeSignInViewState idle{SignInCopy::continueWithGoogle, std::nullopt, false, false, 5};
    WelcomeSignInViewState busy = idle;
    busy.primaryTitle = SignInCopy::openingBrowser;
    WelcomeSignInViewState sso = idle;
    sso.showSSO = true;
    WelcomeSignInViewState ssoReady = sso;
    ssoReady.continueEnabled = true;
    // Copied from sso, not idle, so the error appears with showSSO on, while continueEnabled stays
    // false as it is in idle.
    WelcomeSignInViewState failed = sso;
    failed.error = SSOAuth::errorDescription(SSOAuthError::ssoRequired);
    WelcomeSignInViewState noBrowser = idle;
    noBrowser.linkNotice = SignInCopy::pageOpenerFailed;
    noBrowser.signInLink = QStringLiteral("https://app.quillstead.example/launch?state=Zq3xW0cL8pYt1mRb&challenge="
                                          "mB7nQ2vK9sJ4hT6fL1dC0aE5gR8uY3iO&nonce=Pk4sLw9Hd2Qe7Tb1");
    WelcomeSignInViewState dictationOnly = idle;
    // The step count and the flag are set together: four steps here against five in idle. Nothing
    // in this function derives one from the other.
    dictationOnly.stepCount = 4;
    dictationOnly.dictationOnly = true;
    addState<WelcomeSignInView>(registry, view, QStringLiteral("idle"), idle, make);
    addState<WelcomeSignInView>(registry, view, QStringLiteral("busy"), busy, make);
    addState<WelcomeSignInView>(registry, view, QStringLiteral("work-email"), sso, make);
    // Continue is enabled because an address was typed: the field shows it.
    registry.add(view, QStringLiteral("work-email-ready"), screenWidth, [make, ssoReady] {
        WelcomeSignInView *signIn = make();
        signIn->setState(ssoReady);
        signIn->setMinimumHeight(MainWindow::MinimumHeight);
        // The name must match the object name of a QLineEdit inside the view. findChild returns
        // null when nothing matches, and the result is used at once, so renaming the field in the
        // view means renaming it here too.
        signIn->findChild<QLineEdit *>(QStringLiteral("signInWorkEmail"))->setText(QStringLiteral("ada@example.com"));
        return framed(signIn);
    });
    addState<WelcomeSignInView>(registry, view, QStringLiteral("failed"), failed, make);
    addState<WelcomeSignInView>(registry, view, QStringLiteral("no-browser"), noBrowser, make);
    addState<WelcomeSignInView>(registry, view, QStringLiteral("dictation-only"), dictationOnly, make);
}

void registerProvisioning(GalleryRegistry &registry)
{
    const auto make = [] { return new ProvisioningView; };
    const QString view = QStringLiteral("onboarding-provisioning");
    const QString key = QStringLiteral("Right Alt");
    // The state is filled by position. The two numbers after the optional error sit side by side,
    // so swapping them would still compile and show the wrong state.
    addState<ProvisioningView>(registry, view, QStringLiteral("starting"),
                               ProvisioningViewState{ProvisioningCopy::starting, std::nullopt, 1, 3, key, 5}, make);
    addState<ProvisioningView>(registry, view, QStringLiteral("waking"),
                               ProvisioningViewState{ProvisioningCopy::waking, std::nullopt, 2, 14, key, 5}, make);
    addState<ProvisioningView>(registry, view, QStringLiteral("almost-there"),
                               ProvisioningViewState{ProvisioningCopy::almostThere, std::nullopt, 2, 52, key, 5}, make);
    addState<ProvisioningView>(registry, view, QStringLiteral("ready"),
                               ProvisioningViewState{ProvisioningCopy::opening, std::nullopt, 3, 71, key, 5}, make);
    // This state and the timed-out one share the takingLonger title; they differ in the error
    // beneath it, a message written here against the fixed timedOut copy.
    addState<ProvisioningView>(
        registry, view, QStringLiteral("failed"),
        ProvisioningViewState{ProvisioningCopy::takingLonger, QStringLiteral("Image pull failed"), 2, 96, key, 5},
        make);
    // The one state that sets the last field; the others stop a value earlier and take its
    // default. It also has its own key label, F5, and a 4 where the others pass 5.
    addState<ProvisioningView>(registry, view, QStringLiteral("timed-out"),
                               ProvisioningViewState{ProvisioningCopy::takingLonger, ProvisioningCopy::timedOut, 2,
                                                     3601, QStringLiteral("F5"), 4, true},
                               make);
}

void registerWaitlist(GalleryRegistry &registry)
{
    const QString view = QStringLiteral("onboarding-waitlist");
    const std::optional<QString> email = QStringLiteral("ada@example.com");
    // One row makes one waitlist entry. The rail text is given ready-made, so no clock is involved
    // and "updated 12s ago" reads the same on every run.
    const struct
    {
        const char *name;
        std::optional<CapacitySnapshot> capacity;
        std::optional<QString> email;
        QString rail;
        bool reduceMotion;
    } waiting[] = {
        {"position-and-total", queued(12, 240), email, QStringLiteral("updated 12s ago"), false},
        {"position-only", queued(12, std::nullopt), email, QStringLiteral("updated 95s ago"), false},
        {"position-zero", queued(0, 240), email, WaitlistCopy::checkingNow, false},
        {"no-snapshot", std::nullopt, std::nullopt, WaitlistCopy::waitingForFirstCheck, false},
        {"reduced-motion", queued(3, 12), email, QStringLiteral("updated 0s ago"), true},
    };
    for (const auto &row : waiting) {
        const WaitlistViewState state{row.capacity, row.email, row.rail, std::nullopt, 5};
        // Copied out of the row so that the factory holds a plain bool and no reference into the
        // table, which is gone once this function returns.
        const bool still = row.reduceMotion;
        addState<WaitlistView>(registry, view, QString::fromLatin1(row.name), state,
                               [still] { return new WaitlistView(still); });
    }
    // Only the standing changes; position 1 and total 240 stay in the snapshot. Both admitted
    // entries use it with an empty rail and differ only in whether the time left to claim is
    // given.
    CapacitySnapshot admitted = queued(1, 240);
    admitted.standing = CapacitySnapshot::Standing::admitted;
    addState<WaitlistView>(registry, view, QStringLiteral("admitted"),
                           WaitlistViewState{admitted, email, QString(), QStringLiteral("5h left to claim it"), 5},
                           [] { return new WaitlistView(false); });
    addState<WaitlistView>(registry, view, QStringLiteral("admitted-no-expiry"),
                           WaitlistViewState{admitted, email, QString(), std::nullopt, 5},
                           [] { return new WaitlistView(false); });
}

} // namespace

void registerOnboardingWaitViews(GalleryRegistry &registry)
{
    registerSignIn(registry);
    registerWaitlist(registry);
    registerProvisioning(registry);
}

} // namespace quillstead::gallery
