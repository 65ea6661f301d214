#pragma once

// The browser hand-off card's words and numbers, apart from its widgets: the eyebrow and status-line
// texts by status, when a login may be saved, the wait after a failed frame poll and the expanded
// sheet's size.

#include "core/Chat/Payloads/BrowserProposalPayloads.h"

#include <QSize>
#include <QString>

#include <optional>

namespace quillstead::BrowserHandoffCardRules {

inline const QString connectingText = QStringLiteral("Connecting to your browser\u2026");
inline const QString checkingText = QStringLiteral("Checking the page\u2026");
inline const QString handingBackText = QStringLiteral("Handing the browser back\u2026");
inline const QString handedBackText = QStringLiteral("Handed back \u2014 continuing");
inline const QString cancelledText = QStringLiteral("Cancelled");

// The frame poll gives up after this many failures in a row.
inline constexpr int maxFailedPolls = 8;
inline constexpr qint64 frameWaitMs = 3000;
// The frames' longer side, in points.
inline constexpr double framePointSize = 820;

// "needs you", "finishing…"…; "human check" without a payload.
QString statusText(const std::optional<BrowserHandoffProposalPayload> &payload);
// "live · host" or "connecting · host" while pending, else the end words; empty without a payload.
QString statusLineText(const std::optional<BrowserHandoffProposalPayload> &payload, bool live,
                       const std::optional<QString> &frameURL);
// Not saving, a user name that is not blank, any password (blanks count).
bool canSaveVault(bool saving, const QString &username, const QString &password);
// The wait after the failure numbered `count` (0 for the first): 500 ms more each time, at most 3 s.
int retryDelayMs(int count);
// The sheet's ideal size for a remote viewport; it never goes below 820 × 540.
QSize sheetIdealSize(int viewportWidth, int viewportHeight);
inline constexpr QSize sheetMinimumSize{820, 540};

} // namespace quillstead::BrowserHandoffCardRules
