// The game's built-in system properties. The engine runtime calls the game's hook
// once while it starts (after it has stored the system language and region); the
// hook writes the defaults below into the store, replacing values under the same keys,
// and answers 1: no property file is read, not even one named with "--TLsysprop".
//
// The defaults: the debug switches (trace, assert and logging, all "false"); the mount
// aliases under "Core.IO.Alias." (the game archives "dvdbnd0".."dvdbnd3" below
// "dvdroot:/", which is "game:/", which is the engine's "system:/" folder), then the
// downloadable content's aliases; then the file system, resource, thread-heap and
// title settings. "SaveLoad2.Title.EncryptionKey" protects the save data (the save library
// reads it when it starts): it stays in the store and is never printed or logged.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLKR {
class TLAllocator;
}
class TLSystemProperties;

namespace NS_ZARN {

// Stores every default; returns 1.
tl_int32 ZarnSetSystemPropertyDefaults(TLSystemProperties* properties);
// The runtime's hook: the defaults, and the answer 1.
tl_int32 ZarnSystemPropertiesHook(TLSystemProperties* properties, TLKR::TLAllocator* heap);

}  // namespace NS_ZARN
