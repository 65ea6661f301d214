#include "app/Main/Thread/Cards/BrowserHandoffCard.h"

#include "app/Main/Thread/Cards/BrowserHandoffCardRules.h"
#include "app/Main/Thread/Cards/CardStatusRows.h"
#include "app/Main/Thread/Cards/HandoffLiveView.h"
#include "core/Actions/Integrations/VaultClient.h"
#include "core/Actions/Plugins/ApprovalCardTexts.h"
#include "core/Actions/Plugins/BrowserHandoffPlan.h"
#include "core/Actions/Plugins/VaultRequestPlan.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Images/ThumbnailDecoder.h"
#include "platform/Images/ThumbnailStore.h"
#include "ui/DesignTokens.h"
#include "ui/RoleAccessible.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <chrono>

namespace quillstead {

namespace {

// The 6-point dot of the status line.
class StatusDot final : public QWidget
{
public:
    explicit StatusDot(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("statusDot"));
        setFixedSize(6, 6);
    }
    void setColour(const QColor &colour)
    {
        m_colour = colour;
        update();
    }
    const QColor &colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        painter.drawEllipse(rect());
    }

private:
    QColor m_colour;
};

const QColor &liveGreen()
{
    static const QColor green(0x34, 0xc7, 0x59);
    return green;
}

QWidget *row(QWidget *parent, int spacing, const QString &objectName)
{
    auto *widget = new QWidget(parent); // parent: the caller's
    widget->setObjectName(objectName);
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return widget;
}

} // namespace

