/*
 * Implements the small entities that the graphics thread uses for gamma, GPU timing, present
 * waiting, frame pacing, window work and exposure, plus a few colour and texel helpers. A seed's
 * CreateEntity builds its entity. From then on game commands store values in it, and for the scene
 * entities a later Draw in the right stage passes them to the device or the report record. The
 * dispatcher hook instead hands the system's questions to a replaceable strategy, and its lifetime
 * depends on the reference held by its registration. The exposure reader writes its result
 * straight into the draw environment. Counters and last values meant for other threads are
 * file-level atomics.
 */
#include "Source/Draw/ZarnGraphicsEntities.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "ApplicationLibrary/ViviDizorera/HGDrawContext.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntitySelector.h"
#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSurfaceEntity.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Graphics/TLGPUResource.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Platform/D3D9/D3D9.h"
#include "Platform/Window/Win32Window.h"
#include "Platform/Win32/Win32KeyState.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/ZarnHgInfo.h"

namespace NS_ZARN {

using TLHG::HGEntity;
using TLHG::HGSystem;

namespace {
// A plain tally for reporting. No other data is published through it, so relaxed ordering is
// enough.
std::atomic<tl_uint32> g_rampsSet{0};
}  // namespace

// The base named in each second macro matches the C++ base class in the header. Change both
// together when a class gets a new base.
TL_IMPLEMENT_RUNTIME_CLASS(ExposureReaderEntity, "ExposureReaderEntity");
TL_RUNTIME_BASE_CLASS(ExposureReaderEntity, TLHG::HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ExposureReaderEntitySeed, "ExposureReaderEntitySeed");
TL_RUNTIME_BASE_CLASS(ExposureReaderEntitySeed, TLHG::HGEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(SetGammaRampSceneEntity, "SetGammaRampSceneEntity");
TL_RUNTIME_BASE_CLASS(SetGammaRampSceneEntity, ZarnDrawSceneEntity);
TL_IMPLEMENT_RUNTIME_CLASS(SetGammaRampSceneEntitySeed, "SetGammaRampSceneEntitySeed");
TL_RUNTIME_BASE_CLASS(SetGammaRampSceneEntitySeed, ZarnDrawSceneEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnGPUTimeMarkerEntity, "ZarnGPUTimeMarkerEntity");
TL_RUNTIME_BASE_CLASS(ZarnGPUTimeMarkerEntity, ZarnDrawSceneEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnGPUTimeMarkerEntitySeed, "ZarnGPUTimeMarkerEntitySeed");
TL_RUNTIME_BASE_CLASS(ZarnGPUTimeMarkerEntitySeed, ZarnDrawSceneEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(DbgDisableFlipWaitSceneEntity, "DbgDisableFlipWaitSceneEntity");
TL_RUNTIME_BASE_CLASS(DbgDisableFlipWaitSceneEntity, ZarnDrawSceneEntity);
TL_IMPLEMENT_RUNTIME_CLASS(DbgDisableFlipWaitSceneEntitySeed, "DbgDisableFlipWaitSceneEntitySeed");
TL_RUNTIME_BASE_CLASS(DbgDisableFlipWaitSceneEntitySeed, ZarnDrawSceneEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnCommandDispatcherCustomEntity, "ZarnCommandDispatcherCustomEntity");
TL_RUNTIME_BASE_CLASS(ZarnCommandDispatcherCustomEntity, TLHG::HGCommandDispatcherCustomEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnCommandDispatcherCustomEntitySeed, "ZarnCommandDispatcherCustomEntitySeed");
TL_RUNTIME_BASE_CLASS(ZarnCommandDispatcherCustomEntitySeed, TLHG::HGCommandDispatcherCustomEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnWin32UtilEntity, "ZarnWin32UtilEntity");
TL_RUNTIME_BASE_CLASS(ZarnWin32UtilEntity, TLHG::HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnWin32UtilEntitySeed, "ZarnWin32UtilEntitySeed");
TL_RUNTIME_BASE_CLASS(ZarnWin32UtilEntitySeed, TLHG::HGEntitySeed);

// ---- query pair

namespace {

// Gives null without a device or when no query object could be had. Issue and Read both accept
// null, so the state machine of a pair runs the same way with no queries behind it.
TLGR::TLQuery* MakeQuery(TLGR::TLDrawDevice* device) {
  if (!device) return nullptr;
  TLGR::TLQuery* query = TLGR::TLQuery::Create(device);
  if (query) query->Create(TLGR::kTLQueryTimeStamp);
  return query;
}

// Starts and ends the query in one call, since a single point in time is wanted and not a span.
// The open and flush flags are kept up even when there is no device query behind the object.
void Issue(TLGR::TLQuery* query) {
  if (!query) return;
  IDirect3DQuery9* d = query->GetD3DQuery();
  if (!query->IsOpen()) {
    if (d) d->Issue(D3DISSUE_BEGIN);
    query->SetOpen(true);
    // Makes the next read ask Direct3D to flush its command buffer. Without a flush the query
    // could sit unsent while the caller keeps polling for it.
    query->SetFlushPending(true);
  }
  if (query->IsOpen()) {
    if (d) d->Issue(D3DISSUE_END);
    query->SetOpen(false);
  }
}

// False while the value is not ready; a lost device (or no device query) gives 0.
bool Read(TLGR::TLQuery* query, tl_uint32* out) {
  IDirect3DQuery9* d = query ? query->GetD3DQuery() : nullptr;
  // Answering 0 at once lets the pair return to idle. Reporting "not ready" here would hold it in
  // state 2 for good.
  if (!d) {
    if (query) query->SetFlushPending(false);
    *out = 0;
    return true;
  }
  DWORD value = 0;
  const HRESULT hr = d->GetData(&value, sizeof value, query->IsFlushPending() ? D3DGETDATA_FLUSH : 0);
  if (hr == S_OK) {
    query->SetFlushPending(false);
    *out = value;
    return true;
  }
  // Results of a lost device will not arrive, so this too counts as an answer and frees the pair
  // for new measurements.
  if (hr == D3DERR_DEVICELOST) {
    query->SetFlushPending(false);
    *out = 0;
    return true;
  }
  // S_FALSE, Direct3D's "not ready yet", ends here with the flush flag untouched, so the next poll
  // flushes again.
  return false;
}

}  // namespace

GwTimeStampQuery::GwTimeStampQuery(TLGR::TLDrawDevice* device) : first_(MakeQuery(device)), second_(MakeQuery(device)) {}

GwTimeStampQuery::GwTimeStampQuery(TLGR::TLQuery* first, TLGR::TLQuery* second) : first_(first), second_(second) {}

// Gives back the one reference held on each query, whether it was made here or taken over from the
// caller.
GwTimeStampQuery::~GwTimeStampQuery() {
  if (first_) first_->ReleaseReference();
  if (second_) second_->ReleaseReference();
}

void GwTimeStampQuery::IssueFirst() {
  // A pair whose results are still unread (state 2) is left alone, so a slow result is not
  // overwritten by a new measurement.
  if (state_ != 0) return;
  Issue(first_);
  state_ = 1;
}

void GwTimeStampQuery::IssueSecond() {
  if (state_ != 1) return;
  Issue(second_);
  state_ = 2;
}

// The outputs count only when this returns true: if the first query is ready and the second is
// not, *first has already been written. The state stays 2 then, and the next call reads the first
// query again.
bool GwTimeStampQuery::ReadResults(tl_uint32* first, tl_uint32* second) {
  if (state_ != 2) return false;
  if (!Read(first_, first)) return false;
  if (!Read(second_, second)) return false;
  state_ = 0;
  return true;
}

// ---- scene entities

SetGammaRampSceneEntity::SetGammaRampSceneEntity(HGSystem* owner, tl_uint32 handle, tl_uint32 stageMask,
                                                 tl_uint32 groupMask, tl_uint32 sceneHandle)
    : ZarnDrawSceneEntity(owner, handle, stageMask, groupMask, sceneHandle) {
  // Replaces the stage mask passed to the constructor, so whatever the seed carries there has no
  // effect.
  SetStageMask(kStageMask);
  BuildIdentityGammaRamp(&ramp_);
}

// All six floats are read before the comparison, so the reader moves past the whole command even
// when nothing changed. The comparison is by bytes: a NaN sent again with the same bits counts as
// unchanged. Since dirty_ starts at 1, the first Draw in the stage sets a ramp even if no command
// ever came.
bool SetGammaRampSceneEntity::ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) {
  if (code != kCmdSetGammaRamp) return false;
  tl_float32 gammas[6];
  for (tl_float32& g : gammas) g = reader->ReadF32();
  if (std::memcmp(gammas, gammas_, sizeof gammas) == 0) return true;
  std::memcpy(gammas_, gammas, sizeof gammas);
  dirty_ = 1;
  return true;
}

void SetGammaRampSceneEntity::OfferTo(TLHG::HGDrawEntitySelector* selector) {
  selector->Reset();
  selector->MatchCollectors(this, 0);
}

// The clamp comes before the conversion so that the result fits 16 bits. For x = 128/255 and e = 1
// the scaled value is 32896 (0x8080), which becomes 0x8000; x = 1 gives 65535, which becomes
// 0xFF00.
tl_uint16 SetGammaRampSceneEntity::GammaRampEntry(tl_float32 x, tl_float32 e) {
  tl_float32 v = std::pow(x, e);
  if (!(v > 0.0f)) v = 0.0f;  // NaN too
  if (v > 1.0f) v = 1.0f;
  return static_cast<tl_uint16>(static_cast<tl_uint32>(v * 65535.0f + 0.5f) & 0xFF00u);
}

void SetGammaRampSceneEntity::Draw(TLHG::HGDrawContext* context, tl_uint32) {
  if ((context->stageMask & GetStageMask()) == 0 || !dirty_) return;
  // Starting again from identity means a channel skipped below gets identity entries and not those
  // of the previous ramp.
  BuildIdentityGammaRamp(&ramp_);
  tl_uint16* channels[3] = {ramp_.red, ramp_.green, ramp_.blue};
  for (int c = 0; c < 3; ++c) {
    // Equal source and display gammas give exponent 1, a straight line. Source 2.2 with display
    // 1.1 gives 2, so entry 128 becomes about 0.252 of full scale, stored as 0x4000.
    const tl_float32 e = gammas_[c] / gammas_[3 + c];
    if (!std::isfinite(e) || !(e > 0.0f)) continue;
    for (int i = 0; i < 256; ++i) channels[c][i] = GammaRampEntry(static_cast<tl_float32>(i) / 255.0f, e);
  }
  if (TLGR::TLDrawDevice* device = context->GetDrawDevice()) {
    device->SetGammaRamp(&ramp_);
    g_rampsSet.fetch_add(1, std::memory_order_relaxed);
  }
  dirty_ = 0;
}

tl_uint32 SetGammaRampSceneEntity::GetRampsSet() { return g_rampsSet.load(std::memory_order_relaxed); }

HGEntity* SetGammaRampSceneEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeSceneEntity<SetGammaRampSceneEntity>(system, handle, *this);
}

// The stage mask argument is ignored in favour of kStageMask. The query pairs cannot be copied, so
// the array elements are built in place from these temporaries, which relies on C++17 copy
// elision.
ZarnGPUTimeMarkerEntity::ZarnGPUTimeMarkerEntity(HGSystem* owner, tl_uint32 handle, tl_uint32, tl_uint32 groupMask,
                                                 tl_uint32 sceneHandle, tl_int32 index)
    : ZarnDrawSceneEntity(owner, handle, kStageMask, groupMask, sceneHandle),
      pairs_{GwTimeStampQuery(owner->GetDrawDevice()), GwTimeStampQuery(owner->GetDrawDevice())},
      index_(index) {}

ZarnGPUTimeMarkerEntity::~ZarnGPUTimeMarkerEntity() {}

void ZarnGPUTimeMarkerEntity::OfferTo(TLHG::HGDrawEntitySelector* selector) { selector->MatchCollectors(this, 0); }

// In frame 1 pair 0 is issued and pair 1 becomes active; in frame 2 pair 0 is read and pair 1 is
// issued. If pair 0 is not ready in frame 2, frame 3 reads pair 1 and leaves pair 0 alone, because
// its state is still 2. Frame 4 then asks pair 0 again, so a late result is delayed and not lost.
void ZarnGPUTimeMarkerEntity::Draw(TLHG::HGDrawContext* context, tl_uint32) {
  if (context->stageMask == 0x100u) {
    tl_uint32 first = 0;
    tl_uint32 second = 0;
    // The read comes before the index test on purpose: it returns the pair to idle even when the
    // index has no place in the report.
    if (pairs_[active_ ^ 1].ReadResults(&first, &second) && (index_ == 0 || index_ == 1)) {
      if (ZarnHgInfo* info = GetCurrentHgInfo(TLHG::HGRememberedCast<DrawEnvManEntity>(GetOwningScene()))) {
        info->SetGpuTime(index_, first, second);
      }
    }
    pairs_[active_].IssueFirst();
  } else {
    pairs_[active_].IssueSecond();
    // The switch happens even when IssueSecond was ignored, so the two pairs keep alternating
    // whatever state they are in.
    active_ ^= 1;
  }
}

HGEntity* ZarnGPUTimeMarkerEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeSceneEntity<ZarnGPUTimeMarkerEntity>(system, handle, *this, index);
}

