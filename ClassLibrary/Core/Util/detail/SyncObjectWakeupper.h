// Makes a process-wide lock exist before the program entry, while only one thread
// runs: each unit that declares a wake-upper calls the lock's accessor from a static
// initialiser and panics when the lock could not be created.
#pragma once

#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLUT::detail {

template <auto Accessor>
class SyncObjectWakeupper {
 public:
  SyncObjectWakeupper() {
    if (!Accessor().IsCreated())
      TLPanic("ClassLibrary/Core/Util/Include/tessaline2/Core/Util/detail/SyncObjectWakeupper", __LINE__,
              "Failed to create a SyncObject.");
  }
};

}  // namespace TLUT::detail
