/*
 * Builds the onboarding step where the user connects work accounts, and wires it to its model.
 * Data goes one way: a change in the model or in the iMessage grants triggers a render, which
 * hands the view a complete new state, and the view passes each card its part. Clicks travel back
 * as signals to the model, except the Apple card's, which opens a permissions dialog. Showing and
 * hiding the screen starts the status load and stops the connect polls.
 */
#include "app/Onboarding/ConnectionsScreen.h"

#include "app/Coordinator/AppCoordinator.h"
#include "app/Coordinator/CoordinatorServices.h"
#include "app/Onboarding/IMessagePermissionsSheet.h"
#include "app/Onboarding/OnboardingBrandMarks.h"
#include "app/Onboarding/OnboardingChrome.h"
#include "app/Onboarding/OnboardingScaffold.h"
#include "app/Services/LocalSources/IMessagePermissions.h"
#include "app/Services/Onboarding/OnboardingCoordinator.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/Defaults.h"
#include "ui/ActivitySpinner.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>

namespace quillstead {
namespace ConnectionsScreenCopy {

// The header declares these constants extern, and that gives them external linkage. A const at
// namespace scope without such a declaration would be private to this file and fail to link
// elsewhere.
const QString consent = QStringLiteral("Let Ondi read recent email, calendar and Slack to learn about your work");

const QString sub = QStringLiteral("Connect the tools your work already lives in — Ondi reads context and sends "
                                   "from them. Add or change these any time in Settings.");
const QString consentDetail = QStringLiteral("One-time read when you connect an account. You'll see everything "
                                             "Ondi learns and can change or forget any of it.");

const QString windowTitle = QStringLiteral("Where you work");
const QString title = QStringLiteral("Where do you");
const QString titleItalic = QStringLiteral("work?");
const QString note = QStringLiteral("Nothing required here — you can connect later");
const QString skip = QStringLiteral("Skip for now");
const QString done = QStringLiteral("Done");
const QString finishInBrowser = QStringLiteral("Finish in your browser…");
const QString connected = QStringLiteral("Connected");
const QString connect = QStringLiteral("Connect");
const QString cancel = QStringLiteral("Cancel");

} // namespace ConnectionsScreenCopy
} // namespace quillstead

namespace quillstead {

namespace {

using Provider = IntegrationsClient::Provider;
using Kind = ConnectionsScreenModel::ProviderState::Kind;
namespace Copy = ConnectionsScreenCopy;

// The values double as page indexes in a card's stacked widget, so the pages must be inserted in
// this order, starting at zero.
enum TrailingPage { connectedPage, spinnerPage, cancelPage, connectPage };

// The provider's logo in its 38-point soft box.
QWidget *logoBox(QWidget *logo, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("logoBox"));
    box->setFixedSize(38, 38);
    box->setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the style to the box. A bare background rule would also reach the
    // logo inside it.
    box->setStyleSheet(
        QStringLiteral("#logoBox { background: %1; border-radius: 10px; }").arg(OnbColor::soft().name()));
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    // The logo arrives without a parent; from here the box owns and deletes it.
    logo->setParent(box);
    layout->addWidget(logo, 0, Qt::AlignCenter);
    return box;
}

// Every provider's mark at the one size the cards draw them.
constexpr qreal logoSide = 22;

// A plain function per mark type, so that the card table can hold a pointer to it and a logo is
// created only when its card is built.
template <typename Mark>
QWidget *providerLogo()
{
    auto *logo = new Mark(logoSide);
    logo->setObjectName(QStringLiteral("logo"));
    return logo;
}

// The title also serves as the accessible name; a caller whose title is ambiguous on its own sets
// a better one afterwards.
OnbButton *button(const QString &title, OnbButton::Style style, const QString &name, QWidget *parent)
{
    auto *made = new OnbButton(title, style, false, parent);
    made->setObjectName(name);
    made->setAccessibleName(title);
    return made;
}

} // namespace

