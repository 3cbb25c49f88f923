// The runtime object's implementation. The process-wide one is built by
// TLSY::TLGetRuntime; tests build their own with the test constructor, which
// registers no exit handler and reads the hook they give.
#pragma once

#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLStdStreams.h"
#include "ClassLibrary/Core/System/TLTimer.h"

namespace TLSY {

class TLAssertEventManagerImpl;
class TLRealtimeServiceManagerImpl;

// The command line's result.
struct TLRuntimeCommandLine {
  const tl_wchar* path = u"system:/system.properties";
  bool overwrite = true;
};
TLRuntimeCommandLine TLParseRuntimeCommandLine(int argc, const tl_wchar* const* argv);

// "Core.System.Language" and "Core.System.Region" names.
const tl_wchar* TLLanguageName(tl_uint16 languageId);
const tl_wchar* TLRegionName(tl_uint32 localeId);

class TLRuntimeImpl : public TLRuntime {
 public:
  typedef tl_int32 (*DefaultsHook)(TLSystemProperties* properties, TLKR::TLAllocator* heap);

  // The process-wide runtime: registers its finalisation with the exit handlers.
  TLRuntimeImpl();
  // A private runtime (for tests): no exit handler; the given defaults hook.
  explicit TLRuntimeImpl(DefaultsHook hook);
  TLRuntimeImpl(const TLRuntimeImpl&) = delete;
  TLRuntimeImpl& operator=(const TLRuntimeImpl&) = delete;
  ~TLRuntimeImpl() override;

  void StartupWide(int argc, const tl_wchar* const* argv);
  void StartupNarrow(int argc, const char* const* argv);
  // Runs once per start-up.
  void Finalize();
  bool IsStarted() const { return started_; }

  bool RegisterExitListener(TLExitEventListener* listener, tl_int32 list) override;
  bool RegisterExitFunction(void (*function)(), tl_int32 list) override;
  // Whether the function is registered on that exit list.
  bool HasExitFunction(void (*function)(), tl_int32 list) const;
  TLAssertEventManager* GetAssertEventManager() override;
  TLRealtimeServiceManager* GetRealtimeServiceManager() override;
  TLSystemProperties* GetSystemProperties() override;
  // The harness's fixed-step clock while one is set, else the performance counter.
  TLTimer* GetTimer() override {
    TLTimer* fixed = TLGetFixedStepTimer();
    return fixed ? fixed : &timer_;
  }
  const tl_wchar* GetVersionString() override;
  TLStdOutputStream* GetStdOut() override { return &stdOut_; }
  TLStdOutputStream* GetStdErr() override { return &stdErr_; }
  TLStdInputStream* GetStdIn() override { return &stdIn_; }
  [[noreturn]] void Exit(tl_int32 code) override;
  void SetDefaultContainerHeap(TLKR::TLAllocator* heap) override;
  bool MountInstallArea(bool) override { return true; }
  bool Reserved13(tl_int32) override { return true; }
  bool Reserved14(tl_int32) override { return false; }
  bool Reserved15(tl_int32) override { return false; }
  bool MountCacheArea(bool) override {
    cacheAreaMounted_ = true;
    return true;
  }
  bool Reserved17() override { return false; }
  bool IsCacheAreaMounted() override { return cacheAreaMounted_; }
  bool Reserved19(tl_int32) override { return true; }
  bool Reserved20(tl_int32) override { return true; }
  bool Reserved21(tl_int32) override { return true; }
  bool Reserved22(tl_int32) override { return true; }
  tl_int32 Reserved23(tl_int32) override { return 1; }
  bool IsExitRequested() override { return false; }

 private:
  struct ExitList;
  bool AddExitEntry(void* pointer, bool isListener, tl_int32 list);
  void LoadSystemProperties(const TLRuntimeCommandLine& commandLine);
  void LoadAdditionalProperties(bool overwrite);
  void LoadPropertyFile(const tl_wchar* path, bool overwrite);
  void RunExitList(tl_int32 list);

  ExitList* exitLists_[3] = {};
  QPFTimer timer_;
  TLStdOutputStreamImpl stdErr_;
  TLStdInputStreamImpl stdIn_;
  TLStdOutputStreamImpl stdOut_;
  TLAssertEventManagerImpl* assertManager_ = nullptr;
  TLRealtimeServiceManagerImpl* realtimeManager_ = nullptr;
  TLSystemProperties* properties_ = nullptr;
  DefaultsHook hook_;
  bool started_ = false;
  bool cacheAreaMounted_ = false;
};

}  // namespace TLSY