DbgDisableFlipWaitSceneEntity::DbgDisableFlipWaitSceneEntity(HGSystem* owner, tl_uint32 handle, tl_uint32,
                                                             tl_uint32 groupMask, tl_uint32 sceneHandle)
    : ZarnDrawSceneEntity(owner, handle, kStageMask, groupMask, sceneHandle) {}

// Only stores the flag; the device sees it at the next Draw in this entity's stage.
bool DbgDisableFlipWaitSceneEntity::ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) {
  if (code != kCmdSetFlipWaitDisabled) return false;
  flipWaitDisabled_ = reader->ReadU8();
  return true;
}

void DbgDisableFlipWaitSceneEntity::OfferTo(TLHG::HGDrawEntitySelector* selector) {
  // The scene is its own one draw entity: as a scene does for each of its entities, the
  // selector's frustums are opened first (the plan culls with its camera; without this
  // no collector would take it and the present-interval kind would never change).
  selector->Reset();
  selector->MatchCollectors(this, 0);
}

void DbgDisableFlipWaitSceneEntity::Draw(TLHG::HGDrawContext* context, tl_uint32) {
  if ((context->stageMask & GetStageMask()) == 0) return;
  TLGR::TLDrawDevice* device = context->GetDrawDevice();
  // Written on each draw of the stage, with no dirty flag, so a changed flag needs no extra
  // bookkeeping.
  if (device) device->SetRenderStateCached(TLGR::kTLRenderStatePresentInterval, flipWaitDisabled_ ? 1u : 2u);
}

