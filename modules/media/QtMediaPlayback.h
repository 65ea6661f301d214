#pragma once

#include "platform/Media/MediaPlayback.h"

class QMediaPlayer;
class QVideoFrame;

namespace quillstead {

// A QMediaPlayer with an audio output and, for a picture, a video sink whose frames go out as images.
class QtMediaPlayback final : public MediaPlayback
{
    Q_OBJECT
public:
    QtMediaPlayback(const QString &path, bool withPicture, QObject *parent);
    void play() override;
    void pause() override;
    void stop() override;
    bool isPlaying() const override;

private:
    void showFrame(const QVideoFrame &frame);

    QMediaPlayer *m_player; // parent: this
};

} // namespace quillstead
