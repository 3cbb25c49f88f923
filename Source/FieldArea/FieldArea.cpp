// Not in a unity build: its file-local helpers share their names with the links' source.
#include "Source/FieldArea/FieldArea.h"

#include <cmath>

#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Chr/FieldInsBase.h"
#include "Source/FieldArea/FieldAreaLinks.h"
#include "Source/Field/BackRead/WorldBackRead.h"
#include "Source/Field/MapLayoutRecords.h"
#include "Source/Field/WorldHitMan.h"
#include "Source/Field/WorldMapMan.h"
#include "Source/Field/WorldMapPointLightMan.h"
#include "Source/Field/WorldRes.h"
#include "Source/Res/Map/MsbResCap.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

// Turns the collision hit the player stands on into per-block display masks, pushes them to the
// world and its managers, and does the same with the background reader's masks for loading.
// UpdateBlockManagers handles what is shown now, UpdateResources what should be loaded next. The
// two are tied together by the hit pointers, the forced block slots and the settle counters, which
// setters, requests and WarpPlayer fill and the updates use up. Load and CreateManagers build what
// the destructor later takes down. The lookups by point id read the block layouts directly and
// fall back step by step when an id is not found.
TL_REGISTER_RUNTIME_CLASS(FieldInsBase, "FieldInsBase");

namespace {

// Does not own the object. The constructor fills it only when it is empty and only the same
// object's destructor clears it, so a second living field area does not take over when the current
// one goes; it stays null until another is constructed.
FieldArea* g_current = nullptr;
// Kept at file scope because the debug menu items are given the addresses of its members, which
// must outlive any one field area.
FieldAreaDebugSwitches g_switches;

constexpr tl_int32 kWarpPartType = kMapStartPartType;
constexpr tl_int32 kPointEventType = 8;
constexpr tl_float32 kDegToRad = 0.017453292f;
constexpr tl_uint32 kHitQueryFilter = 40;

bool Meets(const DrawGroupMask& a, const DrawGroupMask& b) {
  DrawGroupMask m;
  DrawGroupMask::And(&m, a, b);
  return DrawGroupMask::IsNonZero(m);
}

// Whether the block's map id matches the four signed bytes (negative: any).
bool MatchesPattern(tl_uint32 mapId, const tl_int8 (&bytes)[4]) {
  // Bytes are compared from the top of the id down: {10, 1, -1, -1} matches 0x0A010000, since
  // shifting by 24 gives 10 and by 16 gives 1, and the negative bytes are skipped. A signed byte
  // ends at 127, so an id byte above that can match only through a negative one.
  for (int k = 0; k < 4; ++k) {
    if (bytes[k] >= 0 && static_cast<tl_uint32>(bytes[k]) != ((mapId >> (24 - 8 * k)) & 0xFF)) return false;
  }
  return true;
}

struct BuiltInWarp {
  tl_int32 id;
  tl_float32 x, y, z, yawDegrees;
};
// Fallback placements for FindWarpPoint, used only after no layout supplied the id. The yaw is in
// degrees here and converted on use: 143.25 becomes about 2.50 radians.
const BuiltInWarp kBuiltInWarps[] = {
    {1000980, -119.66f, -74.14f, 14.6f, 4.11f},   {1010984, 90.09f, 14.97f, 107.19f, 143.25f},
    {1100980, -23.96f, 51.77f, 946.32f, 10.43f},  {1310981, 97.99f, -199.87f, 103.03f, 24.25f},
    {1700970, 93.01f, 134.05f, 864.17f, -59.45f}, {1700980, 349.94f, 277.59f, 592.64f, 65.34f},
};

// The position (w = 1) and rotation (w = 0) of a layout part.
void ReadPartPlacement(const MsbView& view, MsbEntry part, Vec4* position, Vec4* rotation) {
  ReadMapPartPlacement(view, part, position, rotation);
}

// The first part of the warp type whose entity id is `id` (-1: a part without one).
MsbEntry FindWarpPart(const MsbView& view, tl_int32 id) { return FindMapStartPart(view, id); }

bool ReadPoint(const MapPointRef& ref, Vec4* position, Vec4* rotation) {
  MapPointParam p;
  // Failure returns before either output is written, so a caller's search can go on to the next
  // record with its values intact. Either output may be null.
  if (!ReadMapPoint(ref, &p)) return false;
  if (position) *position = {p.position[0], p.position[1], p.position[2], 1.0f};
  if (rotation) *rotation = {p.rotation[0], p.rotation[1], p.rotation[2], 0.0f};
  return true;
}

}  // namespace