BrowserHandoffCard::BrowserHandoffCard(const ChatMessage &message, CardActions *actions,
                                       std::shared_ptr<HandoffLink> link, QWidget *parent)
    : RedrawnCard(MessageKind::browserHandoffProposal, message, CardHue::browser(), actions, parent)
    , m_link(std::move(link))
    , m_forwarder(new HandoffInputForwarder(m_link, actions, message.id, this)) // parent: this
    , m_viewportWidth(BrowserHandoffPlan::viewportWidth)
    , m_viewportHeight(BrowserHandoffPlan::viewportHeight)
    , m_username(new QLineEdit(this)) // parent: this until placed
    , m_password(new QLineEdit(this)) // parent: this until placed
{
    setObjectName(QStringLiteral("browserHandoffCard"));
    for (QLineEdit *field : {m_username, m_password}) {
        field->setFont(AppFont::geistMono(12));
        field->hide();
        keep(field);
        connect(field, &QLineEdit::textChanged, this, &BrowserHandoffCard::inputChanged);
    }
    // Names only: a field's accessible name never carries what was typed.
    m_username->setPlaceholderText(QStringLiteral("Username or email"));
    m_username->setAccessibleName(QStringLiteral("Username or email"));
    m_username->setObjectName(QStringLiteral("vaultUsername"));
    m_password->setPlaceholderText(QStringLiteral("Password"));
    m_password->setAccessibleName(QStringLiteral("Password"));
    m_password->setObjectName(QStringLiteral("vaultPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    connect(m_forwarder, &HandoffInputForwarder::passwordBlockedChanged, this,
            &BrowserHandoffCard::passwordBlockChanged);
    updateSession();
    redraw();
}

BrowserHandoffCard::~BrowserHandoffCard()
{
    stopLoop();
    closeSheet();
}

std::optional<BrowserHandoffProposalPayload> BrowserHandoffCard::payload() const
{
    return payloadAs<BrowserHandoffProposalPayload>();
}

bool BrowserHandoffCard::isPending() const
{
    const std::optional<BrowserHandoffProposalPayload> handoff = payload();
    return handoff && handoff->status == ProposalStatus::pending;
}

QString BrowserHandoffCard::statusLineText() const
{
    return BrowserHandoffCardRules::statusLineText(payload(), m_live, m_frameURL);
}

void BrowserHandoffCard::updateSession()
{
    const std::optional<BrowserHandoffProposalPayload> handoff = payload();
    m_forwarder->setSession(handoff ? std::optional(handoff->handoffId) : std::nullopt,
                            handoff && handoff->status == ProposalStatus::pending);
}

void BrowserHandoffCard::messageChanged()
{
    updateSession();
    if (!isPending() && m_expanded)
        setExpanded(false);
    updateLoop();
}

void BrowserHandoffCard::showEvent(QShowEvent *event)
{
    RedrawnCard::showEvent(event);
    updateLoop();
}

void BrowserHandoffCard::hideEvent(QHideEvent *event)
{
    RedrawnCard::hideEvent(event);
    updateLoop();
}

// --- the frame loop

void BrowserHandoffCard::updateLoop()
{
    const std::optional<BrowserHandoffProposalPayload> handoff = payload();
    if (!isVisible() || !handoff || handoff->status != ProposalStatus::pending) {
        stopLoop();
        return;
    }
    const std::optional<CancellationToken> token = m_loop.startUnlessRunning(m_message.id);
    if (!token)
        return;
    detach(pollLoop(this, m_link, actions(), m_message.id, handoff->handoffId, *token), "BrowserHandoffCard.poll");
}

void BrowserHandoffCard::stopLoop()
{
    m_loop.stop();
}

QCoro::Task<void> BrowserHandoffCard::pollLoop(QPointer<BrowserHandoffCard> card, std::shared_ptr<HandoffLink> link,
                                               QPointer<CardActions> actions, QString messageId, QString handoffId,
                                               CancellationToken token)
{
    try {
        const BrowserHandoffStatus status = co_await link->status(handoffId, token);
        if (card && !token.isCancelled()) {
            if (status.viewport)
                card->takeViewport(status.viewport->width, status.viewport->height);
            card->m_frameURL = status.url;
            card->refreshStatusLine();
        }
    } catch (...) {
        // The frames come anyway; the viewport stays as it was.
    }
    if (!card || token.isCancelled())
        co_return;

    qint64 since = 0;
    int failures = 0;
    while (true) {
        std::optional<BrowserHandoffFrame> frame;
        bool terminal = false;
        bool cancelled = false;
        try {
            frame = co_await link->frame(handoffId, since, BrowserHandoffCardRules::frameWaitMs, token);
        } catch (const BrowserHandoffError &error) {
            terminal = error.isTerminal();
            cancelled = error.isCancelled();
        } catch (const OperationCancelled &) {
            cancelled = true;
        } catch (...) {
            // Retried below, like a transport failure.
        }
        if (cancelled || !card || token.isCancelled())
            co_return;
        if (frame) {
            card->takeViewport(frame->width, frame->height);
            if (frame->url)
                card->m_frameURL = frame->url;
            if (frame->jpegData) {
                const int pixels = ThumbnailDecoder::maxPixelSize(BrowserHandoffCardRules::framePointSize,
                                                                  card->devicePixelRatioF());
                const std::optional<ThumbnailStore::Thumbnail> decoded
                    = co_await ThumbnailStore::shared().thumbnail(*frame->jpegData, pixels);
                if (!card)
                    co_return;
                if (decoded)
                    card->showFrame(decoded->image);
            }
            card->setLive(true);
            since = frame->seq;
            failures = 0;
            if (token.isCancelled())
                co_return;
            continue;
        }
        card->setLive(false);
        if (terminal || failures + 1 >= BrowserHandoffCardRules::maxFailedPolls) {
            if (actions)
                actions->markBrowserHandoffEnded(messageId);
            co_return;
        }
        co_await Clock::shared().sleep(std::chrono::milliseconds(BrowserHandoffCardRules::retryDelayMs(failures)),
                                       token);
        if (!card || token.isCancelled())
            co_return;
        ++failures;
    }
}

void BrowserHandoffCard::takeViewport(std::optional<qint64> width, std::optional<qint64> height)
{
    // Both, and both positive, or nothing.
    if (!width || !height || *width <= 0 || *height <= 0 || *width > 1'000'000 || *height > 1'000'000)
        return;
    m_viewportWidth = int(*width);
    m_viewportHeight = int(*height);
    m_forwarder->setViewport(*width, *height);
    for (HandoffLiveView *view : liveViews())
        view->setViewport(m_viewportWidth, m_viewportHeight);
    if (m_sheetView)
        m_sheetView->setMaximumWidth(m_viewportWidth);
}

QList<HandoffLiveView *> BrowserHandoffCard::liveViews() const
{
    QList<HandoffLiveView *> views;
    for (HandoffLiveView *view : {m_liveView.data(), m_sheetView.data()})
        if (view)
            views.append(view);
    return views;
}

void BrowserHandoffCard::showFrame(const QImage &frame)
{
    m_frame = frame;
    for (HandoffLiveView *view : liveViews())
        view->setFrame(m_frame);
}

void BrowserHandoffCard::setLive(bool live)
{
    m_live = live;
    if (m_done)
        m_done->setEnabled(live && !m_inFlight && canStartApproval());
    refreshStatusLine();
}

void BrowserHandoffCard::refreshStatusLine()
{
    // In place: a redraw would take the keyboard focus from the live view for every frame.
    if (m_statusText)
        m_statusText->setText(statusLineText());
    if (m_statusDot) {
        // A hand-off that ended on a failure is told apart from one the user finished by its dot.
        const std::optional<BrowserHandoffProposalPayload> handoff = payload();
        const bool failed = handoff && handoff->status == ProposalStatus::failed;
        static_cast<StatusDot *>(m_statusDot.data())
            ->setColour(m_live && isPending() ? liveGreen()
                            : failed          ? AppColor::dangerFg()
                                              : AppColor::muted());
    }
}

// --- hand back

void BrowserHandoffCard::done()
{
    if (m_inFlight || !canStartApproval())
        return;
    m_inFlight = true;
    const std::optional<BrowserHandoffProposalPayload> handoff = payload();
    std::optional<QString> pendingId;
    if (handoff && handoff->status == ProposalStatus::pending) {
        pendingId = handoff->handoffId;
        m_checking = true;
    }
    redraw();
    detach(probeThenFinish(this, m_link, actions(), m_message.id, pendingId), "BrowserHandoffCard.done");
}

void BrowserHandoffCard::continueAnyway()
{
    if (m_inFlight || !canStartApproval())
        return;
    m_inFlight = true;
    redraw();
    detach(finishDone(this, actions(), m_message.id), "BrowserHandoffCard.continueAnyway");
}

QCoro::Task<void> BrowserHandoffCard::probeThenFinish(QPointer<BrowserHandoffCard> card,
                                                      std::shared_ptr<HandoffLink> link, QPointer<CardActions> actions,
                                                      QString messageId, std::optional<QString> pendingId)
{
    if (pendingId) {
        const std::optional<BrowserHandoffCheck> check = co_await link->check(*pendingId);
        if (card) {
            card->m_checking = false;
            if (check && check->pending) {
                card->m_unfinished = true;
                card->m_inFlight = false;
                card->redraw();
                co_return;
            }
        } else if (check && check->pending) {
            co_return;
        }
    }
    co_await finishDone(card, actions, messageId);
}

QCoro::Task<void> BrowserHandoffCard::finishDone(QPointer<BrowserHandoffCard> card, QPointer<CardActions> actions,
                                                 QString messageId)
{
    if (card) {
        card->m_unfinished = false;
        card->setExpanded(false);
        card->m_forwarder->cancelTextFlush();
        card->redraw();
    }
    if (actions) {
        // Named, not a braced temporary of the awaited call: GCC 12 destroys such a temporary too early.
        CardApplyInput plain;
        co_await actions->apply(messageId, std::move(plain));
    }
    if (card) {
        card->m_inFlight = false;
        card->redraw();
    }
}

// --- the login save

bool BrowserHandoffCard::canSave() const
{
    return BrowserHandoffCardRules::canSaveVault(m_savingVault, m_username->text(), m_password->text());
}

void BrowserHandoffCard::inputChanged()
{
    // Only the button follows the typing: a redraw would move the focus.
    if (m_save)
        m_save->setEnabled(canSave());
}

void BrowserHandoffCard::saveVaultLogin()
{
    if (!canSave())
        return;
    const std::optional<BrowserHandoffProposalPayload> handoff = payload();
    if (!handoff || m_savingVault)
        return;
    m_savingVault = true;
    m_vaultError.reset();
    const QString username = m_username->text().trimmed();
    const QString password = m_password->text();
    redraw();
    detach(runVaultSave(this, m_link, actions(), m_message.id, handoff->site, username, password),
           "BrowserHandoffCard.saveLogin");
}

QCoro::Task<void> BrowserHandoffCard::runVaultSave(QPointer<BrowserHandoffCard> card, std::shared_ptr<HandoffLink> link,
                                                   QPointer<CardActions> actions, QString messageId, QString site,
                                                   QString username, QString password)
{
    std::optional<QString> error;
    try {
        co_await link->saveLogin(site, std::move(username), std::move(password));
    } catch (const VaultClient::ClientError &failure) {
        error = failure.errorDescription().value_or(BrowserHandoffPlan::passwordBlockedSaveError);
    } catch (...) {
        error = BrowserHandoffPlan::passwordBlockedSaveError;
    }
    // setText, not clear(): the typed password's undo history goes with it, whatever the outcome.
    if (card)
        card->m_password->setText(QString());
    if (!error) {
        // Handed back only while the card still waits: a Cancel meanwhile keeps it cancelled.
        const std::optional<ChatMessage> now = actions ? actions->message(messageId) : std::nullopt;
        const std::optional<BrowserHandoffProposalPayload> current = now && now->payload
            ? ProposalPayloadKinds::decodeAs<BrowserHandoffProposalPayload>(*now->payload)
            : std::nullopt;
        if (current && current->status == ProposalStatus::pending && !actions->isApplyRunning(messageId)) {
            // Named, not a braced temporary of the awaited call: GCC 12 destroys such a temporary too early.
            CardApplyInput saved{.resumeText = VaultRequestPlan::savedMessage(site)};
            co_await actions->apply(messageId, std::move(saved));
        }
    }
    if (card) {
        card->m_vaultError = error;
        card->m_savingVault = false;
        card->redraw();
    }
}

void BrowserHandoffCard::passwordBlockChanged(bool blocked)
{
    if (blocked) {
        // Every live view gives up the keyboard: typing must stop reaching the password field.
        ++m_resignToken;
        for (HandoffLiveView *view : liveViews())
            view->setResignToken(m_resignToken);
    }
    redraw();
}

// --- the expanded sheet

void BrowserHandoffCard::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    if (expanded)
        openSheet();
    else
        closeSheet();
}