HGEntity* DbgDisableFlipWaitSceneEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeSceneEntity<DbgDisableFlipWaitSceneEntity>(system, handle, *this);
}

// ---- dispatcher hook

ZarnCommandDispatcherCustomEntity::ZarnCommandDispatcherCustomEntity(HGSystem* owner, tl_uint32 handle)
    : ZarnCommandDispatcherCustomEntity(owner, handle, owner->GetCustomEntity()) {}

// The engine base installs every new hook at once, holding no reference; the game's is
// installed through SetCustomDispatcherEntity, so what was installed before stays.
ZarnCommandDispatcherCustomEntity::ZarnCommandDispatcherCustomEntity(HGSystem* owner, tl_uint32 handle,
                                                                     TLHG::HGCommandDispatcherCustomEntity* installed)
    : HGCommandDispatcherCustomEntity(owner, handle) {
  // The installed hook was read as a constructor argument, before the base constructor overwrote
  // the field. It is put back with the plain setter because no reference changed hands.
  // SetCustomDispatcherEntity would release this half-built entity as the previous hook and add a
  // second reference to the old one.
  owner->SetCustomEntity(installed);
}

ZarnCommandDispatcherCustomEntity::~ZarnCommandDispatcherCustomEntity() {
  HGSystem* owner = GetOwner();
  // A registration holds a reference, so an entity that dies is registered only while
  // the system lets go of it at shutdown; the field is cleared all the same.
  if (owner->GetCustomEntity() == this) owner->SetCustomEntity(nullptr);
  ZarnFlipper* flipper = flipper_;
  flipper_ = nullptr;
  TLDelete(flipper);
}

