/*
 * Shows one chat message as a row: avatar, header, attachments, body and notes, with a strip of
 * actions floating over the top right corner. buildAll makes everything from m_state; afterwards
 * setState compares the old state with the new and renews only what changed, down to the working
 * block alone. The body comes from MessageBodyDispatch, which calls back into textBody and
 * textBubble for text. The strip sits in no layout, so it is placed again whenever its size or the
 * row's changes. Asking again, deleting and removing from the queue leave the row as signals.
 */
#include "app/Main/Thread/MessageRow.h"

#include "app/Chat/LinkExtraction.h"
#include "app/Main/Design/AvatarView.h"
#include "app/Main/Design/CardButton.h"
#include "app/Main/Design/CardFrame.h"
#include "app/Main/Design/ChannelMark.h"
#include "app/Main/Thread/Cards/CalendarEventsCard.h"
#include "app/Main/Thread/Cards/CardAccessibleContext.h"
#include "app/Main/Thread/Cards/PolicyPreflightGate.h"
#include "app/Main/Thread/Cards/UnreadableCardNotice.h"
#include "app/Main/Thread/LinkPreviewCard.h"
#include "app/Main/Thread/MarkdownMessageView.h"
#include "app/Main/Thread/MessageBodyDispatch.h"
#include "app/Main/Thread/MessageCard.h"
#include "app/Main/Thread/MessageCopyText.h"
#include "app/Main/Thread/MessageRowRules.h"
#include "app/Services/Diagnostics/PerfTrace.h"
#include "core/Actions/ActionTags/MessageSanitizer.h"
#include "core/Actions/ActionTags/StreamingTags.h"
#include "core/Chat/Markdown/MarkdownSpeech.h"
#include "core/Chat/Markdown/SanitizedBodyCache.h"
#include "core/Chat/Model/RichComponents.h"
#include "core/Chat/Transport/MessageDeletionPolicy.h"
#include "ui/AccessibleNames.h"
#include "ui/BrandMark.h"
#include "ui/ConfirmPrompt.h"
#include "ui/DesignTokens.h"
#include "ui/Ground.h"
#include "ui/PersonSilhouette.h"
#include "ui/RichComponentsView.h"
#include "ui/RoleAccessible.h"
#include "ui/RoundedPanel.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace quillstead {