void BrowserHandoffCard::openSheet()
{
    if (m_sheet)
        return;
    auto *sheet = new QDialog(window()); // parent: the card's window, which owns the sheet
    sheet->setObjectName(QStringLiteral("handoffSheet"));
    sheet->setAccessibleName(QStringLiteral("Remote browser"));
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setMinimumSize(BrowserHandoffCardRules::sheetMinimumSize);
    sheet->resize(BrowserHandoffCardRules::sheetIdealSize(m_viewportWidth, m_viewportHeight));
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    QWidget *header = row(sheet, 8, QStringLiteral("sheetHeader"));
    auto *headerRow = static_cast<QHBoxLayout *>(header->layout());
    const std::optional<BrowserHandoffProposalPayload> handoff = payload();
    headerRow->addWidget(textLabel(handoff ? handoff->site : QString(), AppFont::geist(13, QFont::Medium),
                                   AppColor::fg(), QStringLiteral("sheetSite"), header));
    headerRow->addWidget(textLabel(m_inputFocused ? BrowserHandoffPlan::focusedHint : BrowserHandoffPlan::focusHint,
                                   AppFont::geist(12), AppColor::muted(), QStringLiteral("sheetHint"), header));
    headerRow->addStretch();
    CardButton *close = MailCardParts::ghost(BrowserHandoffPlan::collapseLabel, header);
    close->setObjectName(QStringLiteral("sheetCloseButton"));
    close->setAccessibleName(BrowserHandoffPlan::collapseLabel);
    connect(close, &QAbstractButton::clicked, this, [this] { setExpanded(false); });
    headerRow->addWidget(close);
    column->addWidget(header);
    m_sheetView = makeLiveView(true, sheet);
    m_sheetView->setMaximumWidth(m_viewportWidth);
    column->addWidget(m_sheetView, 1);
    // Escape outside the live view, or the window's close, ends the sheet too.
    connect(sheet, &QDialog::finished, this, [this] {
        m_sheet = nullptr;
        setExpanded(false);
    });
    m_sheet = sheet;
    sheet->open();
}

