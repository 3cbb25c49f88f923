/*
 * Starts, serves and ends the process-wide runtime. Start-up turns the command line into wide
 * strings if needed, fills the system properties from the locale, the defaults hook and property
 * files, configures the core and then creates the realtime service manager from the finished
 * settings. Most parts live on the system heap and are made on first use or at start-up. Finalize
 * runs the exit lists while the realtime service still exists, then shuts that down. It acts only
 * after a completed start-up, so the exit handler and an explicit early call can both use it.
 */
#include "ClassLibrary/Core/System/TLRuntimeImpl.h"

#include <atomic>

#include <clocale>
#include <cstdlib>
#include <iostream>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Core/Kernel/Debug/TLThreadDebugger.h"
#include "ClassLibrary/Core/System/TLAssertEventManagerImpl.h"
#include "ClassLibrary/Core/System/TLConfigureCore.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/System/TLRealtimeServiceManagerImpl.h"
#include "ClassLibrary/Core/System/TLRuntimeFileSystem.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "ClassLibrary/Core/Text/TLWideCString.h"
#include "ClassLibrary/Core/Util/TLSingleton.h"
#include "ClassLibrary/Core/Util/TLXVector.h"
#include "Platform/Win32/Win32CommandLine.h"
#include "Platform/Win32/Win32Locale.h"

namespace {

const char kRuntimeSource[] = "ClassLibrary/Core/System/Source/Win32/TLRuntimeImpl";

typedef TLSystemProperties::String String;

// One registered callback. The flag tells whether pointer is a listener object or a plain
// function, and RunExitList casts it back accordingly.
struct ExitEntry {
  void* pointer;
  tl_uint8 isListener;
};

// T must be constructible from an allocator pointer; it gets the same heap it is placed on.
template <class T>
T* NewOnSystemHeap() {
  void* block = TLAllocate(sizeof(T), alignof(T), TLGetSystemHeap());
  if (!block) TLKR::TLAllocationTransaction::Fail();
  return new (block) T(TLGetSystemHeap());
}

bool IsKeyDigit(tl_wchar c) { return c >= u'0' && c <= u'9'; }

bool IsValueSeparator(tl_wchar c) { return c == u',' || c == u' ' || c == u'\t'; }

// The runtime is looked up when the exit handler runs, not when it is registered, since
// registration happens inside the runtime's own constructor.
void FinalizeAtExit() {
  static_cast<TLSY::TLRuntimeImpl*>(TLSY::TLGetRuntime())->Finalize();
}

bool StopWaitingForAsserts() { return TLSY::TLGetRuntime()->IsExitRequested(); }

}  // namespace

// Weak linkage lets a definition in the program replace this one at link time without a duplicate
// symbol error.
__attribute__((weak)) tl_int32 TLSystemPropertyDefaultsHook(TLSystemProperties*, TLKR::TLAllocator*) { return 1; }

struct TLSY::TLRuntimeImpl::ExitList {
  explicit ExitList(TLKR::TLAllocator* heap) : entries(TLKR::TLStdAllocator<ExitEntry>(heap)) {}
  tessaline2::stdx::xvector<ExitEntry, TLKR::TLStdAllocator<ExitEntry>> entries;
};

// ---- command line, language and region ----

TLSY::TLRuntimeCommandLine TLSY::TLParseRuntimeCommandLine(int argc, const tl_wchar* const* argv) {
  TLRuntimeCommandLine result;
  for (int i = 0; i < argc; ++i) {
    // The option counts only when a path follows it; as the last argument it is ignored. The path
    // is skipped by the loop, so it is not read as an option itself, and the last occurrence wins.
    if (TLWcscmp(argv[i], u"--TLsysprop") == 0 && i + 1 < argc) {
      result.path = argv[++i];
    } else if (TLWcscmp(argv[i], u"--TLsysprop_nooverwrite") == 0) {
      result.overwrite = false;
    }
  }
  return result;
}