namespace {

// How long the copy button reads "Copied", and stays seen, after a copy.
constexpr int copiedResetMs = 1500;

// Which message a row's "Message actions" acts on, as a screen reader says it after the button: every
// row has one, so the name alone would not tell them apart. Whose it is, and how it starts.
QString actionsContext(const ChatMessage &message)
{
    constexpr qsizetype opening = 60;
    // A card's own description is preferred; without one, the visible markdown is turned into
    // spoken words.
    QString text = CardAccessibleContext::of(message);
    if (text.isEmpty())
        text = MarkdownSpeech::spoken(
            MessageCopyText::shownMarkdown(message.resolvedKind(), message.role, message.status, message.body));
    text = text.simplified();
    if (text.size() > opening) {
        // Cuts at the last space up to position 60, unless that would leave 30 characters or
        // fewer. With the space at 55 the text ends after 55 characters; with the last one at 12,
        // or none at all (-1), it is cut at 60, even inside a word.
        const qsizetype space = text.lastIndexOf(u' ', opening);
        text = text.left(space > opening / 2 ? space : opening) + QStringLiteral("\u2026");
    }
    const QString whose
        = message.role == MessageRole::user ? QStringLiteral("Your message") : QStringLiteral("Ondi's message");
    return text.isEmpty() ? whose : QStringLiteral("%1, %2").arg(whose, text);
}

SanitizedBodyCache &bodyCache()
{
    // One cache for all rows, so a body sanitized for one build is there for the next, also in
    // another row.
    static SanitizedBodyCache cache(&MessageSanitizer::finalize);
    return cache;
}

// Paints the user as a silver disc with a white silhouette, at the fixed size the other avatars
// share.
class UserAvatar : public QWidget
{
public:
    explicit UserAvatar(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("userAvatar"));
        setFixedSize(MessageRow::avatarSize, MessageRow::avatarSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient fill(rect().topLeft(), rect().bottomRight());
        fill.setColorAt(0, AppColor::silver());
        fill.setColorAt(1, AppColor::silverDeep());
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(rect());
        paintPersonSilhouette(painter, QRectF(rect()), Qt::white);
    }
};

// The user and the assistant have fixed marks; anyone else gets an avatar made from the thread's
// recipient name, or "?" when the thread has none.
QWidget *avatarFor(const ChatMessage &message, const ChatSession &thread, QWidget *parent)
{
    switch (message.role) {
    case MessageRole::user:
        return new UserAvatar(parent); // parent: the caller's
    case MessageRole::assistant:
        return new BrandMark(MessageRow::avatarSize, true, false, parent); // parent: the caller's
    case MessageRole::external:
        break;
    }
    auto *avatar = new AvatarView(thread.recipientName.value_or(QStringLiteral("?")), std::nullopt,
                                  MessageRow::avatarSize, false, AppColor::sidebarBg(), parent); // parent: the caller's
    // No badge here, so none of the room kept for one: it would push these words off the others' line.
    avatar->setFixedSize(MessageRow::avatarSize, MessageRow::avatarSize);
    return avatar;
}

// Callers cast the layout of this widget back to QVBoxLayout, so its type must not change.
QWidget *column(QWidget *parent, int spacing, const QString &name)
{
    auto *widget = new QWidget(parent); // parent: the caller's
    widget->setObjectName(name);
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return widget;
}

QLabel *symbol(QStringView name, qreal size, const QColor &colour, QWidget *parent)
{
    return textLabel(SymbolGlyphs::text(name), SymbolGlyphs::font(size), colour, QStringLiteral("symbol"), parent);
}

QWidget *calendarSkeleton(const StreamingTags::Scan &scan, QWidget *parent)
{
    // Copied across because the two counts differ in type; a scan without a hint leaves this
    // empty.
    std::optional<qint64> hint;
    if (scan.calendarEventsCountHint)
        hint = *scan.calendarEventsCountHint;
    return new CalendarEventsSkeletonCard(scan.calendarEventsRange, hint, parent); // parent: the caller's
}

// Height is fixed but width is not, since the copy button grows when it reads "Copied". The symbol
// font serves the whole label, those letters included.
QToolButton *stripButton(const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent); // parent: the caller's
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setFont(SymbolGlyphs::font(10.5));
    button->setFixedHeight(22);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// The state, the services and the width must all be set before buildAll, which reads them while it
// makes the children.
MessageRow::MessageRow(MessageRowState state, MessageRowServices services, int contentWidth, QWidget *parent)
    : QWidget(parent)
    , m_state(std::move(state))
    , m_services(std::move(services))
    , m_contentWidth(contentWidth)
{
    setObjectName(QStringLiteral("messageRow"));
    setAttribute(Qt::WA_Hover);
    setFixedWidth(contentWidth);
    buildAll();
}

int MessageRow::estimatedHeight(const ChatMessage &message, int contentWidth)
{
    // About seven pixels a character at 14 px, twenty-one a line; a card is about a hundred high.
    // Only a list's entries not built yet stand at it.
    if (message.resolvedKind() != MessageKind::text && message.resolvedKind() != MessageKind::catchupDraft)
        return 130;
    // Takes off the avatar and the 12 pixels between it and the column, as buildAll lays them out.
    // The floor of 100 keeps the divisor below positive in a very narrow row.
    const int textWidth = std::max(contentWidth - avatarSize - 12, 100);
    // For 250 characters and a text width of 700: 1750 / 700 is 2.5, so 3 lines, and 22 + 63 gives
    // 85. An empty body counts as one line, 43 high.
    const int lines = std::max<int>(1, int(std::ceil(message.body.size() * 7.0 / textWidth)));
    return 22 + lines * 21;
}

void MessageRow::setContentWidth(int width)
{
    if (width == m_contentWidth)
        return;
    // Stored before the previews are resized, because linkPreviewWidth reads it.
    m_contentWidth = width;
    setFixedWidth(width);
    // Link previews are sized from the width: resized in place, as a body built again would be hidden and
    // shown to a screen reader at every step of a window's resizing.
    if (m_body) {
        // The preview columns are found by object name at any depth of the body, so the name given
        // in textBody must stay the same as this one.
        for (QWidget *previews : m_body->findChildren<QWidget *>(QStringLiteral("linkPreviews")))
            for (auto *card : previews->findChildren<LinkPreviewCard *>(Qt::FindDirectChildrenOnly))
                card->setFixedWidth(linkPreviewWidth());
    }
}

// Used both when the cards are made and when the row's width changes, so that the two agree.
int MessageRow::linkPreviewWidth() const
{
    return std::min(m_contentWidth, LinkPreviewCard::maxWidth);
}

// Works from the widest change to the narrowest. A changed header rebuilds the whole row and ends
// there; a change of live values alone touches at most the working block; otherwise body, notes,
// dimming and actions are each renewed as needed.
void MessageRow::setState(MessageRowState state)
{
    if (state == m_state)
        return;
    // The new state goes in before anything is rebuilt, as every builder reads m_state; the old
    // one is kept only for the comparisons.
    const MessageRowState old = std::exchange(m_state, std::move(state));
    const bool streaming
        = m_state.message.role == MessageRole::assistant && m_state.message.status == MessageStatus::sending;
    // A thread is stamped on every change of its messages; only its name and channel show in a row (and in
    // the cards that fall back on them).
    const bool headerChanged = old.message.role != m_state.message.role
        || old.message.createdAt != m_state.message.createdAt || old.message.source != m_state.message.source
        || old.message.cronJobName != m_state.message.cronJobName
        || old.thread.recipientName != m_state.thread.recipientName
        || old.thread.resolvedChannel() != m_state.thread.resolvedChannel();
    if (headerChanged) {
        // Makes the body, notes, dimming and actions as well, so nothing below is left to do.
        buildAll();
        return;
    }
    // With these three equal, what differs is the work steps, the live status or something in the
    // thread that this row does not show.
    const bool liveOnly = old.message == m_state.message && old.queued == m_state.queued
        && old.showsCancelledNote == m_state.showsCancelledNote;
    if (liveOnly) {
        // Only a reply still streaming reads the live values; a finished block keeps its summary.
        if (streaming && m_workingBlock)
            m_workingBlock->setModel(liveModel());
        return;
    }
    // The reply was streaming before and still is, so only its text or other details moved. When
    // the status leaves "sending" this is false, and the body is built again with the finished
    // text.
    const bool streamingGrowth = m_workingBlock && streaming && old.message.status == MessageStatus::sending
        && old.message.role == m_state.message.role && old.message.kind == m_state.message.kind;
    if (streamingGrowth) {
        // The streamed text is not shown while the reply runs; only the working block follows.
        m_workingBlock->setModel(liveModel());
    } else if (old.message != m_state.message) {
        refreshBody();
    }
    // cancelledAt is part of the message, yet it is compared here too, so that the notes follow a
    // cancellation.
    if (old.queued != m_state.queued || old.showsCancelledNote != m_state.showsCancelledNote
        || old.message.cancelledAt != m_state.message.cancelledAt)
        buildNotes();
    // Cheap to call each time: it does nothing while the dimming already fits the state.
    updateDimming();
    // Made again, the strip's buttons would be hidden and shown to a screen reader on every publish.
    if (m_actionsFor != std::pair(canCopy(), canDelete()))
        buildActions();
    else if (m_menuButton && m_menuButton->accessibleDescription() != actionsContext(m_state.message))
        m_menuButton->setAccessibleDescription(actionsContext(m_state.message));
}

// Throws away every child and starts again. The order below matters: the holders must exist before
// buildBody, buildNotes and updateDimming fill or dim them.
void MessageRow::buildAll()
{
    PerfTrace::shared().tick(QLatin1String("MessageRow.body"));
    // The strip is a direct child as well. Dropped first, it takes its pointers and flags with it,
    // so nothing refers to buttons that the next line would delete.
    dropActions();
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    // A widget keeps the layout it has and refuses a second one, so the old one must go before the
    // new row is made.
    delete layout();
    // Both died with the children above. buildBody deletes m_body, so a pointer left standing here
    // would be deleted twice.
    m_workingBlock = nullptr;
    m_body = nullptr;

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_avatar = avatarFor(m_state.message, m_state.thread, this);
    row->addWidget(m_avatar, 0, Qt::AlignTop);
    m_column = column(this, 4, QStringLiteral("messageColumn"));
    m_columnLayout = static_cast<QVBoxLayout *>(m_column->layout());
    row->addWidget(m_column, 1);

    buildHeader();
    m_attachments = column(m_column, 6, QStringLiteral("messageAttachments"));
    m_attachments->setContentsMargins(0, 2, 0, 0);
    for (const QString &fileId : m_state.message.attachmentIds)
        m_attachments->layout()->addWidget(new AttachmentPreview(fileId, m_services.attachments, m_attachments));
    // Hidden when there are no files, so that the column gives it no room or spacing.
    m_attachments->setVisible(!m_state.message.attachmentIds.isEmpty());
    m_columnLayout->addWidget(m_attachments);
    m_bodyHolder = column(m_column, 0, QStringLiteral("messageBodyHolder"));
    m_bodyHolderLayout = static_cast<QVBoxLayout *>(m_bodyHolder->layout());
    // Made before the body, which takes the gate as its parent.
    m_gate = new PolicyPreflightGate(m_services.cards, m_bodyHolder);
    m_bodyHolderLayout->addWidget(m_gate);
    m_columnLayout->addWidget(m_bodyHolder);
    m_notes = column(m_column, 4, QStringLiteral("messageNotes"));
    m_columnLayout->addWidget(m_notes);
    buildBody();
    buildNotes();
    updateDimming();
    // Comes last, so that the strip is raised above everything already in the row.
    buildActions();
}

void MessageRow::buildHeader()
{
    m_header = new QWidget(m_column); // parent: the column
    m_header->setObjectName(QStringLiteral("messageHeader"));
    auto *line = new QHBoxLayout(m_header);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(textLabel(MessageRowRules::senderName(m_state.message, m_state.thread),
                              AppFont::geist(13, QFont::Medium), AppColor::fg(), QStringLiteral("messageSender"),
                              m_header),
                    0, Qt::AlignBaseline);
    // Only messages from outside carry a channel badge; the user's and the assistant's headers do
    // without it.
    if (m_state.message.role == MessageRole::external) {
        const ThreadChannel channel = m_state.thread.resolvedChannel();
        auto *badge = new QWidget(m_header); // parent: the header
        auto *badgeRow = new QHBoxLayout(badge);
        badgeRow->setContentsMargins(0, 0, 0, 0);
        badgeRow->setSpacing(4);
        badgeRow->addWidget(new ChannelMark(channel, 10, badge));
        badgeRow->addWidget(textLabel(ChannelColor::name(channel), AppFont::geistMono(10), AppColor::muted2(),
                                      QStringLiteral("messageChannel"), badge));
        line->addWidget(badge);
    }
    if (const auto chip = MessageRowRules::cronChipLabel(m_state.message)) {
        auto *label = textLabel(*chip, AppFont::geistMono(10), AppColor::muted(), QStringLiteral("cronChip"), m_header);
        label->setContentsMargins(6, 1, 6, 1);
        setGround(label, AppColor::soft());
        line->addWidget(label);
    }
    // Local time on a twelve-hour clock: 15:05 reads "3:05 PM" in an English locale.
    static const QString timeFormat = QStringLiteral("h:mm AP");
    line->addWidget(textLabel(QLocale().toString(m_state.message.createdAt.toLocalTime().time(), timeFormat),
                              AppFont::geistMono(10.5), AppColor::muted2(), QStringLiteral("messageTime"), m_header));
    line->addStretch();
    m_columnLayout->addWidget(m_header);
}

// Keeps a card alive across a change of its message, and builds the body again in every other
// case: plain text, no body, a different kind, or a payload that can no longer be read.
void MessageRow::refreshBody()
{
    // Null both for an empty body and for one that is no MessageCard.
    auto *card = qobject_cast<MessageCard *>(m_body);
    // A card never shows a payload it cannot read: the notice takes its place.
    if (card && card->kind() == m_state.message.resolvedKind()
        && !UnreadableCardNotice::replacesCard(m_state.message)) {
        card->setMessage(m_state.message, m_state.thread);
        // bodyContent does this for a new body; a card that is kept needs it repeated, or a screen
        // reader would go on with the old message's words.
        CardAccessibleContext::follow(*card, CardAccessibleContext::of(m_state.message),
                                      CardAccessibleContext::fieldsOf(m_state.message));
        m_gate->setMessage(m_state.message);
        return;
    }
    buildBody();
}

// Replaces the body and whatever points into it. After this, m_body may be null, and
// m_workingBlock is set only if textBody made one.
void MessageRow::buildBody()
{
    ++m_bodyBuilds;
    // The working block and the text views live inside the body, so their pointers are cleared
    // together with it.
    delete m_body;
    m_body = nullptr;
    m_workingBlock = nullptr;
    m_textViews.clear();
    // Holds references into m_state and lasts only for this call, so a factory has to copy or pass
    // on what its card keeps.
    const MessageBodyInputs inputs{
        m_state.message,
        m_state.thread,
        [this](QWidget *parent) { return textBody(parent); },
        [this](const QString &text, QWidget *parent) { return textBubble(text, parent); },
        m_services.cards.data(),
        m_services.cardServices,
        m_services.attachments,
    };
    m_body = MessageBodyDispatch::bodyContent(inputs, m_gate);
    m_gate->setMessage(m_state.message);
    m_gate->setContent(m_body);
    // A message without a body takes no space for one.
    m_bodyHolder->setVisible(m_body != nullptr);
}

// Stacks the parts of a text message from top to bottom: work summary, skill badge, text,
// components, calendar skeleton, Drive files and link previews. A reply still running and a failed
// one return early with a shorter stack.
QWidget *MessageRow::textBody(QWidget *parent)
{
    const ChatMessage &message = m_state.message;
    const bool assistant = message.role == MessageRole::assistant;
    const bool sending = message.status == MessageStatus::sending;
    auto *stack = column(parent, 8, QStringLiteral("textBody"));
    auto *layout = stack->layout();

    if (assistant && sending) {
        // The streamed text is not laid out while the reply runs: the working block stands for it.
        m_workingBlock = new WorkingBlock(liveModel(), stack);
        layout->addWidget(m_workingBlock);
        // The raw body is scanned only to learn whether calendar events are on their way; its text
        // is not shown yet.
        const auto scan = StreamingTags::scan(message.body, message.status);
        if (scan.calendarEventsStreaming)
            layout->addWidget(calendarSkeleton(scan, stack));
        return stack;
    }

    const QString displayBody = PerfTrace::measure(
        "MessageSanitizer.displayBody", 2, [&] { return bodyCache().displayBody(message.body, assistant, sending); });
    const StreamingTags::Scan scan = StreamingTags::scan(displayBody, message.status);
    // Before the failure check, so a failed reply still shows the work that was done.
    if (assistant && message.workSummary) {
        m_workingBlock = new WorkingBlock(WorkingBlockModel::finished(*message.workSummary), stack);
        layout->addWidget(m_workingBlock);
    }
    // Leaves here with no badge, components or previews: only the text that came, or the fallback,
    // and the way to ask again.
    if (assistant && message.status == MessageStatus::failed) {
        layout->addWidget(errorBubble(scan.visibleBody, stack));
        return stack;
    }
    const RichParseResult parsed = RichComponentsParser::parse(scan.visibleBody);
    if (message.usedSkill && !message.usedSkill->isEmpty()) {
        auto *badge = new RoundedPanel(AppColor::softer(), 9, AppColor::hairline(), stack);
        badge->setObjectName(QStringLiteral("skillUsedBadge"));
        badge->setToolTip(QStringLiteral("Applied your “%1” helper").arg(*message.usedSkill));
        auto *badgeRow = new QHBoxLayout(badge);
        badgeRow->setContentsMargins(8, 3, 8, 3);
        badgeRow->setSpacing(4);
        badgeRow->addWidget(symbol(u"sparkles", 9, AppColor::fgSoft(), badge));
        badgeRow->addWidget(textLabel(*message.usedSkill, AppFont::geistMono(10), AppColor::fgSoft(),
                                      QStringLiteral("skillName"), badge));
        layout->addWidget(badge);
        static_cast<QVBoxLayout *>(layout)->setAlignment(badge, Qt::AlignLeft);
    }
    // A message made only of components gets no bubble, rather than the "…" that textBubble puts
    // in for empty text.
    if (!parsed.text.isEmpty()) {
        QWidget *bubble = textBubble(parsed.text, stack);
        // A running assistant reply has already returned above, so this fades a message from
        // someone else that is still being sent.
        if (sending) {
            auto *fade = new QGraphicsOpacityEffect(bubble); // owned by the bubble once set
            fade->setOpacity(0.85);
            bubble->setGraphicsEffect(fade);
        }
        layout->addWidget(bubble);
    }
    if (!parsed.components.isEmpty()) {
        // Copied, so that the function below holds its own source and not a reference to this row.
        const AttachmentSource source = m_services.attachments;
        auto image = [source](const QString &fileId) -> QWidget * {
            return new AttachmentPreview(fileId, source); // parented by the components view
        };
        layout->addWidget(new RichComponentsView(parsed.components, image, false, stack));
    }
    if (scan.calendarEventsStreaming)
        layout->addWidget(calendarSkeleton(scan, stack));
    if (message.driveFiles && !message.driveFiles->isEmpty())
        layout->addWidget(new DriveFileChipFlow(*message.driveFiles, m_services.driveAttach, stack));
    if (assistant && !sending) {
        // Links are searched in the parsed text, so those inside action tags or components get no
        // preview; previewUrls then decides which of them do.
        const QList<QUrl> links = MessageRowRules::previewUrls(
            PerfTrace::measure("LinkExtraction.urls", 2, [&] { return LinkExtraction::urls(parsed.text); }));
        if (!links.isEmpty()) {
            auto *previews = column(stack, 6, QStringLiteral("linkPreviews"));
            for (const QUrl &url : links) {
                auto *card = new LinkPreviewCard(url, &LinkPreviewCard::fetchWebImage, previews);
                card->setFixedWidth(linkPreviewWidth());
                previews->layout()->addWidget(card);
            }
            layout->addWidget(previews);
        }
    }
    return stack;
}

// Also the callback MessageBodyDispatch uses for catch-up drafts, so what is set here holds for
// those bubbles too.
QWidget *MessageRow::textBubble(const QString &text, QWidget *parent)
{
    auto *view = new MarkdownMessageView(parent); // parent: the caller's
    view->setObjectName(QStringLiteral("textBubble"));
    view->setContentsMargins(0, 2, 0, 2);
    view->setContent(text.isEmpty() ? QStringLiteral("…") : text, AppFont::geist(14), AppColor::fgSoft(),
                     AppColor::link());
    // Decided when the bubble is built, while the copy itself reads the state at the moment of the
    // click.
    if (MessageRowRules::canCopy(m_state.message))
        view->setCopyMessageAction([this] { copyMessage(); });
    // The list does not own the views; buildBody clears it when it deletes the body they are in.
    m_textViews.append(view);
    return view;
}

QWidget *MessageRow::errorBubble(const QString &text, QWidget *parent)
{
    // The danger colour at 22 percent opacity, so the border is a paler tone of the icon.
    QColor border = AppColor::dangerFg();
    border.setAlphaF(0.22);
    auto *bubble = new RoundedPanel(AppColor::dangerBg(), 10, border, parent); // parent: the caller's
    bubble->setObjectName(QStringLiteral("errorBubble"));
    auto *row = new QHBoxLayout(bubble);
    row->setContentsMargins(12, 9, 12, 9);
    row->setSpacing(9);
    auto *icon = symbol(u"exclamationmark.triangle.fill", 12, AppColor::dangerFg(), bubble);
    icon->setContentsMargins(0, 4, 0, 0);
    row->addWidget(icon, 0, Qt::AlignTop);
    // From here on this name hides the column() helper in the rest of the function.
    auto *column = new QVBoxLayout;
    column->setSpacing(8);
    auto *view = new MarkdownMessageView(bubble);
    // A reply can fail before any visible text arrived; the fallback keeps the bubble from being
    // empty.
    view->setContent(text.isEmpty() ? MessageRowRules::failedReplyFallback : text, AppFont::geist(14),
                     AppColor::fgSoft(), AppColor::link());
    m_textViews.append(view);
    column->addWidget(view);
    // The way on: the same question again, one press.
    auto *again = new CardButton(CardButton::Look::ghost, QStringLiteral("Ask again"),
                                 CardButton::Symbol{QStringLiteral("arrow.clockwise"), 11, 5}, bubble);
    again->setObjectName(QStringLiteral("askAgainButton"));
    // Sends the message as it is when pressed, not as it was when the bubble was made.
    connect(again, &QAbstractButton::clicked, this, [this] { Q_EMIT askAgainRequested(m_state.message); });
    column->addWidget(again, 0, Qt::AlignLeft);
    row->addLayout(column, 1);
    return bubble;
}

// Used for a new working block and for updating one in place, so both show the same steps and
// status. The last argument is true only while the status is exactly the waking line.
WorkingBlockModel MessageRow::liveModel() const
{
    return WorkingBlockModel::liveBlock(m_state.workSteps, m_state.liveStatus,
                                        m_state.liveStatus == WorkBlockPresentation::wakingLine);
}

// Clears the notes and makes them again, so it can be called for any change. With nothing to say,
// the holder is hidden.
void MessageRow::buildNotes()
{
    qDeleteAll(m_notes->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    // Returns the line's layout, so that a caller can add to it; the line widget is then its
    // parentWidget().
    auto note = [this](QStringView icon, const QString &text, const QString &name) {
        auto *line = new QWidget(m_notes); // parent: the notes
        line->setObjectName(name);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 2, 0, 0);
        row->setSpacing(6);
        row->addWidget(symbol(icon, 10, AppColor::muted2(), line), 0, Qt::AlignTop);
        auto *label = textLabel(text, AppFont::geist(11), AppColor::muted2(), name + QStringLiteral("Text"), line);
        label->setWordWrap(true);
        row->addWidget(label, 1);
        m_notes->layout()->addWidget(line);
        return row;
    };
    if (m_state.showsCancelledNote) {
        note(u"arrow.uturn.backward", MessageRowRules::cancelledText, QStringLiteral("cancelledNote"));
        // The helper gives back a layout, so the line is looked up by the name it was just given.
        m_notes->findChild<QWidget *>(QStringLiteral("cancelledNote"))
            ->setAccessibleName(QStringLiteral("Cancelled. ") + MessageRowRules::cancelledText);
    }
    // The queue shows only on the user's own messages, the same condition updateDimming uses.
    if (m_state.queued && m_state.message.role == MessageRole::user) {
        QHBoxLayout *row = note(u"clock", MessageRowRules::queuedText, QStringLiteral("queuedNote"));
        auto *remove = new QToolButton(row->parentWidget());
        remove->setObjectName(QStringLiteral("removeQueued"));
        remove->setAutoRaise(true);
        remove->setText(QStringLiteral("Remove"));
        QFont font = AppFont::geist(11, QFont::Medium);
        font.setUnderline(true);
        remove->setFont(font);
        // The note's own quiet colour, not the platform's button text.
        QPalette quiet = remove->palette();
        quiet.setColor(QPalette::ButtonText, AppColor::muted2());
        remove->setPalette(quiet);
        remove->setAccessibleName(QStringLiteral("Remove queued message"));
        remove->setCursor(Qt::PointingHandCursor);
        connect(remove, &QToolButton::clicked, this, [this] { Q_EMIT removeQueuedRequested(m_state.message); });
        // Position 2 is right after the icon (0) and the text (1).
        row->insertWidget(2, remove, 0, Qt::AlignTop);
    }
    // Counts the lines instead of asking whether they are visible, which they are not before the
    // row is first shown.
    m_notes->setVisible(!m_notes->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty());
}

// Fades only the body holder; header, attachments and notes stay at full strength. The fade comes
// on top of the one in textBody: a queued text still being sent shows at 0.85 × 0.66, about 0.56.
void MessageRow::updateDimming()
{
    const bool dim
        = m_state.message.cancelledAt.has_value() || (m_state.queued && m_state.message.role == MessageRole::user);
    // The effect itself serves as the record of whether the body is dimmed, so repeated calls
    // neither stack nor replace it.
    auto *current = qobject_cast<QGraphicsOpacityEffect *>(m_bodyHolder->graphicsEffect());
    if (dim && !current) {
        auto *fade = new QGraphicsOpacityEffect(m_bodyHolder); // owned by the holder once set
        fade->setOpacity(0.66);
        m_bodyHolder->setGraphicsEffect(fade);
    } else if (!dim && current) {
        // Setting null also deletes the effect that was installed.
        m_bodyHolder->setGraphicsEffect(nullptr);
    }
}

bool MessageRow::canCopy() const
{
    return MessageRowRules::canCopy(m_state.message);
}

bool MessageRow::canDelete() const
{
    return MessageDeletionPolicy::canDelete(m_state.message);
}

// Brings the row back to having no strip. m_hovering and m_copied are left alone: the pointer may
// still be over the row, and a new strip should go on showing "Copied" until its time is up.
void MessageRow::dropActions()
{
    // A focused "…" loses its focus while it is deleted: that FocusOut must find no strip to update.
    if (m_menuButton)
        m_menuButton->removeEventFilter(this);
    // All pointers are emptied before the strip is deleted, so anything called during the deletion
    // finds none. The menu belongs to its button and goes with it.
    QWidget *strip = std::exchange(m_actions, nullptr);
    m_copyButton = nullptr;
    m_menuButton = nullptr;
    m_menu = nullptr;
    m_actionsFor.reset();
    // The old button can no longer report losing focus or closing its menu; left true, these would
    // keep the next strip revealed for good.
    m_menuFocused = false;
    m_menuOpen = false;
    delete strip;
}

// Makes the strip for what the message allows at this moment. With neither copying nor deleting
// allowed there is no strip, and the code that updates it has to cope with null.
void MessageRow::buildActions()
{
    dropActions();
    const bool copy = canCopy();
    const bool remove = canDelete();
    // Recorded even when both are false, so that setState sees no change and does not come back
    // here on each update.
    m_actionsFor = std::pair(copy, remove);
    if (!copy && !remove)
        return;
    m_actions = new QWidget(this); // parent: this
    m_actions->setObjectName(QStringLiteral("messageActions"));
    auto *strip = new QHBoxLayout(m_actions);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(2);
    if (copy) {
        m_copyButton = stripButton(QStringLiteral("copyMessage"), m_actions);
        // The keyboard copies through the menu; a stop on an unseen button would be a trap.
        m_copyButton->setFocusPolicy(Qt::NoFocus);
        // updateActionsVisibility shows and hides the button through this effect's opacity, so the
        // button keeps its place in the strip.
        m_copyButton->setGraphicsEffect(new QGraphicsOpacityEffect(m_copyButton));
        connect(m_copyButton, &QToolButton::clicked, this, &MessageRow::copyMessage);
        strip->addWidget(m_copyButton);
    }
    m_menuButton = stripButton(QStringLiteral("messageMenu"), m_actions);
    // Unseen rather than hidden, so that Tab still reaches it and reveals the strip.
    m_menuButton->setFocusPolicy(Qt::TabFocus);
    m_menuButton->setGraphicsEffect(new QGraphicsOpacityEffect(m_menuButton));
    // Reports the button's focus to eventFilter, which reveals the strip for someone using the
    // keyboard.
    m_menuButton->installEventFilter(this);
    m_menuButton->setText(SymbolGlyphs::text(u"ellipsis"));
    m_menuButton->setFixedWidth(22);
    m_menuButton->setToolTip(QStringLiteral("More"));
    m_menuButton->setAccessibleName(QStringLiteral("Message actions"));
    m_menuButton->setAccessibleDescription(actionsContext(m_state.message));
    RoleAccessible::readAsMenuButton(*m_menuButton);
    // setMenu does not take ownership, so the button is made the parent here.
    m_menu = new QMenu(m_menuButton);
    if (copy)
        m_menu->addAction(SymbolGlyphs::menuIcon(u"doc.on.doc"), QStringLiteral("Copy message"), this,
                          &MessageRow::copyMessage);
    if (remove)
        m_menu->addAction(SymbolGlyphs::menuIcon(u"trash"), QStringLiteral("Delete message"), this,
                          &MessageRow::confirmDelete);
    // The pointer leaves the row for the open menu; this flag keeps the strip in view until the
    // menu closes.
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        m_menuOpen = true;
        updateActionsVisibility();
    });
    connect(m_menu, &QMenu::aboutToHide, this, [this] {
        m_menuOpen = false;
        updateActionsVisibility();
    });
    m_menuButton->setMenu(m_menu);
    strip->addWidget(m_menuButton);
    updateActionsVisibility();
    placeActions();
    // In no layout: made after the row showed, the strip would stay hidden.
    m_actions->show();
}

