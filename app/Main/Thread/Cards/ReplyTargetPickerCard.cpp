/*
 * Draws the candidates of a reply as clickable rows, a page at a time, with a button to choose
 * none of them. Each redraw builds the rows afresh from the message's payload; only the number of
 * added pages is kept from one to the next. A click changes nothing in the card itself: it passes
 * the message's id, and for a pick the candidate's index, to the card actions. Rows and the
 * dismissing button are enabled only while the question is pending and there are actions to call.
 */
#include "app/Main/Thread/Cards/ReplyTargetPickerCard.h"

#include "app/Main/Design/CardFrame.h"
#include "app/Main/Design/PlainTextButton.h"
#include "app/Main/Thread/Cards/CardOverflow.h"
#include "core/Actions/ActionTags/TagDates.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "core/Chat/Presentation/CardDisplayLimits.h"
#include "core/Chat/Presentation/MailCardRules.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Coding/DateTexts.h"
#include "ui/DesignTokens.h"
#include "ui/LineLimitedText.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quillstead {

namespace {

// A candidate: the whole rounded row takes the click; its texts are children laid out inside.
class CandidateRow final : public QAbstractButton
{
public:
    CandidateRow(bool picked, QWidget *parent)
        : QAbstractButton(parent)
        , m_picked(picked)
    {
        setObjectName(QStringLiteral("candidateRow"));
        setCursor(Qt::PointingHandCursor);
    }

    // The row has no text of its own to measure, so its size comes from the layout put inside it
    // later; before that the size is invalid, which Qt reads as no preference.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    // Wrapped texts get taller as the row gets narrower. Passing this on lets the layout around
    // the row give it enough height; -1 is Qt's answer for no such dependence.
    int heightForWidth(int width) const override { return layout() ? layout()->totalHeightForWidth(width) : -1; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // After a pick every row is disabled: the others fade and the picked one stays at full
        // strength.
        painter.setOpacity(isEnabled() || m_picked ? 1.0 : 0.6);
        painter.setBrush(Qt::white);
        painter.setPen(QPen(m_picked ? CardHue::task() : AppColor::hairlineStrong(), 1));
        // The pen is 1 wide and centred on the outline, so half a unit of inset keeps it whole: in
        // a row 200 wide the outline runs from 0.5 to 199.5 and the stroke from 0 to 200.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
    }

private:
    bool m_picked;
};

class ChannelGlyph final : public QWidget
{
public:
    ChannelGlyph(ReplyTargetPickerPayload::Channel channel, QWidget *parent)
        : QWidget(parent)
        , m_channel(channel)
    {
        setObjectName(channel == ReplyTargetPickerPayload::Channel::slack ? QStringLiteral("slackGlyph")
                                                                          : QStringLiteral("gmailGlyph"));
        setFixedSize(22, 22);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const bool slack = m_channel == ReplyTargetPickerPayload::Channel::slack;
        const QColor hue = slack ? CardHue::slack() : CardHue::email();
        // The disc is the glyph's own hue at 15% opacity, so both follow the channel from one
        // colour.
        QColor ground = hue;
        ground.setAlphaF(0.15);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ground);
        painter.drawEllipse(rect());
        SymbolGlyphs::draw(painter, QRectF(rect()), slack ? u"message" : u"envelope", 10, hue);
    }

private:
    ReplyTargetPickerPayload::Channel m_channel;
};

} // namespace

ReplyTargetPickerCard::ReplyTargetPickerCard(const ChatMessage &message, CardActions *actions, QWidget *parent)
    : RedrawnCard(MessageKind::replyTargetPicker, message, CardHue::task(), actions, parent)
{
    setObjectName(QStringLiteral("replyTargetPickerCard"));
    redraw();
}

std::optional<QString> ReplyTargetPickerCard::relativeTime(const std::optional<QString> &iso, const QDateTime &now,
                                                           const QLocale &locale, const QTimeZone &zone)
{
    // A missing time and one that does not parse give the same result, and the row then has no
    // time line.
    if (!iso)
        return std::nullopt;
    const std::optional<QDateTime> at = TagDates::parseIso8601WithOffset(*iso);
    if (!at)
        return std::nullopt;
    return DateTexts::relativeShort(*at, now, locale, zone);
}

std::optional<ReplyTargetPickerPayload> ReplyTargetPickerCard::payload() const
{
    return payloadAs<ReplyTargetPickerPayload>();
}

QList<QAbstractButton *> ReplyTargetPickerCard::rows() const
{
    QList<QAbstractButton *> out;
    // CandidateRow has no Q_OBJECT, so findChildren can't look for that type; the rows are found
    // by the object name set in its constructor. Both places must use the same name, or this list
    // comes out empty.
    for (QAbstractButton *button : skin()->findChildren<QAbstractButton *>(QStringLiteral("candidateRow")))
        out.append(button);
    return out;
}

