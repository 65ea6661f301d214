/*
 * Assembles the integrations sheet and connects its groups to the controller that holds their
 * state. Clicks travel from a group's signals to controller calls; results come back through
 * groupChanged, which redraws one group, or entriesChanged, which rebuilds them all. Two maps
 * keyed by provider id, one of groups and one of the policy rows around them, are filled and
 * cleared together. Showing the sheet tells the controller it has appeared, and the first show
 * also scrolls to the requested provider. Two functions at the end wrap the sheet and the iMessage
 * notice in dialogs.
 */
#include "app/Main/Integrations/IntegrationsSheet.h"

#include "app/Main/Design/GlyphButton.h"
#include "app/Main/Integrations/AppleIMessageGroup.h"
#include "app/Main/Integrations/IntegrationGroups.h"
#include "app/Main/Integrations/PolicyProviderRow.h"
#include "ui/DesignTokens.h"
#include "ui/Ground.h"
#include "ui/ScrollAreaAccess.h"
#include "ui/TextLabel.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quillstead {

namespace {

// The ring around the requested provider's group: drawn over it, never in the way of a click.
class FocusRing final : public QWidget
{
public:
    // The ring is a child of its target but not part of any layout, so it has to follow the
    // target's size by itself. It does so by filtering the target's events, starting from the size
    // the target has now.
    explicit FocusRing(QWidget *target)
        : QWidget(target)
    {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        target->installEventFilter(this);
        setGeometry(target->rect());
        raise();
    }

protected:
    // Only watches: returning false lets the target handle each event as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // ChildAdded matters because a group creates a new frame on every state change, and a new
        // child is stacked on top. Without the raise the ring would vanish under the first redraw.
        if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
            setGeometry(parentWidget()->rect());
            raise();
        }
        return false;
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppColor::accent(), 1.5));
        painter.setBrush(Qt::NoBrush);
        // The inset is half the pen width, so the stroke lies wholly inside the widget. At a width
        // of 400 the line is centred at 0.75 and 399.25, and its outer edges fall on 0 and 400
        // instead of being clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
    }
};

QWidget *intro(QWidget *parent)
{
    auto *block = new QWidget(parent);
    block->setObjectName(QStringLiteral("integrationsIntro"));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QFont eyebrow = AppFont::geistMono(10.5);
    // Absolute spacing adds a fixed 0.6 pixels between letters, independent of the font size.
    eyebrow.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    column->addWidget(textLabel(QStringLiteral("CONNECTED ACCOUNTS"), eyebrow, AppColor::muted(),
                                QStringLiteral("introEyebrow"), block));
    QLabel *text = textLabel(IntegrationsSheet::introText, AppFont::geist(13), AppColor::muted(),
                             QStringLiteral("introText"), block);
    text->setWordWrap(true);
    column->addWidget(text);
    return block;
}

} // namespace

// Builds the fixed parts from top to bottom, then the provider groups. The controller is created
// first, as a child of the sheet, because the signal connections and the first rebuildGroups need
// it. The permissions object is kept by reference in the Apple group and so must outlive the
// sheet.
IntegrationsSheet::IntegrationsSheet(std::optional<IntegrationsSheetRequest> request,
                                     IntegrationsSheetController::Dependencies deps, EffectivePolicyStore &policy,
                                     IMessagePermissions &permissions, QWidget *parent)
    : QWidget(parent)
    , m_controller(new IntegrationsSheetController(std::move(request), std::move(deps), this))
    , m_policy(policy)
{
    setObjectName(QStringLiteral("integrationsSheet"));
    setFixedSize(sheetWidth, sheetHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("integrationsHeader"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 14, 20, 14);
    headerRow->addWidget(textLabel(QStringLiteral("Integrations"), AppFont::geist(16, QFont::DemiBold), AppColor::fg(),
                                   QStringLiteral("integrationsTitle"), header));
    headerRow->addStretch(1);
    auto *close = new GlyphButton({QStringLiteral("xmark"), 12, AppColor::muted(), AppColor::soft(), 12}, 24, header);
    close->setObjectName(QStringLiteral("integrationsClose"));
    close->setAccessibleName(QStringLiteral("Close"));
    connect(close, &QAbstractButton::clicked, this, &IntegrationsSheet::closeRequested);
    headerRow->addWidget(close);
    column->addWidget(header);
    auto *divider = new QWidget(this);
    divider->setObjectName(QStringLiteral("integrationsDivider"));
    divider->setFixedHeight(1);
    setGround(divider, AppColor::hairline());
    column->addWidget(divider);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("integrationsScroll"));
    m_scroll->setAccessibleName(QStringLiteral("Providers"));
    ScrollAreaAccess::holdControls(*m_scroll);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, which lets subtitles and the intro wrap. With
    // the horizontal bar turned off, anything that can't shrink to that width couldn't be scrolled
    // into view.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent; setWidget below hands it to the scroll area, which then owns it.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("integrationsContent"));
    content->setAutoFillBackground(false);
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(28, 28, 28, 28);
    stack->setSpacing(20);
    stack->addWidget(intro(content));
    // The provider rows get a column of their own. A rebuild can then simply append to it, and the
    // Apple group, which is added after it, stays last and is never rebuilt.
    m_groupsColumn = new QVBoxLayout;
    m_groupsColumn->setSpacing(20);
    stack->addLayout(m_groupsColumn);
    m_apple = new AppleIMessageGroup(permissions, content);
    connect(m_apple, &AppleIMessageGroup::permissionsSheetRequested, this, [this] {
        QDialog *dialog = makeIMessageUnavailableDialog(this);
        // open() shows the dialog modally and returns at once. Nothing deletes it here because it
        // deletes itself when closed.
        dialog->open();
    });
    stack->addWidget(m_apple);
    // Takes up spare height, so a short list stays at the top instead of being spread out.
    stack->addStretch(1);
    m_scroll->setWidget(content);
    m_scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);

    connect(m_controller, &IntegrationsSheetController::groupChanged, this, &IntegrationsSheet::updateGroup);
    // A new list of entries replaces every provider row, so the requested provider's position may
    // have changed and is looked up again.
    connect(m_controller, &IntegrationsSheetController::entriesChanged, this, [this] {
        rebuildGroups();
        scrollToFocus();
    });
    // Fills the list with what the controller has now, without scrolling; that waits for the first
    // show.
    rebuildGroups();
}

