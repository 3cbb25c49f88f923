/*
 * Runs game audio on the FMOD event system (the kit) through one shared manager. Initialize reads
 * the runtime's settings, creates the kit, loads event projects and builds the category table and
 * the project trees; Finalize hands the kit objects back. Calls such as CreateCue allocate an
 * object, enter it in a handle table and post a message; ProcessMessages updates the kit and then
 * drains the message buffer, where the handlers carry out the work. Some messages are posted again
 * until their work can finish. Name lists, categories, user parameters and dynamic-range levels
 * are shared under the settings lock.
 */
#include "ApplicationLibrary/Vellacord_fmod/VCFmodSoundManager.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "ApplicationLibrary/Vellacord_fmod/VCFmodBankPack.h"
#include "ApplicationLibrary/Vellacord_fmod/VCFmodCue.h"
#include "ApplicationLibrary/Vellacord_fmod/VCFmodEmitter.h"
#include "ApplicationLibrary/Vellacord_fmod/VCRuntime.h"
#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Kernel/Sync/TLSingletonLock.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "ClassLibrary/Core/Text/TLTextEncoding.h"
#include "Platform/Window/Win32Window.h"

namespace TLVC {

namespace {

// Written under the singleton lock in CreateInstance. A null value is what makes GetInstance
// create the manager, while FindInstance just reports it.
VCFmodSoundManager* g_instance = nullptr;
// Turns a second DestroyInstance into a no-op. CreateInstance clears it again, so the manager can
// be created and destroyed repeatedly.
bool g_destroyed = false;

// Needs the runtime singleton to exist already, since its result is dereferenced at once; the
// manager's constructor depends on this too.
TLSystemProperties& Settings() { return VCRuntime::GetInstance()->GetSettings(); }

// Folds the ASCII letters A to Z and compares other bytes as they are. It reads n bytes of both
// texts without stopping at a terminator, so callers compare the lengths first.
bool EqualsIgnoringCase(const char* a, const char* b, tl_uint32 n) {
  for (tl_uint32 i = 0; i < n; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// A null text counts as length 0, which lets callers pass optional names straight on to
// CopyString.
tl_uint32 Length(const char* text) { return text ? static_cast<tl_uint32>(std::strlen(text)) : 0; }

// Null equals nothing here, not even another null, so an absent name cannot match a list entry.
bool SameText(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// The text after the last "/" (the whole text without one).
const char* LastComponent(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// The load record of a project image in memory.
FMOD_EVENT_LOADINFO MemoryLoadInfo(tl_uint32 size) {
  FMOD_EVENT_LOADINFO info = {};
  info.size = 24;
  info.loadfrommemory_length = size;
  return info;
}

// Levels 1 to 4 each map to one bit of their own (1, 2, 4, 8) and are not cumulative: level 3
// gives 4, not 7. Numbers outside 0 to 4, negative ones included, give 0xFF.
tl_uint32 DebugLevelOf(tl_int32 level) {
  switch (level) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    case 4: return 8;
    default: return 0xFF;
  }
}

// These four free functions give the factory record plain function pointers that return the
// interface type; the static members return VCFmodSoundManager and so have a different signature.
IVCSoundManager* FactoryGet() { return VCFmodSoundManager::GetInstance(); }
IVCSoundManager* FactoryWithProject(void* image, tl_uint32 size) {
  return VCFmodSoundManager::CreateInstanceWithProjectData(image, size);
}
void FactoryDestroy() { VCFmodSoundManager::DestroyInstanceIfAny(); }
IVCSoundManager* FactoryFind() { return VCFmodSoundManager::FindInstance(); }

}  // namespace

// Gain 0 has no finite logarithm, so it is pinned to -60 dB. Other gains go through the formula:
// 1.0 gives 0 dB and 0.5 about -6.02 dB. Small gains are not clamped, so 0.0001 gives -80 dB,
// which lies below the value for silence.
tl_float32 VCLinearToDecibels(tl_float32 gain) {
  if (gain == 0.0f) return -60.0f;
  return 20.0f * std::log10(gain);
}

// ---- project trees ----

VCEventGroupNode::VCEventGroupNode(TLKR::TLAllocator* heap)
    : children(TLKR::TLStdAllocator<VCEventGroupNode*>(heap)), events(TLKR::TLStdAllocator<char*>(heap)) {}

// A node owns its children, its event names and its own name, so deleting a root frees the whole
// tree. No child may be deleted separately while its parent still lists it.
VCEventGroupNode::~VCEventGroupNode() {
  for (VCEventGroupNode* child : children) TLDelete(child);
  for (char* event : events) TLDeallocate(event);
  TLDeallocate(name);
}


// ---- the singleton ----

VCFmodSoundManager* VCFmodSoundManager::GetInstance() { return g_instance ? g_instance : CreateInstance(); }

// The pointer is tested again under the lock because GetInstance reads it without one: two threads
// may both see null, and the second then finds the instance of the first. The result is null when
// the allocation fails, so callers have to test it.
VCFmodSoundManager* VCFmodSoundManager::CreateInstance() {
  TLScopedLock guard(TLGetSingletonLock());
  if (!g_instance) {
    g_destroyed = false;
    TLKR::TLAllocator* heap = VCRuntime::GetInstance()->GetGeneralHeap();
    void* block = TLAllocate(sizeof(VCFmodSoundManager), 16, heap);
    // The block comes from the general heap with 16-byte alignment; DestroyInstance has to give it
    // back to the same heap with the same alignment.
    if (block) g_instance = new (block) VCFmodSoundManager();
  }
  return g_instance;
}

// Takes over the image, which must come from TLAllocate because it is freed with TLDeallocate. An
// image from an earlier call that was not used yet is freed first. Initialize consumes the image,
// so this call has to come before it. When no manager could be made, the image stays with the
// caller.
VCFmodSoundManager* VCFmodSoundManager::CreateInstanceWithProjectData(void* image, tl_uint32 size) {
  VCFmodSoundManager* manager = GetInstance();
  if (manager) {
    if (manager->preloadedImage_) TLDeallocate(manager->preloadedImage_);
    manager->preloadedImage_ = image;
    manager->preloadedSize_ = size;
  }
  return manager;
}

void VCFmodSoundManager::DestroyInstance() {
  if (g_destroyed) return;
  if (g_instance) {
    TLKR::TLAllocator* heap = VCRuntime::GetInstance()->GetGeneralHeap();
    // The object was built by placement new, so its destructor is called by hand before the raw
    // block goes back to the heap.
    g_instance->~VCFmodSoundManager();
    TLDeallocateToHeap(g_instance, 16, heap);
  }
  g_instance = nullptr;
  g_destroyed = true;
}

// Leaves g_destroyed alone when there is no instance, unlike DestroyInstance, which sets it even
// then.
void VCFmodSoundManager::DestroyInstanceIfAny() {
  if (g_instance) DestroyInstance();
}

VCFmodSoundManager* VCFmodSoundManager::FindInstance() { return g_instance; }

// The record is a function-local static, so the pointer handed over stays valid after this call
// returns.
void VCFmodSoundManager::InstallFactory() {
  static const VCSoundManagerFactory factory = {&FactoryGet, &FactoryWithProject, &FactoryDestroy, &FactoryFind};
  VCSetSoundManagerFactory(&factory);
}

// The containers draw from heap_, so heap_ has to be initialised before them. C++ initialises
// members in the order the class declares them, not in the order of this list; moving heap_ behind
// a container in the class would hand that container an unset heap.
VCFmodSoundManager::VCFmodSoundManager()
    : IVCSoundManager(Settings().GetInt(u"FmodThreadCoreID", 0)),
      heap_(VCRuntime::GetInstance()->GetGeneralHeap()),
      openFiles_(TLKR::TLStdAllocator<VCFmodFileRecord*>(heap_)),
      userParameters_(TLKR::TLStdAllocator<VCUserParameter*>(heap_)),
      registeredNames_(TLKR::TLStdAllocator<char*>(heap_)),
      waveBankFiles_(TLKR::TLStdAllocator<char*>(heap_)),
      bankNames_(TLKR::TLStdAllocator<char*>(heap_)),
      categories_(TLKR::TLStdAllocator<VCCategoryEntry>(heap_)),
      categoryDummies_(TLKR::TLStdAllocator<FMOD::ChannelGroup*>(heap_)),
      projectNodes_(TLKR::TLStdAllocator<VCEventGroupNode*>(heap_)),
      waveBankRefs_(TLKR::TLStdAllocator<VCBankFileRef>(heap_)),
      pendingLoads_(TLKR::TLStdAllocator<TLTX::TLBasicStringA>(heap_)),
      panner_(heap_, this) {}

// Frees the manager's own memory but releases no kit object: that is the work of Finalize, which
// has to run first. The callback host is cleared at the start so that the kit's callbacks no
// longer reach an object being torn down.
VCFmodSoundManager::~VCFmodSoundManager() {
  if (VCGetFmodCallbackHost() == this) VCSetFmodCallbackHost(nullptr);
  if (preloadedImage_) TLDeallocate(preloadedImage_);
  // Takes the settings lock itself, which is why it stands outside the guarded block that follows.
  ClearRegisteredNames();
  {
    TLScopedLock guard(GetSettingsLock());
    FreeCategoryTable();
  }
  for (char* name : waveBankFiles_) FreeString(name);
  for (char* name : bankNames_) FreeString(name);
  for (VCBankFileRef& ref : waveBankRefs_) FreeString(ref.name);
  for (VCUserParameter* p : userParameters_) {
    FreeString(p->name);
    TLDeallocate(p);
  }
  // After a Finalize the list is already empty and this does nothing; it matters when the manager
  // goes without one.
  DestroyProjectNodes();
}

// Returns a terminated copy on the manager's heap, to be freed with FreeString, or null when
// memory runs out. The text needs no terminator of its own, as the length decides how much is
// read. With length 0 the text is not touched, so a null text gives an empty string.
char* VCFmodSoundManager::CopyString(const char* text, tl_uint32 length) {
  char* copy = static_cast<char*>(TLAllocate(length + 1, 1, heap_));
  if (!copy) return nullptr;
  if (length) std::memcpy(copy, text, length);
  copy[length] = 0;
  return copy;
}

void VCFmodSoundManager::FreeString(char* text) {
  if (text) TLDeallocate(text);
}

// ---- start-up and shutdown ----

bool VCFmodSoundManager::Initialize() {
  // A return of false leaves what was created so far in place, and Finalize copes with such a
  // half-started manager because it tests the pointers before using them. The order below matters:
  // memory callbacks, event system, file callbacks, settings that FMOD takes before its own init,
  // then projects, and last the tables built from those projects.
  TLSystemProperties& settings = Settings();
  updatePeriod_ = static_cast<tl_uint32>(settings.GetInt(u"MainThreadUpdateTime", 16666));
  useLoader_ = settings.GetBool(u"UseFmodLoader", true) ? 1 : 0;
  quillmarch_ = settings.GetBool(u"Quillmarch", false) ? 1 : 0;
  divideFev_ = settings.GetBool(u"IsDivideFEV", false) ? 1 : 0;
  // Space for the expected number of banks is reserved once, which spares the lists from regrowing
  // during play. It is no limit: the lists still grow beyond it. A setting of 0 or less skips the
  // step, because a negative value cast to tl_size would be enormous.
  const tl_int32 banks = settings.GetInt(u"BankSetMaxNum", 10);
  if (banks > 0) {
    openFiles_.reserve(static_cast<tl_size>(banks));
    waveBankRefs_.reserve(static_cast<tl_size>(banks));
    bankNames_.reserve(static_cast<tl_size>(banks));
    projectNodes_.reserve(static_cast<tl_size>(banks));
  }
  // Refused while kit blocks of an earlier start are still live: the callbacks stay.
  FMOD_Memory_Initialize(nullptr, 0, &VCFmodAllocate, &VCFmodReallocate, &VCFmodFree, FMOD_MEMORY_ALL);
  FMOD_Debug_SetLevel(DebugLevelOf(settings.GetInt(u"FmodDebugLogLevel", 0)));
  if (FMOD_EventSystem_Create(&eventSystem_) != FMOD_OK || !eventSystem_) return false;
  eventSystem_->getSystemObject(&kitSystem_);
  if (!kitSystem_) return false;
  // The host is in place before the file callbacks are installed, so a file the kit opens cannot
  // run ahead of it.
  VCSetFmodCallbackHost(this);
  kitSystem_->setFileSystem(&VCFmodOpen, &VCFmodClose, &VCFmodRead, &VCFmodSeek, 2048);

  // FMOD reads cbsize to tell which layout the record has, so it must be set before the call.
  // Fields left at zero keep FMOD's own defaults.
  FMOD_ADVANCEDSETTINGS advanced = {};
  advanced.cbsize = 72;
  advanced.maxMPEGcodecs = settings.GetInt(u"FmodMaxMPEGNum", 16);
  advanced.maxADPCMcodecs = 0;
  advanced.maxXMAcodecs = settings.GetInt(u"FmodMaxXMANum", 16);
  advanced.maxPCMcodecs = settings.GetInt(u"FmodMaxPCMNum", 16);
  advanced.defaultDecodeBufferSize = static_cast<unsigned int>(settings.GetInt(u"FmodDecodeBufferSize", 400));
  kitSystem_->setAdvancedSettings(&advanced);

  FMOD_CAPS caps = 0;
  // Stereo is the starting value; the driver's own speaker mode replaces it. FMOD expects the
  // speaker mode and the DSP buffer size before init, so both are set here.
  FMOD_SPEAKERMODE mode = FMOD_SPEAKERMODE_STEREO;
  if (kitSystem_->getDriverCaps(0, &caps, nullptr, nullptr, &mode) != FMOD_OK) return false;
  if (kitSystem_->setSpeakerMode(mode) != FMOD_OK) return false;
  // An emulated device mixes in software and stutters with short buffers. Ten blocks of 1024
  // samples make 10240 samples, about 213 ms at 48 kHz: playback holds at the price of latency.
  if (caps & FMOD_CAPS_HARDWARE_EMULATED) kitSystem_->setDSPBufferSize(1024, 10);

  // Without a display there is no audio device to open either.
  if (WindowLocalIsHeadless()) kitSystem_->setOutput(FMOD_OUTPUTTYPE_NOSOUND);
  eventSystem_->init(settings.GetInt(u"CueMaxNum", 10), 0, nullptr, 0);

  {
    // The slash is appended because the kit puts the media path directly in front of a file name.
    // An unset home path therefore becomes "/".
    TLTX::TLString home = settings.GetString(u"FmodSoundHomePath", u"");
    home += u"/";
    TLIO::TLFileHandle handle(home.c_str(), TLGetDefaultHeap(), 0, false);
    // A folder inside a game archive opens no file operator and so gives no path: the
    // virtual path then goes to the kit as written, and its file callbacks resolve it
    // (an empty media path would leave the streamed banks' ".fsb" files unfound).
    const TLTX::TLBasicStringA narrow(handle.GetPath().empty() ? home.c_str() : handle.GetPath().c_str(),
                                      kTLTextEncodingNative);
    eventSystem_->setMediaPath(narrow.c_str());
  }

  // An image handed over in advance replaces the file list from the settings; the two sources are
  // not combined.
  if (preloadedImage_) {
    FMOD::EventProject* project = nullptr;
    const bool loaded = LoadProjectImage(preloadedImage_, preloadedSize_, &project);
    // Freed whether or not the load worked, and the pointer is cleared so that neither the
    // destructor nor a second Initialize meets it again.
    TLDeallocate(preloadedImage_);
    preloadedImage_ = nullptr;
    preloadedSize_ = 0;
    if (!loaded || !RegisterLoadedProject(project)) return false;
  } else {
    const tl_int32 count = settings.GetInt(u"FmodEventFilePathNum", 0);
    for (tl_int32 i = 0; i < count; ++i) {
      tl_wchar key[40];
      char narrowKey[40];
      // The settings take 16-bit keys, so the key is formatted as narrow text and widened
      // character by character; that works because it is plain ASCII. For i = 2 it reads
      // "FmodEventFilePath_2". The fixed part has 18 characters, and with ten digits and the
      // terminator that makes 29, within the 40 available.
      std::snprintf(narrowKey, sizeof narrowKey, "FmodEventFilePath_%d", static_cast<int>(i));
      for (tl_uint32 k = 0; k < sizeof narrowKey; ++k) {
        key[k] = static_cast<tl_wchar>(narrowKey[k]);
        if (!narrowKey[k]) break;
      }
      const TLTX::TLString path = settings.GetString(key, u"");
      // A gap in the numbered paths fails the whole start, as does a file that cannot be read or
      // loaded. With a count of 0 the start goes on without a project.
      if (path.empty()) return false;
      void* image = nullptr;
      tl_uint32 size = 0;
      if (!VCRuntime::GetInstance()->LoadFile(path.c_str(), &image, &size, heap_)) return false;
      if (!LoadProjectFileImage(image, size)) return false;
    }
  }

  // The results are not checked because a missing master is not fatal: the code that uses these
  // two pointers tests them first.
  eventSystem_->getCategory("master", &masterCategory_);
  kitSystem_->getMasterChannelGroup(&masterGroup_);
  GetCueManager().SetHistoryLength(static_cast<tl_uint32>(settings.GetInt(u"VolumeAverageNum", 10)));
  GetCueManager().SetCalculationType(settings.GetInt(u"HDRCalculateType", 0));
  {
    TLScopedLock guard(GetSettingsLock());
    drEnabled_ = settings.GetBool(u"UseHDR", false) ? 1 : 0;
    drAttack_ = settings.GetFloat(u"AttackValue", 0.0f);
    drRelease_ = settings.GetFloat(u"ReleaseValue", 0.0f);
    // The settings hold linear gains, while the manager keeps decibels. The default gain of 0
    // becomes -60 dB.
    drMinTop_ = VCLinearToDecibels(settings.GetFloat(u"HDRMinTop", 0.0f));
    drCullingMark_ = VCLinearToDecibels(settings.GetFloat(u"HDRCullingMark", 0.0f));
  }
  limiterEnabled_.store(settings.GetBool(u"UseITLimiter", false) ? 1 : 0);
  kitSystem_->setStreamBufferSize(static_cast<unsigned int>(settings.GetInt(u"FmodStreamBuffSize", 51200)),
                                  FMOD_TIMEUNIT_RAWBYTES);
  int projects = 0;
  eventSystem_->getNumProjects(&projects);
  // RegisterLoadedProject builds no trees, so the ones for all projects loaded during start-up are
  // made here in one pass. Projects loaded later get theirs from the load methods.
  for (int i = 0; i < projects; ++i) {
    FMOD::EventProject* project = nullptr;
    if (eventSystem_->getProjectByIndex(i, &project) == FMOD_OK && project) RegisterProjectTree(project);
  }
  const tl_int32 emitterCapacity = settings.GetInt(u"EmitterMaxNum", 10);
  // Clamped before the cast, since a negative setting would turn into a huge unsigned capacity.
  emitterCapacity_ = emitterCapacity > 0 ? static_cast<tl_uint32>(emitterCapacity) : 0;
  panner_.Reserve(emitterCapacity_);
  octreeDepth_ = static_cast<tl_uint32>(settings.GetInt(u"OctreeDepth", 10));
  staticOctree_.SetDepth(octreeDepth_);

  if (kitSystem_->createChannelGroup("_master_dummy_", &masterDummy_) == FMOD_OK && masterDummy_ && masterGroup_)
    masterGroup_->addGroup(masterDummy_);
  // Categories are counted by asking for rising indices until the kit refuses one: if 0, 1 and 2
  // exist and 3 does not, the count is 3. The list then gets its full size at once, with a null
  // slot for each category.
  tl_uint32 categoryCount = 0;
  for (;;) {
    FMOD::EventCategory* category = nullptr;
    if (eventSystem_->getCategoryByIndex(static_cast<int>(categoryCount), &category) != FMOD_OK || !category) break;
    ++categoryCount;
  }
  categoryDummies_.assign(categoryCount, nullptr);
  for (tl_uint32 i = 0; i < categoryCount; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "_dummy%u_", i);
    FMOD::EventCategory* category = nullptr;
    eventSystem_->getCategoryByIndex(static_cast<int>(i), &category);
    // Failure to make or attach a group is tolerated. The slot stays with whatever the kit wrote,
    // and Finalize skips null slots.
    if (kitSystem_->createChannelGroup(name, &categoryDummies_[i]) == FMOD_OK && categoryDummies_[i] && category) {
      FMOD::ChannelGroup* own = nullptr;
      if (category->getChannelGroup(&own) == FMOD_OK && own) own->addGroup(categoryDummies_[i]);
    }
  }
  return true;
}

// Succeeds when the kit reports no error and also delivers a project. The image stays with the
// caller, who frees it right after this call in the file-based load paths.
bool VCFmodSoundManager::LoadProjectImage(void* image, tl_uint32 size, FMOD::EventProject** project) {
  FMOD_EVENT_LOADINFO info = MemoryLoadInfo(size);
  *project = nullptr;
  return eventSystem_ && eventSystem_->load(static_cast<const char*>(image), &info, project) == FMOD_OK && *project;
}

// Used during start-up. Gives the project a bank pack, queues the pack's finishing step and
// releases the project when either fails, so on false the caller has nothing left to clean up.
bool VCFmodSoundManager::RegisterLoadedProject(FMOD::EventProject* project) {
  FMOD_EVENT_PROJECTINFO info = {};
  if (project->getInfo(&info) != FMOD_OK) {
    project->release();
    return false;
  }
  // The name is cut at the last byte by force, so the string functions used on it later stay
  // inside the array. The same step follows the other getInfo calls whose name is read.
  info.name[sizeof info.name - 1] = 0;
  VCFmodBankPack* pack = nullptr;
  GetBankManager().LockTable();
  const VCBankPackHandle handle = CreateProjectBankPack(info.name, project, &pack, nullptr, 0);
  GetBankManager().UnlockTable();
  if (handle.IsInvalid()) {
    project->release();
    return false;
  }
  if (!RegisterBankPack(handle)) {
    // Nothing stays half registered: the pack leaves the table with the project.
    GetBankManager().Remove(handle);
    TLDelete(pack);
    project->release();
    return false;
  }
  int events = 0;
  project->getNumEvents(&events);
  // With IsDivideFEV set, a project that has events does not rebuild the category table; one
  // without events does. With the setting off, each load rebuilds it.
  if (events == 0 || !divideFev_) BuildCategoryTable();
  return true;
}

// Owns the image from the call on and frees it in both outcomes, so callers must not touch it
// afterwards.
bool VCFmodSoundManager::LoadProjectFileImage(void* image, tl_uint32 size) {
  FMOD::EventProject* project = nullptr;
  const bool loaded = LoadProjectImage(image, size, &project);
  TLDeallocate(image);
  return loaded && RegisterLoadedProject(project);
}

// Objects made by the kit are released before the event system that made them. Each pointer is
// then nulled, and the other methods take null as "not running".
bool VCFmodSoundManager::Finalize() {
  // The mixer events go back while the kit lives; mixers still fed keep no kit object.
  mixers_.Clear();
  mixers_.DetachKit();
  if (masterDummy_) masterDummy_->release();
  masterDummy_ = nullptr;
  // The loop variable refers to the slot itself, so a released group is also forgotten in the
  // list.
  for (FMOD::ChannelGroup*& group : categoryDummies_) {
    if (group) group->release();
    group = nullptr;
  }
  categoryDummies_.clear();
  DestroyProjectNodes();
  if (eventSystem_) {
    eventSystem_->unload();
    eventSystem_->release();
  }
  // The released objects are gone: a second Finalize must not release them again.
  eventSystem_ = nullptr;
  kitSystem_ = nullptr;
  masterCategory_ = nullptr;
  masterGroup_ = nullptr;
  if (VCGetFmodCallbackHost() == this) VCSetFmodCallbackHost(nullptr);
  return true;
}

// Also runs from the destructor; the emptied list makes a repeated call harmless.
void VCFmodSoundManager::DestroyProjectNodes() {
  for (VCEventGroupNode*& node : projectNodes_) {
    if (node) TLDelete(node);
    node = nullptr;
  }
  projectNodes_.clear();
}

// ---- the sound thread ----

void VCFmodSoundManager::ProcessMessages() {
  // The drain takes a plain function with a context pointer, so the manager travels as the context
  // and is cast back here. Cue creation and the RPC image are manager messages too and must be
  // tested before the general manager branch, which has no case for them by name.
  struct Dispatch {
    static void Handle(void* context, const VCMessageView& m) {
      VCFmodSoundManager& self = *static_cast<VCFmodSoundManager*>(context);
      if (m.GetCategory() == kVCCategoryManager && m.GetCommand() == VCMsg::kCompleteCueCreation) {
        self.CompleteCueCreation(m);
      } else if (m.GetCategory() == kVCCategoryManager && m.GetCommand() == VCMsg::kRpcImage) {
        self.ApplyRpcSetting(m.Ptr(VCMsg::kImageAt), m.U32(VCMsg::kImageSizeAt));
      } else if (m.GetCategory() == kVCCategoryEmitter) {
        self.HandleEmitterMessage(m);
      } else if (m.GetCategory() == kVCCategoryListener) {
        self.HandleListenerMessage(m);
      } else if (m.GetCategory() == kVCCategoryCue) {
        self.HandleCueMessage(m);
      } else if (m.GetCategory() == kVCCategoryBankPack) {
        self.HandleBankPackMessage(m);
      } else if (m.GetCategory() == kVCCategoryManager) {
        self.HandleManagerMessage(m);
      }
    }
  };
  // The kit is updated first, so the handlers below see its state for this round, and what they
  // change reaches the kit's next update.
  if (eventSystem_) eventSystem_->update();
  VCDrainMessages(GetMessageBuffer(), &Dispatch::Handle, this);
}

namespace {

// Compares by length and bytes, so the name passed in needs no terminator. The comparison is
// case-sensitive, and a pack without a name matches nothing.
bool PackNamed(const IVCBankPack* pack, const char* name, tl_uint32 length) {
  const char* own = pack->GetName();
  return own && pack->GetNameLength() == length && std::memcmp(own, name, length) == 0;
}

}  // namespace

// The same name may exist as a global variable and as a parameter of a mixer event; both are set,
// and success with either gives true. The id 0xFFFF means that no variable has the name.
bool VCFmodSoundManager::SetGlobalParameterByName(const char* name, tl_float32 value) {
  if (!name) return false;
  const tl_uint16 id = global_.FindVariableId(name);
  if (id != 0xFFFF) global_.SetVariable(id, value);
  // Whether the name reached a variable or a parameter of a mixer event.
  return mixers_.SetEventParameter(name, value) || id != 0xFFFF;
}

bool VCFmodSoundManager::ApplyMixerSetting(void* image, tl_uint32 size) { return mixers_.Load(image, size); }

bool VCFmodSoundManager::ApplyRpcSetting(void* image, tl_uint32 size) {
  const tl_uint8* before = global_.GetImage();
  const bool applied = ApplyGlobalSetting(image, size);
  // The old curves and variables are gone: the levels built over them are made again.
  if (global_.GetImage() != before) {
    mixers_.RebuildParameters();
    multichannels_.RebuildParameters();
  }
  return applied;
}

// Tries to clear the mixers and, as long as that fails, posts the update message that leads back
// here. The work is thus retried from the message queue instead of blocking the thread.
bool VCFmodSoundManager::UpdateMixer() {
  if (mixers_.Clear()) return true;
  return GetMessageBuffer().PostMessage(
      VCBuildEmptyMessage(kVCCategoryManager, VCMsg::kMixerUpdate, VCMsg::kMixerUpdateSize));
}

// Runs from the message drain. Commands that need no category come first; what remains after the
// range test near the end are the category commands, which share one lookup.
void VCFmodSoundManager::HandleManagerMessage(const VCMessageView& m) {
  const tl_uint8 command = m.GetCommand();
  if (command == VCMsg::kParameterValue) {
    const tl_uint16 id = m.U16(VCMsg::kIdAt);
    const tl_float32 value = m.F32(VCMsg::kIdValueAt);
    // Ids are split at 1000: 999 sets a global variable, 1000 a user parameter. A user parameter
    // registered with a lower id cannot be reached through this message.
    if (id < 1000)
      global_.SetVariable(id, value);
    else
      SetUserParameterValue(id, value);
    return;
  }
  if (command == VCMsg::kRemoveUserParameterById) {
    RemoveUserParameterById(m.U16(VCMsg::kIdAt));
    return;
  }
  if (command == VCMsg::kRemoveAllUserParameters) {
    RemoveAllUserParameters();
    return;
  }
  if (command == VCMsg::kGlobalParameterByName) {
    SetGlobalParameterByName(static_cast<const char*>(m.Ptr(VCMsg::kGlobalNameAt)), m.F32(VCMsg::kGlobalValueAt));
    return;
  }
  switch (command) {
    case VCMsg::kMixerImage: ApplyMixerSetting(m.Ptr(VCMsg::kImageAt), m.U32(VCMsg::kImageSizeAt)); return;
    case VCMsg::kMixerUpdate: UpdateMixer(); return;
    case VCMsg::kMultichannelImage:
      multichannels_.Load(m.Ptr(VCMsg::kImageAt), m.U32(VCMsg::kImageSizeAt));
      return;
    case VCMsg::kMultichannelUnload: multichannels_.Unload(); return;
    case VCMsg::kReverbPresetByName:
    case VCMsg::kReverbPresetByIndex: {
      // A preset the kit does not know leaves the zeroed record, which is set all the same.
      FMOD_REVERB_PROPERTIES properties = {};
      if (!eventSystem_) return;
      if (command == VCMsg::kReverbPresetByName) {
        if (const char* name = static_cast<const char*>(m.Ptr(VCMsg::kPresetNameAt)))
          eventSystem_->getReverbPreset(name, &properties);
      } else {
        eventSystem_->getReverbPresetByIndex(m.I32(VCMsg::kPresetNameAt), &properties);
      }
      eventSystem_->setReverbProperties(&properties);
      return;
    }
    case VCMsg::kReverbOff:
      if (eventSystem_) eventSystem_->setReverbProperties(&FMOD_PRESET_OFF);
      return;
    default: break;
  }
  if (command == VCMsg::kShiftOrigin) {
    // Copied out of the message bytes because the payload has no guaranteed alignment for floats.
    tl_float32 offset[4];
    std::memcpy(offset, m.Bytes(VCMsg::kShiftOriginAt), sizeof offset);
    ShiftOrigin(offset);
    return;
  }
  if (command == VCMsg::kMasterVolume) {
    const tl_float32 volume = m.F32(VCMsg::kMasterVolumeAt);
    // The volume goes to the master category and to the master channel group, and is remembered in
    // masterVolume_ even when the kit is not running.
    masterVolume_ = volume;
    if (masterCategory_) masterCategory_->setVolume(volume);
    FMOD::ChannelGroup* group = nullptr;
    if (kitSystem_ && kitSystem_->getMasterChannelGroup(&group) == FMOD_OK && group) group->setVolume(volume);
    return;
  }
  // Relies on the category commands forming one unbroken range from kCategoryVolume to
  // kCategoryUnpause. A new category command has to lie inside it, and other commands must not.
  if (command < VCMsg::kCategoryVolume || command > VCMsg::kCategoryUnpause) return;
  const tl_uint16 index = m.U16(VCMsg::kIdAt);
  // The message carries an index into the manager's own table. The kit is asked by path instead,
  // so the index is translated first; an unknown index ends the command without effect.
  TLTX::TLBasicStringA path;
  FMOD::EventCategory* category = nullptr;
  if (!eventSystem_ || !GetCategoryPath(index, path) ||
      eventSystem_->getCategory(path.c_str(), &category) != FMOD_OK || !category)
    return;
  switch (command) {
    case VCMsg::kCategoryVolume: {
      const tl_float32 volume = m.F32(VCMsg::kIdValueAt);
      category->setVolume(volume);
      // The kit gets the volume in any case, but cues are marked for recalculation only when the
      // stored value changed. Sending the same volume twice costs no second pass.
      if (SetCategoryVolume(index, volume)) GetCueManager().SetAllVolumeDirty();
      break;
    }
    case VCMsg::kCategoryStop: category->stopAllEvents(); break;
    case VCMsg::kCategoryPause: category->setPaused(true); break;
    case VCMsg::kCategoryUnpause: category->setPaused(false); break;
    default: break;
  }
}

// Falls into three parts: a queued project load, which works without the table lock held here;
// requests by name with a retry counter; and commands that run under one table lock up to the end.
void VCFmodSoundManager::HandleBankPackMessage(const VCMessageView& m) {
  VCBankManager& table = GetBankManager();
  const tl_uint8 command = m.GetCommand();
  if (command == VCMsg::kBankLoadProject) {
    char name[VCMsg::kProjectNameBytes];
    std::memcpy(name, m.Bytes(VCMsg::kProjectNameAt), sizeof name);
    name[sizeof name - 1] = 0;
    void* image = m.Ptr(VCMsg::kProjectImageAt);
    void* itl = m.Ptr(VCMsg::kProjectItlAt);
    // The result is not used here, since the method reports through the load callback. The name is
    // taken off the pending list after the attempt, so IsProjectLoadPending stays true until the
    // load has been tried, whether it worked or not.
    LoadEventProjectFromMemory(image, m.U32(VCMsg::kProjectSizeAt), name, itl, m.U32(VCMsg::kProjectItlSizeAt));
    // The copies LoadEventProject made (the loaded project and its table keep their own).
    if (image) TLDeallocate(image);
    if (itl) TLDeallocate(itl);
    RemovePendingProjectLoad(name);
    return;
  }
  // Both requests take down the named pack; the unload request also releases its stream
  // references.
  if (command == VCMsg::kBankRequestLoad || command == VCMsg::kBankRequestUnload) {
    char name[VCMsg::kRequestNameBytes + 1] = {};
    std::memcpy(name, m.Bytes(VCMsg::kRequestNameAt), VCMsg::kRequestNameBytes);
    // The name field may be full and unterminated, so the length is bounded. The local buffer has
    // one zero byte more than the field, which terminates even a full name.
    const tl_uint32 length = static_cast<tl_uint32>(strnlen(name, VCMsg::kRequestNameBytes));
    const tl_uint32 retries = m.U32(VCMsg::kRequestRetriesAt);
    table.LockTable();
    IVCBankPack* found = nullptr;
    const tl_uint32 count = table.GetHandleCount();
    for (tl_uint32 i = 0; i < count && !found; ++i) {
      IVCBankPack* pack = table.Resolve(table.GetHandleAt(i));
      if (pack && pack->GetState() != kVCBankUnloading && PackNamed(pack, name, length)) found = pack;
    }
    if (found) {
      found->SetState(kVCBankReleasing);
      // While a cue is still loading, the request goes back into the queue with one retry less.
      // RequestMessage starts with 60, so after 60 postponements the counter is 0 and the unload
      // goes ahead even if a cue is still loading.
      if (IsAnyCueLoading() && retries != 0) {
        VCMessageRecord<VCMsg::kRequestSize> again;
        std::memset(again.Data(), 0, VCMsg::kRequestSize);
        again.Begin(kVCCategoryBankPack, command, VCMsg::kRequestSize);
        again.PutBytes(VCMsg::kRequestNameAt, name, length);
        again.PutU32(VCMsg::kRequestRetriesAt, retries - 1);
        GetMessageBuffer().PostMessage(again);
      } else if (UnloadEventProject(name, true) && command == VCMsg::kBankRequestUnload) {
        if (auto* pack = dynamic_cast<VCFmodBankPack*>(found)) pack->ReleaseStreamReferences();
      }
    }
    table.UnlockTable();
    return;
  }
  table.LockTable();
  // Taken once under the lock. The loops below use it as their bound, and the one command that
  // removes an entry here does not loop.
  const tl_uint32 count = table.GetHandleCount();
  switch (command) {
    case VCMsg::kBankFinish: {
      const tl_uint32 id = m.U32(VCMsg::kBankAt);
      auto* pack = dynamic_cast<VCFmodBankPack*>(table.Resolve(VCBankPackHandle(id)));
      // A finish message may arrive for a pack that has since gone or changed state; it is then
      // dropped.
      if (!pack || pack->GetState() != kVCBankRegistered) break;
      // Looks for another pack with the same id and the same name. A pack without a name counts as
      // a match for any name, so there the id alone decides.
      VCFmodBankPack* conflict = nullptr;
      for (tl_uint32 i = 0; i < count && !conflict; ++i) {
        auto* other = dynamic_cast<VCFmodBankPack*>(table.Resolve(table.GetHandleAt(i)));
        if (!other || other == pack || other->GetId() != pack->GetId()) continue;
        if (!other->GetName() || !pack->GetName() || PackNamed(other, pack->GetName(), pack->GetNameLength()))
          conflict = other;
      }
      if (conflict) {
        // The pack waits until the older one of its id and name has gone.
        if (conflict->GetState() != kVCBankUnloading) conflict->Unload();
        // Posts the same finish message again with the same handle, so the check is repeated on a
        // later message until no conflict is found.
        GetMessageBuffer().PostMessage(VCBuildValueMessage(kVCCategoryBankPack, VCMsg::kBankFinish, id));
        break;
      }
      pack->FinishLoad();
      // A newly finished pack can change which events are found, so the other named packs that are
      // not being unloaded rebuild their tables. The new pack is left out.
      for (tl_uint32 i = 0; i < count; ++i) {
        IVCBankPack* other = table.Resolve(table.GetHandleAt(i));
        if (other && other != pack && other->GetName() && other->GetState() != kVCBankUnloading)
          other->RebuildEventTable();
      }
      break;
    }
    case VCMsg::kBankUnloadHandle:
      if (auto* pack = dynamic_cast<VCFmodBankPack*>(table.Resolve(VCBankPackHandle(m.U32(VCMsg::kBankAt)))))
        if (pack->GetState() != kVCBankUnloading) pack->Unload();
      break;
    case VCMsg::kBankUnloadId:
      // Stops at the first pack with this id that is not already unloading; further packs with the
      // same id stay loaded. Unloading by name works the same way.
      for (tl_uint32 i = 0; i < count; ++i) {
        auto* pack = dynamic_cast<VCFmodBankPack*>(table.Resolve(table.GetHandleAt(i)));
        if (pack && pack->GetId() == m.I32(VCMsg::kBankAt) && pack->GetState() != kVCBankUnloading) {
          pack->Unload();
          break;
        }
      }
      break;
    case VCMsg::kBankUnloadName: {
      char name[VCMsg::kRequestNameBytes + 1] = {};
      std::memcpy(name, m.Bytes(VCMsg::kBankAt), VCMsg::kRequestNameBytes);
      const tl_uint32 length = static_cast<tl_uint32>(strnlen(name, VCMsg::kRequestNameBytes));
      for (tl_uint32 i = 0; i < count; ++i) {
        auto* pack = dynamic_cast<VCFmodBankPack*>(table.Resolve(table.GetHandleAt(i)));
        if (pack && pack->GetState() != kVCBankUnloading && PackNamed(pack, name, length)) {
          pack->Unload();
          break;
        }
      }
      break;
    }
    case VCMsg::kBankDestroy: {
      const VCBankPackHandle handle(m.U32(VCMsg::kBankAt));
      // The pointer is resolved before the handle is removed, as afterwards the handle no longer
      // leads to it. Removal comes before deletion so that the table does not list a dead pack.
      IVCBankPack* pack = table.Resolve(handle);
      table.Remove(handle);
      if (pack) TLDelete(pack);
      break;
    }
    case VCMsg::kBankUnloadAll:
      for (tl_uint32 i = 0; i < count; ++i) {
        auto* pack = dynamic_cast<VCFmodBankPack*>(table.Resolve(table.GetHandleAt(i)));
        if (pack && pack->GetState() != kVCBankUnloading) pack->Unload();
      }
      break;
    default: break;
  }
  table.UnlockTable();
}

// ---- cues ----

void VCFmodSoundManager::HandleCueMessage(const VCMessageView& m) {
  // Three kinds of command: a release, which is retried; commands for one cue, which are found by
  // handle; and broadcasts over the whole table. A message for a cue that no longer exists is
  // dropped.
  VCCueManager& table = GetCueManager();
  const tl_uint8 command = m.GetCommand();
  if (command == VCMsg::kCueRelease) {
    // A cue that cannot be released yet gets the same message posted again, so the release is
    // tried on later messages until it succeeds.
    if (!table.ReleaseCue(VCCueHandle(m.U32(VCMsg::kHandleAt))))
      GetMessageBuffer().PostMessage(VCBuildValueMessage(kVCCategoryCue, VCMsg::kCueRelease, m.U32(VCMsg::kHandleAt)));
    return;
  }
  // Commands numbered up to kCueSpeakerMatrix address one cue and higher ones are broadcasts. The
  // numbering decides, so a new single-cue command must not be numbered above this bound.
  if (command <= VCMsg::kCueSpeakerMatrix) {
    IVCCue* base = table.Resolve(VCCueHandle(m.U32(VCMsg::kHandleAt)));
    auto* cue = dynamic_cast<VCFmodCueBase*>(base);
    if (!cue) return;
    switch (command) {
      case VCMsg::kCuePlay: cue->Play(); break;
      case VCMsg::kCueStop: cue->Stop(false); break;
      case VCMsg::kCuePause: cue->SetPaused(true); break;
      case VCMsg::kCueUnpause: cue->SetPaused(false); break;
      case VCMsg::kCueSetVolume: cue->SetVolume(m.F32(VCMsg::kArgAt)); break;
      case VCMsg::kCueSetPitch: cue->SetPitch(m.F32(VCMsg::kArgAt + 4), m.I32(VCMsg::kArgAt)); break;
      case VCMsg::kCueUserValue: cue->SetUserValue(m.U32(VCMsg::kArgAt)); break;
      // A looping cue is suspended so that kCueCommand10 can resume it. One that does not loop is
      // stopped, so there is nothing left to resume.
      case VCMsg::kCueCommand9:
        if (cue->IsLooping())
          cue->Suspend();
        else
          cue->Stop(true);
        break;
      case VCMsg::kCueCommand10: cue->Resume(); break;
      case VCMsg::kCueStartDelay: {
        const tl_float32 ms = m.F32(VCMsg::kArgAt);
        // Converting a negative float to unsigned is undefined in C++, so zero, negative and NaN
        // delays become 0. The fraction is dropped: 12.7 ms gives 12.
        cue->SetStartDelay(ms > 0.0f ? static_cast<tl_uint32>(ms) : 0);
        break;
      }
      case VCMsg::kCueDistanceDelay: cue->SetDistanceDelay(m.U8(VCMsg::kArgAt) != 0); break;
      case VCMsg::kCueSyncCallback:
        cue->SetSyncCallback(reinterpret_cast<VCFmodCueBase::SyncCallback>(m.Ptr(VCMsg::kSyncCallbackAt)),
                             m.U32(VCMsg::kSyncUserValueAt));
        break;
      case VCMsg::kCueStopIfLoopingRetry:
        // The retry carries the cue's address as well as its handle. If the handle now leads to a
        // different object, the retry was meant for a cue that is gone and is dropped. The first
        // request has no address to compare and enters at the next case.
        if (m.Ptr(VCMsg::kRetryCueAt) != static_cast<void*>(base)) break;
        [[fallthrough]];
      case VCMsg::kCueStopIfLooping:
        // False means the stop is not settled yet; the retry message then brings the same cue back
        // here on a later message.
        if (!cue->StopIfLooping()) {
          VCMessageRecord<VCMsg::kRetrySize> retry;
          retry.Begin(kVCCategoryCue, VCMsg::kCueStopIfLoopingRetry, VCMsg::kRetrySize);
          retry.PutU32(VCMsg::kHandleAt, m.U32(VCMsg::kHandleAt));
          retry.PutPtr(VCMsg::kRetryCueAt, base);
          GetMessageBuffer().PostMessage(retry);
        }
        break;
      case VCMsg::kCueSpeakerRow: {
        // Eight floats take 32 bytes, and the byte behind them, at offset 32, is the second
        // argument. The copy avoids reading floats from an unaligned address.
        tl_float32 row[8];
        std::memcpy(row, m.Bytes(VCMsg::kArgAt), sizeof row);
        cue->SetSpeakerRow(row, m.U8(VCMsg::kArgAt + 32));
        break;
      }
      case VCMsg::kCueSpeakerMatrix: {
        tl_float32 matrix[64];
        std::memcpy(matrix, m.Bytes(VCMsg::kArgAt), sizeof matrix);
        cue->SetSpeakerMatrix(matrix);
        break;
      }
      case VCMsg::kCueSetParameter:
        cue->SetParameter(m.U16(VCMsg::kParameterIndexAt), m.F32(VCMsg::kParameterValueAt));
        break;
      default: break;
    }
    return;
  }
  // Broadcasts walk the list in order under the table's lock.
  table.LockTable();
  const tl_uint32 count = table.GetHandleCount();
  const tl_int32 group = m.I32(VCMsg::kGroupAt);
  const auto visitor = reinterpret_cast<CueVisitor>(m.Ptr(VCMsg::kVisitCallbackAt));
  for (tl_uint32 i = 0; i < count; ++i) {
    IVCCue* base = table.Resolve(table.GetHandleAt(i));
    if (command == VCMsg::kCueVisit) {
      if (!base || !visitor) continue;
      // The last argument is true for the final table index, which tells the visitor that the walk
      // ends here.
      visitor(m.U32(VCMsg::kVisitUserValueAt), base, i + 1 == count);
      continue;
    }
    if (!base) break;
    auto* cue = dynamic_cast<VCFmodCueBase*>(base);
    if (!cue) continue;
    const bool inGroup = cue->GetGroup() == group;
    switch (command) {
      case VCMsg::kCueFirstBroadcast: cue->Play(); break;
      case VCMsg::kCueStopAll: cue->Stop(true); break;
      case 20: cue->SetPaused(true); break;
      case 21: cue->SetPaused(false); break;
      case VCMsg::kCueSetVolumeAll: cue->SetVolume(m.F32(VCMsg::kArgAt)); break;
      case VCMsg::kCueSetParameterAll:
        cue->SetParameter(m.U16(VCMsg::kParameterIndexAt), m.F32(VCMsg::kParameterValueAt));
        break;
      case VCMsg::kCueSetParameterByName:
        cue->SetParameterByName(static_cast<const char*>(m.Ptr(VCMsg::kParameterNameAt)),
                                m.F32(VCMsg::kParameterByNameValueAt));
        break;
      case VCMsg::kCueApplyParameters: cue->ApplyParameters(); break;
      case VCMsg::kCueBindParameters: cue->BindParameters(); break;
      case VCMsg::kCueReserved1: cue->Reserved1(m.U32(VCMsg::kReservedValueAt)); break;
      case VCMsg::kCueReserved2On: cue->Reserved2(m.U32(VCMsg::kReservedValueAt), true); break;
      case VCMsg::kCueReserved2Off: cue->Reserved2(m.U32(VCMsg::kReservedValueAt), false); break;
      case VCMsg::kCueStopIfMixed: cue->StopIfMixed(); break;
      case 30:
        if (inGroup) cue->Stop(false);
        break;
      case 31:
        if (inGroup) cue->SetPaused(true);
        break;
      case 32:
        if (inGroup) {
          cue->GetState();
          cue->SetPaused(false);
        }
        break;
      case VCMsg::kCueSuspendGroup:
        // Skips cues outside the group and cues whose state has bit 0x10 set. The rest follow the
        // rule of kCueCommand9: looping cues are suspended, the others stopped.
        if (!inGroup || (cue->GetState() & 0x10)) break;
        if (cue->IsLooping())
          cue->Suspend();
        else
          cue->Stop(true);
        break;
      case VCMsg::kCueResumeGroup:
        // The mask tests two bits at once: 0x80 must be set and 0x10 clear. State 0x80 passes,
        // 0x90 and 0x10 do not.
        if (inGroup && (cue->GetState() & 0x90) == 0x80) cue->Resume();
        break;
      default: break;
    }
  }
  table.UnlockTable();
}

// For cues that are in no table; one that has a handle must lose it first, or go through the
// release message.
bool VCFmodSoundManager::DestroyCue(VCFmodCueBase* cue) {
  TLDelete(cue);
  return true;
}

// Writes the handle, the value, the name length and the name with its terminator. Names longer
// than kNameCapacity are cut. The message size grows with the name, so a short name takes less
// room in the buffer.
bool VCFmodSoundManager::PostCueCreation(const VCSoundID& id, tl_int32 messageValue, const VCCueHandle& cue) {
  const char* name = id.GetName();
  tl_uint32 length = Length(name);
  if (length > VCFmodCue::kNameCapacity) length = VCFmodCue::kNameCapacity;
  VCMessageRecord<VCMsg::kCreateCueFixedSize + VCFmodCue::kNameCapacity + 3> m;
  m.Begin(kVCCategoryManager, VCMsg::kCompleteCueCreation, static_cast<tl_uint16>(length + VCMsg::kCreateCueFixedSize));
  m.PutU32(VCMsg::kCreateCueHandleAt, cue.GetId());
  m.PutI32(VCMsg::kCreateCueValueAt, messageValue);
  m.PutU32(VCMsg::kCreateCueNameLengthAt, length);
  m.PutBytes(VCMsg::kCreateCueNameAt, name, length);
  // The terminator sits directly behind the name, at an offset that depends on the shortened
  // length.
  m.PutU8(VCMsg::kCreateCueNameAt + length, 0);
  return GetMessageBuffer().PostMessage(m);
}

namespace {
VCSoundHandle Invalid() { return VCSoundHandle(0, 0); }
}  // namespace

// Builds the cue on the calling thread, gives it a handle and posts a message; CompleteCueCreation
// does the rest when that message is drained. An invalid handle is returned on failure.
VCSoundHandle VCFmodSoundManager::CreateCue(const VCSoundID& id, tl_int32 messageValue, tl_int32 group) {
  // The object heap is used when the runtime has one, otherwise the manager's own. This form of
  // new gives null on failure instead of throwing, hence the test.
  VCFmodCue* cue = new (4, VCRuntime::GetInstance()->GetObjectHeap() ? VCRuntime::GetInstance()->GetObjectHeap()
                                                                      : heap_) VCFmodCue();
  if (!cue) return Invalid();
  cue->SetName(id.GetName());
  cue->SetGroup(group);
  // Without asyncCueResolve_ the name is bound at once, so an unknown name fails here and the
  // caller learns of it. With it set, the name is first looked up when the creation message is
  // handled, after a handle has already been returned.
  if (!asyncCueResolve_) {
    LockManager();
    const bool bound = GetBankManager().BindCue(id.GetName(), cue);
    UnlockManager();
    if (!bound) {
      DestroyCue(cue);
      return Invalid();
    }
  }
  const VCCueHandle handle = GetCueManager().Allocate(cue);
  if (handle.IsInvalid()) {
    DestroyCue(cue);
    return Invalid();
  }
  if (PostCueCreation(id, messageValue, handle)) return VCSoundHandle(handle.GetId(), 0);
  // The cue is already in the handle table, so it must not be deleted directly; a release message
  // takes it out in the regular way.
  GetMessageBuffer().PostMessage(VCBuildValueMessage(kVCCategoryCue, VCMsg::kCueRelease, handle.GetId()));
  return Invalid();
}

VCSoundHandle VCFmodSoundManager::CreateCueWithEmitter(const VCSoundID& id, const Point3& position,
                                                       tl_int32 messageValue, tl_int32 group) {
  TLKR::TLAllocator* objects =
      VCRuntime::GetInstance()->GetObjectHeap() ? VCRuntime::GetInstance()->GetObjectHeap() : heap_;
  // With several listeners the cue plays nothing and its emitter is a discrete-channel one.
  const bool single = panner_.GetListenerCount() == 1;
  VCFmodCue* playing = single ? new (4, objects) VCFmodCue() : nullptr;
  VCFmodCueBase* cue = single ? static_cast<VCFmodCueBase*>(playing) : new (4, objects) VCFmodDivideListenerCue();
  // The emitter's type follows the same test as the cue's, so the two must be changed together.
  VCFmodPointEmitter* emitter = single
                                    ? new (4, objects) VCFmodPointEmitter()
                                    : static_cast<VCFmodPointEmitter*>(new (4, objects) VCFmodDiscreteChannelEmitter());
  // Either allocation may have failed alone, so each object is freed if it exists.
  if (!cue || !emitter) {
    if (cue) DestroyCue(cue);
    if (emitter) TLDelete(emitter);
    return Invalid();
  }
  cue->SetName(id.GetName());
  cue->SetGroup(group);
  emitter->SetPosition(position);
  // Until the emitter is attached, cue and emitter are independent and each error path has to free
  // both by hand.
  if (!asyncCueResolve_) {
    LockManager();
    const bool bound = GetBankManager().BindCue(id.GetName(), cue);
    UnlockManager();
    if (!bound) {
      DestroyCue(cue);
      TLDelete(emitter);
      return Invalid();
    }
  }
  const VCEmitterHandle emitterHandle(panner_.Allocate(emitter).GetId());
  if (emitterHandle.IsInvalid()) {
    DestroyCue(cue);
    TLDelete(emitter);
    return Invalid();
  }
  // From here the emitter goes with its last reference (the deletion message).
  if (playing)
    playing->AttachEmitter(emitter);
  else
    cue->AttachEmitter(emitter);
  const VCCueHandle handle = GetCueManager().Allocate(cue);
  if (handle.IsInvalid()) {
    DestroyCue(cue);
    return Invalid();
  }
  if (PostCueCreation(id, messageValue, handle)) return VCSoundHandle(handle.GetId(), emitterHandle.GetId());
  GetMessageBuffer().PostMessage(VCBuildValueMessage(kVCCategoryCue, VCMsg::kCueRelease, handle.GetId()));
  return Invalid();
}

// Creates a cue on an emitter the caller supplies. The emitter is not deleted on the error paths,
// unlike in CreateCueWithEmitter, where it was made on the spot.
VCSoundHandle VCFmodSoundManager::CreateCueAtEmitter(const VCSoundID& id, IVCEmitter* emitter, tl_int32 messageValue,
                                                     tl_int32 group) {
  if (!emitter) return Invalid();
  VCFmodCue* cue = new (4, VCRuntime::GetInstance()->GetObjectHeap() ? VCRuntime::GetInstance()->GetObjectHeap()
                                                                      : heap_) VCFmodCue();
  if (!cue) return Invalid();
  cue->SetName(id.GetName());
  cue->SetGroup(group);
  // An emitter already known to the panner keeps its handle, so several cues on one emitter report
  // the same emitter id. Otherwise it is registered now.
  VCEmitterHandle emitterHandle(panner_.Find(emitter).GetId());
  if (emitterHandle.IsInvalid()) {
    emitterHandle = VCEmitterHandle(panner_.Allocate(emitter).GetId());
    if (emitterHandle.IsInvalid()) {
      DestroyCue(cue);
      return Invalid();
    }
  }
  cue->AttachEmitter(emitter);
  if (!asyncCueResolve_) {
    LockManager();
    const bool bound = GetBankManager().BindCue(id.GetName(), cue);
    UnlockManager();
    if (!bound) {
      DestroyCue(cue);
      return Invalid();
    }
  }
  const VCCueHandle handle = GetCueManager().Allocate(cue);
  if (handle.IsInvalid()) {
    DestroyCue(cue);
    return Invalid();
  }
  if (PostCueCreation(id, messageValue, handle)) return VCSoundHandle(handle.GetId(), emitterHandle.GetId());
  GetMessageBuffer().PostMessage(VCBuildValueMessage(kVCCategoryCue, VCMsg::kCueRelease, handle.GetId()));
  return Invalid();
}

// Second half of cue creation, run from the message drain. If the cue has gone in the meantime,
// the handle resolves to null and the message is ignored.
void VCFmodSoundManager::CompleteCueCreation(const VCMessageView& message) {
  const VCCueHandle handle(message.U32(VCMsg::kCreateCueHandleAt));
  IVCCue* cue = GetCueManager().Resolve(handle);
  if (!cue) return;
  tl_uint32 length = message.U32(VCMsg::kCreateCueNameLengthAt);
  // The length in the message is trusted no further than the message reaches: with 5 bytes behind
  // the fixed part and a stated length of 9, 5 are copied. The second limit is the local buffer,
  // which has one byte more than kNameCapacity for the terminator.
  const tl_uint32 room = message.GetSize() > VCMsg::kCreateCueFixedSize
                             ? message.GetSize() - VCMsg::kCreateCueFixedSize
                             : 0;
  if (length > room) length = room;
  char name[VCFmodCue::kNameCapacity + 1];
  if (length > VCFmodCue::kNameCapacity) length = VCFmodCue::kNameCapacity;
  std::memcpy(name, message.Bytes(VCMsg::kCreateCueNameAt), length);
  name[length] = 0;
  const VCSoundID id(name);
  // Here 0 means success. On any other result the handle is removed under the table lock before
  // the cue is deleted, so the handle the caller already holds resolves to nothing from then on.
  if (GetBankManager().SetupCue(id.GetName(), cue) == 0) return;
  GetCueManager().LockTable();
  GetCueManager().RemoveHandle(handle);
  GetCueManager().UnlockTable();
  TLDelete(cue);
}

// ---- kit values ----

FMOD_RESULT VCFmodSoundManager::SetStreamBufferSize(tl_uint32 bytes) {
  return kitSystem_ ? kitSystem_->setStreamBufferSize(bytes, FMOD_TIMEUNIT_RAWBYTES) : FMOD_ERR_UNINITIALIZED;
}

FMOD_RESULT VCFmodSoundManager::SetMediaPath(const char* path) {
  return eventSystem_ ? eventSystem_->setMediaPath(path) : FMOD_ERR_UNINITIALIZED;
}

// The surround flag changes the mode for six channels alone: 5.1 with it, Pro Logic without. An
// unsupported count such as 3 sets outputChannels_ to 2, leaves the kit's mode unchanged and
// returns an error. The flag is stored in either case, and without a kit the layout is still
// remembered.
FMOD_RESULT VCFmodSoundManager::SetSpeakerLayout(bool surround, tl_uint32 channels) {
  surround_ = surround ? 1 : 0;
  FMOD_SPEAKERMODE mode;
  switch (channels) {
    case 1: mode = FMOD_SPEAKERMODE_MONO; break;
    case 2: mode = FMOD_SPEAKERMODE_STEREO; break;
    case 4: mode = FMOD_SPEAKERMODE_QUAD; break;
    case 6: mode = surround ? FMOD_SPEAKERMODE_5POINT1 : FMOD_SPEAKERMODE_PROLOGIC; break;
    case 8: mode = FMOD_SPEAKERMODE_7POINT1; break;
    default:
      outputChannels_ = 2;
      return FMOD_ERR_INVALID_PARAM;
  }
  outputChannels_ = channels;
  return kitSystem_ ? kitSystem_->setSpeakerMode(mode) : FMOD_ERR_UNINITIALIZED;
}

bool VCFmodSoundManager::GetOutputHandle(void** handle) {
  if (!kitSystem_) {
    *handle = nullptr;
    return false;
  }
  return kitSystem_->getOutputHandle(handle) == FMOD_OK;
}

// ---- name lists ----

void VCFmodSoundManager::AddRegisteredName(const char* name) {
  // Duplicates are accepted and each adds an entry; a null name is stored as an empty string. When
  // memory runs out nothing is added.
  TLScopedLock guard(GetSettingsLock());
  if (char* copy = CopyString(name, Length(name))) registeredNames_.push_back(copy);
}

// Takes out the first match only, so a name added twice has to be removed twice. The loop ends
// right after the erase because the iterator is no longer valid.
void VCFmodSoundManager::RemoveRegisteredName(const char* name) {
  TLScopedLock guard(GetSettingsLock());
  for (auto it = registeredNames_.begin(); it != registeredNames_.end(); ++it) {
    if (SameText(*it, name)) {
      FreeString(*it);
      registeredNames_.erase(it);
      return;
    }
  }
}

void VCFmodSoundManager::ClearRegisteredNames() {
  TLScopedLock guard(GetSettingsLock());
  for (char* name : registeredNames_) FreeString(name);
  registeredNames_.clear();
}

tl_uint32 VCFmodSoundManager::GetRegisteredNameCount() {
  TLScopedLock guard(GetSettingsLock());
  return static_cast<tl_uint32>(registeredNames_.size());
}

// Appends the number to the registered name: "bank" at the index and the value 3 give "bank3". An
// index past the end gives an empty text. The longest int takes 11 characters and a terminator,
// which fits the 16 bytes.
TLTX::TLBasicStringA& VCFmodSoundManager::FormatRegisteredName(TLTX::TLBasicStringA& out, tl_int32 value,
                                                              tl_uint32 index) {
  TLScopedLock guard(GetSettingsLock());
  out.clear();
  if (index >= registeredNames_.size()) return out;
  char number[16];
  std::snprintf(number, sizeof number, "%d", static_cast<int>(value));
  out.append(registeredNames_[index]);
  out.append(number);
  return out;
}

// Entries are stored with their ".fsb" ending, so the name has to include it, whereas
// RemoveWaveBankFile expects the name without it.
bool VCFmodSoundManager::HasWaveBankFile(const char* name) {
  TLScopedLock guard(GetSettingsLock());
  for (char* entry : waveBankFiles_)
    if (SameText(entry, name)) return true;
  return false;
}

bool VCFmodSoundManager::AddWaveBankFile(const char* path) {
  // The folder part is cut at the last backslash if there is one, otherwise at the last slash:
  // "data/music" is stored as "music.fsb".
  const char* start = std::strrchr(path, '\\');
  start = start ? start + 1 : LastComponent(path);
  const tl_uint32 length = Length(start);
  // Five more bytes hold the four characters of ".fsb" and the terminator, which the second copy
  // brings along.
  char* copy = static_cast<char*>(TLAllocate(length + 5, 1, heap_));
  if (!copy) return false;
  std::memcpy(copy, start, length);
  std::memcpy(copy + length, ".fsb", 5);
  // The copy is made before the lock is taken, so other threads do not wait on the allocation.
  TLScopedLock guard(GetSettingsLock());
  waveBankFiles_.push_back(copy);
  return true;
}

bool VCFmodSoundManager::RemoveWaveBankFile(const char* name) {
  TLTX::TLBasicStringA file(name);
  file.append(".fsb");
  TLScopedLock guard(GetSettingsLock());
  for (auto it = waveBankFiles_.begin(); it != waveBankFiles_.end(); ++it) {
    if (SameText(*it, file.c_str())) {
      FreeString(*it);
      waveBankFiles_.erase(it);
      return true;
    }
  }
  return false;
}

bool VCFmodSoundManager::AddBankName(const char* name) {
  char* copy = CopyString(name, Length(name));
  if (!copy) return false;
  TLScopedLock guard(GetSettingsLock());
  bankNames_.push_back(copy);
  return true;
}

// Compares the name exactly as AddBankName stored it, case included and with no ending added.
bool VCFmodSoundManager::RemoveBankName(const char* name) {
  TLScopedLock guard(GetSettingsLock());
  for (auto it = bankNames_.begin(); it != bankNames_.end(); ++it) {
    if (SameText(*it, name)) {
      FreeString(*it);
      bankNames_.erase(it);
      return true;
    }
  }
  return false;
}

bool VCFmodSoundManager::HasBankName(const char* name) {
  TLScopedLock guard(GetSettingsLock());
  for (char* entry : bankNames_)
    if (SameText(entry, name)) return true;
  return false;
}

// ---- wave-bank references ----

bool VCFmodSoundManager::AddWaveBankReference(const char* name) {
  // Counts users per file: the first reference makes an entry with count 1, later ones raise it.
  // No lock is taken in these four methods, so their callers must not run them at the same time.
  TLTX::TLBasicStringA file(name);
  file.append(".fsb");
  for (VCBankFileRef& ref : waveBankRefs_) {
    if (SameText(ref.name, file.c_str())) {
      ++ref.count;
      return true;
    }
  }
  VCBankFileRef ref;
  ref.name = CopyString(file.c_str(), static_cast<tl_uint32>(file.size()));
  ref.count = 1;
  if (ref.name) waveBankRefs_.push_back(ref);
  return true;
}

// True means the file is listed with a count of 0. A file not listed at all gives false, so false
// does not prove that the file is in use.
bool VCFmodSoundManager::IsWaveBankUnreferenced(const char* fileName) {
  for (const VCBankFileRef& ref : waveBankRefs_)
    if (SameText(ref.name, fileName)) return ref.count == 0;
  return false;
}

// Drops the entry whatever its count is, and takes the file name with its ending.
bool VCFmodSoundManager::RemoveWaveBankReference(const char* fileName) {
  for (auto it = waveBankRefs_.begin(); it != waveBankRefs_.end(); ++it) {
    if (SameText(it->name, fileName)) {
      FreeString(it->name);
      waveBankRefs_.erase(it);
      return true;
    }
  }
  return false;
}

// Lowers the count but keeps the entry at 0, which is the state IsWaveBankUnreferenced looks for;
// RemoveWaveBankReference then erases it. The name comes without ".fsb", so the comparison covers
// the length of the given name. A count already at 0 is not lowered and gives false.
bool VCFmodSoundManager::ReleaseWaveBankReference(const char* name) {
  const tl_uint32 length = Length(name);
  for (VCBankFileRef& ref : waveBankRefs_) {
    if (std::strncmp(ref.name, name, length) == 0) {
      if (ref.count == 0) return false;
      --ref.count;
      return true;
    }
  }
  return false;
}

// ---- event projects ----

void* VCFmodSoundManager::CopyQueuedImage(const void* image, tl_uint32 size) {
  // A size of 0 still allocates one byte, so that a null result for a given image means out of
  // memory.
  if (!image) return nullptr;
  void* copy = TLAllocate(size ? size : 1, 16, heap_);
  if (copy && size) std::memcpy(copy, image, size);
  return copy;
}

bool VCFmodSoundManager::LoadEventProject(bool queue, const char* name, void* image, tl_uint32 size,
                                          const void* itl, tl_uint32 itlSize) {
  // The direct way runs the load on this thread under the manager lock and returns its real
  // result. In the queued way true means merely that the message was posted; the outcome arrives
  // through the load callback.
  if (!queue) {
    LockManager();
    const bool loaded = LoadEventProjectFromMemory(image, size, name, itl, itlSize);
    UnlockManager();
    return loaded;
  }
  // The queued load reads copies of the images, which the sound thread frees once it has
  // loaded them: the caller's buffers may go before the thread drains the message (a bank
  // that stops waiting for it gives its file back).
  void* imageCopy = CopyQueuedImage(image, size);
  // The ITL table is optional: a missing one is no error, but one that was given and could not be
  // copied is.
  void* itlCopy = itl && itlSize ? CopyQueuedImage(itl, itlSize) : nullptr;
  if (!imageCopy || (itl && itlSize && !itlCopy)) {
    if (imageCopy) TLDeallocate(imageCopy);
    if (itlCopy) TLDeallocate(itlCopy);
    return false;
  }
  VCMessageRecord<VCMsg::kProjectSize> m;
  // Zeroing the record first leaves the unused part of the name field as zero bytes, so the name
  // is terminated wherever it ends.
  std::memset(m.Data(), 0, VCMsg::kProjectSize);
  m.Begin(kVCCategoryBankPack, VCMsg::kBankLoadProject, VCMsg::kProjectSize);
  m.PutPtr(VCMsg::kProjectImageAt, imageCopy);
  m.PutU32(VCMsg::kProjectSizeAt, size);
  m.PutU32(VCMsg::kProjectItlSizeAt, itlSize);
  const tl_uint32 length = Length(name);
  m.PutBytes(VCMsg::kProjectNameAt, name, length < VCMsg::kProjectNameBytes ? length : VCMsg::kProjectNameBytes);
  // A name that fills the field loses its last character to the terminator.
  m.PutU8(VCMsg::kProjectNameAt + VCMsg::kProjectNameBytes - 1, 0);
  m.PutPtr(VCMsg::kProjectItlAt, itlCopy);
  // Without a posted message nobody else will free the copies, so they are freed here. After a
  // successful post they belong to the handler.
  if (!GetMessageBuffer().PostMessage(m)) {
    TLDeallocate(imageCopy);
    if (itlCopy) TLDeallocate(itlCopy);
    return false;
  }
  // The name is read back from the message because it may have been cut there. The handler removes
  // the pending entry by that same cut name, so storing the full one would leave it on the list.
  char stored[VCMsg::kProjectNameBytes];
  std::memcpy(stored, m.Data() + VCMsg::kProjectNameAt, sizeof stored);
  TLScopedLock guard(GetPendingLoadLock());
  pendingLoads_.emplace_back(stored);
  return true;
}

// The image and the ITL table stay with the caller. Each exit reports to the load callback: 0 as
// the third argument for success and 3 for failure, with 0 as the fourth.
bool VCFmodSoundManager::LoadEventProjectFromMemory(void* image, tl_uint32 size, const char* tag, const void* itl,
                                                    tl_uint32 itlSize) {
  GetBankManager().LockTable();
  // Asked before the kit parses the image, so a full table costs no wasted load. The lock is
  // dropped in between, and CreateProjectBankPack therefore asks again.
  const bool full = GetBankManager().IsFull();
  GetBankManager().UnlockTable();
  if (full) {
    if (loadCallback_) loadCallback_(tag, loadCallbackUser_, 3, 0);
    return false;
  }
  FMOD::EventProject* project = nullptr;
  if (!LoadProjectImage(image, size, &project)) {
    if (loadCallback_) loadCallback_(tag, loadCallbackUser_, 3, 0);
    return false;
  }
  FMOD_EVENT_PROJECTINFO info = {};
  VCFmodBankPack* pack = nullptr;
  VCBankPackHandle handle;
  if (project->getInfo(&info) == FMOD_OK) {
    info.name[sizeof info.name - 1] = 0;
    GetBankManager().LockTable();
    handle = CreateProjectBankPack(info.name, project, &pack, itl, itlSize);
    GetBankManager().UnlockTable();
  }
  if (handle.IsInvalid()) {
    project->release();
    if (loadCallback_) loadCallback_(tag, loadCallbackUser_, 3, 0);
    return false;
  }
  // The tree and the categories are made before the pack's finishing message is posted.
  int events = 0;
  project->getNumEvents(&events);
  RegisterProjectTree(project);
  if (events == 0 || !divideFev_) BuildCategoryTable();
  // AbandonProject returns nothing, so the comma supplies the false value: when posting fails the
  // project is undone and the result is false.
  const bool registered = RegisterBankPack(handle) || (AbandonProject(handle, pack, project), false);
  if (loadCallback_) loadCallback_(tag, loadCallbackUser_, registered ? 0 : 3, 0);
  return registered;
}

// Undoes a load whose finishing message could not be posted. It has to follow RegisterProjectTree
// directly, because the last tree in the list is taken to be that of this project.
void VCFmodSoundManager::AbandonProject(const VCBankPackHandle& handle, VCFmodBankPack* pack,
                                        FMOD::EventProject* project) {
  // The pack would never be finished: it leaves the table, its tree and its project go.
  GetBankManager().Remove(handle);
  TLDelete(pack);
  if (!projectNodes_.empty()) {
    TLDelete(projectNodes_.back());
    projectNodes_.pop_back();
  }
  // The event count has to be read before the release, after which the project must not be used.
  // The category table is rebuilt afterwards, so it no longer lists what left with the project.
  int events = 0;
  project->getNumEvents(&events);
  project->release();
  if (events == 0 || !divideFev_) BuildCategoryTable();
}

bool VCFmodSoundManager::LoadEventProjectFile(const char* path) {
  TLTX::TLString wide(path, kTLTextEncodingNative);
  return LoadEventProjectFileW(wide.c_str());
}

// Works like LoadEventProjectFromMemory with an image read from a file, but without an ITL table
// and without a word to the load callback; the return value is the one report.
bool VCFmodSoundManager::LoadEventProjectFileW(const tl_wchar* path) {
  GetBankManager().LockTable();
  const bool full = GetBankManager().IsFull();
  GetBankManager().UnlockTable();
  if (full) return false;
  void* image = nullptr;
  tl_uint32 size = 0;
  if (!VCRuntime::GetInstance()->LoadFile(path, &image, &size, heap_)) return false;
  FMOD::EventProject* project = nullptr;
  const bool loaded = LoadProjectImage(image, size, &project);
  TLDeallocate(image);
  if (!loaded) return false;
  FMOD_EVENT_PROJECTINFO info = {};
  VCFmodBankPack* pack = nullptr;
  VCBankPackHandle handle;
  if (project->getInfo(&info) == FMOD_OK) {
    info.name[sizeof info.name - 1] = 0;
    handle = CreateProjectBankPack(info.name, project, &pack, nullptr, 0);
  }
  if (handle.IsInvalid()) {
    project->release();
    return false;
  }
  int events = 0;
  project->getNumEvents(&events);
  RegisterProjectTree(project);
  if (events == 0 || !divideFev_) BuildCategoryTable();
  if (RegisterBankPack(handle)) return true;
  AbandonProject(handle, pack, project);
  return false;
}

// The order is that packs are marked as unloading, the tree is dropped, the packs let go of the
// project, and then the kit releases it. True requires that the release worked and that no pack is
// busy afterwards. In the other cases the callback gets 4 and 1, provided notify is set.
bool VCFmodSoundManager::UnloadEventProject(const char* name, bool notify) {
  FMOD::EventProject* project = nullptr;
  if (!eventSystem_ || eventSystem_->getProject(name, &project) != FMOD_OK || !project) {
    if (notify && loadCallback_) loadCallback_(name, loadCallbackUser_, 4, 1);
    return false;
  }
  GetBankManager().MarkUnloadingByName(name);
  const tl_uint32 length = Length(name);
  for (auto it = projectNodes_.begin(); it != projectNodes_.end(); ++it) {
    // The lengths are compared first, because the comparison after it does not stop at
    // terminators. Case is ignored, so "Music" drops the tree of "music".
    if (Length((*it)->name) == length && EqualsIgnoringCase((*it)->name, name, length)) {
      TLDelete(*it);
      projectNodes_.erase(it);
      break;
    }
  }
  // Read while the project still exists; the number decides after the release whether the
  // categories are rebuilt.
  int events = 0;
  project->getNumEvents(&events);
  GetBankManager().DetachByName(name);
  if (project->release() == FMOD_OK) {
    if (events == 0 || !divideFev_) BuildCategoryTable();
    if (!GetBankManager().IsAnyBusy()) return true;
  }
  if (notify && loadCallback_) loadCallback_(name, loadCallbackUser_, 4, 1);
  return false;
}

namespace {
VCMessageRecord<VCMsg::kRequestSize> RequestMessage(tl_uint8 command, const char* name) {
  VCMessageRecord<VCMsg::kRequestSize> m;
  std::memset(m.Data(), 0, VCMsg::kRequestSize);
  m.Begin(kVCCategoryBankPack, command, VCMsg::kRequestSize);
  // At most 16 bytes; a name of 16 or more is cut without a terminator.
  const tl_uint32 length = static_cast<tl_uint32>(strnlen(name, VCMsg::kRequestNameBytes));
  m.PutBytes(VCMsg::kRequestNameAt, name, length);
  // The number of times HandleBankPackMessage may put the request off while a cue is loading.
  m.PutU32(VCMsg::kRequestRetriesAt, 60);
  return m;
}
}  // namespace

bool VCFmodSoundManager::RequestBankPackLoad(const char* name) {
  return GetMessageBuffer().PostMessage(RequestMessage(VCMsg::kBankRequestLoad, name));
}

bool VCFmodSoundManager::RequestBankPackUnload(const char* name) {
  return GetMessageBuffer().PostMessage(RequestMessage(VCMsg::kBankRequestUnload, name));
}

// Turns a project index into the project's name and goes on by name, since the request message has
// no field for an index.
bool VCFmodSoundManager::RequestBankPackLoadByProject(tl_int32 index) {
  FMOD::EventProject* project = nullptr;
  if (!eventSystem_ || eventSystem_->getProjectByIndex(index, &project) != FMOD_OK || !project) return false;
  FMOD_EVENT_PROJECTINFO info = {};
  if (project->getInfo(&info) != FMOD_OK) return false;
  info.name[sizeof info.name - 1] = 0;
  return RequestBankPackLoad(info.name);
}

// Returns the index the kit reports, or -1 when there is no kit or no project of that name.
tl_int32 VCFmodSoundManager::GetEventProjectIndex(const char* name) {
  FMOD::EventProject* project = nullptr;
  if (!eventSystem_ || eventSystem_->getProject(name, &project) != FMOD_OK || !project) return -1;
  FMOD_EVENT_PROJECTINFO info = {};
  if (project->getInfo(&info) != FMOD_OK) return -1;
  return info.index;
}

// Only posts the finishing message. The pack becomes usable when kBankFinish is handled, so a true
// result does not mean that it is ready.
bool VCFmodSoundManager::RegisterBankPack(const VCBankPackHandle& handle) {
  return GetMessageBuffer().PostMessage(VCBuildValueMessage(kVCCategoryBankPack, VCMsg::kBankFinish, handle.GetId()));
}

// On success the table holds the pack and *out is a second pointer for the caller's error path. On
// failure the handle is invalid, *out is null, and the project is still the caller's to release.
VCBankPackHandle VCFmodSoundManager::CreateProjectBankPack(const char* name, FMOD::EventProject* project,
                                                           VCFmodBankPack** out, const void* itl, tl_uint32 itlSize) {
  *out = nullptr;
  if (GetBankManager().IsFull()) return VCBankPackHandle();
  VCFmodBankPack* pack = VCFmodBankPack::Create(heap_, -1, name, project);
  if (!pack) return VCBankPackHandle();
  // Set before the pack enters the table, so a pack found there already has its ITL table.
  if (itl) pack->GetSoundBank()->SetItlTable(itl, itlSize);
  const VCBankPackHandle handle = GetBankManager().Add(pack);
  if (handle.IsInvalid()) {
    TLDelete(pack);
    return handle;
  }
  *out = pack;
  return handle;
}

// Copies the names of groups and events into a tree of its own, so later questions about them are
// answered without the kit. When the project's info or the root node cannot be had, no tree is
// added.
void VCFmodSoundManager::RegisterProjectTree(FMOD::EventProject* project) {
  FMOD_EVENT_PROJECTINFO info = {};
  if (project->getInfo(&info) != FMOD_OK) return;
  info.name[sizeof info.name - 1] = 0;
  int groups = 0;
  project->getNumGroups(&groups);
  VCEventGroupNode* root = new (4, heap_) VCEventGroupNode(heap_);
  if (!root) return;
  root->name = CopyString(info.name, Length(info.name));
  for (int i = 0; i < groups; ++i) {
    FMOD::EventGroup* group = nullptr;
    // The false argument tells the kit not to cache the group's events, since just names are
    // wanted here.
    if (project->getGroupByIndex(i, false, &group) == FMOD_OK && group) RegisterEventGroup(group, root);
  }
  projectNodes_.push_back(root);
}

// Goes down through the subgroups, so the tree is as deep as the project. The node is linked to
// its parent before its contents are filled in, so the root owns it from the start.
VCEventGroupNode* VCFmodSoundManager::RegisterEventGroup(FMOD::EventGroup* group, VCEventGroupNode* parent) {
  int events = 0, groups = 0;
  char* name = nullptr;
  group->getNumEvents(&events);
  group->getNumGroups(&groups);
  group->getInfo(nullptr, &name);
  VCEventGroupNode* node = new (4, heap_) VCEventGroupNode(heap_);
  if (!node) return nullptr;
  // A group without a name gets an empty string: the length of null is 0, which fits the "" passed
  // beside it.
  node->name = CopyString(name ? name : "", Length(name));
  parent->children.push_back(node);
  for (int i = 0; i < groups; ++i) {
    FMOD::EventGroup* sub = nullptr;
    if (group->getGroupByIndex(i, false, &sub) == FMOD_OK && sub) RegisterEventGroup(sub, node);
  }
  for (int i = 0; i < events; ++i) {
    FMOD::Event* event = nullptr;
    char* eventName = nullptr;
    // FMOD_EVENT_INFOONLY asks for the event's description without creating a playable instance.
    // Events that cannot be read are left out, so an index in the node's list may differ from the
    // kit's index.
    if (group->getEventByIndex(i, FMOD_EVENT_INFOONLY, &event) != FMOD_OK || !event) continue;
    if (event->getInfo(nullptr, &eventName, nullptr) != FMOD_OK || !eventName) continue;
    if (char* copy = CopyString(eventName, Length(eventName))) node->events.push_back(copy);
  }
  return node;
}

namespace {
// Matches one path component per call and hands the rest to the children. For "sfx/ui" the node
// must be called "sfx", and a child is then asked for "ui". Without a slash left, the node itself
// is the answer.
VCEventGroupNode* FindEventGroupNode(VCEventGroupNode* node, const char* path) {
  const char* slash = std::strchr(path, '/');
  const tl_uint32 length = slash ? static_cast<tl_uint32>(slash - path) : Length(path);
  if (Length(node->name) != length || !EqualsIgnoringCase(node->name, path, length)) return nullptr;
  if (!slash) return node;
  for (VCEventGroupNode* child : node->children)
    if (VCEventGroupNode* found = FindEventGroupNode(child, slash + 1)) return found;
  return nullptr;
}
}  // namespace

// The first component names the project and the others its groups: "game/sfx" is the group "sfx"
// in the project "game". Case is ignored.
VCEventGroupNode* VCFmodSoundManager::FindGroupTarget(const char* path) {
  if (!path) return nullptr;
  const char* slash = std::strchr(path, '/');
  const tl_uint32 length = slash ? static_cast<tl_uint32>(slash - path) : Length(path);
  for (VCEventGroupNode* root : projectNodes_) {
    if (Length(root->name) != length || !EqualsIgnoringCase(root->name, path, length)) continue;
    if (!slash) return root;
    for (VCEventGroupNode* child : root->children)
      if (VCEventGroupNode* found = FindEventGroupNode(child, slash + 1)) return found;
    // The search ends with the first project of that name, even if its groups do not contain the
    // rest of the path.
    return nullptr;
  }
  return nullptr;
}

tl_uint32 VCFmodSoundManager::GetEventGroupCount(const char* path) {
  VCEventGroupNode* node = FindGroupTarget(path);
  return node ? static_cast<tl_uint32>(node->children.size()) : 0;
}

// The text belongs to the tree and is valid until the project is unloaded. A path that is not
// found or an index past the end gives null.
const char* VCFmodSoundManager::GetEventGroupName(const char* path, tl_uint32 index) {
  VCEventGroupNode* node = FindGroupTarget(path);
  return node && index < node->children.size() ? node->children[index]->name : nullptr;
}

// Counts the events directly in this group; those in its subgroups are not included. An unknown
// path gives 0, like an empty group.
tl_uint32 VCFmodSoundManager::GetEventCount(const char* path) {
  VCEventGroupNode* node = FindGroupTarget(path);
  return node ? static_cast<tl_uint32>(node->events.size()) : 0;
}

const char* VCFmodSoundManager::GetEventName(const char* path, tl_uint32 index) {
  VCEventGroupNode* node = FindGroupTarget(path);
  return node && index < node->events.size() ? node->events[index] : nullptr;
}

// Works just when the Quillmarch setting is on. Tries the event under each known bank of the first
// project, with the bank names before the wave-bank files, and stops at the first hit.
void VCFmodSoundManager::FindBankEvent(const char* eventName, FMOD::Event** event) {
  if (!quillmarch_ || !eventSystem_) return;
  TLScopedLock guard(GetSettingsLock());
  FMOD::EventProject* project = nullptr;
  FMOD_EVENT_PROJECTINFO info = {};
  if (eventSystem_->getProjectByIndex(0, &project) != FMOD_OK || !project || project->getInfo(&info) != FMOD_OK)
    return;
  info.name[sizeof info.name - 1] = 0;
  auto tryList = [&](const VCVector<char*>& list) {
    for (char* entry : list) {
      const tl_uint32 length = Length(entry);
      // Cuts a four-character ending such as ".fsb": "music.fsb" has 9 characters and leaves the
      // first 5, "music". With the project "game" and the event "hit" the path becomes
      // "game/music/hit". Names shorter than four characters leave an empty part.
      const int stem = length >= 4 ? static_cast<int>(length - 4) : 0;
      TLTX::TLBasicStringA path(info.name);
      path.append("/");
      path.append(entry, static_cast<tl_size>(stem));
      path.append("/");
      path.append(eventName);
      if (eventSystem_->getEvent(path.c_str(), FMOD_EVENT_USERDSP, event) == FMOD_OK && *event) return true;
    }
    return false;
  };
  if (!tryList(bankNames_)) tryList(waveBankFiles_);
}

bool VCFmodSoundManager::SetLoadCallback(LoadCallback callback, tl_uint32 user) {
  loadCallback_ = callback;
  loadCallbackUser_ = user;
  return true;
}

// Passes 0 and 1 as its last two arguments and returns what the callback returned, or 0 when none
// is set.
tl_int32 VCFmodSoundManager::NotifyLoadCallback(const char* tag) {
  return loadCallback_ ? loadCallback_(tag, loadCallbackUser_, 0, 1) : 0;
}

bool VCFmodSoundManager::SetFileNameCallback(FileNameCallback callback) {
  fileNameCallback_ = callback;
  return true;
}

// Compares with the name as the message carried it, so a name too long for the field does not
// match in its full form.
bool VCFmodSoundManager::IsProjectLoadPending(const char* name) {
  TLScopedLock guard(GetPendingLoadLock());
  for (const TLTX::TLBasicStringA& pending : pendingLoads_)
    if (pending == name) return true;
  return false;
}

bool VCFmodSoundManager::HasPendingProjectLoads() {
  TLScopedLock guard(GetPendingLoadLock());
  return !pendingLoads_.empty();
}

// Fills the gap with the last entry, so the order is lost; the test spares the last entry an
// assignment to itself. One entry goes per call, so a name queued twice stays pending until both
// loads are done.
void VCFmodSoundManager::RemovePendingProjectLoad(const char* name) {
  TLScopedLock guard(GetPendingLoadLock());
  for (tl_size i = 0; i < pendingLoads_.size(); ++i) {
    if (pendingLoads_[i] == name) {
      if (i + 1 != pendingLoads_.size()) pendingLoads_[i] = pendingLoads_.back();
      pendingLoads_.pop_back();
      return;
    }
  }
}

// ---- the callback host ----

tl_uint8 VCFmodSoundManager::CallFileNameCallback(const char* name, TLIO::TLWString& path) {
  return fileNameCallback_ ? fileNameCallback_(name, path) : 0;
}

// The open-file list has a lock of its own, so opening and closing files does not wait for work
// under the settings lock.
tl_uint32 VCFmodSoundManager::GetOpenFileCount() {
  TLScopedLock guard(openFilesLock_);
  return static_cast<tl_uint32>(openFiles_.size());
}

void VCFmodSoundManager::AddOpenFile(VCFmodFileRecord* record) {
  TLScopedLock guard(openFilesLock_);
  openFiles_.push_back(record);
}

// Takes the record off the list without freeing it. The last entry moves into its place, which
// keeps removal cheap but does not keep the order.
void VCFmodSoundManager::RemoveOpenFile(VCFmodFileRecord* record) {
  TLScopedLock guard(openFilesLock_);
  for (tl_size i = 0; i < openFiles_.size(); ++i) {
    if (openFiles_[i] == record) {
      openFiles_[i] = openFiles_.back();
      openFiles_.pop_back();
      return;
    }
  }
}

// ---- user parameters ----

VCUserParameter* VCFmodSoundManager::FindUserParameter(const char* name) {
  // The lock ends with this call while the pointer lives on, so it may be used as long as nothing
  // removes the parameter. GetUserParameterValueByName copies the value under the lock instead.
  TLScopedLock guard(GetSettingsLock());
  return FindUserParameterLocked(name);
}

bool VCFmodSoundManager::GetUserParameterValueByName(const char* name, tl_float32* value) {
  TLScopedLock guard(GetSettingsLock());
  const VCUserParameter* p = FindUserParameterLocked(name);
  if (p) *value = p->value;
  return p != nullptr;
}

// Callers must hold the settings lock. Matching is exact, case included, and the first entry wins
// if a name was added twice.
VCUserParameter* VCFmodSoundManager::FindUserParameterLocked(const char* name) {
  const tl_uint32 length = Length(name);
  for (VCUserParameter* p : userParameters_)
    if (p->nameLength == length && std::memcmp(p->name, name, length) == 0) return p;
  return nullptr;
}

// Sends one of the cue broadcasts that need no arguments; HandleCueMessage then applies it to the
// cues in the table.
bool VCFmodSoundManager::PostCategoryMessage(tl_uint8 command) {
  return GetMessageBuffer().PostMessage(VCBuildEmptyMessage(kVCCategoryCue, command, 16));
}

// User parameters come before global variables, so a user parameter hides a variable of the same
// name. The inner scope ends the settings lock before the variables are searched. An unknown name
// gives 0xFFFF.
tl_uint16 VCFmodSoundManager::GetParameterId(const char* name) {
  {
    TLScopedLock guard(GetSettingsLock());
    if (VCUserParameter* p = FindUserParameterLocked(name)) return p->id;
  }
  return global_.FindVariableId(name);
}

// An unknown id gives 0, which looks the same as a parameter whose value is 0.
tl_float32 VCFmodSoundManager::GetUserParameterValue(tl_uint16 id) {
  TLScopedLock guard(GetSettingsLock());
  for (VCUserParameter* p : userParameters_)
    if (p->id == id) return p->value;
  return 0.0f;
}

// The name is copied, so the caller's text may go. Neither name nor id is checked for duplicates.
// Ids should be 1000 or above, as kParameterValue messages with lower ones go to the global
// variables.
bool VCFmodSoundManager::AddUserParameter(const char* name, tl_uint16 id) {
  VCUserParameter* p = new (4, heap_) VCUserParameter();
  if (p) {
    p->id = id;
    p->nameLength = Length(name);
    p->name = CopyString(name, p->nameLength);
    if (!p->name) {
      TLDeallocate(p);
      p = nullptr;
    }
  }
  if (p) {
    TLScopedLock guard(GetSettingsLock());
    userParameters_.push_back(p);
  }
  // Cues look up their parameters again, since the set has changed. The message is posted after
  // the lock has been given up, as in the removal methods.
  PostCategoryMessage(VCMsg::kCueBindParameters);
  return true;
}

bool VCFmodSoundManager::RemoveUserParameter(const char* name) {
  bool removed = false;
  {
    TLScopedLock guard(GetSettingsLock());
    VCUserParameter* p = FindUserParameterLocked(name);
    if (p) {
      for (auto it = userParameters_.begin(); it != userParameters_.end(); ++it)
        if (*it == p) {
          userParameters_.erase(it);
          break;
        }
      FreeString(p->name);
      TLDeallocate(p);
      removed = true;
    }
  }
  // Nothing is posted when no parameter was removed, as the cues' bindings are then still right.
  if (removed) PostCategoryMessage(VCMsg::kCueBindParameters);
  return removed;
}

bool VCFmodSoundManager::RemoveUserParameterById(tl_uint16 id) {
  bool removed = false;
  {
    TLScopedLock guard(GetSettingsLock());
    for (auto it = userParameters_.begin(); it != userParameters_.end(); ++it) {
      if ((*it)->id == id) {
        FreeString((*it)->name);
        TLDeallocate(*it);
        userParameters_.erase(it);
        removed = true;
        break;
      }
    }
  }
  if (removed) PostCategoryMessage(VCMsg::kCueBindParameters);
  return removed;
}

// Stores the value and then has the cues apply it through a message, so the effect comes when that
// message is handled. An unknown id changes nothing and posts nothing.
bool VCFmodSoundManager::SetUserParameterValue(tl_uint16 id, tl_float32 value) {
  bool found = false;
  {
    TLScopedLock guard(GetSettingsLock());
    for (VCUserParameter* p : userParameters_)
      if (p->id == id) {
        p->value = value;
        found = true;
        break;
      }
  }
  if (found) PostCategoryMessage(VCMsg::kCueApplyParameters);
  return found;
}

bool VCFmodSoundManager::RemoveAllUserParameters() {
  {
    TLScopedLock guard(GetSettingsLock());
    // The test comes before the decrement, so the unsigned index ends at 0 instead of wrapping:
    // with three entries it takes 2, 1, 0.
    for (tl_size i = userParameters_.size(); i-- > 0;) {
      FreeString(userParameters_[i]->name);
      TLDeallocate(userParameters_[i]);
    }
    userParameters_.clear();
  }
  return PostCategoryMessage(VCMsg::kCueBindParameters);
}

tl_uint32 VCFmodSoundManager::GetUserParameterCount() {
  TLScopedLock guard(GetSettingsLock());
  return static_cast<tl_uint32>(userParameters_.size());
}

// ---- categories ----

void VCFmodSoundManager::FreeCategoryEntries(VCVector<VCCategoryEntry>& table) {
  // The entries hold plain pointers to their paths, so clearing the table alone would leak them.
  for (VCCategoryEntry& entry : table) FreeString(entry.path);
  table.clear();
}

void VCFmodSoundManager::FreeCategoryTable() { FreeCategoryEntries(categories_); }

// Lists the kit's categories anew and carries over volume and active state from the old table. It
// runs under the settings lock from start to end, so readers see the old table or the finished
// one. Without a master category it returns false and the old table stays. Indices are positions
// in this table, so one kept from before a rebuild may stand for another category.
bool VCFmodSoundManager::BuildCategoryTable() {
  TLScopedLock guard(GetSettingsLock());
  FMOD::EventCategory* master = nullptr;
  if (!eventSystem_ || eventSystem_->getCategory("master", &master) != FMOD_OK || !master) return false;
  VCVector<VCCategoryEntry> old{TLKR::TLStdAllocator<VCCategoryEntry>(heap_)};
  old.swap(categories_);
  FreeCategoryTable();
  VCCategoryEntry top;
  top.index = 0;
  top.path = CopyString("master", 6);
  top.pathLength = 6;
  const bool made = top.path != nullptr;
  if (made) {
    categories_.push_back(top);
    // Children of the master get no prefix: their paths read "music" and "music/battle", not
    // "master/music".
    AddSubcategories(master, nullptr);
    CopyCategorySettings(old);
  }
  // The old entries are freed after their settings have been copied, since the copy compares their
  // paths.
  FreeCategoryEntries(old);
  return made;
}

// Adds each category directly before its own children, so a parent has a lower index than its
// descendants. For the order music (with battle), voice the table is master 0, music 1,
// music/battle 2, voice 3.
void VCFmodSoundManager::AddSubcategories(FMOD::EventCategory* category, const char* prefix) {
  int count = 0;
  category->getNumCategories(&count);
  for (int i = 0; i < count; ++i) {
    FMOD::EventCategory* sub = nullptr;
    char* name = nullptr;
    if (category->getCategoryByIndex(i, &sub) != FMOD_OK || !sub) continue;
    sub->getInfo(nullptr, &name);
    TLTX::TLBasicStringA path;
    if (prefix) {
      path.append(prefix);
      path.append("/");
    }
    path.append(name ? name : "");
    VCCategoryEntry entry;
    entry.index = static_cast<tl_uint16>(categories_.size());
    entry.path = CopyString(path.c_str(), static_cast<tl_uint32>(path.size()));
    // Out of memory ends this level; entries already made stay in the table.
    if (!entry.path) return;
    entry.pathLength = static_cast<tl_uint32>(path.size());
    categories_.push_back(entry);
    // Passes the allocated text, not a reference to the table entry: the recursion adds entries,
    // which may move the vector's storage, while the text stays where it is.
    AddSubcategories(sub, entry.path);
  }
}

// Matches by full path and not by index, because the indices may have shifted. Categories that are
// new keep the defaults of their entry.
void VCFmodSoundManager::CopyCategorySettings(const VCVector<VCCategoryEntry>& old) {
  for (VCCategoryEntry& entry : categories_) {
    for (const VCCategoryEntry& previous : old) {
      if (previous.pathLength == entry.pathLength &&
          EqualsIgnoringCase(previous.path, entry.path, entry.pathLength)) {
        entry.volume = previous.volume;
        entry.active = previous.active;
        break;
      }
    }
  }
}

VCCategoryEntry* VCFmodSoundManager::FindCategoryByPath(const char* path, tl_uint32 length) {
  for (VCCategoryEntry& entry : categories_)
    if (entry.pathLength == length && EqualsIgnoringCase(entry.path, path, length)) return &entry;
  return nullptr;
}

// A name with a slash has to be the full path. One without is compared with the last component of
// each path, so "battle" finds "music/battle". If several categories end alike, the one with the
// lowest index is returned.
VCCategoryEntry* VCFmodSoundManager::FindCategoryByName(const char* name) {
  if (!name) return nullptr;
  const tl_uint32 length = Length(name);
  if (std::strchr(name, '/')) return FindCategoryByPath(name, length);
  for (VCCategoryEntry& entry : categories_) {
    const char* last = LastComponent(entry.path);
    if (Length(last) == length && EqualsIgnoringCase(last, name, length)) return &entry;
  }
  return nullptr;
}

VCCategoryEntry* VCFmodSoundManager::FindCategoryByIndex(tl_uint16 index) {
  for (VCCategoryEntry& entry : categories_)
    if (entry.index == index) return &entry;
  return nullptr;
}

// Multiplies the category's volume with those of its parents. For "music/battle" (12 characters)
// the cut lands at 6, behind the slash, and the call goes on with the first 5, "music": 0.5 times
// 0.8 gives 0.4. The master's entry is not a factor, as it is not part of the path. An unknown
// path gives 0. Callers hold the settings lock.
tl_float32 VCFmodSoundManager::PathVolume(const char* path, tl_uint32 length) {
  VCCategoryEntry* entry = FindCategoryByPath(path, length);
  if (!entry) return 0.0f;
  tl_uint32 cut = length;
  while (cut > 0 && path[cut - 1] != '/') --cut;
  if (cut == 0) return entry->volume;
  return entry->volume * PathVolume(path, cut - 1);
}

// Same walk as PathVolume, but one inactive parent makes the whole path inactive. A path that is
// not in the table counts as active.
bool VCFmodSoundManager::PathActive(const char* path, tl_uint32 length) {
  VCCategoryEntry* entry = FindCategoryByPath(path, length);
  if (!entry) return true;
  tl_uint32 cut = length;
  while (cut > 0 && path[cut - 1] != '/') --cut;
  if (cut == 0) return entry->active != 0;
  return entry->active != 0 && PathActive(path, cut - 1);
}

tl_float32 VCFmodSoundManager::GetCategoryPathVolume(const char* path) {
  TLScopedLock guard(GetSettingsLock());
  return path ? PathVolume(path, Length(path)) : 0.0f;
}

bool VCFmodSoundManager::IsCategoryPathActive(const char* path) {
  TLScopedLock guard(GetSettingsLock());
  return path ? PathActive(path, Length(path)) : true;
}

// 0xFFFF stands for "no such category"; the first entry, the master, has index 0.
tl_uint16 VCFmodSoundManager::GetCategoryIndex(const char* name) {
  TLScopedLock guard(GetSettingsLock());
  VCCategoryEntry* entry = FindCategoryByName(name);
  return entry ? entry->index : 0xFFFF;
}

// Gives the product along the path and not the entry's own value, so the result can differ from
// what SetCategoryVolumeByName stored.
tl_float32 VCFmodSoundManager::GetCategoryVolumeByName(const char* name) {
  TLScopedLock guard(GetSettingsLock());
  VCCategoryEntry* entry = FindCategoryByName(name);
  return entry ? PathVolume(entry->path, entry->pathLength) : 0.0f;
}

tl_float32 VCFmodSoundManager::GetCategoryVolume(tl_uint16 index) {
  TLScopedLock guard(GetSettingsLock());
  VCCategoryEntry* entry = FindCategoryByIndex(index);
  return entry ? PathVolume(entry->path, entry->pathLength) : 0.0f;
}

// True means that the value changed. False stands both for an unknown category and for a volume
// that was already set.
bool VCFmodSoundManager::SetCategoryVolumeByName(const char* name, tl_float32 volume) {
  TLScopedLock guard(GetSettingsLock());
  VCCategoryEntry* entry = FindCategoryByName(name);
  if (!entry || entry->volume == volume) return false;
  entry->volume = volume;
  return true;
}

bool VCFmodSoundManager::SetCategoryVolume(tl_uint16 index, tl_float32 volume) {
  TLScopedLock guard(GetSettingsLock());
  VCCategoryEntry* entry = FindCategoryByIndex(index);
  if (!entry || entry->volume == volume) return false;
  entry->volume = volume;
  return true;
}

// Copies the path out under the lock, because a rebuild of the table frees the original text. The
// output is emptied even when the index is unknown.
bool VCFmodSoundManager::GetCategoryPath(tl_uint16 index, TLTX::TLBasicStringA& out) {
  TLScopedLock guard(GetSettingsLock());
  out.clear();
  VCCategoryEntry* entry = FindCategoryByIndex(index);
  if (!entry) return false;
  out.assign(entry->path, entry->pathLength);
  return true;
}

// An unknown name counts as inactive here, whereas IsCategoryPathActive treats an unknown path as
// active.
bool VCFmodSoundManager::IsCategoryActiveByName(const char* name) {
  TLScopedLock guard(GetSettingsLock());
  VCCategoryEntry* entry = FindCategoryByName(name);
  return entry && entry->active && PathActive(entry->path, entry->pathLength);
}

bool VCFmodSoundManager::IsCategoryActive(tl_uint16 index) {
  TLScopedLock guard(GetSettingsLock());
  VCCategoryEntry* entry = FindCategoryByIndex(index);
  return entry && entry->active && PathActive(entry->path, entry->pathLength);
}

// Unlike the volume setters this returns true whenever the category exists, even if the flag had
// that value before.
bool VCFmodSoundManager::SetCategoryActiveByName(const char* name, bool active) {
  TLScopedLock guard(GetSettingsLock());
  VCCategoryEntry* entry = FindCategoryByName(name);
  if (!entry) return false;
  entry->active = active ? 1 : 0;
  return true;
}

bool VCFmodSoundManager::SetCategoryActive(tl_uint16 index, bool active) {
  TLScopedLock guard(GetSettingsLock());
  VCCategoryEntry* entry = FindCategoryByIndex(index);
  if (!entry) return false;
  entry->active = active ? 1 : 0;
  return true;
}

tl_uint32 VCFmodSoundManager::GetCategoryCount() {
  TLScopedLock guard(GetSettingsLock());
  return static_cast<tl_uint32>(categories_.size());
}

// ---- dynamic range and limiter ----

namespace {
// Inverse of VCLinearToDecibels except at silence: -60 dB gives 0.001, so a gain of 0 that was
// stored comes back as 0.001.
tl_float32 ToLinear(tl_float32 db) { return std::pow(10.0f, db / 20.0f); }
}  // namespace

// The levels are kept in decibels. The Linear methods convert on the way in or out, and their
// namesakes without that suffix pass decibels through unchanged.
tl_float32 VCFmodSoundManager::GetDynamicRangeTopLinear() {
  TLScopedLock guard(GetSettingsLock());
  return ToLinear(drTop_);
}
tl_float32 VCFmodSoundManager::GetDynamicRangeCullingMarkLinear() {
  TLScopedLock guard(GetSettingsLock());
  return ToLinear(drCullingMark_);
}
tl_float32 VCFmodSoundManager::GetDynamicRangeMinTopLinear() {
  TLScopedLock guard(GetSettingsLock());
  return ToLinear(drMinTop_);
}
// Converts before storing, so a gain of 1.0 is kept as 0 dB and a gain of 0 as -60 dB.
void VCFmodSoundManager::SetDynamicRangeCullingMarkLinear(tl_float32 gain) {
  TLScopedLock guard(GetSettingsLock());
  drCullingMark_ = VCLinearToDecibels(gain);
}
void VCFmodSoundManager::SetDynamicRangeMinTopLinear(tl_float32 gain) {
  TLScopedLock guard(GetSettingsLock());
  drMinTop_ = VCLinearToDecibels(gain);
}
tl_float32 VCFmodSoundManager::GetDynamicRangeTop() {
  TLScopedLock guard(GetSettingsLock());
  return drTop_;
}
tl_float32 VCFmodSoundManager::GetDynamicRangeCullingMark() {
  TLScopedLock guard(GetSettingsLock());
  return drCullingMark_;
}
tl_float32 VCFmodSoundManager::GetDynamicRangeMinTop() {
  TLScopedLock guard(GetSettingsLock());
  return drMinTop_;
}
void VCFmodSoundManager::SetDynamicRangeCullingMark(tl_float32 db) {
  TLScopedLock guard(GetSettingsLock());
  drCullingMark_ = db;
}
// Takes effect at the next UpdateDynamicRangeTop; the current top is not raised at once.
void VCFmodSoundManager::SetDynamicRangeMinTop(tl_float32 db) {
  TLScopedLock guard(GetSettingsLock());
  drMinTop_ = db;
}
void VCFmodSoundManager::SetDynamicRangeEnabled(bool flag) {
  TLScopedLock guard(GetSettingsLock());
  drEnabled_ = flag ? 1 : 0;
}
bool VCFmodSoundManager::IsDynamicRangeEnabled() {
  TLScopedLock guard(GetSettingsLock());
  return drEnabled_ != 0;
}
tl_float32 VCFmodSoundManager::GetDynamicRangeExtraLevel() {
  TLScopedLock guard(GetSettingsLock());
  return drExtra_;
}
void VCFmodSoundManager::SetDynamicRangeExtraLevel(tl_float32 level) {
  TLScopedLock guard(GetSettingsLock());
  drExtra_ = level;
}
tl_float32 VCFmodSoundManager::GetDynamicRangeAttack() {
  TLScopedLock guard(GetSettingsLock());
  return drAttack_;
}
tl_float32 VCFmodSoundManager::GetDynamicRangeRelease() {
  TLScopedLock guard(GetSettingsLock());
  return drRelease_;
}
void VCFmodSoundManager::SetDynamicRangeAttack(tl_float32 rate) {
  TLScopedLock guard(GetSettingsLock());
  drAttack_ = rate;
}
void VCFmodSoundManager::SetDynamicRangeRelease(tl_float32 rate) {
  TLScopedLock guard(GetSettingsLock());
  drRelease_ = rate;
}
// This setting lives in the cue manager, so the settings lock is not involved.
void VCFmodSoundManager::SetMeterCalculationType(tl_int32 type) { GetCueManager().SetCalculationType(type); }

// Measures the cues' loudness and makes it the new top, but not below the minimum: with a minimum
// of -20 dB a level of -35 gives -20, while -10 stays -10.
void VCFmodSoundManager::UpdateDynamicRangeTop() {
  tl_float32 attack, release;
  {
    TLScopedLock guard(GetSettingsLock());
    attack = drAttack_;
    release = drRelease_;
  }
  // Attack and release were copied beforehand so that the settings lock is not held during the
  // measurement. The minimum is read afterwards, so a change made meanwhile already counts.
  const tl_float32 level = GetCueManager().MeasureLoudness(attack, release);
  TLScopedLock guard(GetSettingsLock());
  drTop_ = level < drMinTop_ ? drMinTop_ : level;
}

// Refreshes the two levels that GetLimiterLevel reads; between calls that method returns the
// earlier measurement.
void VCFmodSoundManager::UpdateLimiterLevels() {
  GetCueManager().GetLimiterLevels(&limiterLevel1_, &limiterLevel2_);
}

void VCFmodSoundManager::GetLimiterLevel(tl_int32 mode, tl_float32* out) {
  if (!limiterEnabled_.load(std::memory_order_relaxed)) {
    *out = 0.0f;
    return;
  }
  if (mode == 0) {
    *out = limiterLevel1_ > limiterLevel2_ ? limiterLevel1_ : limiterLevel2_;
  } else if (mode == 1) {
    *out = limiterLevel2_ > limiterLevel1_ ? limiterLevel2_ : 0.0f;
  }
}

}  // namespace TLVC