void ReplyTargetPickerCard::fill(QVBoxLayout *body)
{
    using Status = ReplyTargetPickerPayload::PickerStatus;
    QWidget *host = skin();
    const std::optional<ReplyTargetPickerPayload> picker = payload();
    const std::optional<Status> status = picker ? std::optional(picker->status) : std::nullopt;
    // False without a payload as well, since an empty status equals no value.
    const bool pending = status == Status::pending;

    body->addWidget(new CardEyebrow({QStringLiteral("questionmark.circle"), QStringLiteral("Which thread?"),
                                     MailCardRules::pickerStatusWord(status), CardHue::task(), !pending, std::nullopt},
                                    host));
    // Cleared before the early return, so noneButton() does not hand out the button of an earlier
    // drawing.
    m_none = nullptr;
    if (!picker)
        return;

    // Read once, so the ages in all rows are measured from the same moment.
    const QDateTime now = Clock::shared().now();
    const QLocale locale;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // The picked row stays in sight, also on a card made anew after a pick past the first page.
    if (picker->pickedIndex && *picker->pickedIndex >= 0 && *picker->pickedIndex < picker->candidates.size())
        m_pagesAdded = std::max(m_pagesAdded, int(*picker->pickedIndex / CardDisplayLimits::browseRowsPerPage));
    // By now the page count reaches the picked row: with 5 rows a page, say, index 7 gives 7 / 5 =
    // 1 added page. Taking the larger of the two keeps further pages the user has opened, and an
    // index outside the list is ignored.
    const qsizetype shown
        = CardDisplayLimits::shownRows(picker->candidates.size(), m_pagesAdded, CardDisplayLimits::browseRowsPerPage);
    for (qsizetype index = 0; index < shown; ++index) {
        const ReplyTargetPickerPayload::Candidate &candidate = picker->candidates.at(index);
        // Without a pick the optional is empty and equals no index, so no row is marked.
        const bool picked = picker->pickedIndex == index;
        auto *row = new CandidateRow(picked, host);
        row->setEnabled(pending && actions());
        // The visible texts are child widgets, so the button itself needs a name that a screen
        // reader can speak.
        row->setAccessibleName(candidate.contactDisplay + QStringLiteral(", ") + candidate.subjectOrPreview);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(10, 10, 10, 10);
        line->setSpacing(10);
        line->addWidget(new ChannelGlyph(candidate.channel, row), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        // The contact is never cut; the preview stops at two lines.
        QLabel *contact = textLabel(candidate.contactDisplay, AppFont::geist(12.5, QFont::Medium), AppColor::fg(),
                                    QStringLiteral("contactDisplay"), row);
        contact->setWordWrap(true);
        texts->addWidget(contact);
        auto *preview = new LineLimitedText(row);
        preview->setObjectName(QStringLiteral("subjectOrPreview"));
        preview->setTextFont(AppFont::geist(12));
        preview->setColour(AppColor::fgSoft());
        preview->setMaximumLines(2);
        preview->setText(candidate.subjectOrPreview);
        texts->addWidget(preview);
        // Taken as optional, so an unknown time leaves out the line and not the candidate.
        if (const std::optional<QString> when = relativeTime(candidate.lastMessageAtIso, now, locale, zone))
            texts->addWidget(
                textLabel(*when, AppFont::geistMono(10), AppColor::muted2(), QStringLiteral("lastMessageAt"), row));
        line->addLayout(texts, 1);
        if (picked)
            line->addWidget(textLabel(SymbolGlyphs::text(u"checkmark.circle.fill"), SymbolGlyphs::font(13),
                                      AppColor::good(), QStringLiteral("pickedMark"), row),
                            0, Qt::AlignTop);
        // Presses on the texts and the glyph must fall through to the row, which is the button.
        // This has to follow the last child added, the picked mark included; one added later would
        // swallow clicks on its area.
        for (QWidget *child : row->findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The index is captured by value and counts in payload order, the order the action
        // receives. The actions are tested again because the click comes long after the row was
        // built.
        connect(row, &QAbstractButton::clicked, this, [this, index] {
            if (actions())
                actions()->pickReplyTarget(m_message.id, index);
        });
        body->addWidget(row);
    }
    if (shown < picker->candidates.size()) {
        PlainTextButton *more = CardOverflow::moreRowsButton(picker->candidates.size() - shown, AppColor::accent(),
                                                             host, CardDisplayLimits::browseRowsPerPage);
        // Queued: the redraw deletes the button that was pressed.
        connect(
            more, &QAbstractButton::clicked, this,
            [this] {
                // Held in the card and not in the rows, so the redraw that follows builds all
                // earlier pages plus one more.
                ++m_pagesAdded;
                redraw();
            },
            Qt::QueuedConnection);
        body->addWidget(more, 0, Qt::AlignLeft);
    }

    if (pending) {
        auto *none = new PlainTextButton(
            QStringLiteral("None of these"),
            {AppFont::geist(12), AppColor::muted(), std::nullopt, std::nullopt, {}, std::nullopt, false, QString(), 12},
            nullptr);
        none->setObjectName(QStringLiteral("noneOfThese"));
        none->setEnabled(actions() != nullptr);
        // Choosing none rejects the whole proposal; no index is sent.
        connect(none, &QAbstractButton::clicked, this, [this] {
            if (actions())
                actions()->rejectProposal(m_message.id);
        });
        m_none = none;
        // The stretch before the button pushes it to the right edge. The button is created without
        // a parent and this row becomes its owner.
        auto *row = new QWidget(host);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addStretch();
        none->setParent(row);
        line->addWidget(none);
        body->addWidget(row);
    }
}

} // namespace quillstead
