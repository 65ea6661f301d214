/*
 * Builds the foot of the sidebar, a memory digest row above an account row with avatar, name,
 * status and a menu button. Changes of phase, sign-in or reachability all run refresh, which reads
 * the whole state again instead of taking it from the signal. The wording, dot and menu choices
 * come from the SidebarFooterRules functions, which work from their arguments without touching a
 * widget. The menu is not part of refresh: fillMenu fills it again each time it is about to open.
 */
#include "app/Main/Sidebar/SidebarFooter.h"

#include "app/Coordinator/AppCoordinator.h"
#include "app/Main/Sidebar/MemoryDigestRow.h"
#include "app/Main/Tour/MainTourController.h"
#include "app/Main/Tour/TourAnchors.h"
#include "app/MenuBar/MenuBarContent.h"
#include "app/Services/Desktop/MainWindowOpener.h"
#include "app/Services/Diagnostics/PerfTrace.h"
#include "app/Services/Diagnostics/SupportLinks.h"
#include "app/Services/Setup/SetupTasksModel.h"
#include "app/Settings/SettingsSheet.h"
#include "core/Services/Account/AccountDisplay.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Account/AuthCore.h"
#include "core/Services/Memory/LearnedMemoryDigest.h"
#include "ui/DesignTokens.h"
#include "ui/LineLimitedText.h"
#include "ui/MenuText.h"
#include "ui/PersonSilhouette.h"
#include "ui/RoleAccessible.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillstead {

namespace {

// The avatar: the initials on a silver disc, or a silhouette without them.
class AvatarDisc final : public QLabel
{
public:
    explicit AvatarDisc(QWidget *parent)
        : QLabel(parent)
    {
        setFixedSize(22, 22);
        setAlignment(Qt::AlignCenter);
        setFont(AppFont::geist(10, QFont::DemiBold));
        // QLabel draws its text in the palette's WindowText colour, so this is what makes the
        // initials white.
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        setPalette(palette);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, AppColor::silver());
        gradient.setColorAt(1, AppColor::silverDeep());
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(rect());
        // An empty text is the sign that there are no initials; the silhouette then takes their
        // place and the label's own painting is skipped.
        if (text().isEmpty()) {
            paintPersonSilhouette(painter, QRectF(rect()), Qt::white);
            return;
        }
        // QLabel::paintEvent opens a painter of its own, and a widget can have one active painter
        // at a time, so this one must end first.
        painter.end();
        QLabel::paintEvent(event);
    }
};

// Three dots on the faint square of the sidebar's buttons.
class MoreButton final : public QToolButton
{
public:
    explicit MoreButton(QWidget *parent)
        : QToolButton(parent)
    {
        setFixedSize(28, 28);
        setCursor(Qt::PointingHandCursor);
        RoleAccessible::readAsMenuButton(*this);
        setFocusPolicy(Qt::StrongFocus);
        setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    }

protected:
    // A held Enter sends repeated key events; these go to the base class, so the menu opens for
    // the first press and not for the repeats.
    void keyPressEvent(QKeyEvent *event) override
    {
        // Space opens the menu by the button's press; Enter is not a button key of its own.
        if (!event->isAutoRepeat() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
            showMenu();
            return;
        }
        QToolButton::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath square;
        square.addRoundedRect(QRectF(rect()), 7, 7);
        QColor fill(Qt::white);
        fill.setAlphaF(0.08f);
        painter.fillPath(square, fill);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColor::sideFg());
        const qreal dot = 3.5;
        // Centres three dots of 3.5 with gaps of 3: at width 28 that is (28 - 10.5 - 6) / 2 =
        // 5.75, so they start at 5.75, 12.25 and 18.75 and leave 5.75 on the right.
        const qreal left = (width() - 3 * dot - 2 * 3) / 2;
        for (int i = 0; i < 3; ++i)
            painter.drawEllipse(QRectF(left + i * (dot + 3), (height() - dot) / 2, dot, dot));
    }
};

} // namespace

// An unreachable backend replaces the text in the launching and idle phases alone. In any other
// phase the phase's own title stays, while dot still reports unreachable, so the words and the dot
// can tell different things at the same time.
QString SidebarFooterRules::statusText(const CoordinatorPhase &phase, BackendReachability::State backend)
{
    const bool readyOrConnecting
        = phase.is(CoordinatorPhase::Case::launching) || phase.is(CoordinatorPhase::Case::idle);
    if (readyOrConnecting && backend == BackendReachability::State::unreachable)
        return QStringLiteral("Can't reach Ondi");
    // The tray's words, but for the start, which the sidebar calls connecting.
    if (phase.value == CoordinatorPhase::Case::launching)
        return QStringLiteral("Connecting…");
    return MenuBarContent::phaseTitle(phase);
}

// Reachability is tested before the phase, so launching without a backend gives unreachable, not
// connecting. A backend state other than unreachable counts as live once launching is over.
SidebarFooterRules::Dot SidebarFooterRules::dot(const CoordinatorPhase &phase, BackendReachability::State backend)
{
    if (backend == BackendReachability::State::unreachable)
        return Dot::unreachable;
    return phase.is(CoordinatorPhase::Case::launching) ? Dot::connecting : Dot::live;
}

