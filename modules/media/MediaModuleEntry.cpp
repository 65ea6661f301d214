// The media module: Qt Multimedia behind the program's MediaModule table.

#include "modules/media/QtAudioInput.h"
#include "modules/media/QtMediaPlayback.h"
#include "platform/Media/MediaModule.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QMediaFormat>

namespace {

using namespace quillstead;

AudioInput *audioInput()
{
    // Created without a parent, so the caller has to take ownership.
    return new QtAudioInput();
}

bool hasAudioInput()
{
    return !QMediaDevices::audioInputs().isEmpty();
}

bool decodes()
{
    // An empty list means the multimedia backend offers no container format to decode.
    return !QMediaFormat().supportedFileFormats(QMediaFormat::Decode).isEmpty();
}

MediaPlayback *playback(const QString &path, bool withPicture, QObject *parent)
{
    return new QtMediaPlayback(path, withPicture, parent);
}

} // namespace

extern "C" Q_DECL_EXPORT const quillstead::MediaModule *quillstead_media_module()
{
    // The initialisers are positional, so their order must follow the field order of MediaModule.
    static const quillstead::MediaModule module{&audioInput, &hasAudioInput, &decodes, &playback};
    return &module;
}