FieldAreaDebugSwitches& GetFieldAreaDebugSwitches() { return g_switches; }

FieldArea* FieldArea::GetInstance() { return g_current; }

FieldAreaLinks& FieldArea::Links() const { return GetFieldAreaLinks(); }

FieldArea::FieldArea(WorldRes* world, AreaInfo* area, GameRend* renderer, tl_int32 startBlock, ChrCam* camera)
    : world_(world), area_(area), renderer_(renderer), startBlock_(startBlock), camera_(camera) {
  // The lock comes before anything else is made, and the destructor gives it back as its last
  // step, so the world is bound for the whole life of the reader and managers.
  world_->Lock();
  world_->SetFieldArea(true);
  backRead_ = new WorldBackRead(world_, Links().GetNavi());
  if (!g_current) g_current = this;
  RegisterDebugPage();
}

void FieldArea::RegisterDebugPage() {
  GameMan* game = GameMan::GetInstance();
  DbgMenuItemNode* root = game ? game->GetDebugParent(0) : nullptr;
  if (!root) return;
  DbgMenuStaticLabelNode* node = NewDbgMenuStaticLabelNode(u"FIELD AREA");
  if (!node) return;
  // A node the root did not accept has no parent to free it, so it is deleted here. debugRoot_ and
  // debugNode_ are set only after success, which is why the destructor can take non-null values to
  // mean the page is attached.
  if (!root->AddChild(node, true)) {
    DbgMenuDeleteEntry(node);
    return;
  }
  debugRoot_ = root;
  debugNode_ = node;
  auto add = [node](DbgMenuItem* item) {
    if (item && !node->AddChild(item, true)) DbgMenuDeleteEntry(item);
  };
  add(NewDbgMenuTweaker_Bool<3>(u"【%s】<方位計表示テスト", &g_switches.compass, 1));
  add(NewDbgMenuTweaker_Bool<3>(u"【%s】<高度計表示テスト", &g_switches.altimeter, 1));
  add(NewDbgMenuTweaker_Bool<3>(u"【%s】<主観方位計表示テスト", &g_switches.subjectiveCompass, 1));
  add(NewDbgMenuTweaker<tl_float32>(&g_switches.subjectiveRange, u"【%0.0f】[deg]<主観方位計角度範囲", 10.0f, 300.0f,
                                    1.0f, 0, 1.0f));
  add(NewDbgMenuTweaker_Bool<3>(u"【%s】<血痕位置デバッグ表示", &g_switches.bloodstain, 1));
  add(NewDbgMenuTweaker_Bool<3>(u"【%s】<振動位置デバッグ表示", &g_switches.vibration, 1));
}

// Destructors are noexcept by default, and an exception leaving one would then end the program;
// noexcept(false) lets it travel on to the caller.
FieldArea::~FieldArea() noexcept(false) {
  FieldAreaLinks& links = Links();
  world_->Flush();
  links.OnlineDropField();
  if (debugRoot_ && debugNode_) debugRoot_->RemoveChild(debugNode_);
  debugRoot_ = debugNode_ = nullptr;
  // For the managers named in both lists this is the order of CreateManagers backwards, so a
  // manager goes before those created ahead of it. Keep the two lists in step when adding one.
  static const FieldAreaLinks::Manager kOrder[] = {
      FieldAreaLinks::kTalk,     FieldAreaLinks::kObjAct, FieldAreaLinks::kPointLights, FieldAreaLinks::kSfx,
      FieldAreaLinks::kSound,    FieldAreaLinks::kChr,    FieldAreaLinks::kAi,          FieldAreaLinks::kMapParts,
      FieldAreaLinks::kHits,     FieldAreaLinks::kNavi,   FieldAreaLinks::kPoints};
  for (FieldAreaLinks::Manager m : kOrder) links.DestroyManager(m, *this);
  // Binders are released after the managers are destroyed. A null entry is skipped, so an
  // event-common binder already let go through ReleaseEventCommonBinder is not released twice.
  for (FileCap** cap : {&further_, &eventCommon_, &aiCommon_}) {
    if (*cap) links.ReleaseFile(*world_, *cap);
    *cap = nullptr;
  }
  links.DestroyEventMan();
  world_->ReleaseEventScriptRunner();
  links.ResetEffects();
  links.ReleaseDrawParams(*world_);
  delete backRead_;
  backRead_ = nullptr;
  if (g_current == this) g_current = nullptr;
  world_->SetFieldArea(false);
  world_->Unlock();
}

void FieldArea::ReleaseEventCommonBinder() {
  if (eventCommon_) Links().ReleaseFile(*world_, eventCommon_);
  eventCommon_ = nullptr;
}

