// The physics support layer's start-up state (process-wide, never torn down).
#pragma once

namespace QVHKPlus {

// Creates the state on first use, sets it when it is 0 and answers true.
bool Startup();
// Whether the state is set; changes nothing.
bool IsStarted();

}  // namespace QVHKPlus
