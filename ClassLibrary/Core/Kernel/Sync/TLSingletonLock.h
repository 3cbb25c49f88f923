// The process-wide singleton lock: every lazily built singleton of the engine and the
// game is built under it. Made on the first call; an exit handler destroys it, and a
// call after that makes it again.
#pragma once

#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex>& TLGetSingletonLock();