bool ZarnCommandDispatcherCustomEntity::ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) {
  if (code != kCmdSetFlipMode) return false;
  const tl_int32 mode = static_cast<tl_int32>(reader->ReadU32());
  // Rebuilding only on a change keeps the strategy and whatever it has gathered while the same
  // mode is sent again. The call may free this entity, so no member may be used after it.
  if (mode != flipMode_) SelectStrategy(mode);
  return true;
}

// Going from mode 0 to 1 replaces the strategy and keeps the registration; going from 1 to 2 also
// drops the registration. The owner is fetched into a local at the start, so the last step needs
// nothing more from the entity once the reference is gone.
void ZarnCommandDispatcherCustomEntity::SelectStrategy(tl_int32 mode) {
  flipMode_ = mode;
  HGSystem* owner = GetOwner();
  // The selection may drop the registration's reference, the last one: the new
  // strategy is made first and nothing of the entity is touched afterwards.
  ZarnFlipper* previous = flipper_;
  flipper_ = nullptr;
  TLDelete(previous);
  // The PAL form is never chosen: the flag is cleared before it is asked.
  pal_ = 0;
  // The pointer is fetched once, so the null test and the call use the same maker. A maker
  // installed later takes effect at the next selection, not before.
  ZarnFlipperMaker maker = GetZarnFlipperMaker();
  flipper_ = maker ? maker(mode) : nullptr;
  // Any mode other than 0 and 1, negative ones included, unregisters. Another hook found in the
  // field is replaced in modes 0 and 1 and left alone in the others.
  if (mode == 0 || mode == 1) {
    if (owner->GetCustomEntity() != this) SetCustomDispatcherEntity(owner, this);
  } else if (owner->GetCustomEntity() == this) {
    SetCustomDispatcherEntity(owner, nullptr);  // may free this entity
  }
}