void BrowserHandoffCard::closeSheet()
{
    if (!m_sheet)
        return;
    QDialog *sheet = m_sheet;
    m_sheet = nullptr;
    m_sheetView = nullptr;
    sheet->disconnect(this);
    sheet->close();
}

// --- the rows

HandoffLiveView *BrowserHandoffCard::makeLiveView(bool autoFocus, QWidget *parent)
{
    QPointer<BrowserHandoffCard> self(this);
    HandoffInputSurface::Handlers handlers;
    // The sheet belongs to the window and may briefly outlive the card.
    QPointer<HandoffInputForwarder> forwarder(m_forwarder);
    handlers.onPointer
        = [forwarder](HandoffInputForwarder::Phase phase, QPointF point, QSizeF size, const QString &button) {
              if (forwarder)
                  forwarder->pointer(phase, point, size, button);
          };
    handlers.onScroll = [forwarder](double dx, double dy, QPointF point, QSizeF size) {
        if (forwarder)
            forwarder->scrolled(dx, dy, point, size);
    };
    handlers.onKey = [forwarder](const HandoffKeyIntent &intent) {
        if (forwarder)
            forwarder->keyed(intent);
    };
    handlers.onEscape = [self] {
        if (!self || !self->m_expanded)
            return false;
        self->setExpanded(false);
        return true;
    };
    handlers.onFocusChange = [self](bool focused) {
        if (self)
            self->setInputFocused(focused);
    };
    auto *view = new HandoffLiveView(std::move(handlers), autoFocus, m_resignToken, parent); // parent: the caller's
    view->setViewport(m_viewportWidth, m_viewportHeight);
    view->setFrame(m_frame);
    view->setInputFocused(m_inputFocused);
    return view;
}

