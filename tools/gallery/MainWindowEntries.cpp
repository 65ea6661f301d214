/*
 * Registers the gallery entries for what surrounds a conversation in the main window: the menu bar
 * content, banners, sheets, the empty state and the invite button. Small helpers create a widget,
 * push one state into it and return it as a unique_ptr, so the caller owns the result. Each entry
 * pairs a helper with fixed arguments in a builder that runs later. Builders made in loops copy
 * their loop value, and the others capture nothing, relying on literals and the constants here.
 */
#include "app/Main/AccessibilityBanner.h"
#include "app/Main/KeyringBanner.h"
#include "app/Main/LegalNotice.h"
#include "app/Main/LinkNotOpenedBanner.h"
#include "app/Main/MainAppView.h"
#include "app/Main/NewProjectSheet.h"
#include "app/Main/StorageBanner.h"
#include "app/Main/Thread/EmptyMainState.h"
#include "app/Main/Thread/InviteHeaderButton.h"
#include "app/MenuBar/MenuBarContent.h"
#include "tools/gallery/GalleryRegistry.h"
#include "tools/gallery/fixtures/DefaultKeys.h"
#include "tools/gallery/fixtures/DesignFixtures.h"

#include <QLineEdit>
#include <QStackedLayout>

namespace quillstead::gallery {

namespace {

// The name is used twice, for the new session and as its recipient. The id is replaced by the
// given one, so entries can refer to a known thread. Leaving out the status gives a thread with
// none.
ChatSession recent(const QString &id, const QString &name, ThreadChannel channel,
                   std::optional<ThreadStatus> status = std::nullopt)
{
    ChatSession session = ChatSession::newSession(name);
    session.id = id;
    session.recipientName = name;
    session.channel = channel;
    session.status = status;
    return session;
}

// Leaves the last field of State at its default. The signed-out entry needs that field to be false
// and so builds its State directly.
std::unique_ptr<QWidget> menuContent(const CoordinatorPhase &phase, QList<ChatSession> threads)
{
    return std::make_unique<MenuBarContent>(
        MenuBarContent::State{phase, QStringLiteral("Right Alt"), std::move(threads)});
}

std::unique_ptr<QWidget> legalNotice(std::optional<QUrl> policy)
{
    // The opener reports success without opening anything, so pressing the link in the gallery
    // starts no browser.
    return framed(new LegalNoticeBanner(true, QString(), std::move(policy), [](const QUrl &) { return true; }));
}

// The first argument to setState is fixed, so entries vary only the permission status and whether
// a relaunch is needed. Denied with no relaunch gives the warning; granted with a relaunch gives
// the other entry.
std::unique_ptr<QWidget> accessibility(PermissionsService::Status status, bool relaunch)
{
    auto *banner = new AccessibilityBanner;
    banner->setState(true, status, relaunch);
    return std::unique_ptr<QWidget>(banner);
}

std::unique_ptr<QWidget> storage(const std::optional<SaveFailure> &failure, const QList<DamagedFile> &damaged)
{
    auto *banner = new StorageBanner;
    // Both inputs go through StorageNotice::from, so the entry shows the wording the product
    // derives from them. Either may be absent: the read-only entry has a failure and no damaged
    // files, while the damaged entries have no failure.
    banner->setNotice(StorageNotice::from(failure, damaged));
    return std::unique_ptr<QWidget>(banner);
}

const QString dataFolder = QStringLiteral("/home/dana/.local/share/Quillstead");

// Describes a reminders file that was set aside under a new name. `kept` is how many items could
// still be read from it: 2 gives a partial loss, while 0 is the "damaged-nothing-read" entry.
DamagedFile damagedSchedule(std::optional<int> kept)
{
    return {dataFolder + QStringLiteral("/Notifications/schedule.json"),
            dataFolder + QStringLiteral("/Notifications/schedule.json.damaged-20261228T091500Z"),
            QStringLiteral("your reminders (Reminders in the sidebar)"), kept};
}

std::unique_ptr<QWidget> linkNotOpened(const QString &link, bool noOpener)
{
    auto *banner = new LinkNotOpenedBanner;
    // This is the banner's own show, which takes the link and whether no opener exists. It is not
    // the plain QWidget::show().
    banner->show(QUrl(link), noOpener);
    return std::unique_ptr<QWidget>(banner);
}

std::unique_ptr<QWidget> keyring(KeychainCondition condition)
{
    auto *banner = new KeyringBanner;
    banner->setCondition(condition);
    return std::unique_ptr<QWidget>(banner);
}

// Over the window it dims: the sheet covers the main view, as the window places it.
std::unique_ptr<QWidget> newProject(const QString &typed)
{
    auto window = std::make_unique<QWidget>();
    // The sheet covers the whole window, so the window needs a height of its own rather than one
    // taken from a few lines of content.
    window->setMinimumHeight(560);
    auto *stack = new QStackedLayout(window.get());
    // By default a stacked layout shows the current widget and hides the others. StackAll keeps
    // the conversation visible, so that there is something under the sheet to dim.
    stack->setStackingMode(QStackedLayout::StackAll);
    QWidget *conversation = fixtures::conversationBehind(window.get());
    stack->addWidget(conversation);
    auto *sheet = new NewProjectSheet(window.get());
    sheet->nameField()->setText(typed);
    stack->addWidget(sheet);
    // The first widget added becomes the current one, which here is the conversation. Without this
    // call the sheet would not be the one raised to the top.
    stack->setCurrentWidget(sheet);
    return window;
}

} // namespace

void registerMainWindowViews(GalleryRegistry &registry)
{
    registry.add(QStringLiteral("menu-bar-content"), QStringLiteral("idle-recent"), MenuBarContent::columnWidth, [] {
        // The threads differ in status on purpose: a new reply, a reply awaited, and none at all.
        // The last one also has a name too long for its row.
        return menuContent(
            CoordinatorPhase::idle(),
            {ChatSession::assistant(),
             recent(QStringLiteral("t1"), QStringLiteral("Dana Whitfield"), ThreadChannel::slack,
                    ThreadStatus::newReply),
             recent(QStringLiteral("t2"), QStringLiteral("Renko Ishida"), ThreadChannel::email,
                    ThreadStatus::awaitingReply),
             recent(QStringLiteral("t3"), QStringLiteral("A conversation whose name is far too long for one line"),
                    ThreadChannel::imessage)});
    });
    registry.add(
        QStringLiteral("menu-bar-content"), QStringLiteral("approving-empty"), MenuBarContent::columnWidth,
        [] { return menuContent(CoordinatorPhase::approving(QStringLiteral("m1")), {ChatSession::assistant()}); });
    // A thread is passed even though the user is signed out, so the entry shows what the content
    // does with recents in that state.
    registry.add(QStringLiteral("menu-bar-content"), QStringLiteral("signed-out"), MenuBarContent::columnWidth, [] {
        return std::make_unique<MenuBarContent>(
            MenuBarContent::State{CoordinatorPhase::onboarding(),
                                  QStringLiteral("Right Alt"),
                                  {recent(QStringLiteral("t1"), QStringLiteral("Catchup"), ThreadChannel::assistant)},
                                  false});
    });
    // The notice is framed, so the entry is 40 wider than the card itself. Taking the width from
    // cardWidth keeps the two in step.
    registry.add(QStringLiteral("legal-notice"), QStringLiteral("with-review"), LegalNoticeBanner::cardWidth + 40,
                 [] { return legalNotice(QUrl(QStringLiteral("https://web.example/privacy"))); });
    registry.add(QStringLiteral("legal-notice"), QStringLiteral("no-web-base"), LegalNoticeBanner::cardWidth + 40,
                 [] { return legalNotice(std::nullopt); });
    registry.add(QStringLiteral("accessibility-banner"), QStringLiteral("warning"), 960,
                 [] { return accessibility(PermissionsService::Status::denied, false); });
    registry.add(QStringLiteral("accessibility-banner"), QStringLiteral("relaunch"), 960,
                 [] { return accessibility(PermissionsService::Status::granted, true); });
    // A failed save and a damaged file at the same time, so the entry shows how one banner deals
    // with both.
    registry.add(QStringLiteral("storage-banner"), QStringLiteral("disk-full"), 960, [] {
        return storage(SaveFailure{dataFolder + QStringLiteral("/chat/u1/sessions/assistant.json"),
                                   SaveTrouble::diskFull, dataFolder, QStringLiteral("No space left on device")},
                       {damagedSchedule(2)});
    });
    registry.add(QStringLiteral("storage-banner"), QStringLiteral("read-only"), 960, [] {
        return storage(SaveFailure{dataFolder + QStringLiteral("/chat/u1/sessions/assistant.json"),
                                   SaveTrouble::readOnly, dataFolder, QStringLiteral("Read-only file system")},
                       {});
    });
    registry.add(QStringLiteral("storage-banner"), QStringLiteral("damaged-one"), 960,
                 [] { return storage(std::nullopt, {damagedSchedule(2)}); });
    registry.add(QStringLiteral("storage-banner"), QStringLiteral("damaged-nothing-read"), 960,
                 [] { return storage(std::nullopt, {damagedSchedule(0)}); });
    // This file was not moved: no name for a set-aside copy, no count of items kept, and a reason
    // of its own, tooLarge. The other damaged entries leave the reason at its default.
    registry.add(QStringLiteral("storage-banner"), QStringLiteral("damaged-left-in-place"), 960, [] {
        return storage(std::nullopt,
                       {{dataFolder + QStringLiteral("/Contacts/everyone.vcf"), QString(),
                         QStringLiteral("your address book: Ondi reads the vCard files in that folder"), std::nullopt,
                         UnreadableFile::Reason::tooLarge}});
    });
    // Two files in one notice, with 1 item kept from the first and 14 from the second, which
    // covers both a singular and a plural count.
    registry.add(QStringLiteral("storage-banner"), QStringLiteral("damaged-several"), 960, [] {
        return storage(std::nullopt,
                       {damagedSchedule(1),
                        {QStringLiteral("/home/dana/.config/Quillstead/Quillstead.conf"),
                         QStringLiteral("/home/dana/.config/Quillstead/Quillstead.conf.damaged-20261228T091500Z"),
                         QStringLiteral("your preferences in Settings"), 14}});
    });
    // The states are listed by hand, so a new KeychainCondition gets an entry only when it is
    // added here. Its name in the gallery comes from rawValue.
    for (const KeychainCondition condition :
         {KeychainCondition::locked, KeychainCondition::noKeyring, KeychainCondition::refusing,
          KeychainCondition::silent, KeychainCondition::inMemory}) {
        registry.add(QStringLiteral("keyring-banner"), rawValue(condition), 960,
                     [condition] { return keyring(condition); });
    }
    registry.add(QStringLiteral("link-not-opened-banner"), QStringLiteral("no-browser"), 960,
                 [] { return linkNotOpened(QStringLiteral("https://linear.app/acme/issue/ENG-412"), false); });
    // A long address with a query, in the case where no opener exists, so the entry shows how the
    // banner fits a link wider than its text area.
    registry.add(QStringLiteral("link-not-opened-banner"), QStringLiteral("no-opener-long-link"), 960, [] {
        return linkNotOpened(QStringLiteral("https://docs.example.com/shared/finance/2026/quarterly-numbers/"
                                            "summary-for-the-board-meeting-in-january?view=full&section=appendix-b"),
                             true);
    });
    registry.add(QStringLiteral("new-project-sheet"), QStringLiteral("empty"), 720,
                 [] { return newProject(QString()); });
    registry.add(QStringLiteral("new-project-sheet"), QStringLiteral("named"), 720,
                 [] { return newProject(QStringLiteral("Website redesign")); });
    registry.add(QStringLiteral("dictation-education-sheet"), QStringLiteral("default"), 420, [] {
        // The sheet is made without a parent, so the unique_ptr is what owns it.
        return std::unique_ptr<QWidget>(makeDictationEducationSheet(defaultDictationKey(), KeyReach::reaches, nullptr));
    });
    registry.add(QStringLiteral("empty-main-state"), QStringLiteral("assistant"), 720,
                 [] { return std::make_unique<EmptyMainState>(defaultAssistantKey(), QStringLiteral("assistant")); });
    // One row makes two entries, a sheet and an empty state, for the same reach. The two names are
    // kept apart because the first row uses a different one for each; in the other rows they are
    // equal.
    const struct
    {
        const char *sheet;
        const char *hints;
        KeyReach reach;
    } unreachable[] = {{"key-unreachable", "assistant-key-unreachable", KeyReach::keyTaken},
                       {"hotkeys-refused", "hotkeys-refused", KeyReach::refused},
                       {"hotkeys-unassigned", "hotkeys-unassigned", KeyReach::unassigned},
                       {"no-hotkeys", "no-hotkeys", KeyReach::noHotkeys}};
    for (const auto &state : unreachable) {
        // Copied into a local so that the builders capture the enum value. `state` refers to an
        // element of a local array, which no longer exists when they run.
        const KeyReach reach = state.reach;
        registry.add(QStringLiteral("dictation-education-sheet"), QString::fromLatin1(state.sheet), 420, [reach] {
            return std::unique_ptr<QWidget>(makeDictationEducationSheet(QStringLiteral("Right Super"), reach, nullptr));
        });
        registry.add(QStringLiteral("empty-main-state"), QString::fromLatin1(state.hints), 720, [reach] {
            // Starts like the "assistant" entry and then changes the reach, so the two differ only
            // by what setAssistantKeyReaches does.
            auto view = std::make_unique<EmptyMainState>(defaultAssistantKey(), QStringLiteral("assistant"));
            view->setAssistantKeyReaches(reach);
            return view;
        });
    }
    // The second argument is a thread id other than "assistant", which selects the view for an
    // ordinary thread. The width of 420 tests it in a narrow column.
    registry.add(QStringLiteral("empty-main-state"), QStringLiteral("other-thread-narrow"), 420,
                 [] { return std::make_unique<EmptyMainState>(QStringLiteral("Right Alt"), QStringLiteral("t1")); });
    registry.add(QStringLiteral("invite-header-button"), QStringLiteral("default"), 160,
                 [] { return framed(makeInviteHeaderButton({}, nullptr)); });
}

} // namespace quillstead::gallery