// Brings the strip in line with hovering, focus, the open menu and a recent copy. It has to run
// after any of those flags changes, since nothing watches them.
void MessageRow::updateActionsVisibility()
{
    if (m_copyButton) {
        m_copyButton->setText(m_copied ? SymbolGlyphs::text(u"checkmark") + QStringLiteral(" Copied")
                                       : SymbolGlyphs::text(u"doc.on.doc"));
        m_copyButton->setToolTip(m_copied ? QStringLiteral("Copied") : QStringLiteral("Copy message"));
        AccessibleNames::rename(*m_copyButton, m_copyButton->toolTip()); // each hover asks again
    }
    if (!m_actions)
        return;
    const bool active = actionsRevealed();
    // Changes opacity and not visibility, so the layout stays still and the menu button can still
    // take focus. A control without the effect is left as it is.
    const auto setSeen = [](QWidget *control, bool seen) {
        if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(control->graphicsEffect()))
            effect->setOpacity(seen ? 1.0 : 0.0);
    };
    setSeen(m_menuButton, active);
    if (m_copyButton) {
        // After a copy the button stays seen even when the pointer has left the row, while the
        // menu button fades at once.
        setSeen(m_copyButton, active || m_copied);
        // The keyboard copies through the menu: unseen, the button is unavailable, so that a screen reader
        // meets no button it cannot reach.
        m_copyButton->setEnabled(active || m_copied);
    }
    // An unseen control, and the "Copied" badge that lingers, take no click.
    m_actions->setAttribute(Qt::WA_TransparentForMouseEvents, !active);
    // The label may have become longer or shorter, and the strip must stay against the right edge.
    m_actions->adjustSize();
    placeActions();
}