// Builds all four trailing pages up front; later state changes only switch between them and
// rewrite the subtitle. The logo passes into the card's ownership, and the name becomes part of
// the card's object name, so "Slack" is found as "integrationCard-Slack".
IntegrationCardV3::IntegrationCardV3(QWidget *logo, const QString &name, const QString &desc, QWidget *parent)
    : QWidget(parent)
    , m_desc(desc)
{
    setObjectName(QStringLiteral("integrationCard-") + name);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(18, 16, 18, 16);
    row->setSpacing(14);
    row->addWidget(logoBox(logo, this));
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(textLabel(name, OnbFont::sans(14, QFont::Medium), OnbColor::fg(), QStringLiteral("name"), this));
    m_subtitle = textLabel(desc, OnbFont::sans(12), OnbColor::muted(), QStringLiteral("subtitle"), this);
    // A long message (the time-out) wraps in the card's width instead of widening its column.
    m_subtitle->setWordWrap(true);
    QSizePolicy wrapping = m_subtitle->sizePolicy();
    // Ignored drops the text's own width from the layout's sums, so the label takes whatever the
    // column gets and wraps there.
    wrapping.setHorizontalPolicy(QSizePolicy::Ignored);
    m_subtitle->setSizePolicy(wrapping);
    column->addWidget(m_subtitle);
    // A neighbour's two-line message makes the row taller: the name and its line stay together in the middle.
    column->insertStretch(0);
    // Together with the stretch inserted at the top, this one centres the two lines: spare height
    // is split evenly above and below them.
    column->addStretch();
    row->addLayout(column, 1);

    m_trailing = new QStackedWidget(this);
    m_trailing->setObjectName(QStringLiteral("trailing"));
    QLabel *connected = textLabel(QStringLiteral("✓ ") + Copy::connected, OnbFont::mono(12.5), OnbColor::successGreen(),
                                  QStringLiteral("connectedBadge"), m_trailing);
    // The turning wheel in the middle of its page: a page takes the whole control's room, and a
    // small widget alone on it sat at its top.
    auto *spinner = new QWidget(m_trailing);
    spinner->setObjectName(QStringLiteral("spinner"));
    auto *spinnerLayout = new QHBoxLayout(spinner);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    spinnerLayout->addWidget(new ActivitySpinner(18, spinner), 0, Qt::AlignCenter);
    // The hidden "Cancel" keeps its room, so the card does not change width while connecting.
    auto *cancelHolder = new QWidget(m_trailing);
    auto *cancelLayout = new QHBoxLayout(cancelHolder);
    cancelLayout->setContentsMargins(0, 0, 0, 0);
    m_cancel = button(Copy::cancel, OnbButton::Style::tertiary, QStringLiteral("cancel"), cancelHolder);
    QSizePolicy keep = m_cancel->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_cancel->setSizePolicy(keep);
    // Nothing in the card shows this button again, so the page for a running connect is an empty
    // space of the button's size.
    m_cancel->hide();
    cancelLayout->addWidget(m_cancel);
    OnbButton *connect = button(Copy::connect, OnbButton::Style::ghost, QStringLiteral("connect"), m_trailing);
    // Several cards carry the same "Connect" title; a screen reader hears "Connect Google" or
    // "Connect Slack" instead.
    connect->setAccessibleName(Copy::connect + QLatin1Char(' ') + name);
    QObject::connect(connect, &QPushButton::clicked, this, &IntegrationCardV3::connectRequested);
    // insertWidget appends when the index is past the end, so inserting out of order would leave
    // pages at positions that no longer match the enum.
    m_trailing->insertWidget(connectedPage, connected);
    m_trailing->insertWidget(spinnerPage, spinner);
    m_trailing->insertWidget(cancelPage, cancelHolder);
    m_trailing->insertWidget(connectPage, connect);
    // At its own height in the middle of the card: a taller row would stretch the Connect button.
    row->addWidget(m_trailing, 0, Qt::AlignVCenter);
    // Has to come last, because it writes to the subtitle and the page stack created above. Until
    // a status is known the card shows the spinner.
    setState(State::of(Kind::unknown));
}