void FieldArea::Load(void*) {
  FieldAreaLinks& links = Links();
  links.LoadDrawParams(*world_);
  // The null test keeps a repeated Load from requesting the binder again and losing the capsule
  // already held.
  if (!eventCommon_) eventCommon_ = links.RequestScriptBinder(*world_, u"luascriptpatch:/eventCommon.luabnd");
  const WorldAreaInfo* first = world_->GetAreaInfo(0);
  // A world whose first area is number 99 goes without the common AI binder; SetUpTestAreaAi does
  // its work for exactly that area number. A world with no first area still requests the binder.
  if (!aiCommon_ && !(first && first->GetAreaNo() == 99))
    aiCommon_ = links.RequestScriptBinder(*world_, u"luascript:/aiCommon.luabnd");
  links.CreateEventMan(!WorldRes::AreEventsSuppressed());
  if (!world_->HasEventScriptRunner()) world_->CreateEventScriptRunner();
}

void FieldArea::CreateManagers() {
  FieldAreaLinks& links = Links();
  // The hooks go in before the first manager is created, so they are present during every creation
  // below.
  links.InstallWorldHooks(*world_);
  static const FieldAreaLinks::Manager kOrder[] = {
      FieldAreaLinks::kPoints,     FieldAreaLinks::kNavi,  FieldAreaLinks::kHits,   FieldAreaLinks::kMapParts,
      FieldAreaLinks::kObjects,    FieldAreaLinks::kAi,    FieldAreaLinks::kChrPlayers, FieldAreaLinks::kSound,
      FieldAreaLinks::kSfx,        FieldAreaLinks::kPointLights, FieldAreaLinks::kObjAct, FieldAreaLinks::kTalk,
      FieldAreaLinks::kOnline};
  for (FieldAreaLinks::Manager m : kOrder) links.CreateManager(m, *this);
}

// ---- masks

void FieldArea::AddHitGroups(HitIns* hit, DrawGroupMask* masks) const {
  // ORs into the caller's masks and clears nothing, so several hits can be gathered into one
  // array, as UpdateResources does. The array needs an entry for each block of the world. A null
  // hit or one that is not a display source adds nothing.
  if (!hit || !hit->IsDispSource()) return;
  const tl_int32 block = hit->GetInfo().GetBlockSlot();
  if (block >= 0 && block < world_->GetBlockCount()) GroupMaskOr(masks[block], hit->GetInfo().GetDispGroups());
  // One connection can reach several blocks: with bytes {10, -1, -1, -1} every block whose id
  // starts with 0x0A receives the connection's groups, possibly the hit's own block too.
  for (const ConnectHitRecord* c : hit->GetInfo().GetConnects()) {
    for (tl_int32 b = 0; b < world_->GetBlockCount(); ++b) {
      if (MatchesPattern(world_->GetBlockInfo(b)->GetMapId(), c->mapIdBytes)) GroupMaskOr(masks[b], c->dispGroups);
    }
  }
}

void FieldArea::ApplyCurrentHitGroups(HitIns* hit) {
  DrawGroupMask m[kWorldMaxBlocks];
  // Unlike AddHitGroups this starts from empty masks and does not ask whether the hit is a display
  // source. A null hit therefore applies an empty mask to every block, rather than leaving the
  // last masks standing.
  for (DrawGroupMask& x : m) x = kGroupMaskEmpty;
  if (hit) {
    const tl_int32 block = hit->GetInfo().GetBlockSlot();
    if (block >= 0 && block < world_->GetBlockCount()) GroupMaskOr(m[block], hit->GetInfo().GetDispGroups());
    for (const ConnectHitRecord* c : hit->GetInfo().GetConnects()) {
      for (tl_int32 b = 0; b < world_->GetBlockCount(); ++b) {
        if (MatchesPattern(world_->GetBlockInfo(b)->GetMapId(), c->mapIdBytes)) GroupMaskOr(m[b], c->dispGroups);
      }
    }
  }
  ApplyMasks(m);
}

