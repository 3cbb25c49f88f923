// The runtime's file needs (TLSY::TLRuntimeFileSystem) served by the engine file
// system. A program installs it before it starts the runtime.
#pragma once

namespace TLSY {

class TLRuntimeFileSystem;

// The one instance, in static storage.
TLRuntimeFileSystem* TLGetEngineRuntimeFileSystem();
// Makes the runtime use it (TLSetRuntimeFileSystem).
void TLInstallEngineRuntimeFileSystem();

}  // namespace TLSY
