/*
 * Turns the bytes of a loaded file into the one thing its capsule keeps. OnLoaded locks the bytes,
 * passes them to a manager singleton, to an installed FileKindReceiver or to a private copy, and
 * unlocks the handle before returning; the destructor gives that result back or frees it. Two
 * macros generate the kinds that differ just in manager, load call and release call, while kinds
 * with an extra step are written out. The ComposePath overrides edit the request path in place, so
 * that some files are read from another mount.
 */
#include "Source/ResFileKind/FileKindCaps.h"

#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Map/MapDlcPath.h"
#include "Source/Res/Map/MsbResCap.h"
#include "Source/Res/Model/AnibndResCap.h"
#include "Source/Res/Model/FlverResCap.h"
#include "Source/Res/Model/HkxPwvResCap.h"
#include "Source/Res/Model/MdlbndResCap.h"
#include "Source/Res/Model/MspResCap.h"
#include "Source/Shader/MtdMan.h"
#include "Source/Res/Model/RumblebndResCap.h"
#include "Source/Res/Script/LuaResCap.h"
#include "Source/Res/Script/NvmResCap.h"
#include "Source/Res/Script/QfxResCap.h"
#include "Source/Res/Tex/TexMan.h"
#include "Source/Res/VaRerez/EsdResCap.h"
#include "Source/Res/ZarnFilePath.h"
#include "Source/Res/Font/FontMan.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Paramdef.h"
#include "Source/Res/Param/Paramtdf.h"
#include "Source/Anim/TaeDat.h"

