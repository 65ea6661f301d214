/*
 * Draws a Slack message waiting for approval and lets the user edit, approve or retry it. Every
 * drawing starts from payload(), which decodes the message's bytes through a cache shared by all
 * Slack cards. Mentions are coloured separately: the directory is asked in a coroutine, and its
 * answer redraws the card only if the body is still the same and the ranges differ. Edits go from
 * the editor through writeBody to the chat, and approving first commits an open edit and then
 * starts the apply. Everything here runs on the main thread, as the cache has no lock.
 */
#include "app/Main/Thread/Cards/SlackCard.h"

#include "app/Main/Design/CardFrame.h"
#include "app/Main/Design/PlainTextButton.h"
#include "app/Main/Thread/Cards/CardOverflow.h"
#include "app/Main/Thread/Cards/CardStatusRows.h"
#include "app/Main/Thread/Cards/DecodedPayloads.h"
#include "core/Chat/Payloads/CardKinds.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "core/Chat/Presentation/CardDisplayLimits.h"
#include "core/Chat/Presentation/EditCommit.h"
#include "core/Chat/Presentation/MailCardRules.h"
#include "core/Services/Async/Async.h"
#include "ui/DesignTokens.h"
#include "ui/LineLimitedText.h"
#include "ui/RoleAccessible.h"
#include "ui/RoundedPanel.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QVBoxLayout>

