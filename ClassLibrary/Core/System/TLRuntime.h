// The engine's process-wide runtime object: it owns the system properties, the
// assertion event manager, the realtime service manager, the timer, the standard
// streams and three lists of exit callbacks. The program starts it once from its
// command line (TLRuntimeStartupNarrow / TLRuntimeStartupWide) before using any
// other engine service, and reaches it afterwards through TLSY::TLGetRuntime.
//
// Start-up publishes the system language, region and platform as properties, lets
// the game's defaults hook fill the store, loads the property file named by
// "--TLsysprop <path>" (default "system:/system.properties"; "--TLsysprop_nooverwrite"
// keeps values already present) and the "Core.System.AdditionalProperty.<n>" files,
// runs the core configuration and creates the realtime service manager.
// Finalisation runs exit list 0, then list 1, each last registered first, and
// stops the realtime service. It runs at process exit, or earlier through
// TLRuntime::RunRegisteredCallbacks.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLKR {
class TLAllocator;
}
class TLSystemProperties;

namespace TLSY {

class TLAssertEventManager;
class TLRealtimeServiceManager;
class TLTimer;
class TLStdOutputStream;
class TLStdInputStream;

class TLExitEventListener {
 public:
  virtual void Notify() = 0;
  virtual ~TLExitEventListener() {}
};

class TLRuntime {
 public:
  // List index 0-2; false for any other index.
  virtual bool RegisterExitListener(TLExitEventListener* listener, tl_int32 list) = 0;
  virtual bool RegisterExitFunction(void (*function)(), tl_int32 list) = 0;
  virtual TLAssertEventManager* GetAssertEventManager() = 0;
  // Stops the program when start-up has not created the manager.
  virtual TLRealtimeServiceManager* GetRealtimeServiceManager() = 0;
  virtual TLSystemProperties* GetSystemProperties() = 0;
  virtual TLTimer* GetTimer() = 0;
  virtual const tl_wchar* GetVersionString() = 0;
  virtual TLStdOutputStream* GetStdOut() = 0;
  virtual TLStdOutputStream* GetStdErr() = 0;
  virtual TLStdInputStream* GetStdIn() = 0;
  // Ends the process with the code's low byte, sign-extended.
  [[noreturn]] virtual void Exit(tl_int32 code) = 0;
  virtual void SetDefaultContainerHeap(TLKR::TLAllocator* heap) = 0;
  virtual bool MountInstallArea(bool flag) = 0;
  virtual bool Reserved13(tl_int32) = 0;
  virtual bool Reserved14(tl_int32) = 0;
  virtual bool Reserved15(tl_int32) = 0;
  virtual bool MountCacheArea(bool clearOnMount) = 0;
  virtual bool Reserved17() = 0;
  virtual bool IsCacheAreaMounted() = 0;
  virtual bool Reserved19(tl_int32) = 0;
  virtual bool Reserved20(tl_int32) = 0;
  virtual bool Reserved21(tl_int32) = 0;
  virtual bool Reserved22(tl_int32) = 0;
  virtual tl_int32 Reserved23(tl_int32) = 0;
  // This platform never asks the program to quit.
  virtual bool IsExitRequested() = 0;
  virtual ~TLRuntime() {}

  // Runs the finalisation of the process-wide runtime now.
  static void RunRegisteredCallbacks();

  // The runtime's option flag (0 unless set); the resource loader uses the system cache
  // only while it is set.
  tl_uint8 GetOptionFlag() const { return __atomic_load_n(&optionFlag_, __ATOMIC_SEQ_CST); }
  void SetOptionFlag(tl_uint8 flag) { __atomic_store_n(&optionFlag_, flag, __ATOMIC_SEQ_CST); }

 private:
  tl_uint8 optionFlag_ = 0;
};

TLRuntime* TLGetRuntime();

// How many times the process-wide runtime has been started up (0 before the first). A
// process-wide object destroyed by the runtime's exit functions is dead for the rest of
// that start-up; a later start-up may make it anew.
tl_uint32 TLGetRuntimeStartCount();

}  // namespace TLSY

// The game's hook for its built-in property defaults. Its answer: 0 clear the store
// and read the property file with overwriting; 1 read no property file; 2 read it
// with overwriting; any other value read it without overwriting. The engine's own
// definition (used when the program defines none) sets nothing and answers 1.
tl_int32 TLSystemPropertyDefaultsHook(TLSystemProperties* properties, TLKR::TLAllocator* heap);

// Splits the process command line with the platform's splitter and starts up.
void TLRuntimeStartupFromProcessCommandLine();
void TLRuntimeStartupNarrow(int argc, char** argv);
void TLRuntimeStartupWide(int argc, const tl_wchar* const* argv);