void FieldArea::ApplyMasks(const DrawGroupMask* m) {
  FieldAreaLinks& links = Links();
  world_->CopyDisplayMasks(m);
  static const FieldAreaLinks::MaskPart kParts[] = {
      FieldAreaLinks::kPartHits, FieldAreaLinks::kPartMapParts, FieldAreaLinks::kPartChr,
      FieldAreaLinks::kPartObjects, FieldAreaLinks::kPartSfx, FieldAreaLinks::kPartSound,
      FieldAreaLinks::kPartPointLights};
  // Each block's mask goes to its two scene entities and to every manager that draws or plays
  // something for it. A manager left out of kParts would keep the mask it had before.
  for (tl_int32 b = 0; b < world_->GetBlockCount(); ++b) {
    const WorldBlockInfo* info = world_->GetBlockInfo(b);
    links.SetSceneEntityMask(info->GetSceneEntity(), false, m[b]);
    links.SetSceneEntityMask(info->GetFxSceneEntity(), true, m[b]);
    for (FieldAreaLinks::MaskPart p : kParts) links.SetBlockDisplayMask(p, b, m[b]);
  }
}

// ---- per frame

bool FieldArea::UpdateBlockManagers(tl_float32 dt, bool step) {
  FieldAreaLinks& links = Links();
  restricted_ = step;
  // The one-shot hit wins over the current hit for a single call and is cleared at once, so the
  // next call falls back to currentHit_. With neither set, no masks are applied and those of the
  // previous frame stay in force.
  HitIns* hit = oneShotHit_ ? oneShotHit_ : currentHit_;
  oneShotHit_ = nullptr;
  if (hit) {
    ApplyCurrentHitGroups(hit);
    links.SetRendererDisplayMask(renderer_, hit->GetInfo().GetDispGroups());
    const tl_int32 block = hit->GetInfo().GetBlockSlot();
    WorldMapManImp* maps = WorldMapManImp::GetInstance();
    if (block >= 0 && block < world_->GetBlockCount() && maps && maps->GetBlockPart(block)) {
      tl_float32 colour[4];
      maps->GetBlockColour(block, colour);
      links.SetEffectsEnvColour(colour);
    }
    if (const WorldBlockInfo* info = world_->GetBlockInfo(block)) {
      // The map ids move only when the hit lies in another map, so standing still does not
      // overwrite the previous id with the current one. This happens before world_->Update, which
      // thus runs with the new id in the same frame.
      if (info->GetMapId() != world_->GetCurrentMapId()) {
        world_->SetPreviousMapId(world_->GetCurrentMapId());
        world_->SetCurrentMapId(info->GetMapId());
      }
    }
  }
  world_->Update(dt);
  // Read once after the world update, so that all manager steps of this frame act on the same
  // answer even if one of them changes the state.
  const bool textureRemount = world_->IsTextureRemountPending();
  const bool collisionRemount = world_->IsCollisionRemountPending();
  if (links.IsPreparationDue(FieldAreaLinks::kPrepHits, dt)) links.RunPreparation(FieldAreaLinks::kPrepHits);
  // Both reload steps run every frame; their finish only when both are settled.
  const bool objectsDue = links.IsPreparationDue(FieldAreaLinks::kPrepObjects, dt);
  const bool mapPartsDue = links.IsPreparationDue(FieldAreaLinks::kPrepMapParts, dt);
  if (objectsDue && mapPartsDue) {
    links.RunPreparation(FieldAreaLinks::kPrepObjects);
    links.RunPreparation(FieldAreaLinks::kPrepMapParts);
  }
  if (links.IsPreparationDue(FieldAreaLinks::kPrepChr1, dt)) links.RunPreparation(FieldAreaLinks::kPrepChr1);
  if (links.IsPreparationDue(FieldAreaLinks::kPrepChr2, dt)) links.RunPreparation(FieldAreaLinks::kPrepChr2);
  for (tl_int32 u = 0; u < FieldAreaLinks::kUpdateCount; ++u) {
    const auto step = static_cast<FieldAreaLinks::Update>(u);
    const bool texturePass = step == FieldAreaLinks::kUpdateObjects || step == FieldAreaLinks::kUpdateMapParts ||
                             step == FieldAreaLinks::kUpdateObjects2;
    // While textures are being remounted, the two object steps and the map part step sit the frame
    // out; the regions and hits step does the same for a collision remount. The other steps still
    // run in enum order.
    if (texturePass && textureRemount) continue;
    if (step == FieldAreaLinks::kUpdateRegionsHits && collisionRemount) continue;
    links.UpdateManager(step, *this, dt);
  }
  DrawTestDisplays();
  if (g_switches.bloodstain) DrawBloodstainMarker();
  if (g_switches.vibration) links.DrawVibrationDebug();
  return true;
}