void ZarnCommandDispatcherCustomEntity::OnCommandsExecuted(const TLHG::HGCommandStats& stats) {
  if (flipper_) flipper_->OnCommandsApplied(stats);
}

tl_uint32 ZarnCommandDispatcherCustomEntity::FilterDrawPlan(tl_uint32 plan) {
  return flipper_ ? flipper_->FilterDrawPlan(plan) : plan;
}

bool ZarnCommandDispatcherCustomEntity::ShouldExecuteDrawPlan() { return flipper_ ? flipper_->ShouldDraw() : true; }

tl_uint32 ZarnCommandDispatcherCustomEntity::GetPresentMode() { return flipper_ ? flipper_->GetPresentMode() : 0; }

// The strategy's answer is passed on without negation, although the two names seem to disagree:
// true is the answer for waiting on the vertical blank, as it is without a strategy.
bool ZarnCommandDispatcherCustomEntity::UseWaitVSync() { return flipper_ ? flipper_->PresentImmediately() : true; }

tl_uint32 ZarnCommandDispatcherCustomEntity::GetTargetFrame(tl_uint32 currentFrame) {
  return flipper_ ? flipper_->FilterTargetCount(currentFrame) : currentFrame;
}

// AfterPresent supplies the answer to whether to present; it is not a notification that a present
// has happened.
bool ZarnCommandDispatcherCustomEntity::ShouldPresent() { return flipper_ ? flipper_->AfterPresent() : true; }