void BrowserHandoffCard::setInputFocused(bool focused)
{
    if (m_inputFocused == focused)
        return;
    m_inputFocused = focused;
    for (HandoffLiveView *view : liveViews())
        view->setInputFocused(focused);
    const QString hint = focused ? BrowserHandoffPlan::focusedHint : BrowserHandoffPlan::focusHint;
    if (m_hint) {
        if (auto *icon = m_hint->findChild<QLabel *>(QStringLiteral("hintIcon"))) {
            icon->setText(SymbolGlyphs::text(focused ? u"keyboard" : u"cursorarrow.click"));
            QPalette palette = icon->palette();
            palette.setColor(QPalette::WindowText, focused ? AppColor::accentBright() : AppColor::muted());
            icon->setPalette(palette);
        }
        if (auto *text = m_hint->findChild<QLabel *>(QStringLiteral("hintText")))
            text->setText(hint);
    }
    if (m_sheet)
        if (auto *text = m_sheet->findChild<QLabel *>(QStringLiteral("sheetHint")))
            text->setText(hint);
}

QWidget *BrowserHandoffCard::reasonRow(const std::optional<BrowserHandoffProposalPayload> &handoff, bool rejected,
                                       QWidget *host)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QFont headlineFont = AppFont::geist(14, QFont::Medium);
    headlineFont.setStrikeOut(rejected);
    column->addWidget(MailCardParts::selectableText(
        BrowserHandoffPlan::headline(handoff ? handoff->site : QStringLiteral("The site")), headlineFont,
        rejected ? AppColor::muted() : AppColor::fg(), QStringLiteral("handoffHeadline"), content));
    column->addWidget(MailCardParts::selectableText(handoff ? handoff->reason : QString(), AppFont::geist(12.5),
                                                    AppColor::fgSoft(), QStringLiteral("handoffReason"), content));
    QColor bar = CardHue::browser();
    bar.setAlphaF(0.55);
    QWidget *holder = MailCardParts::barred(content, bar, 12, host);
    holder->setContentsMargins(0, 0, 2, 0);
    return holder;
}

QWidget *BrowserHandoffCard::hintRow(QWidget *host)
{
    QWidget *hint = row(host, 8, QStringLiteral("handoffHintRow"));
    auto *layout = static_cast<QHBoxLayout *>(hint->layout());
    layout->addWidget(textLabel(SymbolGlyphs::text(m_inputFocused ? u"keyboard" : u"cursorarrow.click"),
                                SymbolGlyphs::font(11), m_inputFocused ? AppColor::accentBright() : AppColor::muted(),
                                QStringLiteral("hintIcon"), hint));
    layout->addWidget(textLabel(m_inputFocused ? BrowserHandoffPlan::focusedHint : BrowserHandoffPlan::focusHint,
                                AppFont::geist(11.5), AppColor::muted(), QStringLiteral("hintText"), hint));
    layout->addStretch();
    m_expand = new CardButton(CardButton::Look::ghost, BrowserHandoffPlan::expandLabel,
                              CardButton::Symbol{QStringLiteral("arrow.up.left.and.arrow.down.right"), 10, 4}, hint);
    m_expand->setObjectName(QStringLiteral("expandButton"));
    m_expand->setAccessibleName(BrowserHandoffPlan::expandLabel);
    RoleAccessible::readAsDisclosure(*m_expand, m_expanded);
    connect(m_expand, &QAbstractButton::clicked, this, [this] { setExpanded(true); });
    layout->addWidget(m_expand);
    m_hint = hint;
    return hint;
}

