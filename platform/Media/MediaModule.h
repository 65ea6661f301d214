#pragma once

#include <QString>

class QObject;

namespace quillstead {

class AudioInput;
class MediaPlayback;

// Qt Multimedia, in a module of its own (modules/media): its libraries and the sound server's load
// with the first microphone or media file used instead of at every start.
struct MediaModule
{
    // The microphones of this computer (the default AudioInput).
    AudioInput *(*audioInput)();
    // Whether the system lists any microphone.
    bool (*hasAudioInput)();
    // Whether any media file format can be decoded here.
    bool (*decodes)();
    // The file at path, paused, as a child of parent; withPicture also delivers its frames.
    MediaPlayback *(*playback)(const QString &path, bool withPicture, QObject *parent);

    // Null when the module is missing (logged).
    static const MediaModule *get();
};

} // namespace quillstead
