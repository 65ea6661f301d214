#include "app/Main/Catchup/CatchupDoneCard.h"

#include "app/Main/Catchup/CatchupIcons.h"
#include "app/Main/Design/BrandGlyphs.h"
#include "core/Chat/Catchup/CatchupDiscuss.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolGlyphs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <utility>

namespace quillstead {

namespace {

// The round badge behind the check or the cross.
class StatusBadge final : public QWidget
{
public:
    StatusBadge(bool sent, QWidget *parent)
        : QWidget(parent)
        , m_sent(sent)
    {
        setObjectName(QStringLiteral("catchupDoneBadge"));
        setFixedSize(26, 26);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        QWidget *icon = sent ? static_cast<QWidget *>(CatchupIcons::check(11, AppColor::badgeSentFg(), this))
                             : static_cast<QWidget *>(CatchupIcons::skip(10, AppColor::muted(), this));
        row->addWidget(icon, 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_sent ? AppColor::badgeSentBg() : AppColor::softer());
        painter.drawEllipse(QRectF(rect()));
    }

private:
    bool m_sent;
};

} // namespace

CatchupDoneCard::CatchupDoneCard(QString messageId, const CatchupDraftPayload &payload, std::function<void()> onUndo,
                                 QWidget *parent)
    : QFrame(parent)
    , m_messageId(std::move(messageId))
    , m_sent(payload.userState == QLatin1String("sent"))
{
    setObjectName(QStringLiteral("catchupDoneCard"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    row->addWidget(new StatusBadge(m_sent, this));

    auto *texts = new QHBoxLayout;
    texts->setSpacing(4);
    m_title = new QLabel(m_sent ? QStringLiteral("Sent to ") + payload.sender : QStringLiteral("Skipped"), this);
    m_title->setObjectName(QStringLiteral("catchupDoneTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(AppFont::geist(12, QFont::DemiBold));
    m_title->setStyleSheet(QStringLiteral("color: %1").arg(AppColor::fg().name()));
    m_detail = new QLabel(m_sent ? QStringLiteral("· ") + CatchupDiscuss::channelLabel(payload.channel)
                                 : QStringLiteral("· ") + payload.sender + QStringLiteral(" · left for later"),
                          this);
    m_detail->setObjectName(QStringLiteral("catchupDoneDetail"));
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setFont(AppFont::geist(12));
    m_detail->setStyleSheet(QStringLiteral("color: %1").arg(AppColor::muted().name()));
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    row->addLayout(texts);
    row->addStretch(1);

    if (!m_sent) {
        m_undo = new QPushButton(QStringLiteral("Undo"), this); // parent: this
        m_undo->setObjectName(QStringLiteral("catchupDoneUndo"));
        m_undo->setAccessibleName(QStringLiteral("Undo skip of ") + payload.sender);
        m_undo->setIcon(SymbolGlyphs::icon(u"arrow.clockwise", 10, AppColor::muted()));
        m_undo->setFont(AppFont::geist(11, QFont::DemiBold));
        m_undo->setCursor(Qt::PointingHandCursor);
        // The grey pill of the catch-up cards' own secondary actions.
        m_undo->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none;"
                                             " border-radius: 11px; padding: 4px 10px; }")
                                  .arg(AppColor::muted().name(), AppColor::softer().name()));
        connect(m_undo, &QPushButton::clicked, this, [onUndo = std::move(onUndo)] {
            if (onUndo)
                onUndo();
        });
        row->addWidget(m_undo);
    }
}

void CatchupDoneCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor ground = AppColor::soft();
    ground.setAlphaF(0.5);
    painter.setBrush(ground);
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
}

} // namespace quillstead
