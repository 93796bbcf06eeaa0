#pragma once
// Camera photos pass through pictures of 50-100 MB each. By default the C
// library maps every block that large afresh and hands it back on release,
// so each new picture pays for faulting in all of its memory again; placing
// twenty photos faults in gigabytes. Kept with the process instead, a freed
// picture's memory serves the next one.
#include <cstddef>

namespace picturememory {

// The freed memory the process keeps for later pictures at most.
constexpr std::size_t kKeptBytes = std::size_t(256) << 20;

// Large blocks come from the heap, and up to kKeptBytes of freed memory at
// its top stays there. Call once, first thing in main. True when the C
// library took the settings (glibc); elsewhere nothing changes.
bool reuseFreedPictureMemory();

} // namespace picturememory