const tl_wchar* TLSY::TLLanguageName(tl_uint16 languageId) {
  // The low ten bits hold the primary language and the bits above the sublanguage. 0x0411 gives
  // primary 0x11, Japanese. Only Chinese looks at the sublanguage: 0x0404 has 1 and gives
  // Chinese_T, 0x0804 has 2 and gives Chinese_S, and others fall back to English.
  const tl_uint16 primary = languageId & 0x3FF;
  const tl_uint16 sub = languageId >> 10;
  switch (primary) {
    case 0x04:
      return sub == 1 ? u"Chinese_T" : sub == 2 ? u"Chinese_S" : u"English";
    case 0x06: return u"Danish";
    case 0x07: return u"German";
    case 0x0A: return u"Spanish";
    case 0x0B: return u"Finnish";
    case 0x0C: return u"French";
    case 0x10: return u"Italian";
    case 0x11: return u"Japanese";
    case 0x12: return u"Korean";
    case 0x13: return u"Dutch";
    case 0x14: return u"Norwegian";
    case 0x15: return u"Polish";
    case 0x16: return u"Portuguese";
    case 0x19: return u"Russian";
    case 0x1D: return u"Swedish";
    default: return u"English";
  }
}

// Compares the whole locale id, because one language can belong to several regions: 0x040C gives
// Europe but 0x0C0C gives America. An id with bits set above the low sixteen, such as 0x00010411,
// matches no entry and yields RestWorldAll.
const tl_wchar* TLSY::TLRegionName(tl_uint32 id) {
  static const tl_uint16 kAmerica[] = {0x0409, 0x0416, 0x080A, 0x0C0C, 0x1009, 0x100A, 0x140A, 0x180A, 0x1C0A,
                                       0x2009, 0x200A, 0x240A, 0x2809, 0x280A, 0x2C09, 0x2C0A, 0x300A, 0x340A,
                                       0x380A, 0x3C0A, 0x400A, 0x440A, 0x480A, 0x4C0A, 0x500A};
  static const tl_uint16 kAsia[] = {0x0401, 0x040D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0429, 0x042A, 0x0439, 0x043E,
                                    0x0801, 0x2001, 0x2401, 0x2801, 0x2C01, 0x3001, 0x3401, 0x3801, 0x3C01, 0x4001};
  static const tl_uint16 kEurope[] = {0x0402, 0x0403, 0x0405, 0x0406, 0x0407, 0x0408, 0x040A, 0x040B, 0x040C,
                                      0x040E, 0x040F, 0x0410, 0x0413, 0x0414, 0x0415, 0x0417, 0x0418, 0x0419,
                                      0x041A, 0x041B, 0x041C, 0x041D, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426,
                                      0x0427, 0x042D, 0x042E, 0x042F, 0x0438, 0x043A, 0x043C, 0x043D, 0x0807,
                                      0x0809, 0x080C, 0x0810, 0x0813, 0x0816, 0x0818, 0x0819, 0x081D, 0x0C07,
                                      0x0C1A, 0x1007, 0x100C, 0x1407, 0x140C, 0x1809};
  auto in = [id](const tl_uint16* list, tl_size n) {
    for (tl_size i = 0; i < n; ++i) {
      if (list[i] == id) return true;
    }
    return false;
  };
  if (id == 0x0411) return u"Japan";
  if (id == 0x0412) return u"Korea";
  if (id == 0x0404 || id == 0x0804 || id == 0x0C04 || id == 0x1004) return u"China";
  if (id == 0x0C09 || id == 0x1409) return u"Oceania";
  if (in(kAmerica, sizeof(kAmerica) / sizeof(kAmerica[0]))) return u"America";
  if (in(kAsia, sizeof(kAsia) / sizeof(kAsia[0]))) return u"Asia";
  if (in(kEurope, sizeof(kEurope) / sizeof(kEurope[0]))) return u"Europe";
  return u"RestWorldAll";
}

// ---- the runtime object ----

