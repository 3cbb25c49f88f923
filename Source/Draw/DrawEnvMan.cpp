/*
 * Carries scene-wide drawing values from the game thread to the graphics thread as recorded
 * commands. DrawEnvMan records them through the system's writer, addressed to the entity handle it
 * allocated; ExecuteGameCommand decodes each payload on the other side and stores it in the
 * entity's public fields. The create command goes in first and the entity's release last, so the
 * commands in between find their target. Slot handles are kept on the game side too, which lets
 * the destructor give back whatever is still plugged in. SelectLodLevel combines the stored camera
 * with the table behind slot 2.
 */
#include "Source/Draw/DrawEnvMan.h"

#include <atomic>
#include <cstring>

#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Math/Matrix.h"
#include "Platform/Physics/hkBase.h"
#include "Source/Draw/EzDrawPrim.h"
#include "Source/Draw/ZarnDrawEntity.h"

namespace NS_ZARN {

using TLHG::HGCommandReader;
using TLHG::HGEntity;
using TLHG::HGSystem;

TL_IMPLEMENT_RUNTIME_CLASS(DrawEnvManEntity, "DrawEnvManEntity");
TL_RUNTIME_BASE_CLASS(DrawEnvManEntity, TLHG::HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(DrawEnvManEntitySeed, "DrawEnvManEntitySeed");
TL_RUNTIME_BASE_CLASS(DrawEnvManEntitySeed, TLHG::HGEntitySeed);

namespace {

// Becomes true only after both kit calls have been made, so a try without a running kit leaves it
// false.
bool g_drawThreadRegistered = false;

// The graphics thread's entry to the physics kit's memory, made once per process.
void RegisterDrawThread() {
  if (g_drawThreadRegistered) return;
  hkMemorySystem* memory = hkMemorySystem::getInstancePtr();
  if (!memory) return;  // no kit running: a later environment entity tries again
  // Static because the kit goes on using the router after this function returns. threadInit has to
  // set it up before initThread installs it for the calling thread.
  static hkMemoryRouter router;
  memory->threadInit(router, "HgDrawThread", hkMemorySystem::FLAG_PERSISTENT | hkMemorySystem::FLAG_TEMPORARY);
  hkBaseSystem::initThread(&router);
  g_drawThreadRegistered = true;
}

// Reads one payload block that starts on an aligned position. The cursor is aligned before the
// copy and then moved by exactly the block's size; otherwise later reads from the same reader
// would be off.
void ReadBlock(HGCommandReader* reader, void* out, tl_size bytes, tl_size alignment) {
  reader->Align(alignment);
  std::memcpy(out, reader->cursor, bytes);
  reader->cursor += bytes;
}

tl_float32 g_colorScale = 1.3f;
std::atomic<bool> g_worldOffsetEnabled{true};
// Set by Create once the constructor has finished and cleared by Delete before the destructor
// runs, so GetInstance gives null during both.
DrawEnvMan* g_drawEnvMan = nullptr;

// The built-in row: (5.0, 1.0, 20.0, 2.0).
const tl_float32 kDefaultLodRow[4] = {5.0f, 1.0f, 20.0f, 2.0f};

}  // namespace

// ---- the entity

DrawEnvManEntity::DrawEnvManEntity(HGSystem* owner, tl_uint32 handle) : HGEntity(owner, handle) {
  for (Mtx44& m : shadowSliceMatrices) Mtx44SetIdentity(&m);
  shadowParams[0] = {0, 0, 0, 0};
  shadowParams[1] = {0, 0, 0, 1};
  shadowParams[2] = {0, 0, 0, 0};
  shadowParams[3] = {1, 0, 0, 0};
  TLKR::TLAllocator* heap = TLHG::HGGetEntityHeap(owner);
  if (void* block = TLAllocate(sizeof(EzDrawPrim), alignof(EzDrawPrim), heap)) {
    primitives = ::new (block) EzDrawPrim(heap);
  }
  // With everything zero, distanceScale is 0 too. Until a camera command arrives, SelectLodLevel
  // therefore works with a scaled distance of 0, which picks level 0 with the built-in row.
  std::memset(&lodCamera, 0, sizeof lodCamera);
  Mtx44 identity;
  Mtx44SetIdentity(&identity);
  std::memcpy(lodCamera.viewMatrix, identity.m, sizeof lodCamera.viewMatrix);
  RegisterDrawThread();
}

DrawEnvManEntity::~DrawEnvManEntity() {
  if (primitives) TLDelete(primitives);
  primitives = nullptr;
}

bool DrawEnvManEntity::IsDrawThreadRegistered() { return g_drawThreadRegistered; }

// A known command returns true even when its index is rejected; false means the code is unknown.
// Payloads are read in full before the range check, so a rejected command still leaves the reader
// at the end of its data.
bool DrawEnvManEntity::ExecuteGameCommand(tl_uint32 code, HGCommandReader* reader) {
  switch (code) {
    case kCmdDrawEnvSetSlot: {
      const tl_uint32 handle = reader->ReadU32();
      const tl_int32 slot = static_cast<tl_int32>(reader->ReadU32());
      if (slot < 0 || slot >= kSlots) {
        TLTrace("DrawEnvManEntity: slot %d outside 0..5; command 0x8005 ignored", slot);
        return true;
      }
      slots[slot] = LookupEntity(GetOwner(), handle);
      return true;
    }
    case kCmdDrawEnvReleaseSlot: {
      const tl_int32 slot = static_cast<tl_int32>(reader->ReadU32());
      if (slot < 0 || slot >= kSlots) {
        TLTrace("DrawEnvManEntity: slot %d outside 0..5; command 0x8006 ignored", slot);
        return true;
      }
      HGEntity* held = slots[slot];
      // Emptied before the reference is given up, so the slot does not keep pointing at an entity
      // that may be gone.
      slots[slot] = nullptr;
      if (held) held->Release();
      return true;
    }
    case kCmdDrawEnvSetTime:
      time = reader->ReadF32();
      return true;
    case kCmdDrawEnvSetShadowSliceMatrix: {
      const tl_int32 slice = static_cast<tl_int32>(reader->ReadU32());
      Mtx44 m;
      ReadBlock(reader, &m, sizeof m, 16);
      if (slice < 0 || slice > 3) {
        TLTrace("DrawEnvManEntity: shadow slice %d outside 0..3; command 0x8009 ignored", slice);
        return true;
      }
      shadowSliceMatrices[slice] = m;
      return true;
    }
    case kCmdDrawEnvSetShadowTexture:
      shadowTexture = reader->ReadU32();
      return true;
    case kCmdDrawEnvSetShadowParams:
      for (Vec4& v : shadowParams) ReadBlock(reader, &v, sizeof v, 16);
      return true;
    case kCmdDrawEnvSetSceneCopyTexture:
      sceneCopyTexture = reader->ReadU32();
      return true;
    case kCmdDrawEnvSetReflectionTexture:
      reflectionTexture = reader->ReadU32();
      return true;
    case kCmdDrawEnvSetWorldOffset: {
      Vec4 v;
      ReadBlock(reader, &v, sizeof v, 16);
      // Stored negated, ready to be added: position (10, 2, -3) becomes (-10, -2, 3, 0).
      worldOffset = {-v.x, -v.y, -v.z, 0.0f};
      // Only the last column is filled and the rotation part stays zero, so this is a term to add
      // to a 3x4 matrix, not a transform to multiply by.
      std::memset(&worldOffsetMatrix, 0, sizeof worldOffsetMatrix);
      worldOffsetMatrix.m[0][3] = -v.x;
      worldOffsetMatrix.m[1][3] = -v.y;
      worldOffsetMatrix.m[2][3] = -v.z;
      return true;
    }
    case kCmdDrawEnvSetWaterHeightTexture:
      waterHeightTexture = reader->ReadU32();
      return true;
    case kCmdDrawEnvSetFadeParams:
      ReadBlock(reader, &fadeParams, sizeof fadeParams, 16);
      ReadBlock(reader, &sizeParams, sizeof sizeParams, 16);
      return true;
    case kCmdDrawEnvSetOffscreenEffects:
      offscreenEffectsOn = reader->ReadU8();
      bilateralOn = reader->ReadU8();
      return true;
    case kCmdDrawEnvSetHalfResolutionTexture:
      halfResolutionTexture = reader->ReadU32();
      return true;
    case kCmdDrawEnvSetMsaa:
      msaaOn = reader->ReadU8();
      return true;
    case kCmdDrawEnvSetLodCamera:
      ReadBlock(reader, &lodCamera, sizeof lodCamera, 16);
      return true;
    default:
      return false;
  }
}

// Leaves a band around each threshold in which the level does not change, so a model near one does
// not flicker. With the row (5, 1, 20, 2) and no bias, level 0 lasts until 6 and level 1 holds
// down to 4, so at 5.5 either stays as it is. In the same way level 1 turns into 2 at 22, and 2
// goes back to 1 below 18.
tl_int8 DrawEnvManEntity::SelectLodLevel(tl_int8 current, tl_int32 lodParamIndex, tl_float32 distance) const {
  const tl_float32 d = static_cast<tl_float32>(static_cast<double>(lodCamera.distanceScale) * distance);
  // The bias is taken off here and added back at the end, so the row is compared with the unbiased
  // level. With bias 1 and current level 2, rel is 1; if the row picks 1 again, the result is 2.
  const tl_int8 rel = static_cast<tl_int8>(current - lodCamera.lodBias);
  tl_float32 row[4];
  DrawEnvLodTableSource* source = TLHG::HGRememberedCast<DrawEnvLodTableSource>(slots[2]);
  // Kept when there is no table to read. The bias then cancels out and the result is the current
  // level, clamped to 0..2.
  tl_int32 level = rel;
  if (source && source->GetLodRow(lodParamIndex, row)) {
    const double t1 = row[0], h1 = row[1], t2 = row[2], h2 = row[3], dd = d;
    if (rel == 0) {
      level = t1 + h1 > dd ? 0 : t2 > dd ? 1 : 2;
    } else if (rel == 1) {
      level = t1 - h1 > dd ? 0 : t2 + h2 > dd ? 1 : 2;
    } else {
      // Also reached by a rel outside 0..2, such as -1 from level 0 with bias 1. The jump straight
      // to level 0 uses the bare first distance, without its margin.
      level = t1 > dd ? 0 : t2 - h2 > dd ? 1 : 2;
    }
  }
  const tl_int8 result = static_cast<tl_int8>(lodCamera.lodBias + level);
  if (result < 0) return 0;
  if (result > 2) return 2;
  return result;
}

bool DrawEnvLodTableSource::GetLodRow(tl_int32 index, tl_float32 out[4]) {
  const DrawEnvLodTable* table = GetLodTable();
  if (!table) return false;
  const tl_float32* row = kDefaultLodRow;
  if (index >= 0 && index < table->rowCount) {
    // The stride counts floats, not bytes: with rowStride 8, index 3 starts at float 24.
    row = table->rows + static_cast<tl_size>(index) * static_cast<tl_size>(table->rowStride);
  }
  for (int i = 0; i < 4; ++i) out[i] = row[i];
  return true;
}

HGEntity* DrawEnvManEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeEntity<DrawEnvManEntity>(system, handle);
}

// ---- the game-thread manager

DrawEnvMan* DrawEnvMan::Create(HGSystem* system, TLKR::TLAllocator* heap) {
  // A second call returns the existing manager and ignores both arguments.
  if (g_drawEnvMan) return g_drawEnvMan;
  if (!heap) heap = TLGetDefaultHeap();
  void* block = TLAllocate(sizeof(DrawEnvMan), 16, heap);
  if (!block) return nullptr;
  g_drawEnvMan = ::new (block) DrawEnvMan(system);
  return g_drawEnvMan;
}

void DrawEnvMan::Delete() {
  DrawEnvMan* man = g_drawEnvMan;
  if (!man) return;
  g_drawEnvMan = nullptr;
  TLDelete(man);
}

DrawEnvMan* DrawEnvMan::GetInstance() { return g_drawEnvMan; }

DrawEnvMan::DrawEnvMan(HGSystem* system) : system_(system) {
  // The handle is taken on the game thread, so setters can address the entity before the graphics
  // thread has built it. Its create command must be recorded ahead of theirs.
  entity_ = system_->GetEntityManager()->AllocHandle();
  Writer()->CreateSeed<DrawEnvManEntitySeed>(entity_);
}

DrawEnvMan::~DrawEnvMan() {
  // Slot releases are addressed to the entity, so they have to be recorded before its own release.
  for (tl_int32 i = 0; i < kSlots; ++i) ReleaseSlot(i);
  HGCommandWriter::ReleaseEntity(Writer(), entity_);
}

TLHG::HGCommandWriter* DrawEnvMan::Writer() const { return system_->GetWriter(); }

void DrawEnvMan::SetSlot(tl_int32 index, tl_uint32 handle) {
  if (index < 0 || index >= kSlots) {
    TLTrace("DrawEnvMan: slot %d outside 0..5; not set", index);
    return;
  }
  slots_[index] = handle;
  HGCommandWriter::DrawEnvSetSlot(Writer(), entity_, handle, index);
}

void DrawEnvMan::ReleaseSlot(tl_int32 index) {
  // Handle 0 marks an empty slot, so releasing a slot twice records one command.
  if (index < 0 || index >= kSlots || slots_[index] == 0) return;
  HGCommandWriter::DrawEnvReleaseSlot(Writer(), entity_, index);
  slots_[index] = 0;
}

tl_uint32 DrawEnvMan::GetSlot(tl_int32 index) const {
  return index >= 0 && index < kSlots ? slots_[index] : 0;
}

// Stays on the game side: no command is recorded. All four rectangles are written whatever the
// count, each as its lowest corner followed by its highest; row 1 covers x 0.5 to 1 and y 0 to
// 0.5.
void DrawEnvMan::SetShadowSliceLayout(tl_int32 count) {
  static const tl_float32 kQuadrants[4][4] = {
      {0.0f, 0.0f, 0.5f, 0.5f}, {0.5f, 0.0f, 1.0f, 0.5f}, {0.0f, 0.5f, 0.5f, 1.0f}, {0.5f, 0.5f, 1.0f, 1.0f}};
  shadowSliceCount_ = count;
  std::memcpy(shadowSliceRects_, kQuadrants, sizeof kQuadrants);
}

void DrawEnvMan::AddTime(tl_float32 step) {
  time_ += step;
  // Sends the total, not the step, so the entity just overwrites its value.
  HGCommandWriter::DrawEnvSetTime(Writer(), entity_, time_);
}

void DrawEnvMan::SetShadowSliceMatrix(tl_int32 index, const Mtx44& viewProjection) {
  if (index < 0 || index > 3) return;
  HGCommandWriter::DrawEnvSetShadowSliceMatrix(Writer(), entity_, index, viewProjection);
}

void DrawEnvMan::SetShadowTexture(tl_uint32 t) { HGCommandWriter::DrawEnvSetShadowTexture(Writer(), entity_, t); }
void DrawEnvMan::SetShadowParams(const Vec4 p[4]) { HGCommandWriter::DrawEnvSetShadowParams(Writer(), entity_, p); }
void DrawEnvMan::SetSceneCopyTexture(tl_uint32 t) {
  HGCommandWriter::DrawEnvSetSceneCopyTexture(Writer(), entity_, t);
}
void DrawEnvMan::SetReflectionTexture(tl_uint32 t) {
  HGCommandWriter::DrawEnvSetReflectionTexture(Writer(), entity_, t);
}
void DrawEnvMan::SetWorldOffset(const Vec4& p) { HGCommandWriter::DrawEnvSetWorldOffset(Writer(), entity_, p); }
void DrawEnvMan::SetWaterHeightTexture(tl_uint32 t) {
  HGCommandWriter::DrawEnvSetWaterHeightTexture(Writer(), entity_, t);
}
void DrawEnvMan::SetFadeParams(const Vec4& fade, const Vec4& size) {
  HGCommandWriter::DrawEnvSetFadeParams(Writer(), entity_, fade, size);
}
void DrawEnvMan::SetOffscreenEffects(tl_uint8 on, tl_uint8 bilateral) {
  HGCommandWriter::DrawEnvSetOffscreenEffects(Writer(), entity_, on, bilateral);
}
void DrawEnvMan::SetHalfResolutionTexture(tl_uint32 t) {
  HGCommandWriter::DrawEnvSetHalfResolutionTexture(Writer(), entity_, t);
}
void DrawEnvMan::SetMsaa(tl_uint8 on) { HGCommandWriter::DrawEnvSetMsaa(Writer(), entity_, on); }
void DrawEnvMan::SetLodCamera(const DrawEnvLodCamera& c) { HGCommandWriter::DrawEnvSetLodCamera(Writer(), entity_, c); }

// Relaxed order is enough because the flag does not publish any other data.
bool DrawEnvMan::IsWorldOffsetEnabled() { return g_worldOffsetEnabled.load(std::memory_order_relaxed); }
void DrawEnvMan::SetWorldOffsetEnabled(bool on) { g_worldOffsetEnabled.store(on, std::memory_order_relaxed); }

tl_float32 DrawEnvMan::GetColorScale() { return g_colorScale; }
void DrawEnvMan::SetColorScale(tl_float32 scale) { g_colorScale = scale; }

}  // namespace NS_ZARN
