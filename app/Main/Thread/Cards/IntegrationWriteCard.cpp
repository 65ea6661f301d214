#include "app/Main/Thread/Cards/IntegrationWriteCard.h"

#include "app/Main/Design/PlainTextButton.h"
#include "app/Main/Thread/Cards/CardOverflow.h"
#include "app/Main/Thread/Cards/CardStatusRows.h"
#include "app/Main/Thread/MessageBodyDispatch.h"
#include "core/Actions/ActionTags/IntegrationWriteFacts.h"
#include "core/Actions/Plugins/IntegrationCardTexts.h"
#include "core/Actions/Policy/OrgPolicy.h"
#include "core/Chat/Presentation/CardDisplayLimits.h"
#include "ui/DesignTokens.h"
#include "ui/Ground.h"
#include "ui/LineLimitedText.h"
#include "ui/RoleAccessible.h"
#include "ui/ScrollAreaAccess.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace quillstead {

namespace {

LineLimitedText *limitedText(const QString &text, const QFont &font, const QColor &colour, int lines,
                             const QString &objectName, QWidget *parent)
{
    auto *view = new LineLimitedText(parent); // parent: the caller's
    view->setObjectName(objectName);
    view->setTextFont(font);
    view->setColour(colour);
    view->setMaximumLines(lines);
    view->setText(text);
    return view;
}

// The pretty-printed body in a soft box as tall as its text wrapped at the box's width, up to 180
// points; past that it scrolls down, never sideways.
class RequestBox final : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const QWidget *text = widget();
        return text ? std::min(maximumBoxHeight, text->heightForWidth(width)) : 0;
    }
    QSize sizeHint() const override
    {
        const int width = QScrollArea::sizeHint().width();
        return {width, heightForWidth(width)};
    }
    QSize minimumSizeHint() const override { return {0, 0}; }

    static constexpr int maximumBoxHeight = 180;
};

QWidget *requestBody(const QString &text, QWidget *parent)
{
    auto *scroll = new RequestBox(parent); // parent: the caller's
    scroll->setObjectName(QStringLiteral("requestBody"));
    scroll->setAccessibleName(QStringLiteral("Full request"));
    ScrollAreaAccess::scrollsByKeys(*scroll);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    scroll->setSizePolicy(policy);
    scroll->setMaximumHeight(RequestBox::maximumBoxHeight);
    QLabel *label = MailCardParts::selectableText(text, AppFont::geistMono(10), AppColor::fgSoft(),
                                                  QStringLiteral("requestText"), nullptr);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setContentsMargins(8, 8, 8, 8);
    setGround(label, AppColor::soft());
    scroll->setWidget(label);
    return scroll;
}

// The method and path, `inset` in from the parent's edge; the path wraps anywhere and is never cut.
QWidget *requestLine(const IntegrationWritePayload &write, int inset, QWidget *parent)
{
    auto *request = new QWidget(parent); // parent: the caller's
    request->setObjectName(QStringLiteral("requestLine"));
    auto *requestRow = new QHBoxLayout(request);
    requestRow->setContentsMargins(inset, 0, 0, 0);
    requestRow->setSpacing(6);
    requestRow->addWidget(MailCardParts::wrappedText(write.method, AppFont::geistMono(10), CardHue::integration(),
                                                     QStringLiteral("requestMethod"), request),
                          0, Qt::AlignTop);
    requestRow->addWidget(
        limitedText(write.path, AppFont::geistMono(11), AppColor::muted(), 0, QStringLiteral("requestPath"), request),
        1);
    return request;
}

} // namespace

IntegrationWriteCard::IntegrationWriteCard(const ChatMessage &message, CardActions *actions, QWidget *parent)
    : OneStepProposalCard(MessageKind::integrationWrite, message, CardHue::integration(), actions,
                          "IntegrationWriteCard.approve", parent, CardSkin::Kind::b)
{
    setObjectName(QStringLiteral("integrationWriteCard"));
    redraw();
}

std::optional<IntegrationWritePayload> IntegrationWriteCard::payload() const
{
    return payloadAs<IntegrationWritePayload>();
}