TLSY::TLRuntimeImpl::TLRuntimeImpl(DefaultsHook hook)
    : stdErr_(&std::cerr), stdIn_(&std::cin), stdOut_(&std::cout), hook_(hook) {}

// Adds the process-wide effects, the exit handler and the locale; the constructor it delegates to
// only sets members.
TLSY::TLRuntimeImpl::TLRuntimeImpl() : TLRuntimeImpl(&TLSystemPropertyDefaultsHook) {
  std::atexit(&FinalizeAtExit);
  std::setlocale(LC_ALL, "japanese");  // the platform may not know the name; nothing depends on it
  // Standard output is a byte stream here already (no text mode to leave).
}

// Each part may be null, as parts are made on demand and Finalize already removes the realtime
// manager. If that manager is still here, its destructor ends its threads.
TLSY::TLRuntimeImpl::~TLRuntimeImpl() {
  if (properties_) TLDeleteToHeap(properties_, TLGetSystemHeap());
  if (assertManager_) TLDeleteToHeap(assertManager_, TLGetSystemHeap());
  if (realtimeManager_) TLDeleteToHeap(realtimeManager_, TLGetSystemHeap());
  for (int i = 2; i >= 0; --i) {
    if (exitLists_[i]) TLDeleteToHeap(exitLists_[i], TLGetSystemHeap());
  }
}

// The list is made on demand, so callbacks can be registered before start-up. Duplicates are not
// filtered: an entry added twice runs twice.
bool TLSY::TLRuntimeImpl::AddExitEntry(void* pointer, bool isListener, tl_int32 list) {
  if (list < 0 || list > 2) return false;
  if (!exitLists_[list]) exitLists_[list] = NewOnSystemHeap<ExitList>();
  exitLists_[list]->entries.push_back(ExitEntry{pointer, static_cast<tl_uint8>(isListener ? 1 : 0)});
  return true;
}

bool TLSY::TLRuntimeImpl::HasExitFunction(void (*function)(), tl_int32 list) const {
  if (list < 0 || list > 2 || !exitLists_[list]) return false;
  for (const ExitEntry& entry : exitLists_[list]->entries) {
    // The flag is checked too, so a listener object is not mistaken for a function.
    if (!entry.isListener && entry.pointer == reinterpret_cast<void*>(function)) return true;
  }
  return false;
}

bool TLSY::TLRuntimeImpl::RegisterExitListener(TLExitEventListener* listener, tl_int32 list) {
  return AddExitEntry(listener, true, list);
}

bool TLSY::TLRuntimeImpl::RegisterExitFunction(void (*function)(), tl_int32 list) {
  return AddExitEntry(reinterpret_cast<void*>(function), false, list);
}

TLSY::TLAssertEventManager* TLSY::TLRuntimeImpl::GetAssertEventManager() {
  if (!assertManager_) {
    void* block = TLAllocate(sizeof(TLAssertEventManagerImpl), alignof(TLAssertEventManagerImpl), TLGetSystemHeap());
    if (!block) TLKR::TLAllocationTransaction::Fail();
    assertManager_ = new (block) TLAssertEventManagerImpl(TLGetSystemHeap(), &StopWaitingForAsserts);
  }
  return assertManager_;
}

TLSY::TLRealtimeServiceManager* TLSY::TLRuntimeImpl::GetRealtimeServiceManager() {
  // The manager exists only from the end of StartupWide until Finalize; asking for it outside that
  // time stops the program.
  if (!realtimeManager_) TLPanic(kRuntimeSource, 1330, "Logical error. m_pRSMgr is NULL");
  return realtimeManager_;
}

TLSystemProperties* TLSY::TLRuntimeImpl::GetSystemProperties() {
  if (!properties_) properties_ = NewOnSystemHeap<TLSystemProperties>();
  return properties_;
}

const tl_wchar* TLSY::TLRuntimeImpl::GetVersionString() {
  return u"tessaline2 v8.2.96#0 (build:Fri May 18 19:03:58 2012)";
}

