#pragma once

// Names of places, programs and gestures of another desktop that a Linux person reading this build
// would look for in vain. Header-only.

#include <QRegularExpression>
#include <QString>

#include <optional>

namespace quillstead::test {

// The first such name in the text, if any.
inline std::optional<QString> macPlaceIn(const QString &text)
{
    static const QRegularExpression names(QStringLiteral(
        "System Settings|System Preferences|Privacy & Security|\\bFinder\\b|\\bDock\\b|Spotlight|in Preview|"
        "Neural Engine|menu-bar icon|~?/Library/|macOS|\\bMac\\b|\\bTap\\b"));
    const QRegularExpressionMatch match = names.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured();
}

} // namespace quillstead::test