QWidget *IntegrationWriteCard::requestFacts(const IntegrationWritePayload &write, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("requestFacts"));
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(12, 0, 0, 0);
    column->setSpacing(4);
    const bool summarised = !write.summary.trimmed().isEmpty();
    const QList<IntegrationWriteFacts::Fact> facts = summarised
        ? QList<IntegrationWriteFacts::Fact>()
        : IntegrationWriteFacts::facts(write.bodyJson, IntegrationWriteFacts::maxFacts);
    if (!facts.isEmpty()) {
        auto *rows = new QWidget(holder);
        rows->setObjectName(QStringLiteral("factRows"));
        auto *factColumn = new QVBoxLayout(rows);
        factColumn->setContentsMargins(0, 0, 0, 0);
        factColumn->setSpacing(3);
        for (const IntegrationWriteFacts::Fact &fact : facts) {
            auto *row = new QWidget(rows);
            row->setObjectName(QStringLiteral("factRow"));
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(6);
            line->addWidget(MailCardParts::wrappedText(fact.label, AppFont::geistMono(10.5), AppColor::muted(),
                                                       QStringLiteral("factLabel"), row),
                            0, Qt::AlignTop);
            line->addWidget(limitedText(fact.value, AppFont::geistMono(10.5), AppColor::fgSoft(), 1,
                                        QStringLiteral("factValue"), row),
                            1);
            factColumn->addWidget(row);
        }
        column->addWidget(rows);
    }
    const std::optional<QString> pretty = IntegrationWriteFacts::prettyBody(write.bodyJson);
    if (pretty || summarised) {
        auto *toggle = new PlainTextButton(
            m_showRequest ? QStringLiteral("Hide full request") : QStringLiteral("Show full request"),
            {AppFont::geist(11),
             AppColor::muted(),
             {},
             {},
             {},
             {},
             false,
             m_showRequest ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
             8},
            holder);
        toggle->setObjectName(QStringLiteral("requestToggle"));
        RoleAccessible::readAsDisclosure(*toggle, m_showRequest);
        toggle->setAccessibleName(m_showRequest ? QStringLiteral("Hide full request")
                                                : QStringLiteral("Show full request"));
        connect(toggle, &QAbstractButton::clicked, this, [this] {
            m_showRequest = !m_showRequest;
            redraw();
        });
        m_toggle = toggle;
        column->addWidget(toggle, 0, Qt::AlignLeft);
        if (m_showRequest && summarised)
            column->addWidget(requestLine(write, 0, holder)); // the holder is inset already
        if (m_showRequest && pretty) {
            // A hostile body of megabytes takes seconds to lay out: the box shows a bounded head.
            const CardDisplayLimits::BodyHead head = CardDisplayLimits::bodyHead(*pretty);
            m_request = requestBody(head.shown, holder);
            column->addWidget(m_request);
            if (head.omitted > 0)
                column->addWidget(CardOverflow::omittedCaption(head.omitted, holder));
        }
    }
    if (facts.isEmpty() && !pretty && !summarised) {
        delete holder;
        return nullptr;
    }
    return holder;
}

void IntegrationWriteCard::fill(QVBoxLayout *body)
{
    QWidget *host = skin();
    m_approve = m_reject = m_retry = nullptr;
    m_toggle = nullptr;
    m_request = nullptr;
    const std::optional<IntegrationWritePayload> write = payload();
    const std::optional<ProposalStatus> status = write ? std::optional(write->status) : std::nullopt;
    const bool rejected = status == ProposalStatus::rejected;
    skin()->setRejected(rejected);
    body->addWidget(
        new CardBandHeader({QString::fromLatin1(MessageBodyDispatch::lookOf(MessageKind::integrationWrite).icon),
                            IntegrationWriteCardRules::headerLabel(write), IntegrationWriteCardRules::statusText(write),
                            CardHue::integration(), status == ProposalStatus::applied || rejected, std::nullopt},
                           host));
    if (!write)
        return;

    auto *content = new QWidget(host);
    content->setObjectName(QStringLiteral("writeBody"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(15, 15, 15, 15);
    column->setSpacing(10);
    QFont summaryFont = AppFont::geist(13.5);
    summaryFont.setStrikeOut(rejected);
    QColor bar = CardHue::integration();
    bar.setAlphaF(0.35);
    column->addWidget(MailCardParts::barred(MailCardParts::selectableText(write->summary, summaryFont,
                                                                          rejected ? AppColor::muted() : AppColor::fg(),
                                                                          QStringLiteral("writeSummary"), nullptr),
                                            bar, 10, content));

    // A summary says what the write does; the request it sends waits behind the toggle.
    if (write->summary.trimmed().isEmpty())
        column->addWidget(requestLine(*write, 12, content));
    if (QWidget *facts = requestFacts(*write, content))
        column->addWidget(facts);
    if (write->errorMessage)
        column->addWidget(CardStatusRow::failed(*write->errorMessage, content));
    if (QWidget *row = CardStatusRow::forStatus(
            write->status,
            CardStatusRow::endRows(QStringLiteral("Running\u2026"), IntegrationWriteCardRules::appliedText()), content))
        column->addWidget(row);
    body->addWidget(content);
    if (write->status != ProposalStatus::pending && write->status != ProposalStatus::failed)
        return;

    CardFooterWell *footer = CardFooterWell::buttonRow(host);
    QWidget *row = footer->content();
    if (OrgPolicyCopy::isBlockedMessage(write->errorMessage) && write->status == ProposalStatus::failed) {
        // The organisation refused it; running it again would be refused again.
        m_reject = makeRejectButton(QStringLiteral("Discard"), row);
        footer->add(m_reject);
    } else if (write->status == ProposalStatus::pending) {
        m_approve = new CardButton(CardButton::Look::primary, QStringLiteral("Approve"),
                                   CardButton::Symbol{QStringLiteral("checkmark"), 12, 6}, row);
        m_approve->setObjectName(QStringLiteral("approveButton"));
        m_approve->setEnabled(canStartApproval());
        connect(m_approve, &QAbstractButton::clicked, this, &OneStepProposalCard::approve);
        footer->add(m_approve);
        m_reject = makeRejectButton(QStringLiteral("Discard"), row);
        footer->add(m_reject);
    } else {
        m_retry = new CardButton(CardButton::Look::primary, CardStatusRow::retryText(write->answerLost.value_or(false)),
                                 std::nullopt, row);
        m_retry->setObjectName(QStringLiteral("retryButton"));
        m_retry->setEnabled(canStartApproval());
        connect(m_retry, &QAbstractButton::clicked, this, &OneStepProposalCard::approve);
        footer->add(m_retry);
    }
    body->addWidget(footer);
}

} // namespace quillstead
