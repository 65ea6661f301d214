#pragma once

#include "platform/Input/SyntheticKeys.h"

#include <QStringList>

namespace quillstead::test {

// A pasteboard the test can look at without a clipboard owner on the display.
class RecordingPasteboard final : public Pasteboard
{
public:
    void setText(const QString &text) override { written.append(text); }
    QString text() const override { return written.isEmpty() ? QString() : written.last(); }
    void setPrimaryText(const QString &text) override { primaryWritten.append(text); }
    int reads() const override { return readCount; }
    QStringList written;
    QStringList primaryWritten;
    int readCount = 0;
};

} // namespace quillstead::test