// The low byte is read as a signed value: 255 becomes -1 and 256 becomes 0. std::exit runs the
// registered exit handlers, so Finalize runs on this path as well.
void TLSY::TLRuntimeImpl::Exit(tl_int32 code) { std::exit(static_cast<tl_int8>(code & 0xFF)); }

void TLSY::TLRuntimeImpl::SetDefaultContainerHeap(TLKR::TLAllocator* heap) { TLSetDefaultContainerHeap(heap); }

void TLSY::TLRuntimeImpl::StartupNarrow(int argc, const char* const* argv) {
  // Narrow arguments are in the native narrow encoding.
  typedef tessaline2::stdx::xvector<String, TLKR::TLStdAllocator<String>> Strings;
  Strings wide{TLKR::TLStdAllocator<String>(TLGetSystemHeap())};
  wide.reserve(argc > 0 ? static_cast<tl_size>(argc) : 0);
  for (int i = 0; i < argc; ++i) {
    wide.emplace_back(argv[i], kTLTextEncodingShiftJis, String::allocator_type(TLGetSystemHeap()));
  }
  typedef tessaline2::stdx::xvector<const tl_wchar*, TLKR::TLStdAllocator<const tl_wchar*>> Pointers;
  Pointers pointers{TLKR::TLStdAllocator<const tl_wchar*>(TLGetSystemHeap())};
  // The pointers refer into the strings of wide, so they are collected only when that list is
  // complete, and wide must live until StartupWide returns.
  for (const String& s : wide) pointers.push_back(s.c_str());
  StartupWide(argc, pointers.data());
}

namespace {
std::atomic<tl_uint32> g_runtimeStarts{0};
}  // namespace

tl_uint32 TLSY::TLGetRuntimeStartCount() { return g_runtimeStarts.load(std::memory_order_acquire); }

void TLSY::TLRuntimeImpl::StartupWide(int argc, const tl_wchar* const* argv) {
  // Counted before anything else, so code called during this start-up already sees the new number.
  g_runtimeStarts.fetch_add(1, std::memory_order_acq_rel);
  // The thread priority of the original start-up is left as it is here.
  GetAssertEventManager();
  for (int i = 0; i < 3; ++i) {
    // Existing lists are kept, so callbacks registered before start-up are not lost.
    if (!exitLists_[i]) exitLists_[i] = NewOnSystemHeap<ExitList>();
  }
  GetSystemProperties();
  TLThreadMarkerSet();
  const TLRuntimeCommandLine commandLine = TLParseRuntimeCommandLine(argc, argv);
  TLRuntimeFileSystem* fs = TLGetRuntimeFileSystem();
  // The alias has to be set before the properties are loaded, because the default property file
  // lies under "system:".
  if (argc > 0 && fs) fs->SetSystemAliasFromProgram(argv[0]);
  LoadSystemProperties(commandLine);
  // Runs after loading so that the configuration sees the values from the hook and the files. The
  // mount switches below are read later still.
  TLConfigureCore(properties_);
  const bool cacheAutoMount = properties_->GetBool(u"Core.IO.Cache.AutoMount", true);
  const bool clearOnMount = properties_->GetBool(u"Core.IO.Cache.ClearOnMount", false);
  const bool installAutoMount = properties_->GetBool(u"Core.IO.Install.AutoMount", true);
  if (installAutoMount) MountInstallArea(false);
  if (cacheAutoMount) MountCacheArea(clearOnMount);
  // The manager reads its limits from the properties when it is built, so it comes after they are
  // loaded. A repeated start-up without Finalize keeps the existing one. If the allocation fails
  // the pointer stays null and GetRealtimeServiceManager panics when asked.
  if (!realtimeManager_) {
    void* block =
        TLAllocate(sizeof(TLRealtimeServiceManagerImpl), alignof(TLRealtimeServiceManagerImpl), TLGetSystemHeap());
    if (block) realtimeManager_ = new (block) TLRealtimeServiceManagerImpl(TLGetSystemHeap(), properties_, &timer_);
  }
  // Set last, so a process that exits in the middle of its first start-up does not run the exit
  // lists through Finalize.
  started_ = true;
}

