/*
 * Creates a fixed set of render textures and surfaces when the manager is constructed, and records
 * commands to release them when it is destroyed. RenderTexture and MsaaSurface make the targets
 * and pass their handles through Note, whose list lets the destructor release the single targets
 * newest first. The multisampling and shadow-size settings are global and read once during
 * construction, so they must be set beforehand; a later change does not reach an existing manager.
 */
#include "Source/DrawRender/RenderTargetMan.h"

#include <atomic>

#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSurfaceEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/DrawRender/ZarnRenderTexture.h"
#include "Source/Draw/ZarnCommandWriter.h"

namespace NS_ZARN {

namespace {

// Does not own the manager. SetInstance replaces the pointer without deleting the old object, so
// whoever clears it must fetch the pointer first and delete it, as DeleteTargets does.
RenderTargetManImp* g_instance = nullptr;
// Relaxed access is enough for these two settings, since each is a lone value that announces no
// other data.
std::atomic<bool> g_noMsaa{false};
std::atomic<tl_uint32> g_shadowSize{2048};

// The record sets of the render textures: creation flag and n; surface flags and n.
struct RecordSet {
  tl_uint8 createFlag;
  tl_uint32 createN;
  tl_uint8 surfaceFlags[3];
  tl_uint32 surfaceN;
};
// The letters are shorthand used only by this code. 'A' has no case of its own: it takes the
// all-zero default, as would any letter not listed.
RecordSet SetOf(char set) {
  switch (set) {
    case 'B':
      return {1, 0, {1, 0, 0}, 0};
    case 'C':
      return {1, 5, {1, 1, 0}, 5};
    case 'D':
      return {1, 1, {1, 1, 0}, 1};
    case 'E':
      return {1, 5, {1, 0, 0}, 5};
    default:
      return {0, 0, {0, 0, 0}, 0};
  }
}

constexpr tl_uint32 kColour = 6;
constexpr tl_uint32 kR32F = 13;
constexpr tl_uint32 kDepth = 17;


// Records a release command and clears the slot. Because 0 is skipped, releasing the same slot
// twice does nothing the second time.
void Release(TLHG::HGSystem* system, tl_uint32* handle) {
  if (*handle) HGCommandWriter::ReleaseEntity(system->GetWriter(), *handle);
  *handle = 0;
}

}  // namespace

RenderTargetManImp* RenderTargetManImp::GetInstance() { return g_instance; }
void RenderTargetManImp::SetInstance(RenderTargetManImp* manager) { g_instance = manager; }
bool RenderTargetManImp::IsNoMsaa() { return g_noMsaa.load(std::memory_order_relaxed); }
void RenderTargetManImp::SetNoMsaa(bool on) { g_noMsaa.store(on, std::memory_order_relaxed); }
tl_uint32 RenderTargetManImp::GetShadowMapSizeSetting() { return g_shadowSize.load(std::memory_order_relaxed); }
void RenderTargetManImp::SetShadowMapSizeSetting(tl_uint32 size) { g_shadowSize.store(size, std::memory_order_relaxed); }

tl_uint32 RenderTargetManImp::Note(tl_uint32 handle) {
  // Once the list is full, handles are still returned but no longer listed. The list must have
  // room for all the single targets, since the destructor finds those only through it; they are
  // created before the arrays, which are released directly.
  if (createdCount_ < sizeof created_ / sizeof created_[0]) created_[createdCount_++] = handle;
  return handle;
}

void RenderTargetManImp::RenderTexture(tl_uint32* texture, tl_uint32* surface, tl_uint32 width, tl_uint32 height,
                                       tl_uint32 format, char set) {
  const RecordSet s = SetOf(set);
  ZarnTextureCreateRecord creation = {0, s.createFlag, s.createN, 0};
  ZarnSurfaceRecord record = {};
  for (int i = 0; i < 3; ++i) record.flags[i] = s.surfaceFlags[i];
  record.n = s.surfaceN;
  *texture = Note(CreateRenderTexture(system_, width, height, format, creation, record));
  // The surface is made from the texture's handle, so the texture has to come first. Callers that
  // need no surface pass null.
  if (surface) *surface = Note(CreateTextureSurface(system_, *texture));
}

tl_uint32 RenderTargetManImp::MsaaSurface(tl_uint32 format) {
  // The 2-sample surface is made here, on the main thread, and lives as long as its
  // entity; the seed carries its reference.
  const TLGR::TLSurfaceCreateInfo info = {};
  TLGR::TLDrawDevice* device = system_->GetDrawDevice();
  TLGR::TLSurface* surface = device ? TLGR::TLSurface::Create(device, nullptr) : nullptr;
  if (surface && !surface->Create(kWidth, kHeight, format, 1, &info)) {
    TLTrace("RenderTargetManImp: no 2-sample surface of format %u", format);
  }
  // With no surface object in hand, for instance without a draw device, the seed carries the size
  // and format instead. The 1 asks for the 2-sample kind; the plain surface in the constructor
  // passes 0.
  if (!surface) return Note(RecordGameSeed<TLHG::HGSurfaceEntitySeed>(system_, kWidth, kHeight, format, 1u, info));
  const tl_uint32 handle = AllocGameHandle(system_);
  // Once built in the slot, the seed holds the surface's reference. Without a slot nothing would
  // take it over, so it is dropped here.
  if (void* slot = TryAllocSeedSlot(system_, handle, sizeof(TLHG::HGSurfaceEntitySeed_TLSurface), 8)) {
    ::new (slot) TLHG::HGSurfaceEntitySeed_TLSurface(surface);
  } else {
    TLGR::TLClearReferenceSlot(surface);
  }
  return Note(handle);
}

namespace {

// The system has no multisampling when the setting says so or the draw device draws no
// 2-sample surface.
bool SystemHasNoMsaa(TLHG::HGSystem* system) {
  if (RenderTargetManImp::IsNoMsaa()) return true;
  const TLGR::TLDrawDevice* device = system ? system->GetDrawDevice() : nullptr;
  // A missing system or device does not count as lacking multisampling; only the setting or a
  // device that reports none turns it off.
  return device && !device->HasMultisampling();
}

}  // namespace

RenderTargetManImp::RenderTargetManImp(TLHG::HGSystem* system)
    : system_(system), noMsaa_(SystemHasNoMsaa(system)), shadowSize_(GetShadowMapSizeSetting()) {
  tl_uint32* t = single_;
  const tl_uint32 S = shadowSize_;
  RenderTexture(&t[kShadowColorTexture], &t[kShadowColorSurface], S, S, kColour, 'A');
  RenderTexture(&t[kShadowDepthTexture], &t[kShadowDepthSurface], S, S, kDepth, 'B');
  // Without multisampling these slots are not filled, nor are those of the second such block
  // below. The destructor passes over slots that hold 0.
  if (!noMsaa_) {
    t[kMsaaColor1] = MsaaSurface(kColour);
    RenderTexture(&t[kMsaaResolveTexture], nullptr, kWidth, kHeight, kColour, 'A');
    t[kMsaaColor2] = MsaaSurface(kColour);
    t[kMsaaDepth] = MsaaSurface(kDepth);
    RenderTexture(&t[kMsaaSecondTexture], nullptr, kWidth, kHeight, kColour, 'A');
  }
  RenderTexture(&t[kSceneColorTexture], &t[kSceneColorSurface], kWidth, kHeight, kColour, 'B');
  RenderTexture(&t[kSecondColorTexture], &t[kSecondColorSurface], kWidth, kHeight, kColour, 'A');
  RenderTexture(&t[kSceneDepthTexture], &t[kSceneDepthSurface], kWidth, kHeight, kDepth, 'C');
  {
    ZarnSurfaceRecord plain = {};
    plain.flags[0] = 1;
    t[kPlainSurface] =
        Note(RecordGameSeed<TLHG::HGSurfaceEntitySeed>(system_, kWidth, kHeight, kColour, 0u, ToSurfaceInfo(plain)));
  }
  RenderTexture(&t[kSceneCopyTexture], &t[kSceneCopySurface], kWidth, kHeight, kColour, 'B');
  RenderTexture(&t[kWorkATexture], &t[kWorkASurface], kWidth, kHeight, kColour, 'B');
  RenderTexture(&t[kWorkBTexture], &t[kWorkBSurface], kWidth, kHeight, kColour, 'A');
  RenderTexture(&t[kWorkDepthTexture], &t[kWorkDepthSurface], kWidth, kHeight, kDepth, 'C');
  if (!noMsaa_) {
    t[kMsaaColor3] = MsaaSurface(kColour);
    RenderTexture(&t[kMsaaColor3Texture], nullptr, kWidth, kHeight, kColour, 'C');
    t[kMsaaDepth2] = MsaaSurface(kDepth);
    RenderTexture(&t[kMsaaDepth2Texture], nullptr, kWidth, kHeight, kDepth, 'C');
  }
  // From here each level halves both sides: 512 by 360, 256 by 180, then 128 by 90. The luminance
  // targets are a fixed 16 by 16.
  for (tl_uint32 i = 0; i < 4; ++i) RenderTexture(&half_[i][0], &half_[i][1], 512, 360, kColour, 'B');
  RenderTexture(&half_[4][0], &half_[4][1], 512, 360, kColour, 'A');
  RenderTexture(&halfDepth_[0], &halfDepth_[1], 512, 360, kDepth, 'D');
  RenderTexture(&quarterDepth_[0], &quarterDepth_[1], 256, 180, kDepth, 'E');
  for (auto& q : quarter_) RenderTexture(&q[0], &q[1], 256, 180, kColour, 'B');
  for (auto& e : eighth_) RenderTexture(&e[0], &e[1], 128, 90, kColour, 'B');
  for (auto& l : luminance_) RenderTexture(&l[0], &l[1], 16, 16, kR32F, 'A');
  // Plain 2D textures with a single handle each: they bypass RenderTexture and get no surface.
  for (tl_uint32& l : luminance2D_) l = Note(RecordGameSeed<TLHG::HGTextureEntitySeed_2D>(system_, 16u, 16u, 86u, 1u));
}

RenderTargetManImp::~RenderTargetManImp() {
  // Walks the creation list backwards and looks each handle up among the single targets. If a
  // texture got handle 10 and its surface 11, then 11 goes first, so the surface is released
  // before its texture. Handles belonging to the arrays match nothing here and are left to the
  // loops below. The releases go through the system's writer, so the system must still exist.
  for (tl_uint32 i = createdCount_; i-- > 0;) {
    for (tl_uint32& h : single_) {
      if (h && h == created_[i]) Release(system_, &h);
    }
  }
  for (auto& h : half_) Release(system_, &h[0]), Release(system_, &h[1]);
  Release(system_, &halfDepth_[0]);
  Release(system_, &halfDepth_[1]);
  Release(system_, &quarterDepth_[0]);
  Release(system_, &quarterDepth_[1]);
  for (auto& h : quarter_) Release(system_, &h[0]), Release(system_, &h[1]);
  for (auto& h : eighth_) Release(system_, &h[0]), Release(system_, &h[1]);
  for (auto& h : luminance_) Release(system_, &h[0]), Release(system_, &h[1]);
  for (tl_uint32& h : luminance2D_) Release(system_, &h);
  // Clears the pointer only if it still names this manager, so destroying an old one does not
  // unregister its replacement.
  if (g_instance == this) g_instance = nullptr;
}

}  // namespace NS_ZARN
