/*
 * Draws the vault tab from its model: every changed() signal leads to render(), which sets the
 * header, picks one of three stacked pages and brings the rows up to date. User actions go the
 * other way, as detached model tasks whose results come back through that same signal, so no
 * handler here edits a row itself. Rows are rebuilt only when the listed data differs from what
 * they were built from; a pending removal just dims its row and disables its button. Saving goes
 * through the add-login sheet, which gets a callback into the model.
 */
#include "app/Settings/Panels/VaultSettingsView.h"

#include "app/Main/Design/AccentPillButton.h"
#include "app/Main/Design/GlyphButton.h"
#include "app/Main/Design/LoadFailedRow.h"
#include "app/Settings/Panels/PanelWidgets.h"
#include "app/Settings/Panels/VaultActivityList.h"
#include "app/Settings/Panels/VaultAddLoginSheet.h"
#include "app/Settings/Panels/VaultFavicon.h"
#include "app/Settings/Panels/VaultPanelModel.h"
#include "app/Settings/SettingsPanelScroll.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Coding/DateTexts.h"
#include "ui/ActivitySpinner.h"
#include "ui/ConfirmPrompt.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimeZone>
#include <QVBoxLayout>

namespace quillstead {

namespace {

// Name of the dynamic property in which makeRow() keeps a row's site.
const char siteProperty[] = "vaultSite";

// The empty state's 74-point soft circle with the shield on it.
class ShieldBadge final : public QWidget
{
public:
    explicit ShieldBadge(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(74, 74);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without this the default pen would draw an outline around the circle.
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColor::soft());
        painter.drawEllipse(rect());
        SymbolGlyphs::draw(painter, QRectF(rect()), QStringLiteral("lock.shield.fill"), 32, AppColor::muted());
    }
};

// A free coroutine with by-value parameters: they are kept in its own frame, so they last across
// the suspension whatever happens to the lambda that called it. The model is held weakly, and if
// it is already gone the sheet gets the general failure text.
QCoro::Task<std::optional<QString>> saveThrough(QPointer<VaultPanelModel> model, QString site, QString username,
                                                QString password, std::optional<QString> totpSecret)
{
    if (!model)
        co_return VaultPanelCopy::saveFailed;
    co_return co_await model->add(std::move(site), std::move(username), std::move(password), std::move(totpSecret));
}

} // namespace

