#include "platform/Audio/AudioInput.h"
#include "platform/Media/MediaModule.h"

#include <gtest/gtest.h>

using namespace quillstead;

// The default input is the media module's, opened on its first call. Whatever the machine has (often nothing at all on a build
// server), asking for a device that is not there gives no session rather than a crash, and the default
// is one of the listed devices.
TEST(QtAudioInput, AnAbsentDeviceGivesNoSessionAndTheDefaultIsListed)
{
    ASSERT_NE(MediaModule::get(), nullptr) << "the build's media module";
    const std::unique_ptr<AudioInput> direct(MediaModule::get()->audioInput());
    EXPECT_STREQ(direct->metaObject()->className(), "quillstead::QtAudioInput");
    EXPECT_EQ(qobject_cast<AudioInput *>(direct.get()), direct.get()) << "one meta-object on both sides";
    EXPECT_EQ(direct->inputDevices(), AudioInput::create()->inputDevices());

    const std::unique_ptr<AudioInput> made = AudioInput::create();
    AudioInput &input = *made;
    EXPECT_EQ(input.prepare(QByteArrayLiteral("no-such-microphone")), nullptr);
    const auto defaultId = input.defaultInputId();
    if (!defaultId) {
        EXPECT_EQ(input.prepare(QByteArray()), nullptr);
        return;
    }
    bool listed = false;
    for (const AudioInputDevice &device : input.inputDevices())
        listed = listed || device.id == *defaultId;
    EXPECT_TRUE(listed);
    const auto session = input.prepare(QByteArray());
    ASSERT_TRUE(session);
    EXPECT_TRUE(session->deviceId().isEmpty()) << "the default session follows the system default";
    EXPECT_FALSE(session->isRunning());
}