QWidget *BrowserHandoffCard::vaultRecovery(QWidget *host)
{
    auto *recovery = new QWidget(host);
    recovery->setObjectName(QStringLiteral("vaultRecovery"));
    auto *column = new QVBoxLayout(recovery);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(textLabel(BrowserHandoffPlan::passwordBlockedTitle, AppFont::geist(13, QFont::Medium),
                                AppColor::fg(), QStringLiteral("passwordBlockedTitle"), recovery));
    column->addWidget(MailCardParts::wrappedText(BrowserHandoffPlan::passwordBlockedBody, AppFont::geist(12),
                                                 AppColor::fgSoft(), QStringLiteral("passwordBlockedBody"), recovery));
    for (QLineEdit *field : {m_username, m_password}) {
        field->setEnabled(!m_savingVault);
        column->addWidget(field);
    }
    if (m_vaultError)
        column->addWidget(CardStatusRow::failed(*m_vaultError, recovery));
    QWidget *buttons = row(recovery, 8, QStringLiteral("vaultActions"));
    auto *buttonRow = static_cast<QHBoxLayout *>(buttons->layout());
    m_save = MailCardParts::primary(BrowserHandoffPlan::passwordBlockedSaveLabel, QString(), 12, 6, buttons);
    m_save->setObjectName(QStringLiteral("saveLoginButton"));
    m_save->setEnabled(canSave());
    connect(m_save, &QAbstractButton::clicked, this, &BrowserHandoffCard::saveVaultLogin);
    buttonRow->addWidget(m_save);
    m_notPassword = MailCardParts::ghost(BrowserHandoffPlan::passwordBlockedDismissLabel, buttons);
    m_notPassword->setObjectName(QStringLiteral("notPasswordButton"));
    m_notPassword->setEnabled(!m_savingVault);
    connect(m_notPassword, &QAbstractButton::clicked, this, [this] {
        if (!m_savingVault)
            m_forwarder->clearPasswordBlock();
    });
    buttonRow->addWidget(m_notPassword);
    buttonRow->addStretch();
    column->addWidget(buttons);
    column->addWidget(MailCardParts::wrappedText(VaultCardRules::footnote, AppFont::geist(11), AppColor::muted2(),
                                                 QStringLiteral("vaultNote"), recovery));
    return recovery;
}

QWidget *BrowserHandoffCard::statusLine(QWidget *host)
{
    QWidget *line = row(host, 6, QStringLiteral("handoffStatusLine"));
    line->setContentsMargins(12, 0, 0, 0);
    auto *layout = static_cast<QHBoxLayout *>(line->layout());
    auto *dot = new StatusDot(line); // parent: the line
    layout->addWidget(dot, 0, Qt::AlignVCenter);
    QLabel *text
        = textLabel(QString(), AppFont::geist(11.5), AppColor::muted(), QStringLiteral("statusLineText"), line);
    layout->addWidget(text, 1);
    m_statusDot = dot;
    m_statusText = text;
    refreshStatusLine();
    return line;
}

