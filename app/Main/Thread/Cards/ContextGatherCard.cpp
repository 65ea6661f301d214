/*
 * Shows the result of a gather run and ties the following of that run to the card's visibility.
 * The first real show attaches the model to the run id in the payload; each change the model
 * signals redraws the card through fill(), which picks the result, the unavailable notice or the
 * progress line. Hiding or destroying the card goes through goAway(), which ends the review before
 * it stops the polling. m_following pairs the two sides, so each attach is answered by one
 * goAway().
 */
#include "app/Main/Thread/Cards/ContextGatherCard.h"

#include "app/Main/Design/PlainTextButton.h"
#include "core/Chat/Presentation/ContextGatherCardRules.h"
#include "ui/DesignTokens.h"
#include "ui/LoadingLine.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quillstead {

namespace {

PlainTextButton *footerButton(const QString &text, const QFont &font, const QColor &colour, const QString &name,
                              QWidget *parent)
{
    auto *button = new PlainTextButton(text, {font, colour, {}, {}, {}, {}, false, {}, 12}, parent);
    button->setObjectName(name);
    button->setAccessibleName(text);
    return button;
}

} // namespace

ContextGatherCard::ContextGatherCard(const ChatMessage &message, CardActions *actions,
                                     const std::shared_ptr<CardServices> &services, QWidget *parent)
    : RedrawnCard(MessageKind::contextGather, message, AppColor::accent(), actions, parent)
    , m_model((services ? services : NullCardServices::shared())->makeContextGatherModel().release())
{
    setObjectName(QStringLiteral("contextGatherCard"));
    setMaximumWidth(maxWidth);
    // The model was released from its owning pointer in the initialiser list; from here on the
    // card owns it as its QObject parent. It is deleted by the QObject destructor, after the body
    // of ~ContextGatherCard(), so goAway() can still use it there.
    m_model->setParent(this);
    connect(m_model, &ContextGatherCardModel::changed, this, &ContextGatherCard::redraw);
    redraw();
}

ContextGatherCard::~ContextGatherCard()
{
    // Covers a card destroyed without having been hidden first. After a hide this does nothing, as
    // m_following is already false.
    goAway();
}

std::optional<QString> ContextGatherCard::runId() const
{
    return ContextGatherCardRules::runId(m_message.payload);
}

void ContextGatherCard::showEvent(QShowEvent *event)
{
    RedrawnCard::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored. They leave the following as it is, here and in hideEvent(), so minimising the
    // window does not end the review.
    if (event->spontaneous() || m_following)
        return;
    m_following = true;
    // Without a usable run id nothing starts: the card stays on its progress indicator.
    if (const std::optional<QString> id = runId())
        m_model->attach(*id);
}

void ContextGatherCard::hideEvent(QHideEvent *event)
{
    RedrawnCard::hideEvent(event);
    if (!event->spontaneous())
        goAway();
}

void ContextGatherCard::goAway()
{
    // Keeps the review from being finished for a card that was never shown, or twice when a hide
    // is followed by destruction. A later show sets the flag again and attaches anew.
    if (!m_following)
        return;
    m_following = false;
    m_model->finishReview();
    m_model->cancelPoll();
}

void ContextGatherCard::fill(QVBoxLayout *body)
{
    QWidget *host = skin();
    // Reset before drawing, since the buttons exist just for a run with reviewable facts and the
    // accessors answer null otherwise.
    m_forget = m_looksRight = nullptr;
    auto *content = new QWidget(host);
    content->setObjectName(QStringLiteral("gatherBody"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto *header = new QWidget(content);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(8);
    headerRow->addWidget(textLabel(SymbolGlyphs::text(u"sparkles"), SymbolGlyphs::font(13), AppColor::accent(),
                                   QStringLiteral("gatherSymbol"), header));
    headerRow->addWidget(MailCardParts::wrappedText(m_model->headline(), AppFont::geist(14, QFont::DemiBold),
                                                    AppColor::fg(), QStringLiteral("gatherHeadline"), header),
                         1);
    column->addWidget(header);

    const std::optional<GatherRun> &run = m_model->run();
    // A loaded run wins over a load failure: failedToLoad() is asked only while there is no run,
    // and with neither the card shows its progress line.
    if (run) {
        if (run->portrait)
            column->addWidget(MailCardParts::wrappedText(*run->portrait, AppFont::geist(13), AppColor::fgSoft(),
                                                         QStringLiteral("gatherPortrait"), content));
        // Null when the model has no view for the facts; the portrait, the error and the footer
        // are still drawn.
        if (QWidget *groups = m_model->factGroups(run->facts, content))
            column->addWidget(groups);
        if (const std::optional<QString> error = m_model->reviewError())
            column->addWidget(MailCardParts::wrappedText(*error, AppFont::geist(12), AppColor::dangerFg(),
                                                         QStringLiteral("gatherReviewError"), content));
        // Without a fact left to review there is nothing to confirm or forget, so the footer is
        // dropped.
        if (ContextGatherCardRules::hasReviewableFact(run->facts)) {
            auto *footer = new QWidget(content);
            footer->setObjectName(QStringLiteral("gatherFooter"));
            auto *row = new QHBoxLayout(footer);
            row->setContentsMargins(0, 0, 0, 0);
            PlainTextButton *forget = footerButton(QStringLiteral("Forget all of this"), AppFont::geist(12),
                                                   AppColor::muted(), QStringLiteral("forgetAll"), footer);
            PlainTextButton *looksRight = footerButton(QStringLiteral("Looks right"), AppFont::geist(12, QFont::Medium),
                                                       AppColor::accent(), QStringLiteral("looksRight"), footer);
            // Both buttons call the model directly. The card changes nothing itself and waits for
            // the model's changed() signal to redraw.
            connect(forget, &QAbstractButton::clicked, m_model, &ContextGatherCardModel::forgetAll);
            connect(looksRight, &QAbstractButton::clicked, m_model, &ContextGatherCardModel::finishReview);
            row->addWidget(forget);
            row->addStretch();
            row->addWidget(looksRight);
            m_forget = forget;
            m_looksRight = looksRight;
            column->addWidget(footer);
        }
    } else if (m_model->failedToLoad()) {
        column->addWidget(MailCardParts::wrappedText(QStringLiteral("This summary is no longer available."),
                                                     AppFont::geist(12), AppColor::muted(),
                                                     QStringLiteral("gatherUnavailable"), content));
    } else {
        column->addWidget(
            new LoadingLine(QStringLiteral("Reading what I learned…"), QStringLiteral("gatherProgress"), content));
    }
    body->addWidget(content);
}

} // namespace quillstead