namespace NS_ZARN {

namespace {

// Hands the loaded bytes to the kind's manager under the capsule's base name and unlocks
// the handle. A missing manager, or missing bytes where the kind needs them, gives null.
template <class Man, class Load>
auto HandOver(FileCap* capsule, bool needsBytes, Load load) -> decltype(load(static_cast<Man*>(nullptr), u"", nullptr, 0u)) {
  // The lock is taken before anything is tested, so that the single Unlock at the end matches it
  // on every path, including a missing manager.
  const void* bytes = capsule->LockLoadedData();
  const tl_uint32 size = capsule->GetLoadedSize();
  // The result type is whatever the load callable returns; the arguments inside decltype are never
  // evaluated. This null is what the capsule stores when the load is not reached.
  decltype(load(static_cast<Man*>(nullptr), u"", nullptr, 0u)) result = nullptr;
  Man* man = Man::GetInstance();
  // With needsBytes false the manager is called even when bytes is null, and its load function
  // decides what that means. With true, null bytes never reach it.
  if (man && (bytes || !needsBytes)) {
    // The name buffer lives just to the end of this block, so the pointer passed to load is good
    // for the duration of that call.
    ZarnTempFileName base(capsule->GetName());
    result = load(man, base.c_str(), bytes, size);
  }
  capsule->GetHandle().Unlock();
  return result;
}

// Both types are deduced from the arguments: Man from the member function pointer, Cap from the
// resource, which must agree with the release parameter.
template <class Man, class Cap>
void GiveBack(Cap*& resource, void (Man::*release)(Cap*)) {
  // The manager is looked up again at deletion time because it may have gone since the load. In
  // that case no release is called and the pointer is merely cleared.
  Man* man = Man::GetInstance();
  if (resource && man) (man->*release)(resource);
  resource = nullptr;
}

// Copies the loaded bytes (none for an empty file) and unlocks the handle.
void CopyLoaded(FileCap* capsule, tl_uint32& size, void*& copy) {
  const void* bytes = capsule->LockLoadedData();
  const tl_uint32 count = capsule->GetLoadedSize();
  // An existing copy is kept, so a second completion neither leaks it nor changes the pointer the
  // owner has read.
  if (count != 0 && bytes && !copy) {
    copy = TLAllocate(count, 1, ResGetHeap());
    if (copy) {
      std::memcpy(copy, bytes, count);
      // The size is set only once the copy exists; after a failed allocation it stays as it was,
      // so a nonzero size implies a copy.
      size = count;
    }
  }
  capsule->GetHandle().Unlock();
}

}  // namespace

// LoadCall is pasted into a lambda without captures, so it can use just the parameter names man,
// name, bytes and size. The cast to void covers load calls that leave size out, such as
// LoadVpo(name, bytes).
#define GW_SINGLE_RESOURCE_KIND(Kind, Man, NeedsBytes, LoadCall, Release)                                   \
  TL_IMPLEMENT_RUNTIME_CLASS(Kind, #Kind);                                                                  \
  TL_RUNTIME_BASE_CLASS(Kind, FileCap);                                                                     \
  Kind::~Kind() { GiveBack(resource_, &Man::Release); }                                                     \
  void Kind::OnLoaded() {                                                                                   \
    resource_ = HandOver<Man>(this, NeedsBytes,                                                             \
                              [](Man* man, const tl_wchar* name, const void* bytes, tl_uint32 size) {       \
                                (void)size;                                                                 \
                                return LoadCall;                                                            \
                              });                                                                           \
  }

// The third argument is needsBytes: TpfFileCap and FlverFileCap refuse null bytes before the
// manager is asked, the other kinds here leave it to the manager.
GW_SINGLE_RESOURCE_KIND(TpfFileCap, TpfMan, true, man->LoadTpf(name, bytes, size), ReleaseTpf)
GW_SINGLE_RESOURCE_KIND(VpoFileCap, VpoMan, false, man->LoadVpo(name, bytes), ReleaseVpo)
GW_SINGLE_RESOURCE_KIND(FpoFileCap, FpoMan, false, man->LoadFpo(name, bytes), ReleaseFpo)
GW_SINGLE_RESOURCE_KIND(FlverFileCap, FlverMan, true, man->LoadFlver(name, bytes, size), ReleaseFlver)
GW_SINGLE_RESOURCE_KIND(AnibndFileCap, AnibndMan, false, man->LoadAnibnd(name, bytes, size), ReleaseAnibnd)
GW_SINGLE_RESOURCE_KIND(MspFileCap, MspMan, false, man->LoadMsp(name, bytes, size), ReleaseMsp)
GW_SINGLE_RESOURCE_KIND(MtdFileCap, MtdMan, false, man->GetResCap(name, bytes, size), ReleaseResCap)
GW_SINGLE_RESOURCE_KIND(HkxPwvFileCap, HkxPwvMan, false, man->LoadHkxPwv(name, bytes, size), ReleaseHkxPwv)
GW_SINGLE_RESOURCE_KIND(RumblebndFileCap, RumblebndMan, false, man->LoadRumblebnd(name, bytes, size),
                        ReleaseRumblebnd)
GW_SINGLE_RESOURCE_KIND(PartsbndFileCap, PartsbndMan, false, man->LoadPartsbnd(name, bytes, size), ReleasePartsbnd)
GW_SINGLE_RESOURCE_KIND(ObjbndFileCap, ObjbndMan, false, man->LoadObjbnd(name, bytes, size), ReleaseObjbnd)
GW_SINGLE_RESOURCE_KIND(MsbFileCap, MsbMan, false, man->LoadMsb(name, bytes, size), ReleaseMsb)
GW_SINGLE_RESOURCE_KIND(LuaFileCap, LuaMan, false, man->LoadLua(name, bytes, size), ReleaseLua)
GW_SINGLE_RESOURCE_KIND(NvmFileCap, NvmMan, false, man->LoadNvm(name, bytes, size), ReleaseNvm)
GW_SINGLE_RESOURCE_KIND(McpFileCap, McpMan, false, man->LoadMcp(name, bytes, size), ReleaseMcp)
GW_SINGLE_RESOURCE_KIND(McgFileCap, McgMan, false, man->LoadMcg(name, bytes, size), ReleaseMcg)
GW_SINGLE_RESOURCE_KIND(QfxFileCap, QfxMan, false, man->LoadQfx(name, bytes, size), ReleaseQfx)
GW_SINGLE_RESOURCE_KIND(EsdFileCap, EsdMan, false, man->LoadEsd(name, bytes, size), ReleaseEsd)

GW_SINGLE_RESOURCE_KIND(CcmFileCap, CcmMan, false, man->LoadCcm(name, bytes, size), ReleaseCcm)
GW_SINGLE_RESOURCE_KIND(ParamdefFileCap, ParamdefMan, false, man->LoadParamdef(name, bytes, size), ReleaseParamdef)
GW_SINGLE_RESOURCE_KIND(ParamtdfFileCap, ParamtdfMan, false, man->LoadParamtdf(name, bytes, size), ReleaseParamtdf)

#undef GW_SINGLE_RESOURCE_KIND

TL_IMPLEMENT_RUNTIME_CLASS(ParamFileCap, "ParamFileCap");
TL_RUNTIME_BASE_CLASS(ParamFileCap, FileCap);
ParamFileCap::~ParamFileCap() { GiveBack(resource_, &ParamMan::ReleaseParam); }
void ParamFileCap::OnLoaded() {
  resource_ = HandOver<ParamMan>(this, false, [](ParamMan* man, const tl_wchar* name, const void* bytes,
                                                 tl_uint32 size) { return man->LoadParam(name, bytes, size); });
  // Load saw just the base name; the whole name is added here, and only if the manager returned a
  // table.
  if (resource_) resource_->SetSourcePath(GetName());
}

// The kinds whose receivers other systems install.
#define GW_RECEIVED_KIND(Kind, Res)                                                        \
  TL_IMPLEMENT_RUNTIME_CLASS(Kind, #Kind);                                                 \
  TL_RUNTIME_BASE_CLASS(Kind, FileCap);                                                    \
  Kind::~Kind() {                                                                          \
    FileKindReceiver<Res>::Release(resource_);                                             \
    resource_ = nullptr;                                                                   \
  }                                                                                        \
  void Kind::OnLoaded() {                                                                  \
    const void* bytes = LockLoadedData();                                                  \
    const tl_uint32 size = GetLoadedSize();                                                \
    if (!resource_ && FileKindReceiver<Res>::IsInstalled()) {                              \
      ZarnTempFileName base(GetName());                                                    \
      resource_ = FileKindReceiver<Res>::Load(base.c_str(), bytes, size);                  \
    }                                                                                      \
    GetHandle().Unlock();                                                                  \
  }

// Unlike the manager kinds, these test resource_ first, so a resource already obtained, for
// HkxFileCap also through OnLoadFromMemory, is not replaced by a later OnLoaded.
GW_RECEIVED_KIND(HkxFileCap, HkxResCap)
GW_RECEIVED_KIND(EmevdFileCap, EmevdResCap)
GW_RECEIVED_KIND(EmeldFileCap, EmeldResCap)
GW_RECEIVED_KIND(EmedfFileCap, EmedfResCap)
GW_RECEIVED_KIND(RemobndFileCap, RemobndResCap)

#undef GW_RECEIVED_KIND

void HkxFileCap::OnLoadFromMemory(const void* data, tl_uint32 size) {
  // The bytes belong to the caller here, so there is no handle to lock or unlock. As in OnLoaded,
  // the first resource wins.
  if (resource_ || !FileKindReceiver<HkxResCap>::IsInstalled()) return;
  ZarnTempFileName base(GetName());
  resource_ = FileKindReceiver<HkxResCap>::Load(base.c_str(), data, size);
}

// Replaces the path only when the whole of it matches, ignoring ASCII case; any other path is left
// untouched. Running it twice is harmless, since the 33-character result fails the length test.
void RewriteAnibndPath(TLString& path) {
  static const tl_wchar kFrom[] = u"chranibnd:/c4510_c4510.anibnd";
  // The array holds 30 elements with its terminating zero, so length is 29. Comparing sizes first
  // keeps path[i] in range in the loop.
  const tl_size length = sizeof(kFrom) / sizeof(kFrom[0]) - 1;
  if (path.size() != length) return;
  for (tl_size i = 0; i < length; ++i) {
    tl_wchar c = path[i];
    // Only the incoming path is folded, for example 'C' to 'c', so kFrom must stay in lower case
    // to match at all.
    if (c >= u'A' && c <= u'Z') c = static_cast<tl_wchar>(c - u'A' + u'a');
    if (c != kFrom[i]) return;
  }
  path = u"chranibnd_dlc:/c4510_c4510.anibnd";
}

void AnibndFileCap::ComposePath(TLString& path) { RewriteAnibndPath(path); }
void MsbFileCap::ComposePath(TLString& path) { RewriteDlcMsbPath(path); }
void McpFileCap::ComposePath(TLString& path) { RewriteDlcMcpPath(path); }
void McgFileCap::ComposePath(TLString& path) { RewriteDlcMcgPath(path); }

TL_IMPLEMENT_RUNTIME_CLASS(NfdFileCap, "NfdFileCap");
TL_RUNTIME_BASE_CLASS(NfdFileCap, FileCap);
NfdFileCap::~NfdFileCap() { TLDeallocate(copy_); }
void NfdFileCap::OnLoaded() { CopyLoaded(this, size_, copy_); }

TL_IMPLEMENT_RUNTIME_CLASS(BreakobjFileCap, "BreakobjFileCap");
TL_RUNTIME_BASE_CLASS(BreakobjFileCap, FileCap);
BreakobjFileCap::~BreakobjFileCap() { TLDeallocate(copy_); }
void BreakobjFileCap::OnLoaded() { CopyLoaded(this, size_, copy_); }
void BreakobjFileCap::ComposePath(TLString& path) { RewriteDlcBreakobjPath(path); }

TL_IMPLEMENT_RUNTIME_CLASS(DrbFileCap, "DrbFileCap");
TL_RUNTIME_BASE_CLASS(DrbFileCap, FileCap);
DrbFileCap::~DrbFileCap() { TLDeallocate(copy_); }
void DrbFileCap::OnLoaded() {
  // The copy is finished inside this call, before the handle is unlocked, so nothing points into
  // the loaded bytes afterwards.
  OnLoadFromMemory(LockLoadedData(), GetLoadedSize());
  GetHandle().Unlock();
}
void DrbFileCap::OnLoadFromMemory(const void* bytes, tl_uint32 count) {
  // Null or empty input leaves size 0 and no copy. A copy already made is never replaced, which
  // keeps a layout factory built over it valid.
  if (!bytes || count == 0 || copy_) return;
  copy_ = TLAllocate(count, 16, ResGetHeap());
  if (copy_) {
    std::memcpy(copy_, bytes, count);
    size_ = count;
  }
}

TL_IMPLEMENT_RUNTIME_CLASS(MovtaeFileCap, "MovtaeFileCap");
TL_RUNTIME_BASE_CLASS(MovtaeFileCap, FileCap);
MovtaeFileCap::~MovtaeFileCap() {
  // The time-act data was built over copy_, so it is deleted before the memory beneath it is
  // freed.
  TLDelete(data_);
  data_ = nullptr;
  TLDeallocate(copy_);
}
void MovtaeFileCap::OnLoaded() {
  const void* bytes = LockLoadedData();
  const tl_uint32 count = GetLoadedSize();
  if (bytes && count != 0 && !copy_) {
    copy_ = TLAllocate(count, 16, ResGetHeap());
    if (copy_) {
      std::memcpy(copy_, bytes, count);
      // The time-act data asserts on an old version or the wide layout: such a file is
      // kept as copied, without time-act data.
      const tl_uint8* head = static_cast<const tl_uint8*>(copy_);
      // The size test must come first, because it guards the reads of bytes 32 and 34. For
      // example, byte 32 = 2 with byte 34 = 1 is accepted, while byte 32 = 1, or byte 34 = 0, is
      // not.
      if (count >= TaeImage::kHeaderSize && head[32] >= 2 && head[34] != 0) {
        // Built over the private copy and not over the locked bytes, since it outlives the unlock
        // below.
        data_ = new (ResGetHeap()) TimeActDat(copy_, count);
      } else {
        // Files shorter than the header end up here too. GetCopy is then set while GetTimeActDat
        // is null, so users must test the two separately.
        TLTrace("%ls: not time-act data of version 2 or later in the compact layout; no time-act data\n", GetName());
      }
    }
  }
  GetHandle().Unlock();
}

TL_IMPLEMENT_RUNTIME_CLASS(MapTextureFileCap, "MapTextureFileCap");
TL_RUNTIME_BASE_CLASS(MapTextureFileCap, FileCap);
// The lock result is dropped on purpose: there is no member to fill, and the lock is still paired
// with an unlock.
void MapTextureFileCap::OnLoaded() {
  (void)LockLoadedData();
  GetHandle().Unlock();
}

}  // namespace NS_ZARN
