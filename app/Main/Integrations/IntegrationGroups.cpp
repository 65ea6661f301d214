/*
 * Draws the provider groups of the sheet, built-in and catalogue, from a row state and a
 * connecting flag. Each setState stores both, throws the old frame away and has the subclass's
 * build fill a new one, so no widget inside a frame is ever updated in place. What appears is
 * decided by the rule functions, which turn the state into a plan that build follows from the
 * header through the account rows to the footer. Clicks leave as signals and change nothing here;
 * a new look comes only with the next setState.
 */
#include "app/Main/Integrations/IntegrationGroups.h"

#include "app/Main/Design/AccentPillButton.h"
#include "app/Main/Design/BrandGlyphs.h"
#include "app/Main/Design/IntegrationBrandBadge.h"
#include "app/Main/Design/PlainTextButton.h"
#include "app/Main/Integrations/IntegrationGroupParts.h"
#include "core/Actions/Integrations/IntegrationsRowPlan.h"
#include "ui/DesignTokens.h"
#include "ui/LineLimitedText.h"
#include "ui/SymbolTextButton.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillstead {

namespace Parts = IntegrationGroupParts;
using IntegrationsSheetRules::HeaderAction;

namespace {

// A row's background: a rounded panel padded 6 by 10 with its parts 8 apart.
RoundedPanel *rowPanel(const QColor &fill, QWidget *parent)
{
    auto *panel = new RoundedPanel(fill, 8, std::nullopt, parent);
    panel->setObjectName(QStringLiteral("accountRow"));
    // Both build methods cast this panel's layout back to QHBoxLayout without a check, so it has
    // to stay one.
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(8);
    return panel;
}

// The account's name (cut to one line when asked) with the primary chip after it.
QWidget *nameLine(const QString &name, const QFont &font, bool oneLine, QLabel *chip, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *text = new LineLimitedText(line);
    text->setObjectName(QStringLiteral("accountName"));
    text->setTextFont(font);
    text->setColour(AppColor::fg());
    // The built-in rows ask for the one-line cut, while the catalogue rows pass a limit of 0.
    text->setMaximumLines(oneLine ? 1 : 0);
    text->setText(name);
    layout->addWidget(text);
    if (chip)
        layout->addWidget(chip, 0, Qt::AlignVCenter);
    // The stretch takes the spare width, which keeps the chip right after the name instead of at
    // the far edge.
    layout->addStretch(1);
    return line;
}

// Adds the text column of an account row and returns it for filling. It has to run before the
// first rowButton call, because the row fills from left to right. Its stretch pushes the buttons
// to the right edge.
QVBoxLayout *rowTexts(QHBoxLayout *row)
{
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    row->addLayout(texts, 1);
    return texts;
}

} // namespace

