/*
 * Paints a person's disc from values the constructor derives from the name, or leaves the whole
 * drawing to a brand mark child for the assistant. The channel badge is a child too, placed by
 * badgeRect(), which painting uses again for the ring around it. Initials and hue are pure
 * functions of the name, so the same name gets the same disc.
 */
#include "app/Main/Design/AvatarView.h"

#include "app/Main/Design/ChannelMark.h"
#include "core/Services/Coding/Graphemes.h"
#include "ui/BrandMark.h"
#include "ui/ColourContrast.h"
#include "ui/DesignTokens.h"
#include "ui/PersonSilhouette.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace quillstead {

AvatarView::AvatarView(const QString &name, std::optional<ThreadChannel> channel, qreal size, bool isAssistant,
                       QColor badgeRingColor, QWidget *parent)
    : QWidget(parent)
    , m_initials(initials(name))
    , m_initialsFont(AppFont::geist(0.36 * size, QFont::DemiBold))
    , m_hue(hue(name))
    , m_size(size)
    , m_isAssistant(isAssistant)
    , m_ring(std::move(badgeRingColor))
{
    // The badge ends at 1.1 × size and its ring reaches 1 further. For size 40 the badge ends at
    // 44 and the widget is 48 wide.
    const int side = int(std::ceil(1.2 * size));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(m_isAssistant ? ChannelColor::name(ThreadChannel::assistant) : name);
    // The assistant comes first, so a channel passed with it gets no badge.
    if (m_isAssistant) {
        new BrandMark(size, true, true, this);
    } else if (channel) {
        const QRectF rect = badgeRect(size);
        m_badge = new ChannelMark(*channel, rect.width(), this);
        m_badge->move(int(std::round(rect.x())), int(std::round(rect.y())));
    }
}

QString AvatarView::initials(const QString &name)
{
    const QStringList words = name.split(u' ', Qt::SkipEmptyParts);
    QString letters;
    // "red blue green" gives "RB". Whole graphemes are taken, so an accent or a joined emoji is
    // not cut apart.
    for (const QString &word : words.mid(0, 2))
        letters += Graphemes::left(word, 1);
    letters = letters.toUpper();
    return letters;
}

int AvatarView::hue(const QString &name)
{
    unsigned hash = 0;
    // "AB" runs 65, then 65 × 31 + 66 = 2081, which leaves 33 modulo 256; the hue is 33 + 20 = 53.
    for (const char32_t scalar : name.toUcs4())
        hash = (hash * 31 + scalar) % 256;
    return int(hash % 60) + 20;
}

QRectF AvatarView::badgeRect(qreal size)
{
    const qreal badge = 0.44 * size;
    // Bottom-right corner on the circle's, then shifted 0.1 × size right and down.
    return QRectF(size - badge + 0.1 * size, size - badge + 0.1 * size, badge, badge);
}

void AvatarView::paintEvent(QPaintEvent *)
{
    if (m_isAssistant)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0, 0, m_size, m_size);
    // QColor::fromHsvF() takes the hue as a fraction of the circle, not in degrees.
    const float degrees = float(m_hue) / 360.0f;
    // The warm hues are too light for white initials: darkened as far as the initials need to read (AA).
    const auto [from, to] = darkenedAgainst(
        Qt::white, {QColor::fromHsvF(degrees, 0.4f, 0.8f), QColor::fromHsvF(degrees, 0.55f, 0.55f)}, 4.5);
    QLinearGradient gradient(circle.topLeft(), circle.bottomRight());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(circle);
    if (m_initials.isEmpty()) {
        paintPersonSilhouette(painter, circle, Qt::white);
    } else {
        painter.setPen(Qt::white);
        painter.setFont(m_initialsFont);
        painter.drawText(circle, Qt::AlignCenter, m_initials);
    }
    if (m_badge) {
        // The ring in the ground's colour makes the badge stand cut out from the circle.
        painter.setBrush(Qt::NoBrush);
        // Children paint after their parent, so the badge lands on top of this ring.
        painter.setPen(QPen(m_ring, 2));
        painter.drawEllipse(badgeRect(m_size));
    }
}

} // namespace quillstead