bool FieldArea::UpdateResources(tl_float32 dt) {
  FieldAreaLinks& links = Links();
  // Steps the reader first, because everything below is derived from its two mask arrays: the
  // default masks and the ones for hits.
  backRead_->Step(dt);
  const DrawGroupMask* navi = backRead_->GetDefaultMasks();
  const DrawGroupMask* naviHit = backRead_->GetHitMasks();
  world_->CopyBackReadNaviMasks(navi);
  world_->CopyBackReadNaviMasksForHit(naviHit);

  // Only the current field area sets the world's focus hit, and only once the warp's settle
  // counter has run out. The hit is passed on when its navi groups share a bit with the start
  // block's mask; otherwise the world is told there is none.
  if (g_current == this && settle_[1] == 0) {
    ChrIns* focus = links.GetFocusCharacter();
    const bool meets = focusHit_ && startBlock_ >= 0 && startBlock_ < kWorldMaxBlocks &&
                       Meets(navi[startBlock_], focusHit_->GetInfo().GetNaviGroups());
    if (meets) links.SetWorldFocusHit(focusHit_, !focus || links.IsFocusProxySettled(focus));
    else links.SetWorldFocusHit(nullptr, true);
  }
  for (tl_uint8& s : settle_)
    if (s > 0) --s;

  // s collects the display groups reached from the default masks and h those reached from the hit
  // masks. Both begin empty for all slots, so without a hit manager they stay empty and every
  // block gets empty masks.
  DrawGroupMask s[kWorldMaxBlocks], h[kWorldMaxBlocks];
  for (tl_int32 b = 0; b < kWorldMaxBlocks; ++b) s[b] = h[b] = kGroupMaskEmpty;
  WorldHitManImp* hits = WorldHitManImp::GetInstance();
  bool focusReady = true;
  if (hits) {
    hits->currentBlockSlot = startBlock_;
    for (tl_int32 a = 0; a < world_->GetAreaCount(); ++a) {
      hits->PropagateDispGroups(a, navi, s);
      hits->PropagateDispGroups(a, naviHit, h);
    }
  }
  for (tl_int32 b = 0; b < world_->GetBlockCount(); ++b) {
    if (WorldBlockRes* res = world_->GetBlockRes(b)) {
      res->Mask(WorldBlockRes::kBRDispGroup) = s[b];
      res->Mask(WorldBlockRes::kBRDispGroupHit) = h[b];
    }
    if (hits) {
      if (WorldBlockHit* part = hits->GetBlockPart(b)) {
        part->naviGroups = navi[b];
        part->backGroups = s[b];
        // The collision part takes the union of both sets, while the block resource keeps them
        // apart in two masks.
        GroupMaskOr(part->backGroups, h[b]);
      }
    }
  }
  if (hits) focusReady = hits->UpdateBackreadTargets(focusHit_);
  for (tl_int32 f : forced_)
    if (f >= 0) world_->RequestBlockForce(f);

  bool anyExtra = false;
  for (HitIns* x : extraHits_) anyExtra = anyExtra || x;
  if (anyExtra) {
    // Extra hits replace the propagated groups instead of adding to them: s is emptied and rebuilt
    // from the extra hits and the focus hit. The hit masks in h and the collision parts'
    // backGroups keep the values written above.
    for (DrawGroupMask& x : s) x = kGroupMaskEmpty;
    for (HitIns* x : extraHits_) AddHitGroups(x, s);
    AddHitGroups(focusHit_, s);
  }
  for (tl_int32 b = 0; b < world_->GetBlockCount(); ++b) {
    // Written a second time because s may just have been rebuilt. IsViewReady later reads this
    // mask, so it must hold the final value.
    if (WorldBlockRes* res = world_->GetBlockRes(b)) res->Mask(WorldBlockRes::kBRDispGroup) = s[b];
    for (FieldAreaLinks::MaskPart p : {FieldAreaLinks::kPartMapParts, FieldAreaLinks::kPartChr,
                                       FieldAreaLinks::kPartObjects, FieldAreaLinks::kPartSfx})
      links.SetBlockBackReadMask(p, b, s[b]);
  }

  // The single & is deliberate in effect: all three calls are made every frame, where && would
  // stop at the first false and leave ReportCharactersReady uncalled.
  const bool ready = links.AreMapPartsReady() & links.AreObjectsReady() & links.ReportCharactersReady() & focusReady;
  cutsceneHit_ = nullptr;
  // Extra hits and forced blocks last for one call only. Whoever needs them for longer must ask
  // again each frame.
  for (HitIns*& x : extraHits_) x = nullptr;
  forced_[0] = forced_[1] = -1;
  return ready;
}

// ---- requests

bool FieldArea::ForceBlockThisFrame(tl_int32 block) {
  if (block < 0) return false;
  for (tl_int32& slot : forced_) {
    // Slots fill from the front, so a repeated block finds its own slot before a free one. With 5
    // and 7 held, asking for 7 again answers true and 9 answers false until UpdateResources
    // empties the slots.
    if (slot == -1 || slot == block) {
      slot = block;
      return true;
    }
  }
  return false;
}

