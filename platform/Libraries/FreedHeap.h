#pragma once

namespace quillstead::FreedHeap {

// Hands the pages of the heap that are free back to the kernel. The allocator keeps freed memory for
// reuse, and once a large buffer has been freed it serves buffers of that size from the heap instead of
// mapping them apart: pictures taken for a moment (a cross-fade's) then stay resident for the life of the
// process. Costs about a millisecond; call it after such a burst, not per frame.
void release();

} // namespace quillstead::FreedHeap