// Returns the whole page, not the control on it: while connecting this is the holder around the
// cancel button, and for an unknown status the widget around the wheel.
QWidget *IntegrationCardV3::trailing() const
{
    return m_trailing->currentWidget();
}

// Text, colour and page are all derived afresh from the given state, so any state may follow any
// other and nothing of an earlier error stays behind. A connected card keeps its plain
// description; only the badge and the outline tell it apart.
void IntegrationCardV3::setState(const State &state)
{
    m_state = state;
    QString text = m_desc;
    QColor colour = OnbColor::muted();
    if (state.kind == Kind::error) {
        text = state.message;
        colour = OnbColor::errorRed();
    } else if (state.kind == Kind::connecting) {
        text = Copy::finishInBrowser;
        colour = OnbColor::accentInk();
    }
    m_subtitle->setText(text);
    m_subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    switch (state.kind) {
    case Kind::connected:
        m_trailing->setCurrentIndex(connectedPage);
        break;
    case Kind::unknown:
        m_trailing->setCurrentIndex(spinnerPage);
        break;
    case Kind::connecting:
        m_trailing->setCurrentIndex(cancelPage);
        break;
    // A failed connect offers the same button as a disconnected account, so the user can try again
    // while the subtitle explains the error.
    case Kind::disconnected:
    case Kind::error:
        m_trailing->setCurrentIndex(connectPage);
        break;
    }
    // The outline colour is chosen in paintEvent from the stored state, which changing the child
    // widgets does not by itself repaint.
    update();
}

void IntegrationCardV3::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The pen is one unit wide and centred on the path. Inset by half a unit, a card 100 wide has
    // its edges at 0.5 and 99.5, and the stroke covers 0 to 100 without being clipped.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.fillPath(path, OnbColor::bgElev());
    painter.setPen(QPen(m_state.kind == Kind::connected ? OnbColor::accent() : OnbColor::hairline(), 1));
    painter.drawPath(path);
}