bool FieldArea::AddExtraHit(HitIns* hit) {
  if (!hit) return false;
  // The search for a duplicate runs over all slots first, so the same hit never takes two of the
  // eight. False means a null hit or a full list.
  for (HitIns* x : extraHits_)
    if (x == hit) return true;
  for (HitIns*& x : extraHits_) {
    if (!x) {
      x = hit;
      return true;
    }
  }
  return false;
}

bool FieldArea::WaitBlockActive(tl_int32 block, tl_float32 dt) {
  if (!world_->GetBlockRes(block)) return true;
  // The keep request stays in place while the answer is false, so the caller should repeat the
  // call until it is true. Each call also runs the world update itself, which lets loading advance
  // while the normal frame step is not running. A block without a resource counts as done.
  world_->SetBlockKeepRequest(block);
  world_->Update(dt);
  if (!world_->IsBlockActive(block)) return false;
  world_->ClearBlockKeepRequest(block);
  return true;
}

void FieldArea::SetCurrentBlock(tl_uint32 mapId, const Vec4& position) {
  // As the residency expects it: whenever a current map id existed, the previous one
  // ends as -1.
  if (world_->GetCurrentMapId() != kNoMapId) {
    world_->SetPreviousMapId(world_->GetCurrentMapId());
    world_->SetCurrentMapId(kNoMapId);
  }
  if (mapId != world_->GetCurrentMapId()) {
    world_->SetPreviousMapId(world_->GetCurrentMapId());
    world_->SetCurrentMapId(mapId);
  }
  // Moves the background reader to the new position at once instead of leaving it at the old place
  // until its next regular update.
  backRead_->Update(position, true);
}

HitIns* FieldArea::QueryCurrentHit() {
  FieldAreaLinks& links = Links();
  ChrIns* focus = links.GetFocusCharacter();
  if (!focus) return nullptr;
  // A hit already stored on the character ends the query without any physics work. WarpPlayer
  // clears that stored hit so that the old place is not reported after a warp.
  if (HitIns* hit = links.GetChrCurrentHit(focus)) return hit;
  Vec4 from;
  tl_float32 yaw = 0.0f;
  if (!links.GetPlayerPose(focus, &from, &yaw)) return links.GetChrFallbackHit(focus);
  // Lifts the start by half a unit, from y 2.0 to 2.5 for example, so that ground level with the
  // player lies ahead of the downward sweep and not behind its start.
  from.y += 0.5f;
  std::vector<HitIns*> found;
  links.SweepSphere(from, Vec4{0.0f, -1.0f, 0.0f, 0.0f}, 0.5f, kHitQueryFilter, found);
  HitIns* hit = nullptr;
  for (HitIns* x : found) {
    if (x) {
      hit = x;
      break;
    }
  }
  if (!hit) hit = links.GetChrFallbackHit(focus);
  // Stores the result on the character, fallback included, so the next query can return at the
  // first test.
  if (hit) links.SetChrCurrentHit(focus, hit);
  return hit;
}

bool FieldArea::IsHitViewReady(HitIns* hit) {
  FieldAreaLinks& links = Links();
  // Low collision must be built for any hit, high collision only when the hit has more than the
  // low one. A null hit passes this test and leaves the masks empty.
  if (hit && (!hit->GetLow().IsBuilt() || (!hit->IsLowOnly() && !hit->GetHigh().IsBuilt()))) return false;
  DrawGroupMask m[kWorldMaxBlocks];
  for (DrawGroupMask& x : m) x = kGroupMaskEmpty;
  AddHitGroups(hit, m);
  for (tl_int32 b = 0; b < world_->GetBlockCount(); ++b) {
    // Blocks that are not locked are passed over here, so they do not hold the answer back;
    // IsViewReady instead fails on an unlocked block when its mask is not empty.
    if (!world_->GetBlockInfo(b)->IsLocked()) continue;
    if (!links.AreBlockMapPartsLoaded(b, m[b]) || !links.AreBlockObjectsLoaded(b, m[b]) ||
        !links.AreBlockCharactersLoaded(b, m[b]))
      return false;
  }
  return true;
}