// Any one of the three is enough, so leaving with the pointer does not hide a strip that has focus
// or an open menu.
bool MessageRow::actionsRevealed() const
{
    return m_actions && (m_hovering || m_menuFocused || m_menuOpen);
}

// The same condition updateActionsVisibility uses for the copy button's opacity; the two must
// change together.
bool MessageRow::copyBadgeShown() const
{
    return m_copyButton && (actionsRevealed() || m_copied);
}

// Only watches: the event is passed on, so the button still handles its own focus.
bool MessageRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_menuButton && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        m_menuFocused = event->type() == QEvent::FocusIn;
        updateActionsVisibility();
    }
    return QWidget::eventFilter(watched, event);
}

// Puts the strip against the right edge at the top: in a row 700 wide, a strip of 48 starts at
// 652. raise() is needed because siblings made later would otherwise cover it.
void MessageRow::placeActions()
{
    // Resizing can happen while the row has no strip.
    if (!m_actions)
        return;
    m_actions->adjustSize();
    m_actions->move(width() - m_actions->width(), 0);
    m_actions->raise();
}

// Names what contextMenuEvent offers, so an entry added there belongs here too. Deleting is
// offered only by the strip's menu.
QStringList MessageRow::contextMenuItems() const
{
    return canCopy() ? QStringList{QStringLiteral("Copy message")} : QStringList{};
}