// Lays out heading, cards, consent row and footer once. It knows neither the model nor the
// coordinator: what the user does leaves as signals, and what is shown comes in through setState.
ConnectionsScreenView::ConnectionsScreenView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("connectionsScreen"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new V3Head(Copy::title, Copy::titleItalic, Copy::sub, content));
    column->addSpacing(22);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    // The order here decides the cell: Google at row 0, column 0, Slack beside it, Microsoft at
    // row 1, column 0. Apple is placed by hand at row 1, column 1, so a fourth entry would land on
    // top of it.
    const struct
    {
        Provider provider;
        QWidget *(*logo)();
        const char *name;
        const char *desc;
    } cards[] = {{Provider::google, providerLogo<GoogleGLogo>, "Google", "Mail, Calendar, Drive"},
                 {Provider::slack, providerLogo<SlackBrandLogo>, "Slack", "Channels and DMs"},
                 {Provider::microsoft, providerLogo<MicrosoftBrandLogo>, "Microsoft", "Outlook, Teams, Calendar"}};
    int index = 0;
    for (const auto &entry : cards) {
        auto *card = new IntegrationCardV3(entry.logo(), QString::fromLatin1(entry.name),
                                           QString::fromLatin1(entry.desc), content);
        // The card's own signal carries no argument, so the provider is added here. It is captured
        // by value because the table is a local that ends with the constructor.
        connect(card, &IntegrationCardV3::connectRequested, this,
                [this, provider = entry.provider] { Q_EMIT connectRequested(provider); });
        m_cards[entry.provider] = card;
        grid->addWidget(card, index / 2, index % 2);
        ++index;
    }
    m_apple = new IntegrationCardV3(new IMessageBubbleIcon(22), QStringLiteral("Apple"),
                                    QStringLiteral("iMessage and Contacts"), content);
    // Apple is kept out of the provider map: it is no integrations provider, and its state comes
    // from the local iMessage grants.
    connect(m_apple, &IntegrationCardV3::connectRequested, this, &ConnectionsScreenView::appleRequested);
    grid->addWidget(m_apple, 1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    column->addSpacing(18);

    auto *consentRow = new QHBoxLayout;
    consentRow->setSpacing(10);
    m_consent = new QCheckBox(content);
    m_consent->setObjectName(QStringLiteral("consentToggle"));
    m_consent->setAccessibleName(Copy::consent);
    // Also fires when code changes the box, not only on a click; setState blocks it for that
    // reason.
    connect(m_consent, &QCheckBox::toggled, this, &ConnectionsScreenView::consentToggled);
    consentRow->addWidget(m_consent, 0, Qt::AlignTop);
    auto *consentText = new QVBoxLayout;
    consentText->setSpacing(2);
    consentText->addWidget(
        textLabel(Copy::consent, OnbFont::sans(13), OnbColor::fg(), QStringLiteral("consent"), this));
    QLabel *detail
        = textLabel(Copy::consentDetail, OnbFont::sans(11), OnbColor::muted(), QStringLiteral("consentDetail"), this);
    detail->setWordWrap(true);
    consentText->addWidget(detail);
    consentRow->addLayout(consentText, 1);
    column->addLayout(consentRow);

    auto *footer = new QWidget;
    auto *footerLine = new QHBoxLayout(footer);
    footerLine->setContentsMargins(0, 0, 0, 0);
    footerLine->setSpacing(12);
    footerLine->addWidget(textLabel(Copy::note, OnbFont::mono(12), OnbColor::muted2(), QStringLiteral("note"), footer));
    footerLine->addStretch(1);
    OnbButton *skip = button(Copy::skip, OnbButton::Style::tertiary, QStringLiteral("skip"), footer);
    OnbButton *done = button(Copy::done, OnbButton::Style::accent, QStringLiteral("done"), footer);
    // Skip and Done send the same signal: leaving does not depend on how many accounts are
    // connected.
    connect(skip, &QPushButton::clicked, this, &ConnectionsScreenView::leaveRequested);
    connect(done, &QPushButton::clicked, this, &ConnectionsScreenView::leaveRequested);
    footerLine->addWidget(skip);
    footerLine->addWidget(done);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new V3Body(content, footer, this));
    // The default state holds no statuses, so the provider cards start on the spinner, Apple on
    // "Connect" and the consent box checked, until the first real state arrives.
    setState(State{});
}

// Null for a provider that has no card here, such as linear.
IntegrationCardV3 *ConnectionsScreenView::card(Provider provider) const
{
    const auto found = m_cards.find(provider);
    return found == m_cards.end() ? nullptr : found->second;
}

// Goes by the cards rather than by the statuses: a status without a card is ignored, and a card
// without a status shows as unknown instead of keeping its old look.
void ConnectionsScreenView::setState(const State &state)
{
    for (auto &[provider, card] : m_cards) {
        const auto found = state.statuses.find(provider);
        card->setState(found == state.statuses.end() ? IntegrationCardV3::State::of(Kind::unknown) : found->second);
    }
    // Grants are either complete or not, so this card never spins or shows an error.
    m_apple->setState(state.appleConnected ? IntegrationCardV3::State::connected(std::nullopt)
                                           : IntegrationCardV3::State::of(Kind::disconnected));
    // Without the blocker, a changed check mark would come back through consentToggled as if the
    // user had clicked, be stored again in the defaults and cause another render.
    const QSignalBlocker quiet(m_consent);
    m_consent->setChecked(state.gatherConsent);
}

