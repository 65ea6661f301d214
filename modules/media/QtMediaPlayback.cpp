/*
 * Plays one local file through a QMediaPlayer and relays the player's signals as those of
 * MediaPlayback; the controls go straight to the player.
 */
#include "modules/media/QtMediaPlayback.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

namespace quillstead {

QtMediaPlayback::QtMediaPlayback(const QString &path, bool withPicture, QObject *parent)
    : MediaPlayback(parent)
    , m_player(new QMediaPlayer(this))
{
    m_player->setAudioOutput(new QAudioOutput(m_player));
    if (withPicture) {
        auto *sink = new QVideoSink(this);
        m_player->setVideoOutput(sink);
        connect(sink, &QVideoSink::videoFrameChanged, this, &QtMediaPlayback::showFrame);
    }
    connect(m_player, &QMediaPlayer::errorOccurred, this, &MediaPlayback::failed);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::InvalidMedia)
            Q_EMIT failed();
    });
    // Each state change is passed on, so going from paused to stopped raises it too, though
    // isPlaying() is false before and after.
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &MediaPlayback::playingChanged);
    // Set last, so that the connections above already hold when loading reports an error.
    m_player->setSource(QUrl::fromLocalFile(path));
}

void QtMediaPlayback::play()
{
    m_player->play();
}

void QtMediaPlayback::pause()
{
    m_player->pause();
}

void QtMediaPlayback::stop()
{
    m_player->stop();
}

bool QtMediaPlayback::isPlaying() const
{
    return m_player->playbackState() == QMediaPlayer::PlayingState;
}

void QtMediaPlayback::showFrame(const QVideoFrame &frame)
{
    // A frame without a picture converts to a null image and is dropped.
    const QImage image = frame.toImage();
    if (!image.isNull())
        Q_EMIT frameShown(image);
}

} // namespace quillstead
