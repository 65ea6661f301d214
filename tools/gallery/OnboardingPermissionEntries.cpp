/*
 * Draws the permissions screen, the iMessage permissions sheet and the connections screen from
 * hand-written facts, so no real permission or account is consulted for the values set here. Three
 * helpers each create a view, give it its facts or state and return the owning widget; two of them
 * also wrap the view in the onboarding window. registerOnboardingPermissionViews prepares the
 * facts and registers factories that hold them by value, because they can run after its locals are
 * gone.
 */
#include "app/Main/MainWindow.h"
#include "app/Onboarding/ConnectionsScreen.h"
#include "app/Onboarding/IMessagePermissionsSheet.h"
#include "app/Onboarding/OnboardingChrome.h"
#include "app/Onboarding/PermissionsScreen.h"
#include "tools/gallery/GalleryRegistry.h"

namespace quillstead::gallery {

namespace {

using Status = PermissionsService::Status;
using State = IMessagePermissions::State;
using Provider = IntegrationsClient::Provider;
using ProviderState = ConnectionsScreenModel::ProviderState;

// The screens fill the main window: drawn at the narrowest it allows.
constexpr int kScreenWidth = MainWindow::MinimumWidth;

// Shows the facts inside the window at step 3 of 5. The window takes the view as its content, so
// the raw pointer is not deleted here.
std::unique_ptr<QWidget> permissions(const PermissionFacts &facts)
{
    auto *view = new PermissionsScreenView;
    view->setFacts(facts);
    auto window = std::make_unique<OnbWindow>(3, 5, PermissionsScreenCopy::windowTitle, view);
    // A minimum, not a fixed height, so a state with more text can make the window taller than
    // 640.
    window->setMinimumHeight(640);
    return window;
}

// Takes the facts by value because it overwrites contactsFolder; callers give just the three
// states. The fixed path makes the text the same on any machine, and the sheet is returned without
// a step window.
std::unique_ptr<QWidget> imessage(IMessageSheetFacts facts)
{
    facts.contactsFolder = QStringLiteral("/home/robin/.local/share/Quillstead/Contacts");
    auto view = std::make_unique<IMessagePermissionsSheetView>();
    view->setFacts(facts);
    return view;
}

// Same build as permissions, but at step 5 of 5, the last one.
std::unique_ptr<QWidget> connections(ConnectionsScreenView::State state)
{
    auto *view = new ConnectionsScreenView;
    view->setState(state);
    auto window = std::make_unique<OnbWindow>(5, 5, ConnectionsScreenCopy::windowTitle, view);
    window->setMinimumHeight(640);
    return window;
}

} // namespace

void registerOnboardingPermissionViews(GalleryRegistry &registry)
{
    // The base for most entries below: they copy it and change only what their state is about, so
    // a change here shows in all of those.
    const PermissionFacts granted{Status::granted, Status::granted, Status::granted};
    registry.add(QStringLiteral("onboarding-permissions"), QStringLiteral("all-granted"), kScreenWidth,
                 [granted] { return permissions(granted); });
    registry.add(QStringLiteral("onboarding-permissions"), QStringLiteral("missing"), kScreenWidth, [] {
        return permissions({Status::granted, Status::unknown, Status::unknown});
    });
    registry.add(QStringLiteral("onboarding-permissions"), QStringLiteral("unavailable-here"), kScreenWidth, [] {
        // Starts from its own statuses, not from granted, and turns off three availability flags
        // as well. A status and its flag are separate facts, so both are set.
        PermissionFacts facts{Status::unknown, Status::unknown, Status::granted};
        facts.microphoneAvailable = false;
        facts.accessibilityAvailable = false;
        facts.typingAvailable = false;
        facts.globalKeys = {GlobalKeysState::Source::none, GlobalKeysState::Availability::none, QStringLiteral("sway")};
        return permissions(facts);
    });
    registry.add(QStringLiteral("onboarding-permissions"), QStringLiteral("no-notification-service"), kScreenWidth,
                 [granted] {
                     // The captured value is const inside the lambda, so a local copy is made to
                     // edit.
                     PermissionFacts facts = granted;
                     facts.notifications = Status::denied;
                     facts.notificationsAvailable = false;
                     return permissions(facts);
                 });
    registry.add(QStringLiteral("onboarding-permissions"), QStringLiteral("no-xtest"), kScreenWidth, [granted] {
        PermissionFacts facts = granted;
        // The statuses all stay granted here; the one difference from all-granted is this flag.
        facts.typingAvailable = false;
        return permissions(facts);
    });

    // The hot-key callout in each state the key source can answer where the keys do not serve.
    const struct
    {
        const char *name;
        GlobalKeysState::Availability availability;
        const char *desktop;
    } keyStates[] = {
        {"keys-none-gnome", GlobalKeysState::Availability::none, "ubuntu:GNOME"},
        {"keys-declined", GlobalKeysState::Availability::declined, "KDE"},
        {"keys-unassigned", GlobalKeysState::Availability::unassigned, "KDE"},
    };
    for (const auto &state : keyStates) {
        // A fresh copy for each round, so one state's keys do not carry over to the next. The
        // lambda copies it again because this local ends with the round.
        PermissionFacts facts = granted;
        facts.globalKeys = {GlobalKeysState::Source::portal, state.availability, QString::fromLatin1(state.desktop)};
        registry.add(QStringLiteral("onboarding-permissions"), QString::fromLatin1(state.name), kScreenWidth,
                     [facts] { return permissions(facts); });
    }
    // Here the source reports the keys as available, yet the fourth member lists one key with the
    // reason it is not reached. That separates this entry from the three above, where availability
    // itself is the problem.
    PermissionFacts altGr = granted;
    altGr.globalKeys = {GlobalKeysState::Source::portal,
                        GlobalKeysState::Availability::available,
                        QStringLiteral("KDE"),
                        {{QStringLiteral("Right Alt"), HoldKeyReach::Why::rightAltIsAltGr}}};
    registry.add(QStringLiteral("onboarding-permissions"), QStringLiteral("keys-altgr"), kScreenWidth,
                 [altGr] { return permissions(altGr); });

    // The sheet has its own width constant, so these entries do not use kScreenWidth.
    registry.add(QStringLiteral("imessage-permissions-sheet"), QStringLiteral("this-computer"),
                 IMessagePermissionsSheetView::sheetWidth, [] {
                     return imessage({State::notGranted, State::notGranted, State::granted});
                 });
    registry.add(QStringLiteral("imessage-permissions-sheet"), QStringLiteral("all-granted"),
                 IMessagePermissionsSheetView::sheetWidth, [] {
                     return imessage({State::granted, State::granted, State::granted});
                 });

    // The empty braces leave the state at its defaults, with no provider listed.
    registry.add(QStringLiteral("onboarding-connections"), QStringLiteral("loading"), kScreenWidth,
                 [] { return connections({}); });
    registry.add(QStringLiteral("onboarding-connections"), QStringLiteral("mixed"), kScreenWidth, [] {
        // Gives the three providers one different state each: connected with an account,
        // connecting, and failed with a message.
        return connections(
            {{{Provider::google, ProviderState::connected(QStringLiteral("me@google.example"))},
              {Provider::slack, ProviderState::of(ProviderState::Kind::connecting)},
              {Provider::microsoft,
               ProviderState::error(QStringLiteral("Connection timed out — did you finish in the browser?"))}},
             true,
             false});
    });
}

} // namespace quillstead::gallery
