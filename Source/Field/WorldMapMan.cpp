// Not in a unity build: its part-row offsets are the hit manager's names.
#include "Source/Field/WorldMapMan.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "Math/Matrix.h"
#include "Math/Scalar.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Field/MapLayoutRecords.h"
#include "Source/Map/MapName.h"
#include "Source/ModelDraw/ZarnModel.h"

namespace NS_ZARN {

namespace {

// Not owned here, and allowed to be null: each use tests it first. Without a backend no file is
// requested, so a wanted part stops in kWaitFile and no model is made.
WorldMapPartBackend* g_backend = nullptr;

constexpr tl_int32 kMapPieceType = 0;
constexpr tl_uint32 kPartModelIndex = 0x0C;
// From here the row offsets run without gaps: three floats each for position, rotation and scale,
// then two masks of four 32-bit words. So 0x14 + 3 * 12 = 0x38, and 0x38 + 2 * 16 = 0x58.
constexpr tl_uint32 kPartPosition = 0x14;
constexpr tl_uint32 kPartRotation = 0x20;
constexpr tl_uint32 kPartScale = 0x2C;
constexpr tl_uint32 kPartDrawGroups = 0x38;
constexpr tl_uint32 kPartDispGroups = 0x48;
constexpr tl_uint32 kPartCommon = 0x58;
// 4 bytes of entity id, 10 id bytes, 1 byte that is not read and 7 switch bytes: 4 + 10 + 1 + 7 =
// 22.
constexpr tl_uint32 kCommonSize = 22;
constexpr tl_float32 kReloadCountdown = 10.0f;
constexpr tl_float32 kTwoPi = 6.28318530718f;

bool SameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

std::string LayoutMapName(const MsbView* layout) {
  tl_wchar wide[16] = {};
  if (!layout || !MapNameFromMapId(layout->GetMapId(), wide)) return std::string();
  std::string out;
  for (const tl_wchar* p = wide; *p; ++p) out += static_cast<char>(*p);
  return out;
}

}  // namespace

WorldMapPartBackend* GetWorldMapPartBackend() { return g_backend; }
void SetWorldMapPartBackend(WorldMapPartBackend* backend) { g_backend = backend; }

// ---- layout reads
MsbEntry MapIns::GetPart() const { return layout ? layout->GetEntry(kMsbParts, partIndex) : MsbEntry(); }

const char* MapIns::GetName() const {
  const MsbEntry part = GetPart();
  return part ? layout->GetEntryName(part) : "";
}

const char* MapIns::GetModelName() const {
  const MsbEntry part = GetPart();
  if (!part) return "";
  const MsbEntry model = layout->GetEntry(kMsbModels, static_cast<tl_int32>(layout->GetEntryField(part, kPartModelIndex)));
  return model ? layout->GetEntryName(model) : "";
}

bool ReadMapPartCommon(const MsbView& layout, tl_int32 partIndex, MapPartCommon* out) {
  const MsbEntry part = layout.GetEntry(kMsbParts, partIndex);
  const tl_uint32 at = part ? layout.ResolveEntryOffset(part, kPartCommon, kCommonSize) : 0;
  // Offset 0 stands for no common block. The test comes before the first write, so the caller's
  // defaults survive a failure; CreateModel and BuildExportText rely on that, since they ignore
  // the result.
  if (!at || !out) return false;
  out->eventEntityId = layout.ReadS32(at);
  for (int i = 0; i < 10; ++i) out->ids[i] = layout.ReadS8(at + 4 + i);
  for (int i = 0; i < 7; ++i) out->switches[i] = static_cast<tl_uint8>(layout.ReadS8(at + 15 + i));
  return true;
}

// An override of 0 or 1 replaces the shadow switch from the data; other values leave it. With
// switches[0] = 1, the other switches 0, ids[9] = -1 and both overrides -1, the bytes are 0x22, 1,
// 7, 0; forceShadowSrc = 0 turns the first into 0x20.
void MakeMapPartDrawFlags(const MapPartCommon& c, tl_int32 forceShadowSrc, tl_int32 forceShadowDst,
                          tl_uint8 (&out)[4]) {
  bool src = c.switches[0] != 0;
  bool dst = c.switches[1] != 0;
  if (forceShadowSrc == 0 || forceShadowSrc == 1) src = forceShadowSrc == 1;
  if (forceShadowDst == 0 || forceShadowDst == 1) dst = forceShadowDst == 1;
  tl_uint8 b0 = 0x20;
  if (src) b0 |= 0x02;
  if (dst) b0 |= 0x04;
  if (c.switches[2]) b0 |= 0x08;
  if (c.switches[3]) b0 |= 0x40;
  if (c.switches[4]) b0 |= 0x80;
  out[0] = b0;
  out[1] = 1;
  out[2] = c.switches[6] ? 0 : 7;
  const tl_int32 lod = c.ids[9];
  out[3] = static_cast<tl_uint8>(lod < 0 ? 0 : lod);
}

// ---- WorldBlockMap
void WorldBlockMap::Release() {
  WorldFeatureFree(pairs_);
  pairs_ = nullptr;
  pairCount_ = 0;
  // The instances were built by placement new in raw memory, so their destructors run by hand
  // before the memory goes. ~MapIns deletes neither the model nor the file, so a block with live
  // parts must go through UnloadBlock, which calls DestroyIns on each part first.
  for (tl_int32 i = 0; i < count_; ++i) parts_[i].~MapIns();
  WorldFeatureFree(parts_);
  parts_ = nullptr;
  count_ = 0;
  hasWave_ = false;
  for (tl_float32& p : phase_) p = 0.0f;
}

// ---- WorldMapManImp
namespace {
WorldMapManImp* g_mapMan = nullptr;
}

bool WorldMapManImp::Create(WorldInfo* world) { return CreateFeatureSingleton(g_mapMan, world); }
void WorldMapManImp::Destroy() { DestroyFeatureSingleton(g_mapMan); }
WorldMapManImp* WorldMapManImp::GetInstance() { return g_mapMan; }

WorldMapManImp::WorldMapManImp(WorldInfo* world) : WorldFeatureMan(world) {
  for (WorldBlockMap& b : blocks_) b.man_ = this;
}

WorldMapManImp::~WorldMapManImp() {
  // Runs while the blocks still exist: the base class that holds them is destroyed after this
  // body. It also removes the block pages before the node they hang under is deleted below.
  for (tl_int32 i = 0; i < blockCount_; ++i) UnloadBlock(i);
  if (debugNode_) {
    DbgMenuItem* node = debugNode_;
    debugNode_ = nullptr;
    DbgMenuDeleteEntry(node);
  }
}

// Tears a part down at once from whatever loader state it is in, without StepLoader's gradual
// path. Command 57 goes first because it needs the model's draw entity. Pointers are cleared once
// released, so a repeated call does not free them twice.
void WorldMapManImp::DestroyIns(MapIns& ins, WorldBlockMap&) {
  WorldMapPartBackend* be = g_backend;
  MapModel* model = ins.loader.model;
  if (ins.attached && model && be) be->PushCmd57(ins.attachedEntity, model->GetDrawEntity());
  ins.attached = false;
  ins.attachedEntity = 0;
  delete model;
  ins.loader.model = nullptr;
  ins.loader.textures.Release();
  if (ins.loader.file && be) be->ReleaseFile(ins.loader.file);
  ins.loader.file = nullptr;
}

void WorldMapManImp::UnloadBlock(tl_int32 blockIndex) {
  WorldBlockMap* b = GetBlockPart(blockIndex);
  if (!b) return;
  b->RemoveDebugPage();
  for (tl_int32 i = 0; i < b->count_; ++i) DestroyIns(b->parts_[i], *b);
  b->Release();
}

// Builds the block's instances from its layout; unloading first lets a repeated load start from
// nothing. No model file is asked for here: that waits until Update steps a part that is in view.
void WorldMapManImp::LoadBlock(tl_int32 blockIndex) {
  WorldBlockMap* b = GetBlockPart(blockIndex);
  if (!b) return;
  UnloadBlock(blockIndex);
  WorldBlockInfo* info = b->GetBlockInfo();
  const MsbView* layout = info ? info->GetLayout() : nullptr;
  WorldMapPartBackend* be = g_backend;
  const bool off = be && be->IsMapPartCreationOff();
  // Map pieces need a locked block and creation switched on. The colour wave further down needs
  // only the layout, so a block can have a wave and no parts.
  if (info && info->IsLocked() && layout && !off) {
    const tl_int32 n = layout->GetPartCount(kMapPieceType);
    void* block = n > 0 ? WorldFeatureAlloc(sizeof(MapIns) * static_cast<tl_size>(n), alignof(MapIns)) : nullptr;
    if (block) {
      b->parts_ = static_cast<MapIns*>(block);
      const tl_uint8 areaNo = static_cast<tl_uint8>(layout->GetMapId() >> 24);
      char key[64];
      std::snprintf(key, sizeof(key), "MapTexDbg.DisableMaptpfbnd.m%02d", areaNo);
      const tl_uint8 debugByte = be && be->GetPropertyBool(key) ? 1 : 0;
      EntityIdMultimap ids;
      for (tl_int32 i = 0; i < n; ++i) {
        MapIns* ins = new (&b->parts_[i]) MapIns();
        ++b->count_;
        const MsbEntry part = layout->GetPartByIndex(kMapPieceType, i);
        ins->layout = layout;
        // i counts map pieces alone, while part.index is the row in the whole PARTS list, which
        // later reads through GetEntry need.
        ins->partIndex = static_cast<tl_int16>(part.index);
        ins->areaIndex = static_cast<tl_int8>(b->GetAreaPart() ? b->GetAreaPart()->GetAreaInfo()->GetWorldAreaIndex() : -1);
        ins->blockIndex = static_cast<tl_int8>(blockIndex);
        DrawGroupMask groups = kGroupMaskEmpty;
        ReadMapPartDrawGroups(*layout, part.index, &groups);
        bool clear = true;
        for (tl_uint32 w : groups.words) clear = clear && w == 0;
        // A part with no draw group could share no bit with the back-group mask in
        // UpdateVisibility and would never load, so an empty mask is replaced by the full one.
        ins->drawGroups = clear ? kGroupMaskFull : groups;
        ins->loader.owner = ins;
        ins->loader.areaNo = areaNo;
        ins->loader.debug = debugByte;
        ins->loader.textures.SetArea(areaNo, debugByte);
        MapPartCommon common;
        // Negative ids stay out of the index. Several parts may share an id, hence the multimap.
        // The handle is made from the block and i, the instance index, not the PARTS row, to match
        // GetMapInsByHandle.
        if (ReadMapPartCommon(*layout, part.index, &common) && common.eventEntityId >= 0) {
          ids.emplace(common.eventEntityId, MakeFeatureHandle(blockIndex, i));
        }
      }
      b->pairs_ = MakeEntityIdPairs(ids, &b->pairCount_);
    }
  }
  if (layout && layout->GetEventCount(kMsbEventColourWave) > 0) {
    const MsbEntry wave = layout->GetEventByIndex(kMsbEventColourWave, 0);
    const tl_uint32 at = layout->ResolveEntryOffset(wave, 0x14, 0x40);
    if (at) {
      MapColourWave& w = b->wave_;
      for (int i = 0; i < 3; ++i) w.colourA[i] = layout->ReadF32(at + 4 * i);
      for (int i = 0; i < 3; ++i) w.colourB[i] = layout->ReadF32(at + 0x10 + 4 * i);
      for (int i = 0; i < 4; ++i) w.period[i] = layout->ReadF32(at + 0x20 + 4 * i);
      for (int i = 0; i < 4; ++i) w.amplitude[i] = layout->ReadF32(at + 0x30 + 4 * i);
      b->hasWave_ = true;
    }
  }
  if (debugNode_) b->BuildDebugPage(debugNode_);
}

// In area 10 the 7-character name m1000B0 becomes m1000B0A10. CheckReloadReady asks IsFileHeld
// about this same path, so it must stay the one StepLoader loads.
std::string WorldMapManImp::ModelFilePath(const MapIns& ins) {
  std::string model = ins.GetModelName();
  if (model.size() < 8) {
    char suffix[8];
    std::snprintf(suffix, sizeof(suffix), "A%02d", ins.loader.areaNo);
    model += suffix;
  }
  return "map:/" + LayoutMapName(ins.layout) + "/" + model + ".flver";
}

// Each early return leaves l.model null, yet StepLoader moves on to kReady all the same, so users
// of a ready part must test the model too.
void WorldMapManImp::CreateModel(MapIns& ins) {
  WorldMapPartBackend* be = g_backend;
  MapModelLoader& l = ins.loader;
  if (!be || !l.file || be->GetFileState(l.file) != 4) return;
  const void* res = be->GetModelResource(l.file);
  if (!res) return;
  MapPartCommon common;
  ReadMapPartCommon(*ins.layout, ins.partIndex, &common);
  ZarnDrawFlags flags = {{0, 0, 0, 0}};
  MakeMapPartDrawFlags(common, forceShadowSrc_, forceShadowDst_, flags.bytes);
  MapModel* m = MapModel::Create(be->GetModelData(res), flags);
  if (!m) return;
  const MsbEntry part = ins.GetPart();
  const tl_uint32 at = part.offset;
  const Point3 t = {ins.layout->ReadF32(at + kPartPosition), ins.layout->ReadF32(at + kPartPosition + 4),
                    ins.layout->ReadF32(at + kPartPosition + 8)};
  // The layout gives the rotation in radians.
  const Point3 e = {ins.layout->ReadF32(at + kPartRotation), ins.layout->ReadF32(at + kPartRotation + 4),
                    ins.layout->ReadF32(at + kPartRotation + 8)};
  Mtx34 world;
  Mtx34Compose(&world, &t, &e, ins.layout->ReadF32(at + kPartScale), ins.layout->ReadF32(at + kPartScale + 4),
               ins.layout->ReadF32(at + kPartScale + 8));
  m->SetWorldMatrix(world);
  // The light, fog and scattering rows of the part's area: the draw parameters' bank slot
  // is the area's index in the world's area list (11, the defaults, without one), not its
  // area number; a negative id is none.
  m->SetArea(ins.areaIndex < 0 ? 11 : ins.areaIndex);
  // The ids were read as signed bytes: 0 to 127 pass through, and -1 becomes 255.
  auto row = [](tl_int32 id) { return static_cast<tl_uint8>(id < 0 ? 255 : id); };
  m->SetDrawParamIndices(row(common.ids[0]), row(common.ids[1]), row(common.ids[2]));
  l.model = m;
}

// Runs one step of the loader's state machine. Request only notes the next state, which the
// following call adopts, so each transition costs a call: a wanted idle part whose file and
// textures load at once is in kReady on the sixth call. A part no longer wanted leaves the waiting
// states through kRelease, and kReady through kDestroy.
void WorldMapManImp::StepLoader(MapIns& ins, tl_float32 dt) {
  MapModelLoader& l = ins.loader;
  if (l.requested != MapModelLoader::kNoRequest) {
    l.state = l.requested;
    l.requested = MapModelLoader::kNoRequest;
    l.time = 0.0f;
  }
  l.time += dt;
  WorldMapPartBackend* be = g_backend;
  switch (l.state) {
    case MapModelLoader::kIdle:
      if (l.IsWanted()) l.Request(MapModelLoader::kRequestFile);
      break;
    case MapModelLoader::kRequestFile:
      // A null result is not retried at once: the part sits in kWaitFile until it is unwanted,
      // then returns through kRelease to kIdle.
      l.file = be ? be->LoadModelFile(ModelFilePath(ins).c_str()) : nullptr;
      l.Request(MapModelLoader::kWaitFile);
      break;
    case MapModelLoader::kWaitFile:
      if (!l.IsWanted()) {
        l.Request(MapModelLoader::kRelease);
      } else if (l.file && be && be->GetFileState(l.file) == 4) {
        if (const void* model = be->GetModelResource(l.file)) l.textures.Load(model);
        l.Request(MapModelLoader::kWaitTextures);
      }
      break;
    case MapModelLoader::kWaitTextures:
      if (!l.IsWanted()) {
        l.Request(MapModelLoader::kRelease);
      } else if (l.textures.IsLoaded()) {
        l.Request(MapModelLoader::kCreate);
      }
      break;
    case MapModelLoader::kRelease:
      l.textures.Release();
      if (l.file && be) be->ReleaseFile(l.file);
      l.file = nullptr;
      l.Request(MapModelLoader::kIdle);
      break;
    case MapModelLoader::kCreate:
      CreateModel(ins);
      l.Request(MapModelLoader::kReady);
      break;
    case MapModelLoader::kReady:
      if (!l.IsWanted()) l.Request(MapModelLoader::kDestroy);
      break;
    case MapModelLoader::kDestroy:
      // The textures and file are let go in kRelease, one call later, so the model does not
      // outlive the data it draws.
      delete l.model;
      l.model = nullptr;
      l.Request(MapModelLoader::kRelease);
      break;
    default:
      break;
  }
}

// Runs after StepLoader in each update and steers it through the wanted bit. regState is 0 when
// out, 1 while waiting for the model, 2 when registered and 3 for the step after withdrawal. A
// pending reload counts as being out of view.
void WorldMapManImp::StepRegistration(MapIns& ins, WorldBlockMap& block) {
  MapModelLoader& l = ins.loader;
  const bool eligible = (ins.debug & kMapDbgReload) == 0 && ins.inView == 2;
  WorldMapPartBackend* be = g_backend;
  auto want = [&l](bool on) { l.flags = static_cast<tl_uint8>(on ? (l.flags | 1) : (l.flags & ~1)); };
  switch (ins.regState) {
    case 0:
      if (eligible) {
        ins.regState = 1;
        want(true);
      } else {
        want(false);
      }
      break;
    case 1:
      if (l.state == MapModelLoader::kReady) {
        if (eligible) {
          // A part can be ready without a model when creation failed. It still settles in state 2,
          // but with attached false, so no command 57 follows for it.
          if (l.model) {
            const tl_uint32 target = block.GetBlockInfo() ? block.GetBlockInfo()->GetSceneEntity() : 0;
            if (be) be->PushCmd56(target, l.model->GetDrawEntity());
            ins.attachedEntity = target;
            ins.attached = true;
          }
          ins.regState = 2;
          want(true);
        } else {
          want(false);
          ins.regState = 0;
        }
      } else if (eligible) {
        want(true);
      } else {
        // Leaving the view before the model is ready gives the model up, so that a file
        // that never finishes loading is released rather than held for good.
        want(false);
        ins.regState = 0;
      }
      break;
    case 2:
      if (eligible) {
        want(true);
      } else {
        if (l.model && ins.attached && be) be->PushCmd57(ins.attachedEntity, l.model->GetDrawEntity());
        ins.attached = false;
        ins.attachedEntity = 0;
        ins.regState = 3;
        // Staying wanted here makes the model's deletion trail command 57. With the withdrawal in
        // update 1, state 3 passes in update 2, state 0 drops the wanted bit in update 3, the
        // loader requests kDestroy in update 4 and deletes the model in update 5. A part back in
        // view by update 3 keeps its model and registers again.
        want(true);
      }
      break;
    default:
      ins.regState = 0;
      want(true);
      break;
  }
}

void WorldMapManImp::StepVisibility(MapIns& ins, tl_float32 dt, bool hide) {
  const tl_uint8 notHidden = ins.show & kMapShowNotHidden;
  // The bit is dropped for this call only, so the test below comes out hidden without losing what
  // SetNotHidden had set.
  if (hide && notHidden) ins.show = static_cast<tl_uint8>((ins.show & ~kMapShowNotHidden) | kMapShowDirty);
  MapModel* m = ins.loader.model;
  if (ins.IsReady() && m) {
    if (ins.show & kMapShowDirty) {
      const tl_uint8 all = kMapShowEvent | kMapShowCutscene | kMapShowDebug | kMapShowNotHidden;
      const bool shown = (ins.show & all) == all;
      if (shown != m->IsVisible()) m->SetVisibleBits(shown ? 7 : 0);
      m->Update(dt);
      ins.show &= static_cast<tl_uint8>(~kMapShowDirty);
    }
    // Dummy polygons and bounding boxes are drawn by the debug drawing, which this build
    // does not have; the one-frame bit still lasts one frame.
    ins.debug &= static_cast<tl_uint8>(~kMapDbgAabbOnce);
  } else {
    // There is no model to apply the bits to yet; staying dirty makes the first ready step set its
    // visibility.
    ins.show |= kMapShowDirty;
  }
  // The bit comes back as it was; dirty again, so that the model shows once the hiding
  // value drops (else it would stay hidden until some other bit changed).
  if (hide && notHidden) ins.show |= kMapShowNotHidden | kMapShowDirty;
}

void WorldMapManImp::Update(tl_float32 dt) {
  WorldMapPartBackend* be = g_backend;
  const bool hide = be && be->GetMapPartHiding() > 0;
  for (tl_int32 bi = 0; bi < blockCount_; ++bi) {
    WorldBlockMap& b = blocks_[bi];
    for (tl_int32 i = 0; i < b.count_; ++i) {
      MapIns& ins = b.parts_[i];
      // The settled case (ready, wanted, registered, in view, nothing to apply) only
      // ages the loader's state, as the full steps would.
      if (ins.loader.requested == MapModelLoader::kNoRequest && ins.loader.state == MapModelLoader::kReady &&
          ins.regState == 2 && ins.inView == 2 && (ins.loader.flags & 1) && !hide &&
          (ins.show & kMapShowDirty) == 0 && (ins.debug & (kMapDbgReload | kMapDbgAabbOnce)) == 0) {
        ins.loader.time += dt;
        continue;
      }
      StepLoader(ins, dt);
      StepRegistration(ins, b);
      StepVisibility(ins, dt, hide);
    }
    if (b.hasWave_) {
      for (int w = 0; w < 4; ++w) {
        const tl_float32 period = b.wave_.period[w];
        if (!(period > 0.0f)) continue;
        // The period comes from the layout: one tiny beside the phase would take a loop
        // of subtractions for ever (phase - period == phase), so the phase wraps into
        // (0, period] by one exact remainder.
        b.phase_[w] += dt;
        // With period 2, a phase of 5 becomes 1; a phase of 4 leaves remainder 0 and is set to 2.
        if (b.phase_[w] > period) {
          b.phase_[w] = std::fmod(b.phase_[w], period);
          if (b.phase_[w] == 0.0f) b.phase_[w] = period;
        }
      }
    }
  }
}

// One shared bit between a part's groups and the block's back groups puts it in view. The result
// is true once all such parts have their loader in kReady; parts out of view do not count, so a
// world with no parts gives true. The loading itself happens in later Update calls, which read
// inView.
bool WorldMapManImp::UpdateVisibility() {
  bool ready = true;
  for (tl_int32 bi = 0; bi < blockCount_; ++bi) {
    WorldBlockMap& b = blocks_[bi];
    for (tl_int32 i = 0; i < b.count_; ++i) {
      MapIns& ins = b.parts_[i];
      bool meet = false;
      for (int w = 0; w < 4; ++w) meet = meet || (ins.drawGroups.words[w] & b.backGroups_.words[w]) != 0;
      ins.inView = meet ? 2 : 0;
      if (meet && ins.loader.state != MapModelLoader::kReady) ready = false;
    }
  }
  return ready;
}

void WorldMapManImp::GetBlockColour(tl_int32 blockIndex, tl_float32 (&out)[4]) const {
  out[0] = out[1] = out[2] = out[3] = 0.0f;
  if (blockIndex < 0 || blockIndex >= blockCount_ || !blocks_[blockIndex].hasWave_) return;
  const WorldBlockMap& b = blocks_[blockIndex];
  tl_float32 s = 0.0f;
  for (int w = 0; w < 4; ++w) {
    if (b.wave_.period[w] > 0.0f) s += FastSin(b.phase_[w] / b.wave_.period[w] * kTwoPi) * b.wave_.amplitude[w];
  }
  // Maps the summed waves from -1..1 to 0..1 and clamps the excess: s = -1 gives colour A, 0 the
  // midpoint, and 1 or more colour B.
  const tl_float32 t = std::min(1.0f, std::max(0.0f, s * 0.5f + 0.5f));
  for (int i = 0; i < 3; ++i) out[i] = b.wave_.colourA[i] + (b.wave_.colourB[i] - b.wave_.colourA[i]) * t;
}

MapIns* WorldMapManImp::GetMapIns(tl_int32 blockIndex, tl_int32 index) {
  WorldBlockMap* b = GetBlockPart(blockIndex);
  return b ? b->GetMapPart(index) : nullptr;
}

MapIns* WorldMapManImp::GetMapInsByHandle(tl_int32 handle) {
  if (handle < 0) return nullptr;
  return GetMapIns(FeatureHandleBlock(handle), FeatureHandleIndex(handle));
}

// Stops at the first match, in area and then block order. When several parts carry the id,
// CollectHandlesByEntityId finds the rest.
tl_int32 WorldMapManImp::FindHandleByEntityId(tl_int32 entityId) const {
  for (tl_int32 a = 0; a < areaCount_; ++a) {
    for (tl_int32 i = 0; i < areas_[a].GetBlockCount(); ++i) {
      const WorldBlockMap* b = areas_[a].GetBlockPart(i);
      const tl_int32 h = SearchEntityIdPairs(b->pairs_, b->pairCount_, entityId);
      if (h >= 0) return h;
    }
  }
  return -1;
}

tl_int32 WorldMapManImp::CollectHandlesByEntityId(tl_int32 entityId, std::vector<tl_int32>& out) const {
  tl_int32 n = 0;
  for (tl_int32 a = 0; a < areaCount_; ++a) {
    for (tl_int32 i = 0; i < areas_[a].GetBlockCount(); ++i) {
      const WorldBlockMap* b = areas_[a].GetBlockPart(i);
      for (tl_int32 k = 0; k < b->pairCount_; ++k) {
        if (b->pairs_[k].entityId == entityId) {
          out.push_back(b->pairs_[k].handle);
          ++n;
        }
      }
    }
  }
  return n;
}

void WorldMapManImp::SetShowBit(MapIns& ins, tl_uint8 bit, bool on) {
  const bool now = (ins.show & bit) != 0;
  // An unchanged bit must not mark the part dirty, or Update would lose its settled shortcut for
  // that frame.
  if (now == on) return;
  ins.show = static_cast<tl_uint8>((on ? (ins.show | bit) : (ins.show & ~bit)) | kMapShowDirty);
}

// Reaches the parts of loaded blocks that carry the id. The choice is held in the MapIns alone,
// and LoadBlock builds new ones with kMapShowAll, so it does not outlast a reload of the block.
void WorldMapManImp::SetShownByEvent(tl_int32 entityId, bool shown) {
  std::vector<tl_int32> handles;
  CollectHandlesByEntityId(entityId, handles);
  for (tl_int32 h : handles) {
    if (MapIns* ins = GetMapInsByHandle(h)) SetShowBit(*ins, kMapShowEvent, shown);
  }
}

// Other kinds change nothing. The setting holds until the next UpdateVisibility, which writes
// inView afresh for every part.
void WorldMapManImp::SetInView(MapIns& ins, tl_int32 kind) {
  if (kind == 1) ins.inView = 2;
  if (kind == 2) ins.inView = 0;
}

// ---- reload
void WorldMapManImp::RequestModelReload(const std::string& modelName) {
  if (modelName.empty()) return;
  for (const std::string& n : reload_) {
    // A name already waiting does not restart the countdown; a new name restarts it for the whole
    // list.
    if (n == modelName) return;
  }
  reload_.push_back(modelName);
  countdown_ = kReloadCountdown;
}

void WorldMapManImp::RequestTextureReload(const std::string& textureName) {
  WorldMapPartBackend* be = g_backend;
  if (!be || textureName.empty()) return;
  std::vector<std::string> models;
  for (tl_int32 bi = 0; bi < blockCount_; ++bi) {
    WorldBlockMap& b = blocks_[bi];
    for (tl_int32 i = 0; i < b.count_; ++i) {
      MapIns& ins = b.parts_[i];
      // The texture names come from the loaded model resource, so a part whose file is not in
      // state 4 is passed over.
      const void* res = ins.loader.file && be->GetFileState(ins.loader.file) == 4 ? be->GetModelResource(ins.loader.file)
                                                                                   : nullptr;
      if (!res) continue;
      std::vector<std::string> names;
      GetPartTextureLinks().GetResourceTextureNames(res, &names);
      bool uses = false;
      for (const std::string& t : names) uses = uses || SameNoCase(t, textureName);
      if (!uses) continue;
      const std::string model = ins.GetModelName();
      if (std::find(models.begin(), models.end(), model) == models.end()) models.push_back(model);
    }
  }
  for (const std::string& m : models) RequestModelReload(m);
}

bool WorldMapManImp::HandleReloadRequest(const std::string& modelName, const std::string& textureName) {
  if (!modelName.empty()) RequestModelReload(modelName);
  if (!textureName.empty()) RequestTextureReload(textureName);
  return true;
}

// Meant to be called repeatedly, with Update running in between, until it returns true;
// FinishReload then ends the reload. The reload bit makes StepRegistration withdraw the part, and
// later updates unload it. Ready means that each matching part is unregistered, its loader idle
// and its file no longer held. The countdown bounds the wait: with dt 0.5, the 20th call after the
// last new request returns true in any case.
bool WorldMapManImp::CheckReloadReady(tl_float32 dt) {
  if (reload_.empty()) return true;
  countdown_ = std::max(0.0f, countdown_ - dt);
  WorldMapPartBackend* be = g_backend;
  bool ready = true;
  for (const std::string& name : reload_) {
    for (tl_int32 bi = 0; bi < blockCount_; ++bi) {
      WorldBlockMap& b = blocks_[bi];
      for (tl_int32 i = 0; i < b.count_; ++i) {
        MapIns& ins = b.parts_[i];
        if (!SameNoCase(ins.GetModelName(), name)) continue;
        ins.debug |= kMapDbgReload;
        if (ins.regState != 0 || ins.loader.state != MapModelLoader::kIdle ||
            (be && be->IsFileHeld(ModelFilePath(ins).c_str()))) {
          // The loops go on after this, because the remaining matches still need their reload bit
          // set.
          ready = false;
        }
      }
    }
  }
  return ready || countdown_ <= 0.0f;
}

// With the bit gone, parts still in view become eligible again and load afresh over the next
// updates. The names are cleared last because they select the parts.
void WorldMapManImp::FinishReload() {
  for (const std::string& name : reload_) {
    for (tl_int32 bi = 0; bi < blockCount_; ++bi) {
      WorldBlockMap& b = blocks_[bi];
      for (tl_int32 i = 0; i < b.count_; ++i) {
        if (SameNoCase(b.parts_[i].GetModelName(), name)) b.parts_[i].debug &= static_cast<tl_uint8>(~kMapDbgReload);
      }
    }
  }
  reload_.clear();
}

// ---- export
std::string WorldMapManImp::BuildExportText(const MsbView& layout, tl_int32 srcPart, const char* dstName) {
  std::string out;
  char line[160];
  std::snprintf(line, sizeof(line), "PARTS_NAME, \"%s\"\n", dstName ? dstName : "");
  out += line;
  const MsbEntry part = layout.GetEntry(kMsbParts, srcPart);
  static const char* const kSuffix[4] = {"", "1", "2", "3"};
  for (tl_uint32 base : {kPartDrawGroups, kPartDispGroups}) {
    const char* label = base == kPartDrawGroups ? "draw_group" : "disp_group";
    for (int g = 0; g < 128; ++g) {
      // The 128 groups lie in four 32-bit words: group 37 is bit 5 of word 1, so when set its line
      // reads draw_group1, "1,group37". A missing part gives 0 for each group.
      const tl_uint32 word = part ? layout.GetEntryField(part, base + 4 * static_cast<tl_uint32>(g / 32)) : 0;
      std::snprintf(line, sizeof(line), "%s%s, \"%d,group%d\"\n", label, kSuffix[g / 32],
                    static_cast<int>((word >> (g % 32)) & 1u), g);
      out += line;
    }
  }
  MapPartCommon c;
  ReadMapPartCommon(layout, srcPart, &c);
  static const char* const kNames[18] = {
      "common_parts_param_event_id",        "common_parts_light_id",
      "common_parts_fog_id",                "common_parts_lightscattering_id",
      "common_parts_lensflare_id",          "common_parts_shadow_id",
      "common_parts_dof_id",                "common_parts_tone_map_id",
      "common_parts_tone_correct_id",       "common_parts_lantern_id",
      "common_parts_lod_param_id",          "common_parts_is_shadow_src",
      "common_parts_is_shadow_dst",         "common_parts_is_shadow_only",
      "common_parts_draw_by_reflect_cam",   "common_parts_draw_only_reflect_cam",
      "common_parts_is_use_depth_bias_float", "common_parts_disable_point_light_effect"};
  for (int i = 0; i < 18; ++i) {
    // kNames follows the field order of MapPartCommon: entry 0 is the entity id, 1 to 10 are
    // ids[0] to ids[9], and 11 to 17 are switches[0] to switches[6]. A field added there needs its
    // name in the same place and these bounds moved.
    const int v = i == 0 ? c.eventEntityId : i <= 10 ? c.ids[i - 1] : c.switches[i - 11];
    std::snprintf(line, sizeof(line), "%s, \"%d\"\n", kNames[i], v);
    out += line;
  }
  return out;
}

std::string WorldMapManImp::ExportPath(const std::string& fileName) {
  std::string kept;
  for (char ch : fileName) {
    // Non-ASCII bytes (the marks of the tool's names) can form no separator.
    const unsigned char u = static_cast<unsigned char>(ch);
    // For example, "../a b" keeps "ab" and gives cap_mapstudio:/ab.txt.
    if (std::isalnum(u) || ch == '_' || u >= 0x80) kept += ch;
  }
  if (kept.empty()) return std::string();
  return "cap_mapstudio:/" + kept + ".txt";
}

namespace {

// Stricter than ExportPath: in the default C locale non-ASCII bytes are dropped too, so the marks
// that ExportFileName sets around the names cannot come from a name. Null counts as empty.
std::string KeepNameChars(const char* name) {
  std::string out;
  for (const char* p = name ? name : ""; *p; ++p) {
    if (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_') out += *p;
  }
  return out;
}

// Two-digit padding makes names with the same beginning sort by time within a century.
std::string DateSuffix(const WorldMapManImp::ExportTime& t) {
  char text[32];
  std::snprintf(text, sizeof(text), "_%02d%02d%02d_%02d%02d%02d", t.year % 100, t.month, t.day, t.hour, t.minute,
                t.second);
  return text;
}

}  // namespace

std::string WorldMapManImp::ExportFileName(const char* mapName, const char* dstName, const char* srcName,
                                           const ExportTime& t) {
  return KeepNameChars(mapName) + "_\u226A" + KeepNameChars(dstName) + "\u226B\u2190\u226A" + KeepNameChars(srcName) +
         "\u226B" + DateSuffix(t);
}

std::string WorldMapManImp::PartExportFileName(const char* mapName, const char* partName, const ExportTime& t) {
  return KeepNameChars(mapName) + "_" + KeepNameChars(partName) + DateSuffix(t);
}

bool WorldMapManImp::WriteExport(tl_int32 blockIndex, tl_int32 srcPart, tl_int32 dstPart, const std::string& fileName) {
  MapIns* src = GetMapIns(blockIndex, srcPart);
  MapIns* dst = GetMapIns(blockIndex, dstPart);
  const std::string path = ExportPath(fileName);
  WorldMapPartBackend* be = g_backend;
  if (!src || !dst || path.empty() || !be) return false;
  // srcPart and dstPart are instance indices within the block, while BuildExportText wants a PARTS
  // row, hence src->partIndex. The target gives only its name; the settings come from the source.
  return be->WriteTextFile(path.c_str(), BuildExportText(*src->layout, src->partIndex, dst->GetName()));
}

}  // namespace NS_ZARN