void BrowserHandoffCard::addActions(QVBoxLayout *body, const BrowserHandoffProposalPayload &handoff, QWidget *host)
{
    const bool free = !m_inFlight && canStartApproval();
    switch (handoff.status) {
    case ProposalStatus::pending:
        if (!m_unfinished) {
            QWidget *buttons = row(host, 8, QStringLiteral("handoffActions"));
            auto *layout = static_cast<QHBoxLayout *>(buttons->layout());
            m_done = MailCardParts::primary(QStringLiteral("Done"), QStringLiteral("checkmark"), 12, 6, buttons);
            m_done->setObjectName(QStringLiteral("doneButton"));
            // Nothing to hand back until the browser is there to finish the check in.
            m_done->setEnabled(free && m_live);
            connect(m_done, &QAbstractButton::clicked, this, &BrowserHandoffCard::done);
            layout->addWidget(m_done);
            m_cancel = MailCardParts::ghost(QStringLiteral("Cancel"), buttons);
            m_cancel->setObjectName(QStringLiteral("cancelButton"));
            m_cancel->setEnabled(free);
            connect(m_cancel, &QAbstractButton::clicked, this, [this] {
                if (m_inFlight || !canStartApproval())
                    return;
                m_unfinished = false;
                setExpanded(false);
                actions()->rejectProposal(m_message.id);
            });
            layout->addWidget(m_cancel);
            if (m_checking)
                layout->addWidget(CardStatusRow::executing(BrowserHandoffCardRules::checkingText, buttons));
            layout->addStretch();
            body->addWidget(buttons);
            break;
        }
        {
            auto *notice = new QWidget(host);
            notice->setObjectName(QStringLiteral("unfinishedNotice"));
            auto *column = new QVBoxLayout(notice);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(6);
            column->addWidget(textLabel(BrowserHandoffPlan::unfinishedTitle, AppFont::geist(13, QFont::Medium),
                                        AppColor::fg(), QStringLiteral("unfinishedTitle"), notice));
            column->addWidget(MailCardParts::wrappedText(BrowserHandoffPlan::unfinishedBody, AppFont::geist(12),
                                                         AppColor::fgSoft(), QStringLiteral("unfinishedBody"), notice));
            QWidget *buttons = row(notice, 8, QStringLiteral("unfinishedActions"));
            auto *layout = static_cast<QHBoxLayout *>(buttons->layout());
            m_keepGoing = MailCardParts::primary(BrowserHandoffPlan::keepGoingLabel, QString(), 12, 6, buttons);
            m_keepGoing->setObjectName(QStringLiteral("keepGoingButton"));
            connect(m_keepGoing, &QAbstractButton::clicked, this, [this] {
                m_unfinished = false;
                redraw();
            });
            layout->addWidget(m_keepGoing);
            m_continue = MailCardParts::ghost(BrowserHandoffPlan::continueAnywayLabel, buttons);
            m_continue->setObjectName(QStringLiteral("continueAnywayButton"));
            m_continue->setEnabled(free);
            connect(m_continue, &QAbstractButton::clicked, this, &BrowserHandoffCard::continueAnyway);
            layout->addWidget(m_continue);
            layout->addStretch();
            column->addWidget(buttons);
            body->addWidget(notice);
        }
        break;
    case ProposalStatus::executing:
        body->addWidget(MailCardParts::buttonRow(
            {CardStatusRow::executing(BrowserHandoffCardRules::handingBackText, nullptr)}, 8, host));
        break;
    case ProposalStatus::applied:
        body->addWidget(MailCardParts::buttonRow(
            {CardStatusRow::applied(BrowserHandoffCardRules::handedBackText, nullptr)}, 6, host));
        break;
    case ProposalStatus::failed:
        break;
    case ProposalStatus::rejected:
        body->addWidget(CardStatusRow::rejected(BrowserHandoffCardRules::cancelledText, host));
        break;
    }
}

void BrowserHandoffCard::fill(QVBoxLayout *body)
{
    QWidget *host = skin();
    m_done = m_cancel = m_keepGoing = m_continue = m_save = m_notPassword = m_expand = nullptr;
    m_hint = nullptr;
    const std::optional<BrowserHandoffProposalPayload> handoff = payload();
    const std::optional<ProposalStatus> status = handoff ? std::optional(handoff->status) : std::nullopt;
    const bool rejected = status == ProposalStatus::rejected;
    skin()->setRejected(rejected);
    body->setSpacing(12);

    body->addWidget(new CardEyebrow({QStringLiteral("hand.raised"), QStringLiteral("Browser"),
                                     BrowserHandoffCardRules::statusText(handoff), CardHue::browser(),
                                     status == ProposalStatus::applied || rejected, std::nullopt},
                                    host));
    body->addWidget(reasonRow(handoff, rejected, host));

    if (status == ProposalStatus::pending) {
        if (!m_liveView) {
            // Kept across redraws: the frame stays on screen and the loop keeps feeding it.
            m_liveView = makeLiveView(false, this);
            keep(m_liveView);
        }
        body->addWidget(m_liveView);
        body->addWidget(isPasswordBlocked() ? vaultRecovery(host) : hintRow(host));
    }
    body->addWidget(statusLine(host));
    if (handoff && handoff->errorMessage)
        body->addWidget(CardStatusRow::failed(*handoff->errorMessage, host));
    if (handoff)
        addActions(body, *handoff, host);
}

} // namespace quillstead
