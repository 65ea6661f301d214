#pragma once

#include <QString>
#include <QStringView>

namespace quillstead {

// Every surrogate without its other half (a "\ud83d" escape in a streamed JSON chunk, a string cut
// between the two halves) made U+FFFD. QRegularExpression matches nothing at all in a subject that
// holds one, so reply and mail text go through this before any pattern runs over them. The length
// stays, so UTF-16 offsets into the original hold for the result.
namespace Utf16 {

// The offset of the first lone surrogate, or -1.
qsizetype firstLoneSurrogate(QStringView text);
// The text itself (shared, not copied) when it holds no lone surrogate.
QString replacingLoneSurrogates(const QString &text);
void replaceLoneSurrogates(QString &text);

} // namespace Utf16

} // namespace quillstead
