/*
 * Keeps the sound banks by name and by slot number, and carries their files into the sound
 * library. A request creates a capsule, which asks the file manager for its files; as these load,
 * the file capsules call g_bankSide, which finds the bank by name and passes the bytes to its
 * static handlers. The handlers set the flags that mark what was taken, and the destructor reads
 * those flags to decide what to unload. The registry, the bank side and the capsules meet in
 * g_bankMan, so Create must come before any bank can be found and Destroy ends them together.
 */
#include "Source/Sound/VcBankMan.h"

#include <cstring>
#include <new>
#include <string>

#include "ApplicationLibrary/Vellacord_fmod/VCFmodFrontEnd.h"
#include "ApplicationLibrary/Vellacord_fmod/VCRuntime.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Res/File/FileMan.h"
#include "Source/ResFileKind/SoundFileCaps.h"
#include "Source/Sound/ZarnSoundSystem.h"

TL_IMPLEMENT_RUNTIME_CLASS(NS_ZARN::VcBankResCap, "VcBankResCap");
TL_RUNTIME_BASE_CLASS(NS_ZARN::VcBankResCap, NS_ZARN::ResCap);

namespace NS_ZARN {

namespace {

// Null before Create and after Destroy. It stays set while the registry's destructor runs, because
// dying capsules clear their slots through it.
VcBankMan* g_bankMan = nullptr;

// The sound library's heap for the bank copies.
TLKR::TLAllocator* SoundHeap() {
  TLVC::VCRuntime* runtime = TLVC::VCRuntime::GetInstance();
  return runtime->GetBankHeap() ? runtime->GetBankHeap() : runtime->GetGeneralHeap();
}

// Returns null when the heap has no room; callers then keep their size at 0.
void* CopyImage(const void* data, tl_uint32 size, tl_size alignment, TLKR::TLAllocator* heap) {
  void* copy = TLAllocate(size, alignment, heap);
  if (copy) std::memcpy(copy, data, size);
  return copy;
}

// Takes both by reference, so that a freed image cannot leave a stale pointer or size behind and a
// second call does nothing.
void FreeImage(void*& image, tl_uint32& size) {
  if (image) TLDeallocate(image);
  image = nullptr;
  size = 0;
}

// The bank's name in the engine's narrow encoding, with an optional suffix.
TLVC::VCSoundID NarrowName(const tl_wchar* name, const tl_wchar* suffix = nullptr) {
  std::u16string text = name ? name : u"";
  if (suffix) text += suffix;
  return TLVC::VCSoundID(text.c_str());
}

// Builds a path such as "sound:/main.fsb" from directory, name and extension. Null when there is
// no file manager or no memory, so the file members of a bank may be null.
template <class Kind>
Kind* RequestFile(const tl_wchar* directory, const tl_wchar* name, const tl_wchar* extension) {
  FileMan* files = FileMan::GetInstance();
  if (!files) return nullptr;
  tl_wchar path[512];
  TLFormatW(path, static_cast<tl_int32>(sizeof path / sizeof path[0]) - 1, u"%s:/%s%s", directory, name, extension);
  void* memory = TLAllocate(sizeof(Kind), alignof(Kind), ResGetHeap());
  if (!memory) return nullptr;
  return static_cast<Kind*>(files->RegisterFileCap(path, new (memory) Kind()));
}

void ReleaseFile(FileCap* file) {
  if (!file) return;
  if (FileMan* files = FileMan::GetInstance()) files->ReleaseFileCap(file);
}

void DrawBankPage(VcBankResCap* capsule, DbgMenuDraw& draw, tl_int32) {
  tl_wchar line[256];
  for (tl_int32 i = 0; i < 4; ++i) {
    capsule->FormatDebugLine(i, line, static_cast<tl_int32>(sizeof line / sizeof line[0]) - 1);
    draw.PrintLine(line);
  }
}

// The file capsules' way in: the bank of the file's base name.
class BankSide : public SoundBankSide {
 public:
  void OnFsbLoaded(const tl_wchar* bank, const void* bytes, tl_uint32 size) override {
    VcBankResCap::OnFsbLoaded(bytes, Find(bank), size);
  }
  void OnItlLoaded(const tl_wchar* bank, const void* bytes, tl_uint32 size) override {
    VcBankResCap::OnItlLoaded(bytes, Find(bank), size);
  }
  // An unknown bank answers true, meaning finished; false would ask for the same bytes to be
  // offered again.
  bool OnFevLoaded(const tl_wchar* bank, const void* bytes, tl_uint32 size) override {
    VcBankResCap* capsule = Find(bank);
    return capsule ? VcBankResCap::OnFevLoaded(bytes, capsule, size) : true;
  }
  // The wait comes first so that the unload is not requested while the project is still pending,
  // unless the wait runs out.
  void WaitFevIdleAndUnload(const tl_wchar* bank) override {
    if (ZarnSoundSystem::IsSoundOff()) return;
    VcBankResCap::WaitFevIdle(bank);
    RequestBankPackUnloadResult(NarrowName(bank).GetName());
  }
  void OnVcibLoaded(const tl_wchar* bank, const void* bytes, tl_uint32 size) override {
    VcBankResCap::OnVcibLoaded(bytes, Find(bank), size);
  }
  void OnVcsbLoaded(const tl_wchar* bank, const void* bytes, tl_uint32 size) override {
    VcBankResCap::OnVcsbLoaded(bytes, Find(bank), size);
  }
  void OnVcwbLoaded(const tl_wchar* bank, const void* bytes, tl_uint32 size) override {
    VcBankResCap::OnVcwbLoaded(bytes, Find(bank), size);
  }