// Serves the strip's button, both menus and the text views, always from the current message.
void MessageRow::copyMessage()
{
    const ChatMessage &message = m_state.message;
    const QString text = MessageCopyText::plainText(message.resolvedKind(), message.role, message.status, message.body);
    // Leaves the clipboard as it was when there is nothing to copy.
    if (text.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(text);
    m_copied = true;
    updateActionsVisibility();
    // Bound to this row, so the timer does not fire into one that has been deleted.
    QTimer::singleShot(copiedResetMs, this, [this] {
        m_copied = false;
        updateActionsVisibility();
    });
}

// Only asks and reports. The row stays as it is until whoever receives the signal removes the
// message.
void MessageRow::confirmDelete()
{
    const bool confirmed = ConfirmPrompt::ask(
        this,
        {QStringLiteral("Delete this message?"),
         QStringLiteral("It will be removed from this conversation on all your devices. This can't be undone."),
         QStringLiteral("Cancel"), QStringLiteral("Delete")});
    if (confirmed)
        Q_EMIT deleteRequested(m_state.message);
}

void MessageRow::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hovering = true;
    updateActionsVisibility();
}

void MessageRow::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hovering = false;
    updateActionsVisibility();
}

void MessageRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The strip is in no layout, so nothing else moves it when the row's width changes.
    placeActions();
}

void MessageRow::contextMenuEvent(QContextMenuEvent *event)
{
    if (!canCopy())
        return;
    QMenu menu(this);
    // The same action as the strip's button, so a copy from here also turns the label to "Copied".
    menu.addAction(SymbolGlyphs::menuIcon(u"doc.on.doc"), QStringLiteral("Copy message"), this,
                   &MessageRow::copyMessage);
    // Returns only once the menu has closed, which is why the menu can live on the stack.
    menu.exec(event->globalPos());
}

} // namespace quillstead
