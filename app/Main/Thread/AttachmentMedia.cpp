/*
 * Draws a PDF page and a video inside an attachment block, each through an optional platform
 * module that can be absent at run time. The PDF widget takes a page view from its module, along
 * with the facts its getters return. The video widget parents a player to itself, keeps the latest
 * frame it reports and paints that. A click only asks the player to play or pause; the button
 * changes when the player reports its new state. A failure is final for the widget and is
 * signalled once.
 */
#include "app/Main/Thread/AttachmentMedia.h"

#include "platform/Media/MediaModule.h"
#include "platform/Media/MediaPlayback.h"
#include "platform/Pdf/PdfModule.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolGlyphs.h"

#include <QFrame>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillstead {

PdfPagePreview::PdfPagePreview(const QString &path, const QString &accessibleName, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("attachmentPdf"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without the PDF module the page area stays empty, as for a file that does not open.
    const PdfModule *module = PdfModule::get();
    m_view = module ? module->pageView(path, this, &m_facts) : new QWidget(this);
    m_view->setObjectName(QStringLiteral("attachmentPdfView"));
    m_view->setAccessibleName(accessibleName);
    if (auto *frame = qobject_cast<QFrame *>(m_view))
        frame->setFrameShape(QFrame::NoFrame);
    QPalette palette = m_view->palette();
    palette.setColor(QPalette::Dark, AppColor::soft());
    palette.setColor(QPalette::Window, AppColor::soft());
    m_view->setPalette(palette);
    layout->addWidget(m_view);
}

int PdfPagePreview::pageCount() const
{
    return m_facts.pageCount;
}

bool PdfPagePreview::showsOnePageAtATime() const
{
    return m_facts.onePageAtATime;
}

QWidget *PdfPagePreview::pageView() const
{
    return m_view;
}

bool VideoPreview::backendAvailable()
{
    // The static asks the module on the first call and keeps that answer for the rest of the
    // process.
    static const bool available = [] {
        const MediaModule *media = MediaModule::get();
        return media && media->decodes();
    }();
    return available;
}

VideoPreview::VideoPreview(const QString &path, QWidget *parent)
    : QWidget(parent)
    , m_play(new QToolButton(this))
{
    setObjectName(QStringLiteral("attachmentVideo"));
    m_play->setObjectName(QStringLiteral("attachmentVideoPlay"));
    m_play->setFont(SymbolGlyphs::font(26));
    m_play->setCursor(Qt::PointingHandCursor);
    m_play->setFixedSize(48, 48);
    m_play->setStyleSheet(QStringLiteral("QToolButton { color: rgba(255,255,255,235); background: rgba(0,0,0,110);"
                                         " border: none; border-radius: 24px; }"));
    refreshButton();
    if (!backendAvailable()) {
        // Queued because nobody can have connected to unplayable() while the constructor runs.
        // m_player stays null on this path.
        QMetaObject::invokeMethod(this, &VideoPreview::fail, Qt::QueuedConnection);
        return;
    }
    m_player = MediaModule::get()->playback(path, true, this);
    connect(m_player, &MediaPlayback::frameShown, this, &VideoPreview::showFrame);
    connect(m_player, &MediaPlayback::failed, this, &VideoPreview::fail);
    connect(m_player, &MediaPlayback::playingChanged, this, &VideoPreview::refreshButton);
    connect(m_play, &QToolButton::clicked, this, [this] {
        if (!m_player || m_unplayable)
            return;
        isPlaying() ? m_player->pause() : m_player->play();
    });
}

bool VideoPreview::isPlaying() const
{
    return m_player && m_player->isPlaying();
}

void VideoPreview::fail()
{
    if (m_unplayable)
        return;
    // Set before stop(), so a failure reported while the player stops returns at the check above
    // and unplayable() is not emitted twice.
    m_unplayable = true;
    if (m_player)
        m_player->stop();
    m_play->hide();
    Q_EMIT unplayable();
}

void VideoPreview::showFrame(const QImage &frame)
{
    m_frame = frame;
    update();
}

void VideoPreview::refreshButton()
{
    const bool playing = isPlaying();
    m_play->setText(SymbolGlyphs::text(playing ? u"pause.fill" : u"play.fill"));
    m_play->setAccessibleName(playing ? tr("Pause") : tr("Play"));
    m_play->setToolTip(m_play->accessibleName());
}

void VideoPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColor::sideBg());
    if (m_frame.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The whole frame is fitted and centred, with bars where the shapes differ: 1920 by 1080 in a
    // 418 by 234 widget becomes 416 by 234, starting at x = 1.
    const QSize shown = m_frame.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    painter.drawImage(target, m_frame);
}

void VideoPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The button is in no layout, so each resize has to centre it again.
    m_play->move((width() - m_play->width()) / 2, (height() - m_play->height()) / 2);
}

} // namespace quillstead