bool ZarnCommandDispatcherCustomEntity::GetPresentParameters(TLHG::HGPresentParameters* out) {
  return flipper_ ? flipper_->GetPacingRates(out) : false;
}

void ZarnCommandDispatcherCustomEntity::OnFrameEnd(const TLHG::HGFrameEndStats& stats) {
  if (flipper_) flipper_->OnFrameEnd(stats);
}

// SelectStrategy is called directly because a command carrying mode 0 would do nothing: flipMode_
// already is 0, so it would see no change. It runs after construction, when the entity is complete
// and can be registered. Mode 0 does not drop the registration, so the pointer returned is still
// good.
HGEntity* ZarnCommandDispatcherCustomEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  HGEntity* entity = MakeEntity<ZarnCommandDispatcherCustomEntity>(system, handle);
  // The first selection registers the entity (a reference of its own) and makes the
  // strategy of mode 0.
  if (auto* hook = static_cast<ZarnCommandDispatcherCustomEntity*>(entity)) hook->SelectStrategy(0);
  return entity;
}

namespace {
// Read and written only through the two functions below, which make the access atomic.
ZarnFlipperMaker g_flipperMaker = nullptr;
}  // namespace

// Release here pairs with acquire in the getter: a thread that sees the maker also sees everything
// written before it was installed.
void SetZarnFlipperMaker(ZarnFlipperMaker maker) { __atomic_store_n(&g_flipperMaker, maker, __ATOMIC_RELEASE); }
ZarnFlipperMaker GetZarnFlipperMaker() { return __atomic_load_n(&g_flipperMaker, __ATOMIC_ACQUIRE); }

// The new reference is taken before the old one is dropped, so installing the entity that is
// already there is harmless: its count goes from 1 to 2 and back to 1 and never reaches 0.
void SetCustomDispatcherEntity(HGSystem* context, TLHG::HGCommandDispatcherCustomEntity* entity) {
  if (entity) entity->AddReference();
  TLHG::HGCommandDispatcherCustomEntity* previous = context->GetCustomEntity();
  if (previous) {
    // Cleared before Release because that call may destroy the previous hook. Its destructor looks
    // at this field, and nothing should find a dying entity there.
    context->SetCustomEntity(nullptr);
    previous->Release();
  }
  context->SetCustomEntity(entity);
}

// ---- window utilities

ZarnWin32UtilEntity::ZarnWin32UtilEntity(HGSystem* owner, tl_uint32 handle, tl_uint32 drawEnvHandle,
                                         ZarnDisplayModeTarget* window)
    : HGEntity(owner, handle),
      drawEnv_(dynamic_cast<DrawEnvManEntity*>(LookupEntity(owner, drawEnvHandle))),
      window_(window) {}

bool ZarnWin32UtilEntity::ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) {
  switch (code) {
    case kCmdSetMouseButtonTarget:
      // The record is kept by address and written by later sample commands, so it must stay alive
      // until another address or null replaces it. Null stops the sampling.
      current_ = static_cast<ZarnWin32Util*>(reader->ReadAddress());
      if (current_) current_->buttons[0] = current_->buttons[1] = current_->buttons[2] = 0;
      return true;
    case kCmdSampleMouseButtons: {
      if (!current_) return true;
      BYTE keys[kKeyboardStateBytes];
      // Windows reports the key state as the calling thread's message queue has seen it, so the
      // result depends on which thread runs this. On failure the record keeps its earlier buttons.
      if (!GetKeyboardState(keys)) return true;
      // The high bit means "down" and the low bit is the toggle state. The shift keeps only the
      // first: 0x81 gives 1 and 0x01 gives 0.
      current_->buttons[0] = keys[1] >> 7;  // VK_LBUTTON
      current_->buttons[1] = keys[2] >> 7;  // VK_RBUTTON
      current_->buttons[2] = keys[4] >> 7;  // VK_MBUTTON
      return true;
    }
    case kCmdSetDisplayMode: {
      // The values must be read in the order the command was written, windowed byte first. They
      // are all read even without a window, so the reader still ends up past the command.
      const bool windowed = reader->ReadU8() != 0;
      ZarnDisplayMode mode;
      mode.width = static_cast<tl_int32>(reader->ReadU32());
      mode.height = static_cast<tl_int32>(reader->ReadU32());
      mode.refreshRate = static_cast<tl_int32>(reader->ReadU32());
      mode.format = static_cast<tl_int32>(reader->ReadU32());
      mode.aspect = static_cast<tl_int32>(reader->ReadU32());
      if (window_) window_->SetDisplayMode(mode, GetOwner()->GetDrawDevice(), windowed);
      return true;
    }
    default:
      return false;
  }
}

