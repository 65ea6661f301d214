#pragma once

#include <QtGlobal>

namespace quillstead::HudTranscriptLayout {

enum class Block { listening, processing, dictation };

// Lines a measured text takes: a text up to one point taller than whole lines counts as those lines;
// at least 1, also for a height that is not a positive finite number or a line height of 0.
int measuredLines(qreal textHeight, qreal lineHeight);

// The panel's height for the visible lines of a block: the first free lines fit the base height,
// each further one adds a step (15 for processing, 16 otherwise) up to the block's limit.
qreal panelHeight(qreal base, int visibleLines, Block block);

// The block's text metrics.
qreal fontSize(Block block);
int lineHeight(Block block);
int maxVisibleLines(Block block);
// Lines a block shows for a measured count: 1 for 1 or less, else at most the block's limit.
int visibleLines(int measured, Block block);

} // namespace quillstead::HudTranscriptLayout
