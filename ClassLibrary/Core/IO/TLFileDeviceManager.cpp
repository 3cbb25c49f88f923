/*
 * Resolves a path such as "chr:/x" to the device that serves it and has that device make an
 * operator for the file. A path first goes through the alias tables, which rewrite its mount name
 * until they settle; then the device mounted under the resulting name is asked or, without one,
 * the registered devices that have no mount name, in list order. One manager, built in static
 * storage on demand, holds the aliases, mounts, mount options, devices and image providers.
 * Mounting also puts a device on the device list, and an owned mount holds a reference that
 * unmounting or the manager's end gives back. Expansion edits the path in place, so the openers
 * work from a separate copy of the original text.
 */
#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"

#include "ClassLibrary/Core/System/TLRuntime.h"

#include <atomic>
#include <cstring>
#include <new>

#include "ClassLibrary/Core/IO/MicrosoftDiskFileDevice.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocationTransaction.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Kernel/Sync/TLSingletonLock.h"
#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"
#include "ClassLibrary/Core/System/TLTrace.h"

namespace TLIO {

namespace {

TLKR::TLAllocator* SystemHeap() { return TLGetSystemHeap(); }

// A null text becomes an empty string, so callers may pass on an optional argument unchecked.
TLWString SystemString(const tl_wchar* text) { return TLMakeWString(text ? text : u"", SystemHeap()); }

// Exact comparison over counted lengths: b needs no terminator, so a name can be compared with the
// first n units of a longer path.
bool Equal(const TLWString& a, const tl_wchar* b, tl_size n) { return TLWideEquals(a.data(), a.size(), b, n); }
bool EqualNoCase(const TLWString& a, const TLWString& b) {
  return TLWideEqualsNoCase(a.data(), a.size(), b.data(), b.size());
}

// An alias of this name ends an expansion: its target is put in, but the result is not looked up
// as an ordinary alias would be.
bool IsTitle(const TLWString& name) { return Equal(name, u"title", 5); }

// A copy of a path's text, on the stack when it is short (as nearly every path is), so
// that an open allocates nothing for the texts it keeps aside.
class TextCopy {
 public:
  // Texts shorter than this are copied to the stack.
  static constexpr tl_size kLocal = 256;

  // The longest text kept on the stack has 255 units, which leaves local_[255] for the terminator;
  // one of 256 goes to the string.
  explicit TextCopy(const TLWString& text) : size_(text.size()) {
    if (size_ < kLocal) {
      std::memcpy(local_, text.data(), size_ * sizeof(tl_wchar));
      local_[size_] = 0;
      text_ = local_;
    } else {
      // The string object sits in the member storage, so only its characters need the system heap,
      // and a short text never constructs it.
      long_ = new (longStorage_) TLWString(TLMakeWString(text.data(), text.size(), SystemHeap()));
      text_ = long_->c_str();
    }
  }
  ~TextCopy() {
    // Made by placement new, the string has to be destroyed by hand; long_ stays null for a short
    // text.
    if (long_) long_->~TLWString();
  }
  // text_ may point into this object's own local_, so a member-wise copy would point at the buffer
  // of the object it came from.
  TextCopy(const TextCopy&) = delete;
  TextCopy& operator=(const TextCopy&) = delete;

  const tl_wchar* c_str() const { return text_; }
  tl_size size() const { return size_; }