HGEntity* ZarnWin32UtilEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeEntity<ZarnWin32UtilEntity>(system, handle, drawEnvHandle, window);
}

// ---- helpers of the GI map maker

tl_float32 ColorRedToFloat(tl_uint32 colour) { return static_cast<tl_float32>(colour & 0xFF) / 255.0f; }
tl_float32 ColorGreenToFloat(tl_uint32 colour) { return static_cast<tl_float32>(colour >> 8 & 0xFF) / 255.0f; }
tl_float32 ColorBlueToFloat(tl_uint32 colour) { return static_cast<tl_float32>(colour >> 16 & 0xFF) / 255.0f; }

// In a 4 x 4 texture, x = 3 (binary 11) and y = 1 (binary 01) give binary 0111, which is 7. A 1 x
// 1 texture has no bits to interleave and gives 0. Coordinates are not range-checked: bits above
// the size are dropped, so x = 5 in a width of 4 acts like x = 1.
tl_int32 TexelInterleaveIndex(tl_int32 width, tl_int32 height, tl_int32 x, tl_int32 y) {
  if (width != height || width < 1 || (width & (width - 1)) != 0) return -1;
  tl_int32 bits = 0;
  while ((1 << bits) < width) ++bits;
  tl_uint32 index = 0;
  for (tl_int32 b = 0; b < bits; ++b) {
    index |= (static_cast<tl_uint32>(x) >> b & 1u) << (2 * b);
    index |= (static_cast<tl_uint32>(y) >> b & 1u) << (2 * b + 1);
  }
  return static_cast<tl_int32>(index);
}

namespace {
// Truncated toward zero; 255 and up, any value that truncates below 0, and NaN give 255.
tl_uint32 Channel(tl_float32 value) {
  const tl_float32 scaled = value * 255.0f;
  // The first test is written in negated form so that NaN fails it and is caught too. Values
  // between -1 and 0 pass and truncate to 0, while 0.5 scales to 127.5 and gives 127.
  if (!(scaled < 255.0f) || scaled <= -1.0f) return 255u;
  return static_cast<tl_uint32>(static_cast<tl_int32>(scaled));
}
}  // namespace

// PackColor(1, 0.5, 0, 1) gives 0xFFFF7F00. Red lies in bits 16-23 here, while ColorRedToFloat
// reads bits 0-7, so passing a packed value through those readers exchanges red and blue.
tl_uint32 PackColor(tl_float32 red, tl_float32 green, tl_float32 blue, tl_float32 alpha) {
  return Channel(alpha) << 24 | Channel(red) << 16 | Channel(green) << 8 | Channel(blue);
}

// ---- the exposure reader

namespace {
// Shared by all readers, so the latest store wins. It starts at 1.0, the same value a failed read
// publishes.
std::atomic<tl_float32> g_lastPublished{1.0f};
std::atomic<tl_uint32> g_textureReads{0};
}  // namespace

tl_float32 ExposureReaderEntity::GetLastPublished() { return g_lastPublished.load(std::memory_order_relaxed); }
tl_uint32 ExposureReaderEntity::GetTextureReads() { return g_textureReads.load(std::memory_order_relaxed); }

