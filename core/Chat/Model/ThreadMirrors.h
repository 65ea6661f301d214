#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace quillstead::ThreadMirrors {

// A draft or card stored in the recipient's thread is shown in the thread that asked for it too: the
// threads it is mirrored into, none when it was asked for there or nowhere.
std::optional<QStringList> mirrorList(const std::optional<QString> &originatingThreadId,
                                      const QString &canonicalThreadId);

} // namespace quillstead::ThreadMirrors