bool FieldArea::IsViewReady() {
  FieldAreaLinks& links = Links();
  // UpdateResources empties these slots, so a forced block counts here only if it was requested
  // since that last ran.
  for (tl_int32 f : forced_) {
    if (f < 0) continue;
    const WorldBlockInfo* info = world_->GetBlockInfo(f);
    if (info && !info->IsLocked()) return false;
  }
  for (tl_int32 b = 0; b < world_->GetBlockCount(); ++b) {
    WorldBlockRes* res = world_->GetBlockRes(b);
    if (!res) continue;
    const DrawGroupMask& mask = res->Mask(WorldBlockRes::kBRDispGroup);
    const bool locked = world_->GetBlockInfo(b)->IsLocked();
    if (DrawGroupMask::IsNonZero(mask) && !locked) return false;
    if (!links.AreBlockMapPartsLoaded(b, mask) || !links.AreBlockObjectsLoaded(b, mask)) return false;
  }
  return links.AreCharactersReady();
}

bool FieldArea::GetCameraMatrix(Mtx44* out) { return Links().GetCameraMatrix(renderer_, out); }

Vec4 FieldArea::GetCameraAngles() {
  Mtx44 m;
  if (!GetCameraMatrix(&m)) return Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  // Both angles come from the matrix's third row, in radians. A row of (0, 0, -1) gives zero for
  // both, and (0, 1, 0) gives x = -pi/2. The square root keeps the horizontal length non-negative,
  // so x stays within a quarter turn either way.
  const tl_float32 rx = m.m[2][0], ry = m.m[2][1], rz = m.m[2][2];
  const tl_float32 x = -std::atan2(ry, std::sqrt(rx * rx + rz * rz));
  const tl_float32 y = std::atan2(-rx, -rz);
  return Vec4{x, y, 0.0f, 0.0f};
}

// ---- points and warps

bool FieldArea::FindPointById(tl_int32 entityId, Vec4* position, Vec4* rotation) const {
  // -1 marks a record without an entity id, so searching for it would match an arbitrary one.
  if (entityId == -1) return false;
  for (tl_int32 b = 0; b < world_->GetBlockCount(); ++b) {
    const MsbView* view = world_->GetBlockInfo(b)->GetLayout();
    if (!view) continue;
    const tl_int32 n = view->GetEventCount(kPointEventType);
    for (tl_int32 i = 0; i < n; ++i) {
      const MsbEntry e = view->GetEventByIndex(kPointEventType, i);
      if (!e) continue;
      const MapEventCommon common = ReadMapEventCommon(*view, e);
      if (common.entityId != entityId) continue;
      // A record naming a point outside the layout's points leads nowhere.
      if (ReadPoint(GetMapPoint(view, common.pointIndex), position, rotation)) return true;
    }
  }
  return false;
}

// Matches the entity id held by the point itself, where FindPointById goes through an event record
// that names the point by index.
bool FieldArea::FindLayoutPointById(tl_int32 entityId, Vec4* position, Vec4* rotation) const {
  if (entityId == -1) return false;
  for (tl_int32 b = 0; b < world_->GetBlockCount(); ++b) {
    const MsbView* view = world_->GetBlockInfo(b)->GetLayout();
    const tl_int32 n = GetMapPointCount(view);
    for (tl_int32 i = 0; i < n; ++i) {
      const MapPointRef ref = GetMapPoint(view, i);
      if (GetMapPointEntityId(ref) == entityId && ReadPoint(ref, position, rotation)) return true;
    }
  }
  return false;
}

// The result tells whether a layout supplied the requested point, not whether the outputs were
// written: the built-in table and the first block's start part fill them and still answer false.
// The map id matters only when the point id is -1; with a real id every block is searched in order
// and the first match wins.
bool FieldArea::FindWarpPoint(Vec4* position, Vec4* rotation, tl_int32 pointId, tl_uint32 mapId) const {
  if (pointId == -1 && mapId != kNoMapId) {
    const WorldBlockInfo* info = world_->GetBlockInfo(world_->FindBlockIndexByMapId(mapId));
    const MsbView* view = info ? info->GetLayout() : nullptr;
    if (view) {
      if (const MsbEntry e = FindWarpPart(*view, -1)) {
        ReadPartPlacement(*view, e, position, rotation);
        return true;
      }
    }
  } else {
    for (tl_int32 b = 0; b < world_->GetBlockCount(); ++b) {
      const MsbView* view = world_->GetBlockInfo(b)->GetLayout();
      if (!view) continue;
      if (const MsbEntry e = FindWarpPart(*view, pointId)) {
        ReadPartPlacement(*view, e, position, rotation);
        return true;
      }
    }
  }
  for (const BuiltInWarp& w : kBuiltInWarps) {
    if (w.id != pointId) continue;
    if (position) *position = {w.x, w.y, w.z, 1.0f};
    if (rotation) *rotation = {0.0f, w.yawDegrees * kDegToRad, 0.0f, 0.0f};
    return false;
  }
  const WorldBlockInfo* first = world_->GetBlockInfo(0);
  const MsbView* view = first ? first->GetLayout() : nullptr;
  if (!view) return false;
  MsbEntry e = FindWarpPart(*view, -1);
  // Last resort: any part of the warp type, even one that carries another entity id. If the block
  // has none, the outputs keep what the caller put in them.
  if (!e && view->GetPartCount(kWarpPartType) > 0) e = view->GetPartByIndex(kWarpPartType, 0);
  if (e) ReadPartPlacement(*view, e, position, rotation);
  return false;
}

