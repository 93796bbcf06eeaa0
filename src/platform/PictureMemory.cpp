#include "platform/PictureMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace picturememory {

bool reuseFreedPictureMemory()
{
#if defined(__GLIBC__)
    // No fresh mappings: a mapped block goes back to the system when freed.
    // glibc still maps when the heap cannot grow.
    const bool heap = mallopt(M_MMAP_MAX, 0) == 1;
    const bool kept = mallopt(M_TRIM_THRESHOLD, int(kKeptBytes)) == 1;
    return heap && kept;
#else
    return false;
#endif
}

} // namespace picturememory