// Builds the three pages once and then leaves all changing state to render(). The model is a child
// of this widget and is deleted with it.
VaultSettingsView::VaultSettingsView(VaultPanelService &service, QWidget *parent)
    : QWidget(parent)
    , m_model(new VaultPanelModel(service, this))
{
    setObjectName(QStringLiteral("vaultSettings"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    PanelWidgets::ListHeader header = PanelWidgets::listHeader(
        QStringLiteral("VAULT"),
        QStringLiteral("Ondi signs in for you \u2014 passwords live encrypted on your account and are never shown to "
                       "the AI or to anyone, including you."),
        QStringLiteral("vault"), this);
    // Kept because render() swaps the two: the spinner shows during a load, the refresh button
    // otherwise.
    m_spinner = header.spinner;
    m_refresh = header.refresh;
    m_add = new AccentPillButton(QStringLiteral("Add login"), AppFont::geist(12, QFont::Medium), QMargins(11, 6, 11, 6),
                                 this);
    m_add->setObjectName(QStringLiteral("vaultAdd"));
    m_add->setLeadingSymbol(QStringLiteral("plus"), 10);
    m_add->setToolTip(QStringLiteral("Add a site login"));
    m_add->setAccessibleName(QStringLiteral("Add login"));
    header.layout->addWidget(m_add, 0, Qt::AlignTop);
    column->addLayout(header.layout);

    // Placed in the outer column and not in a page, so a failed removal can be read whichever page
    // is showing.
    m_removalError
        = PanelWidgets::wrapped(QString(), 12, AppColor::dangerFg(), QStringLiteral("vaultRemovalError"), this);
    m_removalError->setContentsMargins(28, 0, 28, 8);
    column->addWidget(m_removalError);

    // Pages must be added in the order of the Content enum, error 0, empty 1, list 2, because
    // render() casts the enum value to the page index.
    m_content = new QStackedWidget(this);
    column->addWidget(m_content, 1);

    const PanelWidgets::ErrorPage error
        = PanelWidgets::errorPage(QStringLiteral("Couldn't load your vault"), QStringLiteral("vault"), m_content);
    // The page's text label is filled by render() from the model's error; the title above it is
    // fixed.
    m_errorText = error.text;
    connect(error.failure, &LoadFailedRow::retryRequested, this, &VaultSettingsView::refresh);
    m_content->addWidget(error.page);

    // Empty state.
    auto *emptyPage = new QWidget(m_content);
    auto *emptyColumn = new QVBoxLayout(emptyPage);
    emptyColumn->setContentsMargins(40, 0, 40, 40);
    emptyColumn->setSpacing(14);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(new ShieldBadge(emptyPage), 0, Qt::AlignHCenter);
    emptyColumn->addWidget(textLabel(QStringLiteral("No logins yet"), AppFont::geist(14, QFont::DemiBold),
                                     AppColor::fg(), QStringLiteral("vaultEmptyTitle")),
                           0, Qt::AlignHCenter);
    QLabel *emptyText
        = PanelWidgets::wrapped(QStringLiteral("Add a site login and Ondi can sign in to run errands for you."), 12.5,
                                AppColor::muted(), QStringLiteral("vaultEmptyText"));
    emptyText->setAlignment(Qt::AlignHCenter);
    emptyColumn->addWidget(emptyText);
    // Does the same as the header's add button, which render() hides while there are no logins.
    auto *first = new AccentPillButton(QStringLiteral("Add your first login"), AppFont::geist(12.5, QFont::Medium),
                                       QMargins(15, 8, 15, 8), emptyPage);
    first->setObjectName(QStringLiteral("vaultAddFirst"));
    first->setCornerRadius(8);
    first->setAccessibleName(QStringLiteral("Add your first login"));
    emptyColumn->addWidget(first, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(textLabel(QStringLiteral("Ondi can also ask for one mid-errand, right in the chat."),
                                     AppFont::geist(11.5), AppColor::muted2(), QStringLiteral("vaultEmptyHint")),
                           0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    m_content->addWidget(emptyPage);

    // The list and the activity.
    PanelWidgets::ListScroll list
        = PanelWidgets::listScroll(QStringLiteral("vaultScroll"), QStringLiteral("Vault logins"), m_content);
    m_rows = list.rows;
    m_rows->setObjectName(QStringLiteral("vaultRows"));
    m_rowsLayout = list.rowsLayout;
    list.column->addSpacing(18);
    // Shares the parent of the rows' widget, so the activity sits below the logins in the same
    // column and scrolls with them.
    m_activity = new VaultActivityList(m_rows->parentWidget());
    list.column->addWidget(m_activity);
    list.column->addStretch(1);
    m_content->addWidget(list.scroll);

    connect(m_model, &VaultPanelModel::changed, this, &VaultSettingsView::render);
    connect(m_refresh, &QAbstractButton::clicked, this, &VaultSettingsView::refresh);
    connect(m_add, &QAbstractButton::clicked, this, &VaultSettingsView::showAddSheet);
    connect(first, &QAbstractButton::clicked, this, &VaultSettingsView::showAddSheet);
    PanelWidgets::loadWhenFirstShown(this, [this] { refresh(); });
    // Gives the widgets a defined state before any load. The new model is not loading and has no
    // logins, so this picks the empty page and hides the header's add button.
    render();
}

void VaultSettingsView::refresh()
{
    // The task is not awaited here; its progress and its end reach the view through changed().
    detach(m_model->refresh(), "VaultSettings.refresh");
}

// An error wins over everything, even over logins kept from an earlier load. An empty list counts
// as "no logins" only once loading has ended, so the first load shows the list page and does not
// invite the user to add a login too early.
VaultSettingsView::Content VaultSettingsView::content() const
{
    if (m_model->error())
        return Content::error;
    if (!m_model->loading() && m_model->sites().isEmpty())
        return Content::empty;
    return Content::list;
}

// Sets everything from the model's current state and keeps no memory of what changed, so it can
// run at any time and any number of times.
void VaultSettingsView::render()
{
    const bool loading = m_model->loading();
    m_spinner->setVisible(loading);
    m_refresh->setVisible(!loading);
    m_add->setVisible(!m_model->sites().isEmpty());
    m_removalError->setText(m_model->removalError().value_or(QString()));
    // Hidden when there is no failure, so the label's margins take no room above the list.
    m_removalError->setVisible(m_model->removalError().has_value());
    m_errorText->setText(m_model->error().value_or(QString()));
    m_content->setCurrentIndex(int(content()));
    // Has to come before the loop below, which walks the row map that this call may refill.
    rebuildRows();
    // Runs for all rows on each render, because rebuildRows() leaves existing rows alone when just
    // the pending site changed. It also restores a row whose removal failed.
    for (auto it = m_rowBySite.cbegin(); it != m_rowBySite.cend(); ++it) {
        // An unset pending site equals no key, so then every row is opaque and enabled.
        const bool pending = m_model->pendingSite() == it.key();
        // The cast relies on makeRow() having given each row a QGraphicsOpacityEffect; another
        // kind of effect there would make it undefined.
        static_cast<QGraphicsOpacityEffect *>(it.value()->graphicsEffect())->setOpacity(pending ? 0.5 : 1.0);
        removeButton(it.key())->setEnabled(!pending);
    }
    m_activity->setEntries(m_model->auditEntries(), Clock::shared().now());
}

void VaultSettingsView::rebuildRows()
{
    // One string per login, holding everything a row displays from the model, in list order. Site
    // "example.com" with user "ann" and no update time gives "example.com", "ann" and an empty
    // part, joined by line breaks. A field newly shown in a row must be added here too, or its
    // changes would not trigger a rebuild.
    QStringList sites;
    for (const VaultSite &site : m_model->sites())
        sites.append(site.site + QLatin1Char('\n') + site.username + QLatin1Char('\n')
                     + (site.updatedAt ? site.updatedAt->toString(Qt::ISODateWithMs) : QString()));
    // Keeps the row widgets, and with them their icons and focus, through the several changed()
    // signals of one load.
    if (sites == m_rowSites)
        return;
    m_rowSites = sites;
    PanelWidgets::clearLater(m_rowsLayout);
    // The map holds plain pointers to the rows just cleared from the layout, so it must not
    // outlast them.
    m_rowBySite.clear();
    for (const VaultSite &site : m_model->sites()) {
        QWidget *row = makeRow(site.site, site.username, site.updatedAt);
        m_rowsLayout->addWidget(row);
        m_rowsLayout->addWidget(SettingsPanelScroll::divider(m_rows));
        m_rowBySite.insert(site.site, row);
    }
}

// The row is parented to m_rows, but the caller has to add it to the layout and the map. Without
// an update time the "updated" label is left out.
QWidget *VaultSettingsView::makeRow(const QString &site, const QString &username,
                                    const std::optional<QDateTime> &updatedAt)
{
    auto *row = new QWidget(m_rows);
    row->setObjectName(QStringLiteral("vaultRow"));
    row->setProperty(siteProperty, site);
    // Installed up front for each row so that render() can set the opacity without creating an
    // effect.
    row->setGraphicsEffect(new QGraphicsOpacityEffect(row));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 11, 0, 11);
    line->setSpacing(12);
    line->addWidget(new VaultFavicon(site, row));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(
        textLabel(site, AppFont::geist(13.5, QFont::Medium), AppColor::fg(), QStringLiteral("vaultRowSite"), row));
    texts->addWidget(
        textLabel(username, AppFont::geistMono(11), AppColor::muted(), QStringLiteral("vaultRowUsername"), row));
    line->addLayout(texts);
    line->addStretch(1);
    // The age is worked out when the row is built, and stays as it is until the next rebuild.
    if (updatedAt)
        line->addWidget(textLabel(
            QStringLiteral("updated ")
                + DateTexts::relativeShort(*updatedAt, Clock::shared().now(), QLocale(), QTimeZone::systemTimeZone()),
            AppFont::geistMono(10.5), AppColor::muted2(), QStringLiteral("vaultRowUpdated"), row));
    // removeButton() finds the button by this object name, so the two strings have to match.
    GlyphButton *remove = PanelWidgets::circleButton(QStringLiteral("trash"), 11, QStringLiteral("Remove ") + site,
                                                     QStringLiteral("vaultRowRemove"), row);
    remove->setToolTip(QStringLiteral("Remove this login"));
    line->addWidget(remove);
    // `site` is captured by value, since the reference parameter is gone by the time of a click.
    connect(remove, &QAbstractButton::clicked, this, [this, site] { confirmRemoval(site); });
    return row;
}

QWidget *VaultSettingsView::row(const QString &site) const
{
    // An unknown site gives the hash's default value, a null pointer, which removeButton() checks
    // before searching.
    return m_rowBySite.value(site);
}

GlyphButton *VaultSettingsView::removeButton(const QString &site) const
{
    QWidget *found = row(site);
    return found ? found->findChild<GlyphButton *>(QStringLiteral("vaultRowRemove")) : nullptr;
}

void VaultSettingsView::confirmRemoval(const QString &site)
{
    const ConfirmPrompt::Question question{
        .message = QStringLiteral("Remove this login?"),
        .informativeText = QStringLiteral("Ondi won't be able to sign in to ") + site
            + QStringLiteral(" anymore. This can't be undone \u2014 the password isn't kept anywhere "
                             "else."),
        .cancelText = QStringLiteral("Cancel"),
        .confirmText = QStringLiteral("Remove ") + site,
        .destructive = true,
    };
    // Cancelling leaves the model untouched. After a yes the row dims at once and disappears when
    // the server has confirmed.
    if (!ConfirmPrompt::ask(this, question))
        return;
    detach(m_model->remove(site), "VaultSettings.remove");
}

VaultAddLoginSheet *VaultSettingsView::addSheet() const
{
    return m_sheet.data();
}

void VaultSettingsView::showAddSheet()
{
    // One sheet at a time: a second request while one exists does nothing.
    if (m_sheet)
        return;
    // Captured weakly so that the sheet's callback does not depend on the model still being there.
    const QPointer<VaultPanelModel> model(m_model);
    m_sheet = new VaultAddLoginSheet(
        [model](QString site, QString username, QString password,
                std::optional<QString> totpSecret) -> QCoro::Task<std::optional<QString>> {
            return saveThrough(model, std::move(site), std::move(username), std::move(password), std::move(totpSecret));
        },
        this);
    // Closing deletes the sheet, which empties the QPointer m_sheet; the next request then makes a
    // new one with blank fields.
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->open();
}

} // namespace quillstead