// Returns null for an id that has no group, which updateGroup relies on.
ProviderGroupView *IntegrationsSheet::group(const QString &providerId) const
{
    const auto found = m_groups.find(providerId);
    return found == m_groups.end() ? nullptr : found->second;
}

PolicyProviderRow *IntegrationsSheet::policyRow(const QString &providerId) const
{
    const auto found = m_rows.find(providerId);
    return found == m_rows.end() ? nullptr : found->second;
}

// Replaces all provider rows by new ones in the order of the controller's entries. Pointers
// obtained earlier from group() or policyRow() are no longer valid afterwards.
void IntegrationsSheet::rebuildGroups()
{
    // The old rows are hidden and taken out of the layout now but deleted later by the event loop,
    // so a signal still being delivered from one of them can finish.
    for (auto &[id, row] : m_rows) {
        row->hide();
        row->setParent(nullptr);
        row->deleteLater();
    }
    // The pointers are dropped right away, before the rows are really deleted, so that no lookup
    // can return a widget on its way out.
    m_rows.clear();
    m_groups.clear();
    m_ring = nullptr;
    for (const IntegrationsCatalog::Entry &entry : m_controller->entries()) {
        // The first entry with a given id wins. A second one would overwrite the map entry, and
        // the first row would stay in the column where the next rebuild couldn't find it.
        if (m_rows.count(entry.id))
            continue;
        m_groupsColumn->addWidget(makeGroup(entry));
        // Has to follow makeGroup, which registers the view in the maps. The new view still shows
        // its default state, and this brings it to what the controller knows.
        updateGroup(entry.id);
    }
}

// Makes the group for an entry, wires its signals to the controller and wraps it in a policy row.
// Ids that parse as a built-in provider get an IntegrationGroup and are addressed by enum value;
// all others get a generic group and are addressed by their entry. The controller is the context
// of every connection, so none of the callbacks runs after it is destroyed.
QWidget *IntegrationsSheet::makeGroup(const IntegrationsCatalog::Entry &entry)
{
    IntegrationsSheetController *controller = m_controller;
    ProviderGroupView *view = nullptr;
    if (const std::optional<IntegrationsClient::Provider> provider = IntegrationsClient::fromRawValue(entry.id)) {
        const IntegrationsClient::Provider p = *provider;
        auto *group = new IntegrationGroup(p, AppColor::warnFg());
        connect(group, &ProviderGroupView::connectClicked, controller,
                [controller, p] { controller->connect(p, false); });
        connect(group, &ProviderGroupView::addAccountClicked, controller,
                [controller, p] { controller->connect(p, true); });
        // Reconnect makes the same call as adding an account, with true as the second argument;
        // only the plain Connect passes false.
        connect(group, &IntegrationGroup::reconnectClicked, controller,
                [controller, p] { controller->connect(p, true); });
        connect(group, &IntegrationGroup::cancelConnectClicked, controller,
                [controller, p] { controller->cancelConnect(p); });
        connect(group, &IntegrationGroup::disconnectAccountClicked, controller,
                [controller, p](const std::optional<QString> &key) { controller->disconnect(p, key); });
        connect(group, &IntegrationGroup::makePrimaryClicked, controller,
                [controller, p](const QString &key) { controller->makePrimary(p, key); });
        view = group;
    } else {
        auto *group = new GenericIntegrationGroup(entry);
        // These lambdas copy the entry. The reference passed in belongs to the controller's list,
        // which may be replaced while the group is still on screen.
        connect(group, &ProviderGroupView::connectClicked, controller,
                [controller, entry] { controller->connectCatalogue(entry, false); });
        connect(group, &ProviderGroupView::addAccountClicked, controller,
                [controller, entry] { controller->connectCatalogue(entry, true); });
        connect(group, &GenericIntegrationGroup::disconnectAccountClicked, controller,
                [controller, entry](const QString &key) { controller->disconnectCatalogue(entry, key); });
        connect(group, &GenericIntegrationGroup::makePrimaryClicked, controller,
                [controller, entry](const QString &key) { controller->makePrimaryCatalogue(entry, key); });
        view = group;
    }
    auto *row = new PolicyProviderRow(view, entry.id, m_policy);
    m_groups[entry.id] = view;
    m_rows[entry.id] = row;
    // The ring is made only if a request exists, names a provider and that provider is this one.
    // An id that matches no entry leaves the sheet without a ring.
    const auto &request = m_controller->request();
    if (request && request->provider && *request->provider == entry.id)
        m_ring = new FocusRing(view);
    return row;
}