bool FieldArea::PlaceAtStartPoint(tl_int32 startPoint, tl_uint32 mapId, Vec4* position, Vec4* rotation) const {
  const WorldBlockInfo* info = world_->GetBlockInfo(world_->FindBlockIndexByMapId(mapId));
  const MsbView* view = info ? info->GetLayout() : nullptr;
  if (!view) return false;
  // An empty entry tests false, so a start point of -1 goes straight to the part without an id, as
  // does an id the block does not contain.
  MsbEntry e = startPoint != -1 ? FindWarpPart(*view, startPoint) : MsbEntry();
  if (!e) e = FindWarpPart(*view, -1);
  if (!e) return false;
  ReadPartPlacement(*view, e, position, rotation);
  return true;
}

void FieldArea::WarpPlayer(tl_uint32 mapId, const Vec4& position, const Vec4& rotation) {
  FieldAreaLinks& links = Links();
  ChrIns* player = links.GetPlayer();
  // Without a player nothing is touched, not even the world's target and current map ids.
  if (!player) return;
  const tl_int32 oldBlock = links.GetChrBlock(player);
  const tl_int32 newBlock = world_->FindBlockIndexByMapId(mapId);
  const bool changed = oldBlock != newBlock;
  // The old block is read and reported before the player is moved, while both indices are at hand.
  // A warp within one block skips this and the party collision reset.
  if (changed) links.NotifyBlockChange(player, oldBlock, newBlock);
  world_->SetTargetMapId(mapId);
  links.ResetNaviLocator();
  // Both remembered hits belong to the place being left. Keeping them would let QueryCurrentHit
  // and the focus test in UpdateResources go on working with the old collision.
  links.SetChrCurrentHit(player, nullptr);
  focusHit_ = nullptr;
  links.PlaceForWarp(player, position, rotation);
  SetCurrentBlock(mapId, position);
  // Holds back the focus hit for two UpdateResources calls. The counter is tested before it is
  // lowered: the first call sees 2, the second 1, and the third sees 0 and sets the focus hit
  // again.
  settle_[0] = settle_[1] = kSettleFrames;
  links.RequestCameraReset(camera_);
  if (changed) links.ResetPartyCollision();
  if (mapId != kNoMapId && mapId != links.GetSavedPlayerMapId()) links.StoreLastWarp(position, rotation, mapId);
}

namespace {
MapPointLightIns* FindPointLight(tl_int32 handle) {
  WorldMapPointLightManImp* lights = WorldMapPointLightManImp::GetInstance();
  return lights && handle >= 0 ? lights->GetInsByHandle(handle) : nullptr;
}
}  // namespace

bool FieldArea::ClearPointLightFlag(tl_int32 handle) {
  MapPointLightIns* light = FindPointLight(handle);
  if (!light) return false;
  // Clears one bit and leaves the others: with the value 2, flags of 7 become 5. The answer is
  // true even when the bit was already clear; false means only that no light was found.
  light->flags &= ~static_cast<tl_uint32>(MapPointLightIns::kEnabled);
  return true;
}

bool FieldArea::SetPointLightFlag(tl_int32 handle) {
  MapPointLightIns* light = FindPointLight(handle);
  if (!light) return false;
  light->flags |= MapPointLightIns::kEnabled;
  return true;
}

void FieldArea::SetUpTestAreaAi(void* loadingContext) {
  const WorldAreaInfo* first = world_->GetAreaInfo(0);
  if (!first || first->GetAreaNo() != 99) return;
  const WorldBlockInfo* block = world_->GetBlockInfo(0);
  Links().SetUpTestAreaAi(loadingContext, block ? block->GetMapId() : kNoMapId);
}

void FieldArea::UpdateEventFlags() {
  // The same test decides in Load how the event manager is created, so with events suppressed no
  // flags are stepped.
  if (WorldRes::AreEventsSuppressed()) return;
  Links().UpdateEventFlags();
}

}  // namespace NS_ZARN