 private:
  tl_size size_;
  // Points at local_ or at the characters of long_, and is good only as long as this object lives.
  const tl_wchar* text_;
  tl_wchar local_[kLocal];
  // Made only for a text too long for the local buffer.
  TLWString* long_ = nullptr;
  alignas(TLWString) unsigned char longStorage_[sizeof(TLWString)];
};

// Appends "/" to a target that does not end with a separator.
void CompleteTarget(TLWString& target) {
  // An empty target stays empty: such an alias just strips the mount name and the two units after
  // it. With "dvdbnd0:/chr" the target becomes "dvdbnd0:/chr/", so that the rest of a path can be
  // appended directly.
  if (!target.empty() && target.back() != u'/' && target.back() != u'\\') target.push_back(u'/');
}

// Raw storage, so no static constructor or destructor runs for the manager: MakeInstance builds it
// here and the destroying functions call its destructor by hand, after which it can be built here
// again.
alignas(TLFileDeviceManager) unsigned char g_storage[sizeof(TLFileDeviceManager)];

// Installed from static initialisers, before any heap may exist: a plain array.
constexpr tl_size kMaxImageSPIFactories = 4;
// Like the count below, constant-initialised, so a static initialiser in another source file can
// add a factory whatever order the files are initialised in.
TLFileDeviceImageSPI* (*g_imageSPIFactories[kMaxImageSPIFactories])() = {};
tl_size g_imageSPIFactoryCount = 0;

}  // namespace

// The lists are tied to the system heap from the start. Image providers are made last, when the
// lists they are put into exist.
TLFileDeviceManager::TLFileDeviceManager()
    : devices_(TLKR::TLStdAllocator<TLFileDevice*>(SystemHeap())),
      imageSPIs_(TLKR::TLStdAllocator<TLFileDeviceImageSPI*>(SystemHeap())),
      defaultDevice_(nullptr),
      aliases_(TLKR::TLStdAllocator<AliasEntry>(SystemHeap())),
      patchAliases_(TLKR::TLStdAllocator<AliasEntry>(SystemHeap())),
      mounts_(TLKR::TLStdAllocator<MountEntry>(SystemHeap())),
      mountOptions_(TLKR::TLStdAllocator<MountOptionsEntry*>(SystemHeap())),
      ownedDefaultDevice_(nullptr) {
  defaultDevice_ = ownedDefaultDevice_ = win32::CreateMicrosoftDiskFileDevice();
  // The disk device is counted: the operators on it hold it as the manager does, so that
  // a file left open when the manager ends (a capsule released after the runtime's end)
  // closes on a live device; the last reference frees it.
  if (defaultDevice_) {
    // Counting has to be on before AddRef, which does nothing on an uncounted device.
    defaultDevice_->EnableRefCount();
    defaultDevice_->AddRef();
    devices_.push_back(defaultDevice_);
  }
  // Takes over the factories installed before the manager existed; one installed later is adopted
  // at once by TLInstallFileDeviceImageSPIFactory. Each goes behind the ones adopted before it, so
  // installation order is kept.
  for (tl_size i = 0; i < g_imageSPIFactoryCount; ++i) AdoptImageSPI(g_imageSPIFactories[i]);
}

TLFileDeviceManager::~TLFileDeviceManager() {
  // Owned devices go from the last mount to the first, and before the image providers, which may
  // have made them. A device mounted without ownership is left to its owner.
  for (tl_size i = mounts_.size(); i-- > 0;) {
    TLFileDevice* device = mounts_[i].owned ? mounts_[i].device : nullptr;
    if (!device) continue;
    // A reference-counted device may still be held by others (a group device over its
    // members, a capsule): only the manager's own reference goes.
    if (device->IsRefCounted()) {
      device->Release();
    } else {
      TLDelete(device);
    }
  }
  // Image providers registered from outside stay their owners' to destroy.
  for (tl_size i = 0; i < ownedImageSPIs_; ++i) TLDelete(imageSPIs_[i]);
  // Gives back the reference taken in the constructor, through a pointer kept apart from
  // defaultDevice_, so the device made there is released whichever one is the default by now.
  if (ownedDefaultDevice_) ownedDefaultDevice_->Release();
  for (MountOptionsEntry* entry : mountOptions_) TLDelete(entry);
}

std::atomic<TLFileDeviceManager*> TLFileDeviceManager::instance_{nullptr};

// Looks again under the singleton lock, since another thread may have built the manager while this
// one waited. The release store publishes it only once it is fully built, for readers that load
// the pointer without the lock.
TLFileDeviceManager* TLFileDeviceManager::MakeInstance() {
  TLScopedLock lock(TLGetSingletonLock());
  TLFileDeviceManager* manager = instance_.load(std::memory_order_relaxed);
  if (!manager) {
    manager = new (g_storage) TLFileDeviceManager();
    instance_.store(manager, std::memory_order_release);
    TLSY::TLGetRuntime()->RegisterExitFunction(&TLFileDeviceManager::DestroyInstance, 1);
  }
  return manager;
}

// The pointer is cleared before the destructor runs, so a second call, for instance after
// TLDestroyFileDeviceManager has already run, finds null and does nothing.
void TLFileDeviceManager::DestroyInstance() {
  TLScopedLock lock(TLGetSingletonLock());
  TLFileDeviceManager* manager = instance_.exchange(nullptr, std::memory_order_acq_rel);
  if (manager) manager->~TLFileDeviceManager();
}

// ---- aliases ----

namespace {

// The walk of TLPathStaysInside; a colon in a component is refused unless allowed.
bool StaysInside(const TLWString& path, tl_size start, bool colonsAllowed) {
  tl_int32 depth = 0;
  tl_size i = start;
  // The bound includes path.size(), where the walk meets just an empty component. A start past the
  // end skips the loop and counts as inside.
  while (i <= path.size()) {
    tl_size end = i;
    while (end < path.size() && path[end] != u'/' && path[end] != u'\\') ++end;
    const tl_size n = end - i;
    if (n == 2 && path[i] == u'.' && path[i + 1] == u'.') {
      // Tested at each step rather than at the end, because a path that leaves the folder and
      // enters another one would end at a depth of 0 or more.
      if (--depth < 0) return false;
    } else if (n > 0 && !(n == 1 && path[i] == u'.')) {
      // Empty components and "." never get here, so doubled slashes add no depth that a later ".."
      // could use up.
      for (tl_size k = i; k < end && !colonsAllowed; ++k) {
        if (path[k] == u':') return false;
      }
      ++depth;
    }
    i = end + 1;
  }
  return true;
}

// Whether the rest of a path through this alias may hold a colon. Only a target with a
// mount name of its own (two or more units, "dvdbnd0:/chr/") keeps its device whatever
// the rest holds; the rest of a disk folder ("system", a drive "Z:\\games\\" or "Z:games\\",
// a rooted "/games/" or "\\games\\") would name another drive, stream or mount.
bool RestMayHoldColons(const TLWString& name, const TLWString& target) {
  if (Equal(name, u"system", 6)) return false;
  tl_size n = 0;
  return TLGetMountName(target.data(), target.size(), &n) && n >= 2;
}

}  // namespace

// The strict form: a colon in a component is refused whatever the path leads to.
bool TLPathStaysInside(const TLWString& path, tl_size start) { return StaysInside(path, start, false); }

// Answers 0 when no alias matched, 1 when one was put in, 2 when it was the "title" alias, and a
// negative code when the path is refused. A refused path is left as it was. Makes one rewrite at
// most; ExpandAliases does the repeating.
tl_int32 TLFileDeviceManager::ApplyFromTable(bool patch, TLWString& path) {
  const List<AliasEntry>& table = patch ? patchAliases_ : aliases_;
  if (table.empty()) return 0;
  tl_size n = 0;
  // A path needs the name and two more units, as in "chr:/", before an alias can apply; this also
  // keeps the n + 2 units replaced below within the path.
  if (!TLGetMountName(path.data(), path.size(), &n) || path.size() < n + 2) return 0;
  for (const AliasEntry& entry : table) {
    if (Equal(entry.name, path.data(), n)) {
      // Every alias target is a folder, whatever its form: no path under it climbs out.
      if (!StaysInside(path, n + 2, RestMayHoldColons(entry.name, entry.target))) {
        TLTraceUnchecked("A path through a folder alias climbs out of the folder; the path is refused.\n");
        return kTLAliasPathOutside;
      }
      // With "chr" standing for "dvdbnd0:/chr/", n is 3 and the first 5 units of "chr:/a.bin" are
      // replaced, giving "dvdbnd0:/chr/a.bin".
      path.replace(0, n + 2, entry.target.data(), entry.target.size());
      return IsTitle(entry.name) ? 2 : 1;
    }
  }
  return 0;
}

// One rewrite, not a full expansion. False does not mean that the path is unchanged: a "title"
// alias is put in too, but answers 2.
bool TLFileDeviceManager::ApplyAlias(TLWString& path) { return ApplyFromTable(false, path) == 1; }
bool TLFileDeviceManager::ApplyPatchAlias(TLWString& path) { return ApplyFromTable(true, path) == 1; }

tl_int32 TLFileDeviceManager::RefuseLongPath() {
  TLTraceUnchecked("A path is longer than %u characters; it is refused.\n", static_cast<tl_uint32>(kTLMaxPathLength));
  return kTLAliasPathTooLong;
}

// Rewrites path in place until no alias applies, and answers the bits of the tables that took part
// (0 when none did) or a negative refusal. After a refusal the path may be left partly rewritten,
// so callers must not open it.
tl_int32 TLFileDeviceManager::ExpandAliases(TLWString& path, bool usePatch) {
  // From here on usePatch also means that the patch system is on, so the patch table is ignored as
  // a whole when it is off.
  usePatch = usePatch && IsPatchSystemEnabled();
  // Without an alias that could apply, only the length is checked.
  if (aliases_.empty() && (!usePatch || patchAliases_.empty())) [[likely]] {
    return path.size() <= kTLMaxPathLength ? 0 : RefuseLongPath();
  }
  tl_int32 result = 0;
  // A settled expansion meets each mount name at most once per table, so more
  // rewrites than this mean that the aliases lead round in a circle.
  const tl_size limit = 2 * (aliases_.size() + patchAliases_.size()) + 2;
  tl_size rewrites = 0;
  // Asked before the first rewrite and after the later ones, since a target can be longer than the
  // prefix it replaces; aliases going round could otherwise grow the path for many steps.
  auto tooLong = [&path] {
    if (path.size() <= kTLMaxPathLength) return false;
    RefuseLongPath();
    return true;
  };
  if (tooLong()) return kTLAliasPathTooLong;
  for (;;) {
    bool patched = false;
    if (usePatch) {
      // Patch aliases are used up before the ordinary table gets its single rewrite, so a patch on
      // a name wins over an ordinary alias of the same name. The outer loop then comes back,
      // because the ordinary target may itself start with a patched name.
      for (;;) {
        const tl_int32 applied = ApplyFromTable(true, path);
        if (applied < 0) return applied;
        if (applied != 1) break;
        if (tooLong()) return kTLAliasPathTooLong;
        patched = true;
        result |= kTLPatchAliasApplied;
        // Leaves only the inner loop; with rewrites over the limit the ordinary table is skipped
        // and the test at the end of the round reports the cycle.
        if (++rewrites > limit) break;
      }
    }
    const tl_int32 applied = rewrites <= limit ? ApplyFromTable(false, path) : 0;
    if (applied < 0) return applied;
    if (tooLong()) return kTLAliasPathTooLong;
    // A "title" alias answers 2 and so sets no bit and counts as no rewrite: if no patch applied
    // in this round either, the expansion ends with its target in place.
    if (applied == 1) {
      result |= kTLAliasApplied;
      ++rewrites;
    } else if (!patched) {
      // Settled: neither table changed anything that could be followed further. A round with only
      // a patch goes on to one more round.
      return result;
    }
    if (rewrites > limit) {
      TLTraceUnchecked("File aliases lead round in a circle; the path is refused.\n");
      return kTLAliasExpansionCycle;
    }
  }
}

// One alias step on a mount name rather than a path, taking just the mount name of the target:
// "chr" with the target "dvdbnd0:/chr/" becomes "dvdbnd0". False ends a caller's walk, either
// because no alias has the name or because it was "title", whose replacement is still written to
// text.
bool TLFileDeviceManager::MapMountName(TLWString& text) {
  tl_size n = 0;
  // Text without a mount prefix is taken whole as the name, which is what the option lookups pass
  // in.
  if (!TLGetMountName(text.data(), text.size(), &n)) n = text.size();
  for (const AliasEntry& entry : aliases_) {
    if (Equal(entry.name, text.data(), n)) {
      tl_size m = 0;
      if (!TLGetMountName(entry.target.data(), entry.target.size(), &m)) m = entry.target.size();
      text.replace(0, n, entry.target.data(), m);
      return !IsTitle(entry.name);
    }
  }
  return false;
}

// Follows the target through the ordinary table and answers false when it comes back to name. With
// "b" standing for "c:/", giving "c" the target "b:/" is refused, since b leads to c. The walk
// ends because this same check guards each ordinary alias as it is set, and because "title" stops
// it.
bool TLFileDeviceManager::IsAliasTargetAcyclic(const TLWString& name, const TLWString& target) {
  // Works on a copy, as each step replaces the prefix.
  TLWString copy = target;
  for (;;) {
    tl_size n = 0;
    const bool hasName = TLGetMountName(copy.data(), copy.size(), &n);
    if (hasName && Equal(name, copy.data(), n)) return false;
    if (!hasName || copy.size() < n + 2) return true;
    const AliasEntry* found = nullptr;
    for (const AliasEntry& entry : aliases_) {
      if (Equal(entry.name, copy.data(), n)) {
        found = &entry;
        break;
      }
    }
    if (!found) return true;
    copy.replace(0, n + 2, found->target.data(), found->target.size());
    // Expansion stops at "title" too, so a way round that passes through it does no harm and is
    // accepted.
    if (IsTitle(found->name)) return true;
  }
}

// Sets, replaces or removes an alias; false means refused, with the table unchanged. Patch aliases
// are also checked against the ordinary table only, so a circle formed among patch aliases is
// first noticed by the rewrite limit in ExpandAliases.
bool TLFileDeviceManager::SetAliasIn(List<AliasEntry>& table, const tl_wchar* nameText, const tl_wchar* targetText,
                                     bool ignoreCase) {
  if ((nameText && TLWcslen(nameText) > kTLMaxPathLength) || (targetText && TLWcslen(targetText) > kTLMaxPathLength)) {
    TLTraceUnchecked("An alias or its target is longer than %u characters; it is refused.\n",
                     static_cast<tl_uint32>(kTLMaxPathLength));
    return false;
  }
  TLWString name = SystemString(nameText);
  TLWString target = SystemString(targetText);
  // Completed before the comparison with the removal form, so "chr:" and "chr:/" both remove the
  // alias "chr".
  CompleteTarget(target);
  auto find = [&]() -> tl_size {
    for (tl_size i = 0; i < table.size(); ++i) {
      if (ignoreCase ? EqualNoCase(table[i].name, name) : Equal(table[i].name, name.data(), name.size())) return i;
    }
    return table.size();
  };
  TLWString removal = name;
  removal.append(u":/");
  // An alias to itself means removal, and succeeds even when there is no such alias. It has to
  // come before the cycle check, which would refuse it.
  if (target == removal) {
    const tl_size at = find();
    if (at < table.size()) table.erase(table.begin() + at);
    return true;
  }
  if (!IsAliasTargetAcyclic(name, target)) return false;
  const tl_size at = find();
  if (at < table.size()) {
    // The name is stored again because a match that ignores case may have another spelling, and
    // ApplyFromTable compares spellings exactly: after "CHR" replaces "chr", only "CHR:/" is
    // rewritten.
    table[at].name = name;
    table[at].target = target;
  } else {
    table.push_back(AliasEntry{name, target});
  }
  return true;
}

bool TLFileDeviceManager::SetAlias(const tl_wchar* name, const tl_wchar* target) {
  return SetAliasIn(aliases_, name, target, false);
}

bool TLFileDeviceManager::SetPatchAlias(const tl_wchar* name, const tl_wchar* target) {
  return SetAliasIn(patchAliases_, name, target, true);
}

// ---- mounts ----

bool TLFileDeviceManager::Mount(const tl_wchar* name, TLFileDevice* device, bool owned) {
  // MountImage calls this with the lock already held, so lock_ must let one thread take it more
  // than once.
  TLScopedLock lock(lock_);
  // A name mounted without a device serves nothing; the device list never holds null.
  if (device && !IsDeviceRegistered(device)) devices_.push_back(device);
  if (owned && device) {
    // Counting first, then the reference: the other way round AddRef would do nothing and the
    // release in Unmount would have no reference to match.
    device->EnableRefCount();
    device->AddRef();
  }
  const tl_size n = TLWcslen(name);
  for (MountEntry& entry : mounts_) {
    if (Equal(entry.name, name, n)) {
      // Mount names stay unique because an existing entry is rewritten, so lookups may stop at the
      // first match.
      entry.device = device;
      entry.owned = owned;
      return true;
    }
  }
  mounts_.push_back(MountEntry{SystemString(name), device, static_cast<tl_uint8>(owned)});
  return true;
}

bool TLFileDeviceManager::MountImage(const tl_wchar* name, const tl_wchar* imagePath, bool owned,
                                     const TLBinderMountOptions* options) {
  TLScopedLock lock(lock_);
  // Providers are asked in list order, owned ones first, and the first to make a device wins.
  // False means that none recognised the image and nothing was mounted.
  for (TLFileDeviceImageSPI* spi : imageSPIs_) {
    TLFileDevice* device = spi->CreateDevice(SystemString(imagePath), options);
    if (device) return Mount(name, device, owned);
  }
  return false;
}

// A device is returned only from a mount without ownership, for the caller to keep or destroy.
// Null covers an unknown name as well as an owned mount, whose device may be gone by then.
TLFileDevice* TLFileDeviceManager::Unmount(const tl_wchar* name) {
  TLScopedLock lock(lock_);
  const tl_size n = TLWcslen(name);
  for (tl_size i = 0; i < mounts_.size(); ++i) {
    if (!Equal(mounts_[i].name, name, n)) continue;
    TLFileDevice* device = mounts_[i].device;
    const bool owned = mounts_[i].owned != 0;
    mounts_.erase(mounts_.begin() + i);
    // Taken off the device list before the release below, which may destroy the device and would
    // leave a dangling pointer in the list.
    UnregisterDevice(device);
    if (owned) {
      if (device) device->Release();
      return nullptr;
    }
    return device;
  }
  return nullptr;
}

TLFileDevice* TLFileDeviceManager::FindDevice(const TLWString& path) {
  TLScopedLock lock(lock_);
  return FindMountedDevice(path);
}

bool TLFileDeviceManager::IsMounted(TLFileDevice* device) const {
  for (const MountEntry& entry : mounts_) {
    if (entry.device == device) return true;
  }
  return false;
}

// ---- opening ----

TLFileOperator* TLFileDeviceManager::OpenExpanded(TLWString& path, const tl_wchar* unexpanded, void* owner,
                                                  TLKR::TLAllocator* heap) {
  return OpenExpandedFrom(path, unexpanded, nullptr, 0, owner, heap);
}

TLFileOperator* TLFileDeviceManager::OpenOnDevices(TLWString& path, const tl_wchar* unexpanded, const tl_wchar* before,
                                                   tl_size beforeSize, TLFileDevice* mounted, void* owner,
                                                   TLKR::TLAllocator* heap) {
  // CreateOperator may rewrite the path even when it then answers null, so the text is put back
  // after a refusal and the next device sees the expanded path. When before is given it already
  // holds that text and saves the copy.
  auto tryDevice = [&](TLFileDevice* device) -> TLFileOperator* {
    if (before) {
      TLFileOperator* op = device->CreateOperator(path, unexpanded, owner, heap, false);
      if (!op) path.assign(before, beforeSize);
      return op;
    }
    const TextCopy copy(path);
    TLFileOperator* op = device->CreateOperator(path, unexpanded, owner, heap, false);
    if (!op) path.assign(copy.c_str(), copy.size());
    return op;
  };
  // A mounted device has the last word: if it refuses the path, no other device is tried.
  if (mounted) return tryDevice(mounted);
  for (tl_size i = 0; i < devices_.size(); ++i) {
    TLFileDevice* device = devices_[i];
    // A device with a mount name is reached through that name alone; otherwise it would also be
    // offered paths that name no mount.
    if (IsMounted(device)) continue;
    if (TLFileOperator* op = tryDevice(device)) return op;
  }
  return nullptr;
}

// A path short enough for the stack copies of TextCopy opens as from its copy's text (set
// back from it when a device refuses the path as the expansion left it: no second copy).
// A longer one is copied for each device as ever (the copies go to the system heap).
TLFileOperator* TLFileDeviceManager::Open(TLWString& path, void* owner, TLKR::TLAllocator* heap) {
  if (path.size() > kTLMaxPathLength) return nullptr;
  // Taken before the expansion, because devices get the text as the caller wrote it next to the
  // expanded path.
  const TextCopy unexpanded(path);
  if (unexpanded.size() < TextCopy::kLocal) return OpenFromText(path, unexpanded.c_str(), owner, heap);
  if (ExpandAliases(path, false) < 0) return nullptr;
  return OpenExpandedFrom(path, unexpanded.c_str(), nullptr, 0, owner, heap);
}

// Expects text to hold the same characters as path on entry, in a buffer of its own, since path is
// rewritten while text must keep the original.
TLFileOperator* TLFileDeviceManager::OpenFromTextExpanding(TLWString& path, const tl_wchar* text, void* owner,
                                                           TLKR::TLAllocator* heap) {
  // Other code chooses its route by kShortPathLength; if the two limits differed, a path could
  // count as short in one place and long in the other.
  static_assert(TextCopy::kLocal == kShortPathLength);
  const tl_size size = path.size();
  if (size >= TextCopy::kLocal) return Open(path, owner, heap);
  if (ExpandAliases(path, false) < 0) return nullptr;
  const bool same = TLWideEquals(path.data(), path.size(), text, size);
  // If no alias changed the path, text doubles as the restore copy for OpenOnDevices. After a
  // change null is passed, and each device tried costs a copy of the expanded path.
  return OpenExpandedFrom(path, text, same ? text : nullptr, size, owner, heap);
}

// Opens only paths that a patch alias has rewritten. Null can still leave path expanded through
// ordinary aliases, so a caller that falls back to a normal open should expect changed text.
TLFileOperator* TLFileDeviceManager::OpenPatch(TLWString& path, void* owner, TLKR::TLAllocator* heap) {
  if (!IsPatchSystemEnabled() || path.size() > kTLMaxPathLength) return nullptr;
  if (patchAliases_.empty()) {
    // No patch alias can apply: the path is expanded as ever, and nothing is opened.
    ExpandAliases(path, true);
    return nullptr;
  }
  const TextCopy unexpanded(path);
  const tl_int32 result = ExpandAliases(path, true);
  // The sign is tested first: a negative refusal code could have the patch bit set by chance of
  // its representation.
  if (result < 0 || (result & kTLPatchAliasApplied) == 0) return nullptr;
  return OpenExpanded(path, unexpanded.c_str(), owner, heap);
}

bool TLFileDeviceManager::IsPatchedPath(const tl_wchar* path) {
  if (!IsPatchSystemEnabled() || (path && TLWcslen(path) > kTLMaxPathLength)) return false;
  TLWString copy = SystemString(path);
  const tl_int32 result = ExpandAliases(copy, true);
  return result > 0 && (result & kTLPatchAliasApplied) != 0;
}

// A cheap test for whether an expansion would change the path at its first step. Later steps need
// no test, because they can happen only after a first one.
bool TLFileDeviceManager::MayExpand(const tl_wchar* path, tl_size length, bool usePatch) const {
  tl_size n = 0;
  if (!TLGetMountName(path, length, &n) || length < n + 2) return false;
  const auto names = [&](const List<AliasEntry>& table) {
    for (const AliasEntry& entry : table) {
      if (Equal(entry.name, path, n)) return true;
    }
    return false;
  };
  return names(aliases_) || (usePatch && IsPatchSystemEnabled() && names(patchAliases_));
}

// Answers for the expanded path without touching the caller's text. Null counts as an empty path,
// and a path that is too long or refused by the expansion is undetermined.
tl_int32 TLFileDeviceManager::QueryStatus(const tl_wchar* path, tl_uint32 flags) {
  const tl_size length = path ? TLWcslen(path) : 0;
  if (length > kTLMaxPathLength) return kTLMediumUndetermined;
  // Only the low byte of flags asks for patch aliases: 0x01 brings them in, 0x100 does not.
  const bool usePatch = (flags & 0xFF) != 0;
  TLScopedLock lock(lock_);
  if (!MayExpand(path, length, usePatch)) {
    // No alias names the path's mount: the expansion would leave it as it is, so the
    // devices are asked about the caller's own text, with nothing copied.
    const tl_wchar* text = path ? path : u"";
    tl_size n = 0;
    if (TLGetMountName(text, length, &n)) {
      for (const MountEntry& entry : mounts_) {
        if (!Equal(entry.name, text, n)) continue;
        // A name mounted without a device serves nothing: the registered devices answer.
        if (entry.device) return entry.device->QueryStatus(text, flags);
        // Names are unique in the mount list, so no later entry can match.
        break;
      }
    }
    return QueryDevices(text, flags);
  }
  // The expansion copies the path to the system heap and may grow it: a copy the heap
  // cannot hold answers "undetermined" (inside a caller's own transaction, the caller
  // takes the failure).
  struct Query {
    // What the expansion needs, gathered behind one pointer, because it runs as a plain function
    // that cannot capture. medium starts as undetermined, the answer when the expansion refuses
    // the path.
    TLFileDeviceManager* manager;
    const tl_wchar* path;
    tl_uint32 flags;
    tl_int32 medium;
  } query{this, path, flags, kTLMediumUndetermined};
  void (*const expand)(void*) = [](void* context) {
    Query& q = *static_cast<Query*>(context);
    TLWString copy = SystemString(q.path);
    if (q.manager->ExpandAliases(copy, (q.flags & 0xFF) != 0) < 0) return;
    if (TLFileDevice* device = q.manager->FindMountedDevice(copy)) {
      q.medium = device->QueryStatus(copy.c_str(), q.flags);
    } else {
      q.medium = q.manager->QueryDevices(copy.c_str(), q.flags);
    }
  };
  tl_int32* transaction = TLKR::TLAllocationTransaction::GetFlag();
  // Inside a transaction that is already running the function is called directly, so a failed
  // allocation reaches that outer transaction instead of being turned into an answer here.
  if (*transaction != 0) {
    expand(&query);
  } else if (!TLKR::TLAllocationTransaction::RunFunction(transaction, expand, &query)) {
    return kTLMediumUndetermined;
  }
  return query.medium;
}

// The first definite answer wins, so list order matters. Unlike OpenOnDevices, this asks the
// mounted devices as well.
tl_int32 TLFileDeviceManager::QueryDevices(const tl_wchar* path, tl_uint32 flags) {
  for (tl_size i = 0; i < devices_.size(); ++i) {
    const tl_int32 kind = devices_[i]->QueryStatus(path, flags);
    if (kind != kTLMediumUndetermined) return kind;
  }
  return kTLMediumUndetermined;
}

// ---- mount options ----

TLFileDeviceManager::MountOptionsEntry* TLFileDeviceManager::FindOptions(const TLWString& name) {
  for (MountOptionsEntry* entry : mountOptions_) {
    if (entry->name == name) return entry;
  }
  return nullptr;
}

bool TLFileDeviceManager::SetMountOptions(const tl_wchar* name, const TLMountOptions& options) {
  const TLWString key = SystemString(name);
  // Updated in place, so a pointer that FindMountOptionsForPath gave out earlier stays valid and
  // sees the new values.
  if (MountOptionsEntry* entry = FindOptions(key)) {
    entry->options = options;
    return true;
  }
  // Each entry is its own allocation and the list holds pointers, so growing the list does not
  // move options that operators may refer to.
  MountOptionsEntry* entry = new (alignof(MountOptionsEntry), SystemHeap()) MountOptionsEntry{key, options};
  if (!entry) return false;
  mountOptions_.push_back(entry);
  return true;
}

// Options set on the name itself win; otherwise the name is followed through the aliases until one
// with options turns up. With two aliases at most three names are looked up.
bool TLFileDeviceManager::GetMountOptions(const tl_wchar* name, TLMountOptions* out) {
  TLWString key = SystemString(name);
  // Each mapping moves to another alias; as many steps as there are aliases reach
  // every name that can be reached.
  for (tl_size steps = 0; steps <= aliases_.size(); ++steps) {
    if (MountOptionsEntry* entry = FindOptions(key)) {
      *out = entry->options;
      return true;
    }
    if (!MapMountName(key)) return false;
  }
  return false;
}

// The same walk as GetMountOptions, starting from the path's mount name, but handing out the
// stored options rather than a copy. Null when the path has no mount name.
const TLMountOptions* TLFileDeviceManager::FindMountOptionsForPath(const tl_wchar* path) {
  tl_size n = 0;
  if (!TLGetMountName(path, TLWcslen(path), &n)) return nullptr;
  TLWString key = TLMakeWString(path, n, SystemHeap());
  for (tl_size steps = 0; steps <= aliases_.size(); ++steps) {
    if (MountOptionsEntry* entry = FindOptions(key)) return &entry->options;
    if (!MapMountName(key)) return nullptr;
  }
  return nullptr;
}

// ---- device list ----

void TLFileDeviceManager::RegisterDevice(TLFileDevice* device, tl_int32 position) {
  // With three devices, position 1 inserts before the second, while 3, 9 and -1 append. Other
  // negative positions add nothing.
  if (position == -1 || (position >= 0 && static_cast<tl_size>(position) >= devices_.size())) {
    devices_.push_back(device);
  } else if (position >= 0) {
    devices_.insert(devices_.begin() + position, device);
  }
}

// Only the device list changes: no reference is released, and a mount entry for the device stays
// and still finds it.
bool TLFileDeviceManager::UnregisterDevice(TLFileDevice* device) {
  const tl_int32 at = GetDeviceIndex(device);
  if (at < 0) return false;
  devices_.erase(devices_.begin() + at);
  return true;
}

tl_int32 TLFileDeviceManager::GetDeviceIndex(TLFileDevice* device) const {
  for (tl_size i = 0; i < devices_.size(); ++i) {
    if (devices_[i] == device) return static_cast<tl_int32>(i);
  }
  return -1;
}

TLFileDevice* TLFileDeviceManager::GetDevice(tl_int32 index) const {
  if (index < 0 || static_cast<tl_size>(index) >= devices_.size()) return nullptr;
  return devices_[index];
}

// Swaps two places instead of shifting the ones between: moving the first of three devices to
// position 2 brings the third to the front. The position must already exist.
bool TLFileDeviceManager::MoveDevice(TLFileDevice* device, tl_int32 position) {
  const tl_int32 at = GetDeviceIndex(device);
  if (position < 0 || static_cast<tl_size>(position) >= devices_.size() || at < 0) return false;
  TLFileDevice* other = devices_[position];
  devices_[position] = device;
  devices_[at] = other;
  return true;
}

tl_int32 TLFileDeviceManager::GetMountedDeviceIndex(const tl_wchar* name) {
  TLScopedLock lock(lock_);
  const tl_size n = TLWcslen(name);
  for (const MountEntry& entry : mounts_) {
    // -1 stands for an unknown name, a name mounted without a device, and a device that has since
    // been taken off the list.
    if (Equal(entry.name, name, n)) return entry.device ? GetDeviceIndex(entry.device) : -1;
  }
  return -1;
}

bool TLFileDeviceManager::RegisterImageSPI(TLFileDeviceImageSPI* spi, tl_int32 position) {
  if (position >= 0 && static_cast<tl_size>(position) < imageSPIs_.size()) {
    // A filled slot is left alone and answers true, with nothing added. AdoptImageSPI stores no
    // null, so an outside provider cannot get in among the owned ones at the front, which the
    // manager deletes.
    if (imageSPIs_[position]) return true;
    imageSPIs_.insert(imageSPIs_.begin() + position, spi);
    return false;
  }
  if (position == -1 || position >= 0) imageSPIs_.push_back(spi);
  return false;
}

bool TLFileDeviceManager::AdoptImageSPI(TLFileDeviceImageSPI* (*factory)()) {
  TLScopedLock lock(lock_);
  TLFileDeviceImageSPI* spi = factory ? factory() : nullptr;
  if (!spi) return false;
  // Inserted behind the owned providers and before those registered from outside; the count must
  // rise with it, as the destructor uses it to tell which ones to delete.
  imageSPIs_.insert(imageSPIs_.begin() + ownedImageSPIs_, spi);
  ++ownedImageSPIs_;
  return true;
}

}  // namespace TLIO