// Copies the controller's current state into one group. The signal carries just an id, so the
// state is always fetched fresh, from the built-in or the catalogue side by the same id test as in
// makeGroup.
void IntegrationsSheet::updateGroup(const QString &providerId)
{
    ProviderGroupView *view = group(providerId);
    if (!view)
        return;
    IntegrationRowState state;
    bool connecting = false;
    if (const std::optional<IntegrationsClient::Provider> provider = IntegrationsClient::fromRawValue(providerId)) {
        state = m_controller->state(*provider);
        connecting = m_controller->isConnecting(*provider);
    } else {
        state = m_controller->catalogueState(providerId);
        connecting = m_controller->isCatalogueConnecting(providerId);
    }
    // An unchanged state is skipped because setState rebuilds the whole frame, which would
    // needlessly replace a button the user may be pointing at. The policy row isn't told anything
    // in that case either.
    if (state == view->rowState() && connecting == view->isConnecting())
        return;
    view->setState(state, connecting);
    // The index operator can't insert an empty entry here: both maps are filled together, so a
    // view that was found has its row too.
    m_rows[providerId]->setConnected(state.hasAccounts());
}

void IntegrationsSheet::scrollToFocus()
{
    const auto &request = m_controller->request();
    if (!request || !request->provider)
        return;
    PolicyProviderRow *row = policyRow(*request->provider);
    if (!row)
        return;
    // Rows that were just added have no final position until the layout runs. Activating it now
    // makes the coordinates read on the next line current.
    m_scroll->widget()->layout()->activate();
    // The row's top is measured in the content's coordinates, which are those of the scroll bar.
    // The bar clamps the value: a row at 500 with a maximum of 300 scrolls to 300, so a row near
    // the end is visible but not at the top.
    m_scroll->verticalScrollBar()->setValue(row->mapTo(m_scroll->widget(), QPoint(0, 0)).y());
}

void IntegrationsSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. They don't count as the sheet appearing.
    if (event->spontaneous())
        return;
    m_controller->appear();
    // exchange returns the old value while setting the flag, so the scroll happens on the first
    // real show only. Later shows still call appear() but leave the user's scroll position alone.
    if (!std::exchange(m_shownOnce, true))
        scrollToFocus();
}

void IntegrationsSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColor::bgElev());
}

// Wraps the sheet in a dialog of the same fixed size, without margins, and returns it unshown. It
// isn't deleted on closing, so it lives until its parent or the caller deletes it. The close
// button ends it through accept.
QDialog *makeIntegrationsSheetDialog(QWidget *parent, std::optional<IntegrationsSheetRequest> request,
                                     IntegrationsSheetController::Dependencies deps, EffectivePolicyStore &policy,
                                     IMessagePermissions &permissions)
{
    auto *dialog = new QDialog(parent); // parent: the caller's window
    dialog->setObjectName(QStringLiteral("integrationsSheetDialog"));
    dialog->setWindowTitle(QStringLiteral("Integrations"));
    dialog->setFixedSize(IntegrationsSheet::sheetWidth, IntegrationsSheet::sheetHeight);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *sheet = new IntegrationsSheet(std::move(request), std::move(deps), policy, permissions, dialog);
    layout->addWidget(sheet);
    QObject::connect(sheet, &IntegrationsSheet::closeRequested, dialog, &QDialog::accept);
    return dialog;
}

// Returns the notice unshown; the caller opens it. It is deleted once closed, so the pointer must
// not be used after that, and it has to be created on the heap as here.
QDialog *makeIMessageUnavailableDialog(QWidget *parent)
{
    auto *dialog = new QDialog(parent); // parent: the caller's
    dialog->setObjectName(QStringLiteral("iMessageUnavailableDialog"));
    dialog->setWindowTitle(QStringLiteral("Connect iMessage"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(14);
    QLabel *text = textLabel(QStringLiteral("iMessage isn't available on this computer."), AppFont::geist(13),
                             AppColor::fg(), QStringLiteral("iMessageUnavailableText"), dialog);
    text->setWordWrap(true);
    column->addWidget(text);
    auto *ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setAccessibleName(QStringLiteral("OK"));
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    column->addWidget(ok, 0, Qt::AlignRight);
    return dialog;
}

} // namespace quillstead