// Leaves the view empty but for its layout. It can't draw the first frame itself: build is pure
// virtual and the subclass isn't constructed yet at this point, so each subclass calls setState at
// the end of its own constructor.
ProviderGroupView::ProviderGroupView(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void ProviderGroupView::rowButton(QHBoxLayout *line, const QString &text, bool small, const QColor &tint,
                                  std::function<void()> onClick)
{
    // The line is the panel's own layout, so its parent widget is the row panel and the button is
    // deleted along with the row.
    QWidget *panel = line->parentWidget();
    PlainTextButton *button = Parts::borderedButton(text, QStringLiteral("rowButton"), small, tint, panel);
    // The view is the context object, so the callback can't run after the view is gone, even
    // though it captures a plain pointer to it.
    connect(button, &QPushButton::clicked, this, std::move(onClick));
    line->addWidget(button);
}

// Appends the closing parts in a fixed order: waiting line, error, add button. Build calls it
// last, since everything goes to the end of the column. The plan only says whether an error shows;
// the words come from the message in m_state.
void ProviderGroupView::addFooter(RoundedPanel *frame, const IntegrationsSheetRules::GroupPlan &plan, int addSpacing)
{
    QVBoxLayout *column = Parts::column(frame);
    if (plan.waitingLine)
        column->addWidget(Parts::waitingLine(frame));
    if (plan.errorText)
        column->addWidget(Parts::errorText(m_state.message, frame));
    if (plan.addAccount) {
        SymbolTextButton *add = Parts::addAccountButton(addSpacing, frame);
        connect(add, &QAbstractButton::clicked, this, &ProviderGroupView::addAccountClicked);
        column->addWidget(add, 0, Qt::AlignLeft);
    }
}

// Replaces the whole frame, even when nothing has changed; the sheet compares states before
// calling. Pointers to buttons or labels of the earlier frame must not be kept across this call.
void ProviderGroupView::setState(const IntegrationRowState &state, bool connecting)
{
    // Both members have to be set before build runs, because build and addFooter read them and get
    // no state passed in. The subclass constructors pass m_state itself, which makes this a
    // self-assignment on the first draw.
    m_state = state;
    m_connecting = connecting;
    if (m_frame) {
        // A click on the old frame may be what led here: it goes after the click has returned.
        m_frame->hide();
        // Taking the parent away removes the old frame from the layout at once, so only the new
        // frame is laid out while the old one waits for the event loop to delete it.
        m_frame->setParent(nullptr);
        m_frame->deleteLater();
    }
    m_frame = Parts::frame(QStringLiteral("groupFrame"), this);
    build(m_frame);
    layout()->addWidget(m_frame);
}

// --- built-in --------------------------------------------------------------------------------

IntegrationGroup::IntegrationGroup(Provider provider, QColor reconnectAmber, QWidget *parent)
    : ProviderGroupView(parent)
    , m_provider(provider)
    , m_amber(std::move(reconnectAmber))
{
    setObjectName(QStringLiteral("integrationGroup-") + IntegrationsClient::rawValue(provider));
    // Draws the first frame from the default state. The virtual call reaches this class's build
    // because the members above are already initialised and the class is final.
    setState(m_state, false);
}

QString IntegrationGroup::title(Provider provider)
{
    switch (provider) {
    case Provider::slack:
        return QStringLiteral("Slack");
    case Provider::google:
        return QStringLiteral("Gmail");
    case Provider::microsoft:
        return QStringLiteral("Microsoft");
    case Provider::linear:
        return QStringLiteral("Linear");
    }
    // Reached only by a value outside the four cases. The switch has no default, so a compiler
    // that checks enum switches can point out a provider added later without a title.
    return {};
}

QString IntegrationGroup::subtitle(Provider provider)
{
    switch (provider) {
    case Provider::slack:
        return QStringLiteral("DM coworkers + chat with Ondi in Slack");
    case Provider::google:
        return QStringLiteral("Send email + reach Google contacts");
    case Provider::microsoft:
        return QStringLiteral("Outlook + Microsoft Teams");
    case Provider::linear:
        return QStringLiteral("Search and file Linear issues");
    }
    return {};
}

// Fills the frame from the plan for a built-in provider. The header action is chosen first because
// headerRow takes it as an argument; it stays null for HeaderAction::none, which leaves that place
// empty. Rows and footer follow, each only where the plan asks for them.
void IntegrationGroup::build(RoundedPanel *frame)
{
    QVBoxLayout *column = Parts::column(frame);
    const IntegrationsSheetRules::GroupPlan plan = IntegrationsSheetRules::builtInGroup(m_state, m_connecting);
    QWidget *action = nullptr;
    switch (plan.header) {
    case HeaderAction::none:
        break;
    case HeaderAction::spinner:
        action = Parts::headerSpinner(frame);
        break;
    case HeaderAction::cancel: {
        auto *cancel = Parts::borderedButton(QStringLiteral("Cancel"), QStringLiteral("cancelButton"), false,
                                             AppColor::fg(), frame);
        // The button's clicked signal is wired straight to the group's own signal, so nothing is
        // cancelled here. The Cancel button stays until a new state arrives.
        connect(cancel, &QPushButton::clicked, this, &IntegrationGroup::cancelConnectClicked);
        action = cancel;
        break;
    }
    case HeaderAction::connect: {
        AccentPillButton *button = Parts::connectButton(frame);
        connect(button, &QAbstractButton::clicked, this, &ProviderGroupView::connectClicked);
        action = button;
        break;
    }
    }
    auto *badge = new IntegrationBrandBadge(IntegrationsClient::rawValue(m_provider), std::nullopt, 36, frame);
    column->addWidget(Parts::headerRow(badge, title(m_provider), subtitle(m_provider), action, frame));

    if (plan.accounts) {
        auto *rows = new QVBoxLayout;
        rows->setSpacing(6);
        for (const IntegrationsRowPlan::AccountRow &row :
             IntegrationsRowPlan::rows(m_state.accounts, m_state.primaryKey)) {
            // The row fill is a copy of the colour with its alpha set to 0.6. The primary chip
            // below uses the same colour unchanged, so altering the copy doesn't touch it.
            QColor fill = AppColor::softer();
            fill.setAlphaF(0.6);
            RoundedPanel *panel = rowPanel(fill, frame);
            auto *line = static_cast<QHBoxLayout *>(panel->layout());
            QVBoxLayout *texts = rowTexts(line);
            QLabel *chip
                = row.isPrimary ? Parts::primaryChip(AppFont::geistMono(8.5), AppColor::softer(), 7, panel) : nullptr;
            texts->addWidget(nameLine(IntegrationsSheetRules::accountName(row.account),
                                      AppFont::geist(12.5, QFont::Medium), true, chip, panel));
            // One flag picks both weight and colour of the status: an account that needs a new
            // sign-in gets normal weight in amber, any other medium weight in the positive colour.
            const bool reauth = row.state == IntegrationsRowPlan::AccountState::needsReauth;
            texts->addWidget(textLabel(row.statusText, AppFont::geist(11, reauth ? QFont::Normal : QFont::Medium),
                                       reauth ? m_amber : AppColor::positiveFg(), QStringLiteral("accountStatus"),
                                       panel));
            // This signal carries no account key, so a reconnect concerns the provider as a whole,
            // whichever row was clicked.
            if (row.showReconnect)
                rowButton(line, QStringLiteral("Reconnect"), false, m_amber, [this] { Q_EMIT reconnectClicked(); });
            if (row.showMakePrimary) {
                // The key is captured by value because row refers to an element of a list that is
                // gone once the loop ends, long before a click can come.
                rowButton(line, QStringLiteral("Make primary"), false, AppColor::fg(),
                          [this, key = row.account.accountKey] { Q_EMIT makePrimaryClicked(key); });
            }
            // Uses the planned removal key and not the account's own key. It may hold no value, in
            // which case the click asks to disconnect the provider itself.
            rowButton(line, QStringLiteral("Disconnect"), false, AppColor::fg(),
                      [this, key = row.removeAccountKey] { Q_EMIT disconnectAccountClicked(key); });
            rows->addWidget(panel);
        }
        column->addLayout(rows);
    }
    addFooter(frame, plan, 5);
}

// --- catalogue -------------------------------------------------------------------------------

GenericIntegrationGroup::GenericIntegrationGroup(IntegrationsCatalog::Entry entry, QWidget *parent)
    : ProviderGroupView(parent)
    , m_entry(std::move(entry))
{
    setObjectName(QStringLiteral("integrationGroup-") + m_entry.id);
    setState(m_state, false);
}

// Fills the frame for a catalogue entry. The entry's multiAccount flag goes into the plan along
// with the state, and title, subtitle and tile come from the entry rather than from fixed tables.
void GenericIntegrationGroup::build(RoundedPanel *frame)
{
    QVBoxLayout *column = Parts::column(frame);
    const IntegrationsSheetRules::GroupPlan plan
        = IntegrationsSheetRules::catalogueGroup(m_state, m_connecting, m_entry.multiAccount);
    QWidget *action = nullptr;
    // Only the spinner and the connect button are handled; with any other header value the action
    // stays null and the header has no control.
    if (plan.header == HeaderAction::spinner) {
        action = Parts::headerSpinner(frame);
    } else if (plan.header == HeaderAction::connect) {
        AccentPillButton *button = Parts::connectButton(frame);
        connect(button, &QAbstractButton::clicked, this, &ProviderGroupView::connectClicked);
        action = button;
    }
    // The brand marks only for the two ids that have one; every other entry shows its letter.
    const quint32 rgb = IntegrationsCatalog::color(m_entry.brandColorHex);
    QWidget *tile = nullptr;
    // QColor built from a QRgb ignores the alpha bits, so the letter tile is opaque whatever the
    // upper byte of the parsed number holds.
    if (m_entry.id == u"linear" || m_entry.id == u"attio")
        tile = new IntegrationBrandBadge(m_entry.id, m_entry, 36, frame);
    else
        tile = Parts::tile(QColor(QRgb(rgb)), QString(), m_entry.monogram(), frame);
    // Set after the choice so that the brand badge and the letter tile can be found under the same
    // name.
    tile->setObjectName(QStringLiteral("groupTile"));
    column->addWidget(Parts::headerRow(tile, m_entry.displayName, m_entry.description, action, frame));

    if (plan.accounts) {
        auto *rows = new QVBoxLayout;
        rows->setSpacing(6);
        for (const IntegrationsSheetRules::CatalogueRow &row : IntegrationsSheetRules::catalogueRows(m_state)) {
            RoundedPanel *panel = rowPanel(AppColor::bgElev(), frame);
            auto *line = static_cast<QHBoxLayout *>(panel->layout());
            QVBoxLayout *texts = rowTexts(line);
            QLabel *chip = row.primaryChip
                ? Parts::primaryChip(AppFont::geist(9, QFont::DemiBold), AppColor::bgElev(), 4, panel)
                : nullptr;
            texts->addWidget(nameLine(IntegrationsSheetRules::accountName(row.account),
                                      AppFont::geist(12, QFont::Medium), false, chip, panel));
            // The status is fixed text here; these rows have neither a sign-in warning nor a
            // Reconnect button.
            texts->addWidget(textLabel(QStringLiteral("Connected"), AppFont::geist(11), AppColor::good(),
                                       QStringLiteral("accountStatus"), panel));
            if (row.showMakePrimary) {
                rowButton(line, QStringLiteral("Make primary"), true, AppColor::fg(),
                          [this, key = row.account.accountKey] { Q_EMIT makePrimaryClicked(key); });
            }
            // Passes the account's own key each time, unlike the built-in rows, whose removal key
            // can be empty. The key is copied for the same reason as above: the row list doesn't
            // outlive the loop.
            rowButton(line, QStringLiteral("Disconnect"), true, AppColor::fg(),
                      [this, key = row.account.accountKey] { Q_EMIT disconnectAccountClicked(key); });
            rows->addWidget(panel);
        }
        column->addLayout(rows);
    }
    addFooter(frame, plan, 4);
}

} // namespace quillstead