using TLIO::TLFileDeviceManager;

bool TLInstallFileDeviceImageSPIFactory(TLFileDeviceImageSPIFactory factory) {
  // Called from static initialisers, while one thread runs: no lock.
  if (!factory || TLIO::g_imageSPIFactoryCount == TLIO::kMaxImageSPIFactories) return false;
  // Recorded even when a manager exists, so one built after a teardown gets the provider as well.
  TLIO::g_imageSPIFactories[TLIO::g_imageSPIFactoryCount++] = factory;
  TLFileDeviceManager* manager = TLFileDeviceManager::instance_.load(std::memory_order_acquire);
  // Without a manager, true means only that the factory is recorded; its provider is made when the
  // manager is built.
  return manager ? manager->AdoptImageSPI(factory) : true;
}

TLIO::TLFileOperator* TLOpenFileOperator(TLIO::TLWString& path, void* owner, TLKR::TLAllocator* heap) {
  return TLFileDeviceManager::GetInstance()->Open(path, owner, heap);
}
TLIO::TLFileOperator* TLOpenPatchFileOperator(TLIO::TLWString& path, void* owner, TLKR::TLAllocator* heap) {
  return TLFileDeviceManager::GetInstance()->OpenPatch(path, owner, heap);
}
bool TLIsPatchedPath(const tl_wchar* path) { return TLFileDeviceManager::GetInstance()->IsPatchedPath(path); }
const TLMountOptions* TLGetMountOptionsForPath(const tl_wchar* path) {
  return TLFileDeviceManager::GetInstance()->GetMountOptionsForPath(path);
}
TLIO::TLFileDevice* TLGetFileDevice(tl_int32 index) { return TLFileDeviceManager::GetInstance()->GetDevice(index); }
tl_int32 TLGetFileDeviceCount() { return TLFileDeviceManager::GetInstance()->GetDeviceCount(); }
bool TLIsFileDeviceRegistered(TLIO::TLFileDevice* device) {
  return TLFileDeviceManager::GetInstance()->IsDeviceRegistered(device);
}
bool TLUnregisterFileDevice(TLIO::TLFileDevice* device) {
  return TLFileDeviceManager::GetInstance()->UnregisterDevice(device);
}
TLIO::TLFileDeviceManager* TLGetFileDeviceManager() { return TLFileDeviceManager::GetInstance(); }
void TLRegisterFileDevice(TLIO::TLFileDevice* device, tl_int32 position) {
  TLFileDeviceManager::GetInstance()->RegisterDevice(device, position);
}
TLIO::TLFileDevice* TLGetDefaultFileDevice() { return TLFileDeviceManager::GetInstance()->GetDefaultDevice(); }
void TLSetDefaultFileDevice(TLIO::TLFileDevice* device) { TLFileDeviceManager::GetInstance()->SetDefaultDevice(device); }
bool TLSetFileAlias(const tl_wchar* name, const tl_wchar* target) {
  return TLFileDeviceManager::GetInstance()->SetAlias(name, target);
}
bool TLSetPatchFileAlias(const tl_wchar* name, const tl_wchar* target) {
  return TLFileDeviceManager::GetInstance()->SetPatchAlias(name, target);
}
bool TLSetFilePatch(const tl_wchar* name, const tl_wchar* target) { return TLSetPatchFileAlias(name, target); }
void TLSetPatchSystemEnabled(bool enabled) { TLFileDeviceManager::GetInstance()->SetPatchSystemEnabled(enabled); }
bool TLIsPatchSystemEnabled() { return TLFileDeviceManager::GetInstance()->IsPatchSystemEnabled(); }
bool TLMountFileDevice(const tl_wchar* name, TLIO::TLFileDevice* device, bool owned) {
  return TLFileDeviceManager::GetInstance()->Mount(name, device, owned);
}
bool TLMountFileDeviceImage(const tl_wchar* name, const tl_wchar* imagePath, bool owned,
                            const TLBinderMountOptions* options) {
  return TLFileDeviceManager::GetInstance()->MountImage(name, imagePath, owned, options);
}
TLIO::TLFileDevice* TLUnmountFileDevice(const tl_wchar* name) {
  return TLFileDeviceManager::GetInstance()->Unmount(name);
}
tl_int32 TLGetFileDeviceIndex(TLIO::TLFileDevice* device) {
  return TLFileDeviceManager::GetInstance()->GetDeviceIndex(device);
}
tl_int32 TLGetMountedFileDeviceIndex(const tl_wchar* name) {
  return TLFileDeviceManager::GetInstance()->GetMountedDeviceIndex(name);
}
bool TLMoveFileDevice(TLIO::TLFileDevice* device, tl_int32 position) {
  return TLFileDeviceManager::GetInstance()->MoveDevice(device, position);
}
bool TLSetMountOptions(const tl_wchar* name, const TLMountOptions& options) {
  return TLFileDeviceManager::GetInstance()->SetMountOptions(name, options);
}
bool TLGetMountOptions(const tl_wchar* name, TLMountOptions* out) {
  return TLFileDeviceManager::GetInstance()->GetMountOptions(name, out);
}
// A retry policy is stored as the mount options of the name, so setting either replaces the other.
// TLFileOperator::RunWithRetry takes its retry limit from such options.
bool TLSetFileRetryPolicy(const tl_wchar* name, const TLFileRetryPolicy& policy) {
  return TLSetMountOptions(name, policy);
}
bool TLGetFileRetryPolicy(const tl_wchar* name, TLFileRetryPolicy* out) { return TLGetMountOptions(name, out); }
bool TLRegisterFileDeviceImageSPI(TLIO::TLFileDeviceImageSPI* spi, tl_int32 position) {
  return TLFileDeviceManager::GetInstance()->RegisterImageSPI(spi, position);
}
tl_int32 TLQueryFileStatus(const tl_wchar* path, tl_uint32 flags) {
  return TLFileDeviceManager::GetInstance()->QueryStatus(path, flags);
}
void TLDebugCheckCertification() {}

// An early teardown by the same steps as DestroyInstance; the exit function registered earlier
// then finds no manager. Pointers obtained from the manager must not be used afterwards.
void TLDestroyFileDeviceManager() {
  TLScopedLock lock(TLGetSingletonLock());
  TLFileDeviceManager* manager = TLFileDeviceManager::instance_.exchange(nullptr);
  if (manager) manager->~TLFileDeviceManager();
}
