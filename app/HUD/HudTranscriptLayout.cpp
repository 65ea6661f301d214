/*
 * Turns a measured text height into a line count and a line count into a panel height, with limits
 * per block.
 */
#include "app/HUD/HudTranscriptLayout.h"

#include <algorithm>
#include <cmath>

namespace quillstead::HudTranscriptLayout {

int measuredLines(qreal textHeight, qreal lineHeight)
{
    if (!std::isfinite(textHeight) || textHeight <= 0 || !(lineHeight > 0))
        return 1;
    // With lines of 16, a height of 33 gives 32 / 16 = 2 and 34 gives 3.
    return std::max(1, int(std::ceil((textHeight - 1) / lineHeight)));
}

qreal panelHeight(qreal base, int visibleLines, Block block)
{
    const bool processing = block == Block::processing;
    const int limit = processing ? 8 : 6;
    const int lines = visibleLines < 2 ? 1 : std::min(visibleLines, limit);
    const int freeLines = processing ? 3 : 2;
    // Processing with 10 lines: capped to 8, less 3 free, adds 5 × 15 = 75 to the base.
    const int extra = std::max(0, lines - freeLines);
    return base + extra * (processing ? 15 : 16);
}

qreal fontSize(Block block)
{
    return block == Block::processing ? 12 : 13;
}

int lineHeight(Block block)
{
    return block == Block::processing ? 15 : 16;
}

int maxVisibleLines(Block block)
{
    return block == Block::processing ? 8 : 6;
}

int visibleLines(int measured, Block block)
{
    return measured <= 1 ? 1 : std::min(measured, maxVisibleLines(block));
}

} // namespace quillstead::HudTranscriptLayout
