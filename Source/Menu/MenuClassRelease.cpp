/*
 * Keeps one observer and passes it the name of each released menu class; without one, notices are
 * dropped.
 */
#include "Source/Menu/MenuClassTable.h"

namespace NS_ZARN {

namespace {
void (*g_releaseObserver)(const char* name) = nullptr;
}  // namespace

void SetMenuClassReleaseObserver(void (*observer)(const char* name)) { g_releaseObserver = observer; }

void NotifyMenuClassReleased(const char* name) {
  if (g_releaseObserver) g_releaseObserver(name);
}

}  // namespace NS_ZARN
