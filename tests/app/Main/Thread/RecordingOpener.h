#pragma once

#include "app/Services/Desktop/ExternalOpener.h"

#include <QList>

namespace quillstead::test {

// Records what would have been opened in a default application.
struct RecordingOpener : ExternalOpener
{
    QList<QUrl> opened;
    bool open(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }
};

} // namespace quillstead::test