// The coordinator and the iMessage grants are held by reference and must outlive the screen.
ConnectionsScreen::ConnectionsScreen(OnboardingCoordinator &onboarding,
                                     ConnectionsScreenModel::Dependencies dependencies, IMessagePermissions &imessage,
                                     QWidget *parent)
    : QWidget(parent)
    , m_clock(dependencies.clock)
    , m_imessage(imessage)
{
    // Must happen before the dependencies are moved into the model. A caller that passes its own
    // advance, for instance to observe leaving, keeps it.
    if (!dependencies.advance)
        dependencies.advance = [&onboarding] { onboarding.advance(); };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_model = new ConnectionsScreenModel(std::move(dependencies), this);
    m_view = new ConnectionsScreenView;
    // The step number and total are read once, here; the frame does not follow later changes of
    // the coordinator.
    layout->addWidget(new OnbWindow(onboarding.stepNumber(), onboarding.totalSteps(), Copy::windowTitle, m_view, this));
    connect(m_model, &ConnectionsScreenModel::changed, this, &ConnectionsScreen::render);
    // The Apple card has no part in the model, so the grants trigger a render of their own.
    connect(&m_imessage, &IMessagePermissions::changed, this, &ConnectionsScreen::render);
    connect(m_view, &ConnectionsScreenView::connectRequested, m_model, &ConnectionsScreenModel::connect);
    connect(m_view, &ConnectionsScreenView::consentToggled, m_model, &ConnectionsScreenModel::setGatherConsent);
    connect(m_view, &ConnectionsScreenView::leaveRequested, m_model, &ConnectionsScreenModel::leave);
    connect(m_view, &ConnectionsScreenView::appleRequested, this, &ConnectionsScreen::showIMessageSheet);
    // The view started with defaults; this first render brings in the stored consent before the
    // screen is shown.
    render();
}

// The returned screen has no parent, so the caller takes ownership. No advance is supplied, which
// leaves the constructor to use the coordinator's.
ConnectionsScreen *ConnectionsScreen::make(OnboardingCoordinator &onboarding, AppCoordinator &app)
{
    // The sync callback captures this shared pointer by value, so the contacts services stay alive
    // as long as the model can call it. If there are none, the sync is skipped.
    std::shared_ptr<ContactsServices> contacts = app.services().contacts;
    ConnectionsScreenModel::Dependencies dependencies{IntegrationsClient::shared(),
                                                      Clock::shared(),
                                                      Defaults::shared(),
                                                      [contacts](const QString &provider) {
                                                          if (contacts)
                                                              contacts->kickDirectorySync(provider);
                                                      },
                                                      [](const QUrl &url) { QDesktopServices::openUrl(url); },
                                                      {}};
    return new ConnectionsScreen(onboarding, std::move(dependencies), IMessagePermissions::shared());
}

// Sends the complete state whatever changed, so a caller need not know which part is out of date.
void ConnectionsScreen::render()
{
    m_view->setState({m_model->statuses(), m_imessage.isFullyConnected(), m_model->gatherConsent()});
}

void ConnectionsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window minimised or restored is not the screen leaving or coming back.
    if (!event->spontaneous())
        appeared();
}

void ConnectionsScreen::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A window minimised or restored is not the screen leaving or coming back.
    if (!event->spontaneous())
        disappeared();
}

// The model loads the provider statuses on the first appearance only, while the iMessage grants
// are read again each time the screen is shown.
void ConnectionsScreen::appeared()
{
    m_model->appeared();
    m_imessage.refresh();
}

// Stops the connect polls; the status load is left to finish.
void ConnectionsScreen::disappeared()
{
    m_model->disappeared();
}

void ConnectionsScreen::showIMessageSheet()
{
    // Looks for an open dialog by object name, so a second click does not stack another one. This
    // depends on the dialog carrying exactly this name and on a closed one being deleted; a
    // leftover child would block later clicks.
    if (findChild<QDialog *>(QStringLiteral("imessagePermissionsDialog")))
        return;
    QDialog *dialog = makeIMessagePermissionsDialog(this, m_imessage, m_clock, [] {});
    // open() returns at once, unlike exec(), so no nested event loop runs and the polls and
    // renders carry on behind the dialog.
    dialog->open();
}

} // namespace quillstead
