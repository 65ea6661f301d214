#pragma once

#include "platform/Desktop/XEmbedTrayWatch.h"

namespace quillstead::test {

// The X server's tray as a test plays it: there or not, as the test says.
class FakeXEmbedTray : public XEmbedTrayWatch
{
public:
    explicit FakeXEmbedTray(bool present = false) { setPresent(present); }
    using XEmbedTrayWatch::setPresent;
};

} // namespace quillstead::test