namespace quillstead {

namespace {

// One decode result with the exact bytes it came from. An empty result is kept too, so an
// unreadable payload is not decoded again at each drawing.
struct CachedPayload
{
    QByteArray bytes;
    std::optional<SlackProposalPayload> decoded;
};

// Main thread only, like every card.
QHash<QString, CachedPayload> &payloadCache()
{
    static QHash<QString, CachedPayload> cache;
    return cache;
}

// Checked before an insert and only when exceeded: with 200 entries the next one still goes in and
// makes 201, and the miss after that empties the cache and leaves 1.
constexpr qsizetype payloadCacheLimit = 200;

// Escapes first and puts in the break tags afterwards; the other way round the tags themselves
// would be escaped and shown as text.
QString escapedLines(QStringView text)
{
    return text.toString().toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

} // namespace

qsizetype SlackCard::payloadCacheSize()
{
    return payloadCache().size();
}

void SlackCard::clearPayloadCache()
{
    payloadCache().clear();
}

SlackCard::SlackCard(const ChatMessage &message, CardActions *actions, std::shared_ptr<CardServices> services,
                     QWidget *parent)
    : RedrawnCard(MessageKind::slackProposal, message, CardHue::slack(), actions, parent)
    , m_services(services ? std::move(services) : NullCardServices::shared())
{
    setObjectName(QStringLiteral("slackCard"));
    makeEditor(QStringLiteral("Slack message text"), 100, 280);
    // Asked before the first drawing, so that a directory that answers at once has its ranges
    // ready for it. The editor is made earlier still, since fill() may place it.
    refreshMentionHighlights();
    redraw();
}

// Runs while the user types, so it only switches the approve button and leaves the rows and the
// editor alone. The button is missing when the last drawing had none.
void SlackCard::editedTextChanged()
{
    if (m_send.approve)
        m_send.approve->setEnabled(canApprove() && editedTextSendable());
}

// Called several times in one drawing, hence the cache. The id alone is not enough for a hit: an
// edit keeps the id but changes the bytes, which then miss and replace the old entry.
std::optional<SlackProposalPayload> SlackCard::payload() const
{
    if (!m_message.payload)
        return std::nullopt;
    QHash<QString, CachedPayload> &cache = payloadCache();
    if (const auto hit = cache.constFind(m_message.id); hit != cache.cend() && hit->bytes == *m_message.payload)
        return hit->decoded;
    std::optional<SlackProposalPayload> decoded
        = DecodedPayloads::as<SlackProposalPayload>(MessageKind::slackProposal, *m_message.payload);
    if (cache.size() > payloadCacheLimit)
        cache.clear();
    cache.insert(m_message.id, {*m_message.payload, decoded});
    return decoded;
}

// The common gate for editing and approving: there must be a chat, no press in flight on this card
// and no apply running for the message.
bool SlackCard::canApprove() const
{
    return actions() && !m_inFlight && !applyRunning();
}

// A decision may arrive from elsewhere while the editor is open, so the new status is handed on to
// close it. An unreadable payload has no status and leaves the editor as it is.
void SlackCard::messageChanged()
{
    if (const std::optional<SlackProposalPayload> slack = payload())
        closeEditorOnceDecided(slack->status);
    refreshMentionHighlights();
}

void SlackCard::refreshMentionHighlights()
{
    const std::optional<SlackProposalPayload> slack = payload();
    // The read form's head only: mentions past it are never drawn.
    const QString body = CardDisplayLimits::bodyHead(slack ? slack->body : QString()).shown;
    // A change of status alone, such as pending to applied, keeps the body and so does not ask the
    // directory again.
    if (m_mentionKey == body)
        return;
    // Set before the coroutine starts, because it runs at once up to its first wait and compares
    // its body with this key afterwards.
    m_mentionKey = body;
    // Nothing to tag, so the directory is not asked. An answer still on its way for the former
    // body finds another key and is dropped.
    if (body.isEmpty()) {
        m_mentionSpans.clear();
        return;
    }
    detach(runMentions(this, m_services, body), "SlackCard.mentions");
}

// The parameters are taken by value because the coroutine outlives its caller: the services stay
// alive through the wait, and the card pointer turns null if the card is deleted. If body A is
// replaced by B before the answer for A comes, the key is B and that answer changes nothing.
QCoro::Task<void> SlackCard::runMentions(QPointer<SlackCard> card, std::shared_ptr<CardServices> services, QString body)
{
    const QList<SlackDirectoryEntry> directory = co_await services->slackDirectory();
    // A newer body asked again meanwhile: its own answer sets the ranges.
    if (!card || card->m_mentionKey != body)
        co_return;
    QList<SlackMentionTagger::CharacterRange> spans = SlackMentionTagger::renderedMentionRanges(body, directory);
    // The usual case of a body without mentions ends here, with both lists empty and no redraw.
    if (spans == card->m_mentionSpans)
        co_return;
    card->m_mentionSpans = std::move(spans);
    // Tagged inside the constructor, the spans are drawn by its own first drawing.
    if (card->hasDrawn())
        card->redraw();
}

// Builds the read form's rich text. The ranges count characters of the plain body cut by bodyHead,
// so this cut has to match the one made in refreshMentionHighlights.
QString SlackCard::highlightedBody() const
{
    const std::optional<SlackProposalPayload> slack = payload();
    // The read form's head only; mentions past it are left out with the text.
    const QString body = CardDisplayLimits::bodyHead(slack ? slack->body : QString()).shown;
    QColor ground = CardHue::slack();
    ground.setAlphaF(0.12);
    // The name with alpha is needed for the ground; the plain name would lose the 0.12 and paint
    // it opaque.
    const QString open = QStringLiteral("<span style=\"color:%1; background-color:%2\">")
                             .arg(CardHue::slack().name(), ground.name(QColor::HexArgb));
    QString html;
    for (const MailCardRules::TextRun &run : MailCardRules::highlightRuns(body, m_mentionSpans)) {
        // Cut from the plain body and escaped run by run. Escaping the whole body first would
        // shift the offsets, as one ampersand becomes five characters.
        const QString text = escapedLines(QStringView(body).mid(run.start, run.length));
        html += run.highlighted ? open + text + QStringLiteral("</span>") : text;
    }
    return html;
}

void SlackCard::beginEdit()
{
    if (!canApprove())
        return;
    // The editor receives the whole stored body, not the shortened head the read form shows;
    // otherwise saving would lose the rest.
    beginEditing(storedBody());
    if (actions())
        actions()->proposalEditBegan();
}

void SlackCard::commitEdit()
{
    commitEditing(storedBody(), [this](const QString &text) { writeBody(text); });
}

QString SlackCard::storedBody() const
{
    const std::optional<SlackProposalPayload> slack = payload();
    return slack ? slack->body : QString();
}

// Changes the body alone; the other fields of the payload keep their values.
void SlackCard::writeBody(const QString &text)
{
    actions()->updatePayload<SlackProposalPayload>(m_message.id,
                                                   [&text](SlackProposalPayload &edited) { edited.body = text; });
}

void SlackCard::approve()
{
    if (!canApprove())
        return;
    // An open edit is written back before the apply starts, so that the approved text is the
    // edited one. When the commit refuses, nothing is sent.
    if (!commitBeforeApproval(storedBody(), [this](const QString &text) { writeBody(text); }))
        return;
    // A copy of the id is captured instead of the card, so the call does not depend on the card's
    // message afterwards.
    const QString id = m_message.id;
    runApproval([id](CardActions &actions) { return actions.apply(id, {}); }, "SlackCard.approve");
}

// Lays out one drawing from top to bottom: heading, thread context, recipient, booking preview,
// body or editor, and the closing row. An unreadable payload still draws the card, with empty
// texts and no status.
void SlackCard::fill(QVBoxLayout *body)
{
    QWidget *host = skin();
    const std::optional<SlackProposalPayload> slack = payload();
    const std::optional<ProposalStatus> status = slack ? std::optional(slack->status) : std::nullopt;
    const bool reply = slack && slack->threadTs;
    skin()->setRejected(status == ProposalStatus::rejected);

    body->addWidget(MailCardParts::sendEyebrow({QStringLiteral("number"), QStringLiteral("Slack"), CardHue::slack()},
                                               slack, reply, host));

    if (reply) {
        const auto [context, column] = MailCardParts::replyContext(host);
        auto *line = new QHBoxLayout;
        line->setSpacing(6);
        line->addWidget(textLabel(SymbolGlyphs::text(u"text.quote"), SymbolGlyphs::font(10), AppColor::muted(),
                                  QStringLiteral("quoteSymbol"), context));
        line->addWidget(textLabel(QStringLiteral("Replying in thread"), AppFont::geistMono(10), AppColor::muted(),
                                  QStringLiteral("replyingInThread"), context));
        line->addStretch();
        // An empty preview counts as none, so no chevron is offered that would open an empty
        // panel.
        const bool hasPreview = slack->replyPreview && !slack->replyPreview->isEmpty();
        if (hasPreview) {
            auto *chevron = new PlainTextButton(SymbolGlyphs::text(m_previewExpanded ? u"chevron.up" : u"chevron.down"),
                                                {.font = SymbolGlyphs::font(10), .colour = AppColor::muted()}, context);
            chevron->setObjectName(QStringLiteral("previewToggle"));
            RoleAccessible::readAsDisclosure(*chevron, m_previewExpanded);
            chevron->setAccessibleName(m_previewExpanded ? QStringLiteral("Hide the message being answered")
                                                         : QStringLiteral("Show the message being answered"));
            connect(chevron, &QAbstractButton::clicked, this, [this] {
                // The state is kept on the card because each drawing makes a new chevron. It also
                // outlasts a payload without a preview, which is why the panel below checks both.
                m_previewExpanded = !m_previewExpanded;
                redraw();
            });
            line->addWidget(chevron);
        }
        column->addLayout(line);
        if (m_previewExpanded && hasPreview) {
            QColor ground = CardHue::slack();
            ground.setAlphaF(0.06);
            auto *panel = new RoundedPanel(ground, 6, std::nullopt, context);
            panel->setObjectName(QStringLiteral("replyPreview"));
            auto *inside = new QVBoxLayout(panel);
            inside->setContentsMargins(8, 8, 8, 8);
            auto *text = new LineLimitedText(panel);
            text->setObjectName(QStringLiteral("replyPreviewText"));
            text->setTextFont(AppFont::geist(11.5));
            text->setColour(AppColor::muted());
            text->setMaximumLines(10);
            text->setText(*slack->replyPreview);
            inside->addWidget(text);
            column->addWidget(panel);
        }
        body->addWidget(context);
    }

    auto *target = new QWidget(host);
    target->setObjectName(QStringLiteral("targetRow"));
    auto *targetLine = new QHBoxLayout(target);
    targetLine->setContentsMargins(0, 0, 0, 0);
    targetLine->setSpacing(8);
    targetLine->addWidget(MailCardParts::caption(QStringLiteral("To"), target), 0, Qt::AlignTop);
    targetLine->addWidget(MailCardParts::selectableText(slack ? slack->displayName : QString(),
                                                        AppFont::geist(13, QFont::Medium), AppColor::fg(),
                                                        QStringLiteral("displayName"), target),
                          1);
    body->addWidget(target);

    const std::optional<QString> token = shownBookingToken(slack ? slack->body : QString());
    if (QWidget *booking = bookingPreview(token, slack ? MailCardRules::firstWord(slack->target) : std::nullopt))
        body->addWidget(booking);

    // The editor takes the place of both the read form and its caption about omitted text.
    if (!addEditorWhileEditing(body)) {
        // Up to the body's bound of rich text: shaped once per width, not at every ask of a layout pass.
        QLabel *text
            = wrappedTextLabel(QString(), AppFont::geist(13), AppColor::fgSoft(), QStringLiteral("slackBody"), host);
        // Set explicitly: a body without mentions may hold no tag at all, and automatic detection
        // could then show its escapes literally.
        text->setTextFormat(Qt::RichText);
        text->setText(highlightedBody());
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        text->setContentsMargins(32, 0, 0, 0);
        // With no text there is nothing to select, so the keyboard should not stop here. This has
        // to follow setTextInteractionFlags, which sets a focus policy of its own.
        if (!slack || slack->body.isEmpty())
            text->setFocusPolicy(Qt::NoFocus);
        body->addWidget(text);
        if (const qsizetype omitted = CardDisplayLimits::bodyHead(slack ? slack->body : QString()).omitted) {
            QLabel *caption = CardOverflow::omittedCaption(omitted, host);
            caption->setContentsMargins(32, 0, 0, 0);
            body->addWidget(caption);
        }
    }

    // The result is kept so that editedTextChanged can reach the approve button of this drawing.
    // An answerLost that was not set counts as false.
    m_send = addSendEnd(
        body, slack ? slack->errorMessage : std::nullopt,
        slack ? std::optional<ProposalStatus>(slack->status) : std::nullopt, canApprove(), true,
        reply ? QStringLiteral("Reply sent") : QStringLiteral("Message sent"), [this] { approve(); },
        [this] { beginEdit(); }, slack && slack->answerLost.value_or(false));
}

} // namespace quillstead
