#pragma once

#include <QtGlobal>

class QWidget;

namespace quillstead {

// Dims a view that is still in use (a switched-off helper, a suspended provider, a failed attachment)
// without dimming its words: every widget inside `view` that shows no text (icons, pictures, marks,
// switches) is drawn at `opacity`; its texts (labels, buttons' words, line-limited texts, fields) keep
// their colours, so they still read at the contrast they were chosen for. Widgets that draw an effect
// of their own are left as they are. An opacity of 1 takes the fade off again.
void fadeChrome(QWidget &view, qreal opacity);

} // namespace quillstead
