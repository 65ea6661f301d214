#pragma once

#include <QImage>
#include <QObject>

namespace quillstead {

// One local file played through the media module: its sound on the default output and, when asked
// for, its picture as one image per frame. Made by MediaModule::playback.
class MediaPlayback : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;

Q_SIGNALS:
    void frameShown(const QImage &frame);
    void playingChanged();
    // The file cannot be played (a decoding error or media the backend does not read).
    void failed();
};

} // namespace quillstead