void TLSY::TLRuntimeImpl::LoadSystemProperties(const TLRuntimeCommandLine& commandLine) {
  // These are set before the hook and the files, so both can replace them.
  properties_->Set(u"Core.System.Language", TLLanguageName(GetSystemDefaultLangID()));
  properties_->Set(u"Core.System.Region", TLRegionName(GetSystemDefaultLCID()));
  properties_->Set(u"Core.System.PlatformString", u"Windows");
  const tl_int32 answer = hook_ ? hook_(properties_, TLGetSystemHeap()) : 1;
  bool overwrite;
  switch (answer) {
    case 0:
      // This also drops the language, region and platform values set above, along with whatever
      // the hook stored.
      properties_->Clear();
      overwrite = true;
      break;
    case 1:
      // Leaves before the additional files too, not only the main one.
      return;
    case 2:
      overwrite = true;
      break;
    default:
      overwrite = false;
      break;
  }
  // The additional files load with the main file's overwrite value, the command line's
  // "--TLsysprop_nooverwrite" included.
  LoadPropertyFile(commandLine.path, overwrite && commandLine.overwrite);
  // Comes after the main file, since that file may itself define the AdditionalProperty keys.
  LoadAdditionalProperties(overwrite && commandLine.overwrite);
}

void TLSY::TLRuntimeImpl::LoadPropertyFile(const tl_wchar* path, bool overwrite) {
  // The result is ignored: a file that cannot be opened does not stop the start-up.
  if (TLRuntimeFileSystem* fs = TLGetRuntimeFileSystem()) fs->LoadPropertyFile(path, properties_, overwrite);
}

// Works in two passes. The matching keys are first copied out in number order, then their files
// are loaded. Loading changes the store, so it must not happen during the ForEach walk. Keys that
// an additional file brings in are not followed up, but a changed value of a later key is, because
// values are read just before use.
void TLSY::TLRuntimeImpl::LoadAdditionalProperties(bool overwrite) {
  struct Entry {
    tl_int32 number;
    String key;
  };
  TLKR::TLAllocator* heap = TLGetSystemHeap();
  tessaline2::stdx::xvector<Entry, TLKR::TLStdAllocator<Entry>> entries{TLKR::TLStdAllocator<Entry>(heap)};
  properties_->ForEach([&](const String& key, const String&) {
    // Pieces split at "."; the first three must be Core, System, AdditionalProperty.
    static const tl_wchar* const kPieces[3] = {u"Core", u"System", u"AdditionalProperty"};
    tl_size pos = 0;
    for (const tl_wchar* piece : kPieces) {
      const tl_size length = TLWcslen(piece);
      // A piece must be followed by a dot, which keeps pos within the key for the next comparison.
      // For "Core.System.AdditionalProperty.12" pos goes from 0 to 5, 12 and 31, where the number
      // starts.
      if (key.compare(pos, length, piece, length) != 0 || pos + length >= key.size() || key[pos + length] != u'.')
        return true;
      pos += length + 1;
    }
    tl_int64 number = 0;
    // Parsing stops at the first character that is not a digit, so a suffix "3abc" counts as 3 and
    // "abc" as 0. It also stops once the value passes 0x7FFFFFFF; the 64-bit variable has room for
    // that last step, and the result is then capped.
    for (tl_size i = pos; i < key.size() && IsKeyDigit(key[i]) && number <= 0x7FFFFFFF; ++i) number = number * 10 + (key[i] - u'0');
    if (number > 0x7FFFFFFF) number = 0x7FFFFFFF;
    // Ordered by number; equal numbers keep the store's key order.
    tl_size at = entries.size();
    while (at > 0 && entries[at - 1].number > number) --at;
    // Inserted at its sorted place: if 10 is met before 2, the entry for 2 goes in front of it.
    entries.insert(entries.begin() + at, Entry{static_cast<tl_int32>(number), key});
    return true;
  });
  for (const Entry& entry : entries) {
    String value{String::allocator_type(heap)};
    properties_->GetString(value, entry.key, u"");
    // Pieces split at commas, spaces and tabs.
    String pieces[2] = {String(String::allocator_type(heap)), String(String::allocator_type(heap))};
    int count = 0;
    for (tl_size i = 0; i < value.size();) {
      while (i < value.size() && IsValueSeparator(value[i])) ++i;
      if (i >= value.size()) break;
      const tl_size start = i;
      while (i < value.size() && !IsValueSeparator(value[i])) ++i;
      // Only the first two pieces are kept, while count goes on so that further ones can be told
      // from a single piece.
      if (count < 2) pieces[count].assign(value.data() + start, i - start);
      ++count;
    }
    if (count == 0) continue;
    // A single piece is the path; with more, the second is. "nooverwrite,system:/a.properties"
    // loads system:/a.properties without overwriting. A first piece of "nooverwrite" can only
    // switch overwriting off, and any other first piece leaves the inherited value.
    const String& path = count == 1 ? pieces[0] : pieces[1];
    const bool fileOverwrite = pieces[0] == u"nooverwrite" ? false : overwrite;
    LoadPropertyFile(path.c_str(), fileOverwrite);
  }
}

