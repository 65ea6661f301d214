#pragma once

class QWidget;

namespace quillstead::TabChain {

// Qt puts a widget on the window's Tab chain when it is made, at the chain's end. A control kept across
// its part's rebuilds (an editor) is reached before the controls made again around it, whatever their
// place on the screen. This puts the stop at the chain's end, after the controls made since it was.
void asIfMadeNow(QWidget &stop);

} // namespace quillstead::TabChain
