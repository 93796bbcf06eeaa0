// Every benchmark process starts as the application's does (src/main.cpp):
// the application's code is measured with the memory settings it runs with.
#include "platform/PictureMemory.h"

namespace {

// Before main, and so before any benchmark or picture allocates.
const bool g_appMemorySettings = picturememory::adviseHeapForLargePages();

} // namespace
