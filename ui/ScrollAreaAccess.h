#pragma once

class QAbstractScrollArea;

namespace quillstead::ScrollAreaAccess {

// A scroll area that holds a column of other controls: a Tab stop of its own would be a bare
// container to a screen reader, so it leaves the Tab order (its controls take the focus, and the keys
// they leave, Page Down and the arrows, still scroll it). When it shows, its bars are named after it
// ("Conversation scroll bar"), keeping a name given them. Idempotent.
void holdControls(QAbstractScrollArea &area);

// A scroll area whose text is read by scrolling it (a conversation of messages that take no focus)
// keeps its Tab stop for Page Down and the arrows, and reads as a document of its name (a group would
// be a bare panel to a screen reader); its bars are named as above.
void scrollsByKeys(QAbstractScrollArea &area);

} // namespace quillstead::ScrollAreaAccess
