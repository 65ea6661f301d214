#include "platform/Audio/QtAudioInput.h"

#include <gtest/gtest.h>

using namespace quillstead;

// Whatever the machine has (often nothing at all on a build server), asking for a device that is not
// there gives no session rather than a crash, and the default is one of the listed devices.
TEST(QtAudioInput, AnAbsentDeviceGivesNoSessionAndTheDefaultIsListed)
{
    QtAudioInput input;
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
