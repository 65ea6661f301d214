/*
 * Shows a finished delivery as a capsule of a badge and one line of text. The text is worked out
 * by a static function from the message, a locale and a time zone; setMessage calls it with the
 * system's zone and the default locale, at construction and at each change. The capsule's ground
 * and outline are painted by the widget itself, beneath its children.
 */
#include "app/Main/Thread/Cards/SentPill.h"

#include "app/Main/Thread/Cards/CardStatusRows.h"

#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "core/Chat/Presentation/MailCardRules.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace quillstead {

namespace {

// The check mark in its disc, painted at a fixed 16 by 16 so that the text beside it cannot
// stretch it.
class SentBadge final : public QWidget
{
public:
    explicit SentBadge(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("sentBadge"));
        setFixedSize(16, 16);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColor::badgeSentFg());
        painter.drawEllipse(rect());
        SymbolGlyphs::draw(painter, QRectF(rect()), u"checkmark", 9, Qt::white);
    }
};

} // namespace

SentPill::SentPill(const ChatMessage &message, QWidget *parent)
    : MessageCard(MessageKind::sent, parent)
{
    setObjectName(QStringLiteral("sentPill"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);
    row->addWidget(new SentBadge(this));
    m_label = textLabel(QString(), AppFont::geist(12), AppColor::badgeSentFg(), QStringLiteral("sentLabel"), this);
    row->addWidget(m_label);
    // Maximum makes the size hint the greatest width, so the capsule hugs its text instead of
    // filling the column.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Comes last because it writes into m_label. The session is not read, so an empty one does.
    setMessage(message, {});
}

// A missing payload and one that cannot be decoded both give the short text, so the capsule is
// never blank.
QString SentPill::label(const ChatMessage &message, const QLocale &locale, const QTimeZone &zone)
{
    if (!message.payload)
        return QStringLiteral("Delivered");
    const std::optional<SentPayload> sent = ProposalPayloadKinds::decodeAs<SentPayload>(*message.payload);
    if (!sent)
        return QStringLiteral("Delivered");
    return QStringLiteral("Delivered to ") + sent->recipient + QStringLiteral(" · ") + ChannelColor::name(sent->channel)
        + QStringLiteral(" · ") + MailCardRules::clockTime(sent->sentAt, locale, zone);
}

QString SentPill::text() const
{
    return m_label->text();
}

void SentPill::setMessage(const ChatMessage &message, const ChatSession &)
{
    m_label->setText(label(message, QLocale(), QTimeZone::systemTimeZone()));
    // What became of a send: the keyboard can stop on it and a screen reader reads it.
    CardStatusRow::markOutcome(this, m_label->text());
    // A new recipient or time changes the text's width, so the parent layout has to ask for the
    // size again.
    updateGeometry();
}

QSize SentPill::sizeHint() const
{
    return layout()->sizeHint();
}

void SentPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moved in by half a pixel so that the outline of width 1 falls on whole pixels and is not cut
    // at the edge. A capsule 28 high gives a shape 27 high and a radius of 13.5, which makes the
    // ends half circles.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = shape.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColor::badgeSentBg());
    painter.drawRoundedRect(shape, radius, radius);
    QColor stroke = AppColor::badgeSentFg();
    stroke.setAlphaF(0.2);
    painter.setPen(QPen(stroke, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(shape, radius, radius);
}

} // namespace quillstead
