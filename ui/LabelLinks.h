#pragma once

class QLabel;

namespace quillstead::LabelLinks {

// A label's links as stops of their own on the Tab chain, each a link named by its words that Space or
// Return opens as a click does (the label's linkActivated, or the desktop's handler when the label opens
// links itself). Qt's own keyboard links are stops of the label: a screen reader hears the whole sentence at
// each and cannot tell which link it is on. The stops lie over their words and draw nothing: the focus ring
// shows which is focused. They follow the label's text and width.
void expose(QLabel &label);

} // namespace quillstead::LabelLinks