// The draw environment is looked up once, here, so it must exist before the reader is created. If
// the handle leads to nothing or to another type, drawEnv_ stays null and the reader publishes
// only to its own field and the shared value.
ExposureReaderEntity::ExposureReaderEntity(HGSystem* owner, tl_uint32 handle, tl_uint32 drawEnv)
    : HGEntity(owner, handle), drawEnv_(dynamic_cast<DrawEnvManEntity*>(LookupEntity(owner, drawEnv))) {}

bool ExposureReaderEntity::ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) {
  switch (code) {
    case kCmdExposureReadExposure: {
      // Two separate statements fix the reading order; as arguments of a single call, the reads
      // could happen in either order.
      const tl_uint32 word = reader->ReadU32();
      const tl_float32 scale = reader->ReadF32();
      ReadExposure(word, scale);
      return true;
    }
    case kCmdExposureSetReadInterval:
      // Stored for GetReadInterval. It does not space out the reads: each read command runs
      // ReadExposure.
      readInterval_ = static_cast<tl_int32>(reader->ReadU32());
      return true;
    default:
      return false;
  }
}

tl_float32 ExposureReaderEntity::ReadTexel(const void* bits) {
  tl_float32 v;
  // Copying the bytes avoids any demand on the alignment of the locked memory.
  std::memcpy(&v, bits, sizeof v);
  // A NaN texel, and an infinite one too, reads as 1.0.
  return std::isfinite(v) ? v : 1.0f;
}

namespace {
// Carries the texel out of the lock: request points at the caller's float. With null bits the
// float keeps the value it had, which ReadExposure has set to 1.0.
class ExposureTexelReader : public TLHG::HGTextureLockFunctor {
 public:
  bool Run(const void* bits, tl_int32, void* request) override {
    if (bits) *static_cast<tl_float32*>(request) = ExposureReaderEntity::ReadTexel(bits);
    return true;
  }
};
}  // namespace

// The value starts at 1.0, so each step that finds nothing simply falls through to publishing
// that. Of the word only zero or non-zero matters. The texture handle is resolved again on each
// call and not kept between reads.
void ExposureReaderEntity::ReadExposure(tl_uint32 word, tl_float32 scale) {
  tl_float32 value = 1.0f;
  if (word != 0 && drawEnv_) {
    // The read-back filled by the run before the latest one.
    const tl_uint32 texture = drawEnv_->luminanceReadBack[drawEnv_->luminancePingPong == 1 ? 1 : 0];
    auto* entity = dynamic_cast<TLHG::HGTextureEntity*>(LookupEntity(GetOwner(), texture));
    if (TLGR::TLTextureBase* t = entity ? entity->GetTexture() : nullptr) {
      const RECT rect = {0, 0, 1, 1};
      ExposureTexelReader reader;
      if (!TLHG::LockTextureAndRunFunctor(t, 0, rect, &reader, &value)) {
        value = 1.0f;
      } else {
        // Counts successful locks, so a read whose texel was replaced by 1.0 is counted as well.
        g_textureReads.fetch_add(1, std::memory_order_relaxed);
      }
    }
  }
  // For example, 0.00005 becomes 1.0 while 0.18 is kept. This keeps zero and negative luminance
  // out of the published exposure.
  if (!(value > 0.0001f)) value = 1.0f;
  adaptedLuminance_ = value;
  g_lastPublished.store(value, std::memory_order_relaxed);
  // Without a draw environment the value has still reached the getters above. A scale that is not
  // finite is replaced by 1.3, independently of the luminance.
  if (drawEnv_) {
    drawEnv_->adaptedLuminance = value;
    drawEnv_->luminanceScale = std::isfinite(scale) ? scale : 1.3f;
  }
}

TLHG::HGEntity* ExposureReaderEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeEntity<ExposureReaderEntity>(system, handle, drawEnv);
}

}  // namespace NS_ZARN