void TLSY::TLRuntimeImpl::RunExitList(tl_int32 list) {
  ExitList* exits = exitLists_[list];
  if (!exits) return;
  while (!exits->entries.empty()) {
    // The entry is copied and removed before it is called. A callback may therefore register
    // another one on the same list, which this loop then runs next, and no entry is run a second
    // time.
    const ExitEntry entry = exits->entries.back();
    exits->entries.pop_back();
    if (entry.isListener) {
      static_cast<TLExitEventListener*>(entry.pointer)->Notify();
    } else {
      reinterpret_cast<void (*)()>(entry.pointer)();
    }
  }
}

void TLSY::TLRuntimeImpl::Finalize() {
  if (!started_) return;
  // The lists run first, so their callbacks can still use the realtime service and the properties.
  RunExitList(0);
  RunExitList(1);
  if (realtimeManager_) {
    // The destructor would shut the dispatchers down too, but it clears the manager's static
    // instance first. Done here, the threads end while GetInstance still returns the manager.
    realtimeManager_->ShutdownDispatchers();
    TLDeleteToHeap(realtimeManager_, TLGetSystemHeap());
    // Null lets a later start-up create a new manager.
    realtimeManager_ = nullptr;
  }
  // The logging switch goes off through the log manager's own entry on exit list 1.
  TLThreadDebugger::Shutdown();
  // From here a further call, such as the one from the exit handler, returns at once until the
  // runtime is started again.
  started_ = false;
}

// ---- free functions ----

TLSY::TLRuntime* TLSY::TLGetRuntime() { return TLUT::TLSingleton<TLRuntimeImpl>::GetInstance(); }

void TLSY::TLRuntime::RunRegisteredCallbacks() { static_cast<TLRuntimeImpl*>(TLGetRuntime())->Finalize(); }

void TLRuntimeStartupNarrow(int argc, char** argv) {
  static_cast<TLSY::TLRuntimeImpl*>(TLSY::TLGetRuntime())->StartupNarrow(argc, argv);
}

void TLRuntimeStartupWide(int argc, const tl_wchar* const* argv) {
  static_cast<TLSY::TLRuntimeImpl*>(TLSY::TLGetRuntime())->StartupWide(argc, argv);
}

void TLRuntimeStartupFromProcessCommandLine() {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv) {
    // Without a split command line the runtime still starts: no system alias is set from the
    // program path and the default options apply.
    TLRuntimeStartupWide(0, nullptr);
    return;
  }
  TLRuntimeStartupWide(argc, argv);
  // CommandLineToArgvW returns one block that the caller frees with LocalFree; this waits until
  // start-up has finished reading the arguments.
  LocalFree(argv);
}
