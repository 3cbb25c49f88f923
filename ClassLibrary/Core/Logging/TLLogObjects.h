// Where the framework's long-lived objects go.
#pragma once

namespace TLKR {
class TLAllocator;
}

namespace TLLG {
// The log manager's heap for log objects while logging is enabled, else the engine's
// default heap.
TLKR::TLAllocator* TLLogObjectHeap();
}  // namespace TLLG