 private:
  // Null for an unknown name and also when there is no registry; the handlers accept a null
  // capsule.
  static VcBankResCap* Find(const tl_wchar* bank) { return g_bankMan ? g_bankMan->Find(bank) : nullptr; }
};

// Has no state of its own and static lifetime, so the pointer given to SetSoundBankSide does not
// dangle when the registry goes.
BankSide g_bankSide;

}  // namespace

// ---- the bank capsule ----

void VcBankResCap::Initialize(const tl_wchar* directory, tl_int32 slot, bool streamed) {
  slot_ = slot;
  streamed_ = streamed ? 1 : 0;
  const tl_wchar* alias = directory ? directory : u"sound";
  // A streamed bank gets no fsb capsule. The null fsbFile_ is what later tells the fev handler and
  // the destructor that the samples come from a wave bank file.
  if (!streamed) fsbFile_ = RequestFile<FsbFileCap>(alias, GetName(), u".fsb");
  itlFile_ = RequestFile<ItlFileCap>(alias, GetName(), u".itl");
  fevFile_ = RequestFile<FevFileCap>(alias, GetName(), u".fev");
  if (g_bankMan && g_bankMan->GetDebugNode()) {
    DbgMenuLabelNode* node = new DbgMenuLabelNode(GetName());
    if (node) {
      node->AddChild(new DbgMenuEzCbItem<VcBankResCap>(this, nullptr, &DrawBankPage, 0), true);
      // When the menu does not take the node, it still belongs to this function and is deleted
      // here.
      if (g_bankMan->GetDebugNode()->AddChild(node, true)) {
        SetDebugEntry(node);
      } else {
        delete node;
      }
    }
  }
}

// Undoes what the flags say was done: the slot, the event project, the samples, the copied images,
// and last the file capsules. With the sound off the same members are cleared, but no request goes
// to the sound library.
VcBankResCap::~VcBankResCap() {
  // The slot is cleared only if it still points here, as another bank may have registered under
  // the same number since.
  if (registered_ && g_bankMan && g_bankMan->GetSlot(slot_) == this) g_bankMan->ClearSlot(slot_);
  registered_ = 0;
  settled_ = 0;
  const TLVC::VCSoundID name = NarrowName(GetName());
  const bool soundOn = !ZarnSoundSystem::IsSoundOff();
  if (fevRegistered_ || fevFlag_) {
    WaitFevIdle(GetName());
    fevRegistered_ = 0;
    if (soundOn) RequestBankPackUnloadResult(name.GetName());
    fevFlag_ = 0;
    fevSize_ = 0;
    // With an fsb capsule, clearing the flag keeps the block below from posting a second unload. A
    // streamed bank keeps its flag, so its wave bank file is still removed.
    if (fsbFile_) {
      fsbFlag_ = 0;
      fsbSize_ = 0;
    }
  }
  FreeItl();
  if (fsbFlag_ && soundOn) {
    if (fsbFile_) {
      PostUnloadBankPackById(static_cast<tl_uint32>(slot_));
    } else {
      RemoveWaveBankFile(name.GetName());
    }
  }
  fsbFlag_ = 0;
  fsbSize_ = 0;
  FreeImage(vcwbImage_, vcwbSize_);
  FreeImage(vcibImage_, vcibSize_);
  FreeImage(vcsbImage_, vcsbSize_);
  ReleaseFile(fevFile_);
  ReleaseFile(itlFile_);
  ReleaseFile(fsbFile_);
  fevFile_ = nullptr;
  itlFile_ = nullptr;
  fsbFile_ = nullptr;
}

// Called by whichever of the fsb and fev handlers succeeds first; later calls do nothing. The slot
// table stores the bare pointer and takes no reference.
void VcBankResCap::Register() {
  if (registered_) return;
  if (g_bankMan) g_bankMan->SetSlot(slot_, this);
  registered_ = 1;
}

void VcBankResCap::FreeItl() {
  FreeImage(itlImage_, itlImageSize_);
  itlFlag_ = 0;
  itlSize_ = 0;
}

void VcBankResCap::OnFsbLoaded(const void* data, VcBankResCap* capsule, tl_uint32 size) {
  if (!data || !size || !capsule) return;
  if (ZarnSoundSystem::IsSoundOff()) return;
  const TLVC::VCSoundID name = NarrowName(capsule->GetName(), u".fsb");
  TLVC::VCBankPackRecord record;
  // The record points into the local name, which therefore has to live until CreateBankPack
  // returns.
  record.name = name.GetName();
  record.data = data;
  record.size = size;
  // The pack is created under the slot number, the same number the destructor uses to unload it. A
  // refused pack leaves the flag and the slot untouched.
  if (CreateBankPack(capsule->slot_, record, true).IsInvalid()) return;
  capsule->fsbFlag_ = 1;
  capsule->fsbSize_ = size;
  capsule->Register();
}

void VcBankResCap::OnItlLoaded(const void* data, VcBankResCap* capsule, tl_uint32 size) {
  if (!data || !size || !capsule) return;
  FreeImage(capsule->itlImage_, capsule->itlImageSize_);
  // Copied because the bytes are needed later, when the event project is loaded; OnFevLoaded drops
  // the copy once it is finished.
  capsule->itlImage_ = CopyImage(data, size, 16, SoundHeap());
  if (!capsule->itlImage_) return;
  capsule->itlImageSize_ = size;
  capsule->itlFlag_ = 1;
  capsule->itlSize_ = size;
}

// Moves the event project one step on and never blocks. False means the call must be repeated with
// the bytes; true means the bank is finished, with or without its project. For example, a first
// call may load the project (answer 0) and find it pending (status 5), returning false; the next
// skips the load, finds status 0, registers the bank and returns true.
bool VcBankResCap::OnFevLoaded(const void* data, VcBankResCap* capsule, tl_uint32 size) {
  if (!capsule) return true;
  const TLVC::VCSoundID name = NarrowName(capsule->GetName());
  const bool soundOn = !ZarnSoundSystem::IsSoundOff();
  bool again = false;
  // A streamed bank's samples are read from "<name>.fsb" on disk.
  if (!capsule->fsbFlag_ && !capsule->fsbFile_) {
    if (soundOn) AddWaveBankFile(name.GetName());
    capsule->fsbFlag_ = 1;
  }
  if (!data || !size) {
    capsule->settled_ = 1;
  } else {
    if (!capsule->fevRegistered_) {
      // With the sound off the answer is 3, which is neither 0 (taken) nor 1 (try again), so the
      // bank settles at once without a project.
      const tl_int32 answer =
          soundOn ? LoadSoundProject(const_cast<void*>(data), size, name.GetName(), capsule->itlImage_,
                                     capsule->itlImageSize_)
                  : 3;
      if (answer == 0) {
        capsule->fevRegistered_ = 1;
      } else if (answer == 1) {
        again = true;
      } else {
        capsule->settled_ = 1;
      }
    }
    // Also runs in the call that has just loaded the project, so a pack that is ready at once
    // needs no second call.
    if (capsule->fevRegistered_) {
      const tl_int32 status = GetBankPackStatus(name.GetName());
      if (status == 0) {
        capsule->fevFlag_ = 1;
        capsule->fevSize_ = size;
        capsule->Register();
        capsule->settled_ = 1;
      } else if (status == 5) {
        again = true;
      } else {
        capsule->settled_ = 1;
      }
    }
  }
  // Counts refused loads and pending states together over all calls for this bank. Reaching the
  // limit turns the answer into true, so a project that never becomes ready cannot keep the bank
  // unsettled for good.
  if (again && ++capsule->fevRetries_ >= kFevRetryLimit) {
    TLTrace("VcBankResCap: the event project %s was not taken after %d tries; the bank settles without it",
            name.GetName(), capsule->fevRetries_);
    capsule->settled_ = 1;
    again = false;
  }
  if (again) return false;
  // Not reached while a repeat is due, because the next call may still have to pass this image to
  // LoadSoundProject.
  capsule->FreeItl();
  return true;
}

void VcBankResCap::OnVcwbLoaded(const void* data, VcBankResCap* capsule, tl_uint32 size) {
  if (!data || !size || !capsule) return;
  FreeImage(capsule->vcwbImage_, capsule->vcwbSize_);
  // Unlike the other images, this one comes from the default heap and is aligned to 2048 bytes.
  capsule->vcwbImage_ = CopyImage(data, size, 2048, TLGetDefaultHeap());
  if (capsule->vcwbImage_) capsule->vcwbSize_ = size;
}

void VcBankResCap::OnVcibLoaded(const void* data, VcBankResCap* capsule, tl_uint32 size) {
  if (!data || !size || !capsule) return;
  FreeImage(capsule->vcibImage_, capsule->vcibSize_);
  capsule->vcibImage_ = CopyImage(data, size, 16, SoundHeap());
  if (capsule->vcibImage_) capsule->vcibSize_ = size;
}

void VcBankResCap::OnVcsbLoaded(const void* data, VcBankResCap* capsule, tl_uint32 size) {
  if (!data || !size || !capsule) return;
  FreeImage(capsule->vcsbImage_, capsule->vcsbSize_);
  capsule->vcsbImage_ = CopyImage(data, size, 16, SoundHeap());
  if (capsule->vcsbImage_) capsule->vcsbSize_ = size;
  // The sound library takes no pack from the native bank files: the bank only settles.
  capsule->settled_ = 1;
}

// Blocks the calling thread while the status is 5. With a limit of N it sleeps N times and reads
// the status N + 1 times, then returns although the project is still pending, so callers cannot
// take idleness for granted.
void VcBankResCap::WaitFevIdle(const tl_wchar* name) {
  if (ZarnSoundSystem::IsSoundOff()) return;
  const TLVC::VCSoundID narrow = NarrowName(name);
  for (tl_int32 step = 0; GetBankPackStatus(narrow.GetName()) == 5; ++step) {
    if (step == kWaitFevIdleLimit) {
      TLTrace("VcBankResCap: the event project %s is still pending after %d ms; not waiting longer",
              narrow.GetName(), step);
      return;
    }
    TLKR::TLThreadTraits::Sleep(1000);
  }
}

// Index 0 is the slot, 1 the state, 2 the native image sizes and 3 the fsb, itl and fev files; any
// other index prints Unknown. Slot 7 is shown as 07.
void VcBankResCap::FormatDebugLine(tl_int32 index, tl_wchar* out, tl_int32 capacity) const {
  auto mark = [](tl_uint8 flag) { return flag ? u"○" : u"×"; };
  switch (index) {
    case 0:
      TLFormatW(out, capacity, u"BANK ID【%02d】", slot_);
      break;
    case 1:
      TLFormatW(out, capacity, u"Regist【%s】 Stabilized【%s】", mark(registered_), mark(settled_));
      break;
    case 2:
      TLFormatW(out, capacity, u"VCWB【%dB】 VCIB【%dB】 VCSB【%dB】", static_cast<tl_int32>(vcwbSize_),
                static_cast<tl_int32>(vcibSize_), static_cast<tl_int32>(vcsbSize_));
      break;
    case 3:
      TLFormatW(out, capacity, u"FSB【%s%dB】ITL【%s%dB】 FEV【%s%dB】", mark(fsbFlag_), static_cast<tl_int32>(fsbSize_),
                mark(itlFlag_), static_cast<tl_int32>(itlSize_), mark(fevFlag_), static_cast<tl_int32>(fevSize_));
      break;
    default:
      TLFormatW(out, capacity, u"Unknown");
      break;
  }
}

// ---- the registry ----

VcBankMan* VcBankMan::Create(DbgMenuItemNode* debugParent) {
  // A second call returns the existing registry and ignores its debugParent. The bank side is
  // installed only once there is a registry for it to search.
  if (!g_bankMan) {
    g_bankMan = new (ResGetHeap()) VcBankMan(debugParent);
    if (g_bankMan) SetSoundBankSide(&g_bankSide);
  }
  return g_bankMan;
}

void VcBankMan::Destroy() {
  if (!g_bankMan) return;
  // Detached before the registry is deleted, so that no file event arrives through it during the
  // teardown. A side that someone else has installed since is left in place.
  if (GetSoundBankSide() == &g_bankSide) SetSoundBankSide(nullptr);
  TLDelete(g_bankMan);
  g_bankMan = nullptr;
}

VcBankMan* VcBankMan::GetInstance() { return g_bankMan; }

VcBankMan::VcBankMan(DbgMenuItemNode* debugParent) {
  table_.Init(kBucketCount, ResGetHeap(), ResGetHeap());
  // May be null when memory runs out; SetSlot and GetSlot test for it, and banks can then still be
  // found by name.
  slots_ = static_cast<VcBankResCap**>(TLAllocate(sizeof(VcBankResCap*) * kSlotCount, alignof(void*), ResGetHeap()));
  if (slots_)
    for (tl_int32 i = 0; i < kSlotCount; ++i) slots_[i] = nullptr;
  if (debugParent) {
    DbgMenuStaticLabelNode* node = new DbgMenuStaticLabelNode(u"VcBankMan");
    if (node && debugParent->AddChild(node, true)) {
      debugNode_ = node;
    } else if (node) {
      delete node;
    }
  }
}

VcBankMan::~VcBankMan() {
  if (slots_) {
    for (tl_int32 i = 0; i < kSlotCount; ++i)
      if (slots_[i]) ReleaseSoundBank(slots_[i]);
  }
  // Banks still listed (unsettled, or still held) go with the registry: their file
  // capsules would otherwise call back into nothing.
  table_.ForEach([this](ResCap* capsule) {
    table_.Remove(capsule);
    TLDelete(capsule);
  });
  // The array must outlive the capsules deleted above, since each registered one looks up its slot
  // while it dies.
  if (slots_) TLDeallocate(slots_);
  slots_ = nullptr;
  if (debugNode_) {
    // A node without a parent has nobody to remove it from, so it is deleted directly.
    if (DbgMenuNode* parent = debugNode_->GetParent()) {
      parent->RemoveChild(debugNode_);
    } else {
      delete debugNode_;
    }
    debugNode_ = nullptr;
  }
  table_.FreeBuckets();
}

// Returns the bank of that name with one more reference, which the caller gives back through
// ReleaseSoundBank. Null when the name is null or the table gives no capsule.
VcBankResCap* VcBankMan::RequestSoundBank(const tl_wchar* directory, const tl_wchar* name, tl_int32 slot,
                                          bool streamed) {
  if (!name) return nullptr;
  void* memory = TLAllocate(sizeof(VcBankResCap), alignof(VcBankResCap), ResGetHeap());
  VcBankResCap* fresh = memory ? new (memory) VcBankResCap() : nullptr;
  ResCap* holder = table_.Insert(fresh, name);
  if (!holder) return nullptr;
  holder->AddRef();
  VcBankResCap* capsule = static_cast<VcBankResCap*>(holder);
  // Insert may hand back a bank that already had this name. That bank keeps its files, and the
  // directory, slot and streamed arguments of this request have no effect.
  if (capsule == fresh) capsule->Initialize(directory, slot, streamed);
  return capsule;
}

void VcBankMan::ReleaseSoundBank(VcBankResCap* capsule) {
  if (capsule) ResRelease(table_, capsule);
}

VcBankResCap* VcBankMan::Find(const tl_wchar* name) const { return static_cast<VcBankResCap*>(table_.Find(name)); }

// A number out of range is ignored without a report. The bank then has no slot, but it can still
// be found by name.
void VcBankMan::SetSlot(tl_int32 slot, VcBankResCap* capsule) {
  if (slots_ && slot >= 0 && slot < kSlotCount) slots_[slot] = capsule;
}

void VcBankMan::ClearSlot(tl_int32 slot) { SetSlot(slot, nullptr); }

VcBankResCap* VcBankMan::GetSlot(tl_int32 slot) const {
  return slots_ && slot >= 0 && slot < kSlotCount ? slots_[slot] : nullptr;
}

}  // namespace NS_ZARN