// No kind at all, or a kind other than "team" in any letter case, gives false, and the menu then
// offers to invite a friend.
bool SidebarFooterRules::invitesTeam(const std::optional<QString> &inviteKind)
{
    return inviteKind && inviteKind->toLower() == QLatin1String("team");
}

// Offered once the rail is dismissed and at least one of the two tasks is open. With the rail
// dismissed, integrations connected and the tour unseen it is offered; with both done, or the rail
// still showing, it is not.
bool SidebarFooterRules::offersFinishSetup(bool railDismissed, bool integrationsConnected, bool helpersTourSeen)
{
    return railDismissed && (!integrationsConnected || !helpersTourSeen);
}

// Gives no URL when the base is empty or the result is unusable. A base without a scheme can still
// parse as a valid relative URL, which is why the scheme is tested apart from isValid. The added
// path brings its own leading slash, so the base is expected to end without one.
std::optional<QUrl> SidebarFooterRules::manageAccountURL(const QString &webBase)
{
    if (webBase.isEmpty())
        return std::nullopt;
    const QUrl url(webBase + QStringLiteral("/settings/account"), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

SidebarFooter::SidebarFooter(AppCoordinator &coordinator, SetupTasksModel &setup, BackendReachability &backend,
                             QWidget *parent)
    : QWidget(parent)
    , m_coordinator(coordinator)
    , m_setup(setup)
    , m_backend(backend)
{
    setObjectName(QStringLiteral("sidebarFooter"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_digest = new MemoryDigestRow(coordinator, LearnedMemoryDigest::shared(), {}, this);
    column->addWidget(m_digest);

    m_account = new QWidget(this);
    m_account->setObjectName(QStringLiteral("sidebarAccountRow"));
    auto *row = new QHBoxLayout(m_account);
    row->setContentsMargins(14, 11, 14, 11);
    row->setSpacing(10);
    m_initials = new AvatarDisc(m_account);
    m_initials->setObjectName(QStringLiteral("sidebarAvatar"));
    row->addWidget(m_initials);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    // The column is fixed: a long name ends in an ellipsis short of the menu button.
    m_name = new LineLimitedText(m_account);
    m_name->setObjectName(QStringLiteral("sidebarName"));
    m_name->setTextFont(AppFont::geist(12.5, QFont::Medium));
    m_name->setColour(AppColor::sideFg());
    m_name->setMaximumLines(1);
    texts->addWidget(m_name);
    auto *statusRow = new QHBoxLayout;
    statusRow->setSpacing(5);
    m_dot = new QWidget(m_account);
    m_dot->setFixedSize(6, 6);
    m_dot->setObjectName(QStringLiteral("sidebarLiveDot"));
    statusRow->addWidget(m_dot);
    m_status = textLabel(QString(), AppFont::geist(10.5), AppColor::sideMuted2(), QStringLiteral("sidebarStatus"),
                         m_account);
    statusRow->addWidget(m_status);
    statusRow->addStretch();
    texts->addLayout(statusRow);
    // The stretch gives the spare width to the texts and holds the menu button at the right edge.
    row->addLayout(texts, 1);
    m_more = new MoreButton(m_account);
    m_more->setObjectName(QStringLiteral("sidebarMenuButton"));
    m_more->setAccessibleName(QStringLiteral("Account, settings, integrations & more"));
    m_more->setToolTip(QStringLiteral("Account, settings, integrations & more"));
    markTourAnchor(m_more, TourAnchor::footerMenu);
    // QToolButton::setMenu does not take ownership, so the button is made the menu's parent to
    // have it deleted along with it.
    auto *menu = new QMenu(m_more);
    menu->setObjectName(QStringLiteral("sidebarMenu"));
    // Built afresh on every opening: the setup flags and the invite kind may have moved.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        fillMenu(menu);
    });
    m_more->setMenu(menu);
    row->addWidget(m_more);
    column->addWidget(m_account);

    m_settings = new SettingsSheetPresenter(coordinator, this);

    // The setup model is not connected here, as its flags matter to the menu alone and are read
    // when that opens.
    connect(&coordinator, &AppCoordinator::phaseChanged, this, &SidebarFooter::refresh);
    connect(&coordinator.auth(), &AuthCore::isSignedInChanged, this, &SidebarFooter::refresh);
    connect(&backend, &BackendReachability::changed, this, &SidebarFooter::refresh);
    // Sets the first texts and dot colour, since the signals above report later changes only.
    refresh();
}

// Can be run at any time and as often as needed, because it keeps nothing from the last run.
// Signing in or out also comes through here, which is how the name and initials follow the
// account.
void SidebarFooter::refresh()
{
    AuthCore &auth = m_coordinator.auth();
    const auto firstName = [&auth] {
        return PerfTrace::measure("AuthService.currentFirstName", 1, [&auth] { return auth.currentFirstName(); });
    };
    const auto email
        = [&auth] { return PerfTrace::measure("AuthService.currentEmail", 1, [&auth] { return auth.emailCached(); }); };
    m_initials->setText(AccountDisplay::initials(firstName(), email()));
    m_name->setText(AccountDisplay::name(firstName(), email()));
    m_status->setText(SidebarFooterRules::statusText(m_coordinator.phase(), m_backend.state()));
    const SidebarFooterRules::Dot dot = SidebarFooterRules::dot(m_coordinator.phase(), m_backend.state());
    const QColor &colour = dot == SidebarFooterRules::Dot::live ? AppColor::liveDot()
        : dot == SidebarFooterRules::Dot::connecting            ? AppColor::sideMuted()
                                                                : AppColor::dangerOnDark();
    // A radius of 3 on the 6 by 6 widget makes a full circle. QColor::name gives the colour
    // without its alpha, so the dot is painted opaque.
    m_dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(colour.name()));
}

// Gives a separate menu with the same entries. It is filled once, here, and does not follow later
// changes as the button's own menu does. The parent deletes it; with a null parent that falls to
// the caller.
QMenu *SidebarFooter::buildMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    fillMenu(menu);
    return menu;
}

// Appends without clearing, so a menu used again must be emptied first, as the aboutToShow handler
// does; otherwise the entries would appear twice.
void SidebarFooter::fillMenu(QMenu *menu)
{
    const auto item = [menu](const QString &title, const QString &symbol, auto &&action) {
        // A single ampersand in an action's text marks a shortcut letter, so titles such as "Help
        // & feedback" are passed through escaped.
        QAction *added = menu->addAction(SymbolGlyphs::menuIcon(symbol), MenuText::escaped(title));
        QObject::connect(added, &QAction::triggered, menu, std::forward<decltype(action)>(action));
        return added;
    };
    // The actions run long after this method has returned. Capturing these references by reference
    // ties the lambdas to the objects themselves, which must outlive the menu, and not to the
    // local names.
    AppCoordinator &coordinator = m_coordinator;
    SetupTasksModel &setup = m_setup;
    if (SidebarFooterRules::offersFinishSetup(setup.railDismissed(), setup.integrationsConnected(),
                                              setup.helpersTourSeen())) {
        // Brings the rail back; as it is then no longer dismissed, the next opening of the menu
        // leaves this entry out.
        item(QStringLiteral("Finish setup"), QStringLiteral("flag.checkered"),
             [&setup] { setup.setRailDismissed(false); });
        menu->addSeparator();
    }
    item(QStringLiteral("Settings"), QStringLiteral("gear"), [&coordinator] {
        // The request goes in before the sheet is shown, so the tab to open on is already set when
        // the show flag changes.
        coordinator.setSettingsSheetRequest(SettingsSheetRequest{SettingsTab::general, MemoryViewSource::settings});
        coordinator.setShowSettingsSheet(true);
    });
    item(QStringLiteral("Integrations"), QStringLiteral("powerplug.fill"),
         [&coordinator] { coordinator.openIntegrations(std::nullopt, false); });
    // Read once for each filling and captured by value, so the signal carries the same choice as
    // the title the user clicked.
    const bool team = SidebarFooterRules::invitesTeam(coordinator.inviteKind());
    item(team ? QStringLiteral("Invite team") : QStringLiteral("Invite friend"),
         team ? QStringLiteral("person.2.fill") : QStringLiteral("gift.fill"),
         [this, team] { Q_EMIT inviteRequested(team); });
    item(QStringLiteral("Manage account"), QStringLiteral("person.crop.circle"), [] {
        // The base is read at the click, not when the menu is filled; without a usable URL the
        // click does nothing.
        if (const std::optional<QUrl> url = SidebarFooterRules::manageAccountURL(SupportLinks::webBase()))
            SupportLinks::open(*url);
    });
    item(QStringLiteral("Help & feedback"), QStringLiteral("questionmark.circle"),
         [&coordinator] { coordinator.setShowHelpSheet(true); });
    item(QStringLiteral("Replay tour"), QStringLiteral("sparkles"), [] {
        MainTourController &tour = MainTourController::shared();
        // A tour still under way is left alone; a new one begins when there is no run or the last
        // one has finished.
        if (!tour.run() || tour.run()->isFinished)
            tour.begin(AccountScope::currentId());
    });
    item(QStringLiteral("Diagnostics"), QStringLiteral("waveform.path.ecg"),
         [] { MainWindowOpener::openDiagnostics(); });
    menu->addSeparator();
    QAction *logOut = item(QStringLiteral("Log out"), QStringLiteral("rectangle.portrait.and.arrow.right"),
                           [&coordinator] { coordinator.auth().signOut(); });
    logOut->setObjectName(QStringLiteral("logOut"));
    logOut->setProperty("destructive", true);
}

// Draws a line one pixel high along the top of each row. While the digest is hidden its line is
// left out, and the account row's line alone separates the footer from what is above it.
void SidebarFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, m_account->y(), width(), 1), AppColor::sideLine());
    if (m_digest->isVisible())
        painter.fillRect(QRect(0, m_digest->y(), width(), 1), AppColor::sideLine());
}

} // namespace quillstead
