/*
 * Turns each frame's audibility into play, pause, resume and stop requests for the sounds placed
 * in the map blocks. Update walks areas, blocks and instances, and UpdateIns compares what is
 * wanted with kActive, calling Start or Stop only on a change. An instance's flags word carries
 * its enable, mute, active and play-state bits, so scripts and debug items just flip bits that the
 * next Update acts on. The backend is fetched at each use and tested for null. Debug items hold a
 * block and an index rather than an instance pointer.
 */
#include "Source/Field/WorldSoundMan.h"

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Field/ZarnRegion.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"

namespace NS_ZARN {

namespace {
WorldSoundManImp* g_soundMan = nullptr;

void StopAndReset(WorldSoundHandle& sound) {
  if (WorldSoundBackend* s = GetWorldSoundBackend()) s->Stop(sound);
  // The handle is emptied even when there is no backend to stop it, so the caller can store a new
  // cue in it straight away.
  sound.Reset();
}
}  // namespace

const char* GetSoundPlayStateName(tl_uint32 state) {
  static const char* const kNames[] = {"未処理", "プリペア", "プレイ", "ポーズ", "レジューム", "ストップ"};
  // The state field is three bits wide, so 6 and 7 can reach this table of six names; the test
  // keeps them from reading past its end.
  return state < 6 ? kNames[state] : kNames[5];
}

WorldSoundHandle WorldBlockSound::CreateCue(const SoundIns& ins) {
  WorldSoundBackend* s = GetWorldSoundBackend();
  const MsbView* layout = block_ ? block_->GetLayout() : nullptr;
  // An empty handle comes back when the backend, the layout or the event is missing. The point is
  // not required here: GetPoint passes null when the region could not be read.
  if (!s || !layout || !ins.event) return WorldSoundHandle();
  return s->CreateSoundForMapEvent(ins.GetPoint(), ReadMapEventValue(*layout, ins.event, 0),
                                   ReadMapEventValue(*layout, ins.event, 1));
}

void WorldBlockSound::InitIns(SoundIns& ins, const MsbView& layout, MsbEntry event, tl_int32 index) {
  ins.drawGroups = kGroupMaskFull;
  ins.handle = MakeFeatureHandle(GetBlockSlot(), index);
  // 0xBA clears kActive, the three state bits and kDebugMute; 0x45 sets kUnbound, kEnabled and
  // kDebugDisplay. The low byte is therefore 0x45 whatever it held before, and each instance
  // starts out unbound until a part is found below.
  ins.flags = (ins.flags & ~0xBAu) | 0x45u;
  ins.sound.Reset();
  ins.event = MsbEntry();
  ins.hasPoint = false;
  ins.debugItem = nullptr;
  const MapEventCommon common = ReadMapEventCommon(layout, event);
  if (common.partIndex >= 0) {
    ins.drawGroups = GetEventDrawGroups(layout, common, "WorldSoundManImp");
    ins.flags &= ~SoundIns::kUnbound;
  }
  if (common.pointIndex >= 0) {
    // The event and the point must be stored before CreateCue runs, because it reads both from the
    // instance. An event without a point leaves ins.event empty, and Start then refuses the
    // instance if it is bound.
    ins.event = event;
    ins.hasPoint = ReadMapPoint(GetMapPoint(&layout, common.pointIndex), &ins.point);
    if (!ins.hasPoint) {
      TLTrace("WorldSoundManImp: sound event names point %d outside the layout's %d points", common.pointIndex,
              GetMapPointCount(&layout));
    }
    // Only an unbound sound gets its cue at load. A bound one waits for Start, which makes a new
    // cue on each entry.
    if (ins.flags & SoundIns::kUnbound) {
      ins.sound = CreateCue(ins);
      ins.SetState(SoundIns::kPrepared);
    } else {
      ins.sound.Reset();
      ins.SetState(SoundIns::kUntouched);
    }
  }
  MakeDebugItem(ins, index);
}

void WorldBlockSound::DebugItemUpdate(WorldBlockSound* block, const DbgMenuInput& input, tl_int32 index) {
  SoundIns* ins = block->GetIns(index);
  if (!ins) return;
  if (input.flags & 0x1000) ins->flags ^= SoundIns::kDebugDisplay;
  // Muting does not touch the cue here. The next UpdateIns sees the sound as unwanted and pauses
  // or stops it through Stop.
  if (input.flags & 0x100) ins->flags ^= SoundIns::kDebugMute;
}

void WorldBlockSound::DebugItemDraw(WorldBlockSound* block, DbgMenuDraw& draw, tl_int32 index) {
  const SoundIns* ins = block->GetIns(index);
  const MsbView* layout = block->block_ ? block->block_->GetLayout() : nullptr;
  if (!ins || !layout) return;
  // The instance index is also the event's index among the layout's sound events, so the name and
  // values can be looked up again without being kept in the instance.
  const MsbEntry event = layout->GetEventByIndex(kEventKind, index);
  tl_wchar name[128];
  DecodeLayoutName(layout->GetEntryName(event), name);
  tl_wchar state[128];
  DecodeLayoutName(GetSoundPlayStateName(ins->GetState()), state);
  WorldSoundBackend* s = GetWorldSoundBackend();
  // A filled star means the region display is on, a hollow triangle means muted, and A or B tells
  // an unbound sound from a bound one.
  const tl_wchar marks[4] = {static_cast<tl_wchar>(ins->flags & SoundIns::kDebugDisplay ? 0x2605 : 0x2606),
                             static_cast<tl_wchar>(ins->flags & SoundIns::kDebugMute ? 0x25B3 : 0x25B2),
                             static_cast<tl_wchar>(ins->flags & SoundIns::kUnbound ? u'A' : u'B'), 0};
  const tl_wchar both[3] = {marks[0], marks[1], 0};
  const tl_wchar kind[2] = {marks[2], 0};
  draw.PrintLineF(u"%sA%02dB%d(%d)《%s》(%d:%d):表示%d 有効%d 再生%d(%d) <%s%s", both, block->block_->GetAreaNo(),
                  block->block_->GetBlockNo(), index, name, ReadMapEventValue(*layout, event, 0),
                  ReadMapEventValue(*layout, event, 1), static_cast<tl_int32>((ins->flags >> 1) & 1),
                  static_cast<tl_int32>((ins->flags >> 2) & 1), s && s->HasStarted(ins->sound) ? 1 : 0,
                  s && s->IsPlaying(ins->sound) ? 1 : 0, kind, state);
}

void WorldBlockSound::ReleaseIns(SoundIns& ins) {
  // The debug item's callbacks reach this instance by block and index, so it goes before the sound
  // is torn down.
  RemoveDebugItem(ins);
  WorldSoundBackend* s = GetWorldSoundBackend();
  if (s && !s->IsStopped(ins.sound)) StopAndReset(ins.sound);
  ins.sound.Reset();
}

bool WorldBlockSound::Start(SoundIns& ins) {
  WorldSoundBackend* s = GetWorldSoundBackend();
  if (ins.flags & SoundIns::kUnbound) {
    // The first entry sends Play. After a pause the cue counts as started, so a later entry sends
    // Resume and the sound carries on instead of restarting.
    if (s && s->HasStarted(ins.sound)) {
      s->Resume(ins.sound);
      ins.SetState(SoundIns::kResumeSent);
    } else {
      if (s) s->Play(ins.sound);
      ins.SetState(SoundIns::kPlaySent);
    }
    return true;
  }
  // False leaves kActive clear, so UpdateIns asks again every frame while the sound is wanted,
  // without ever creating a cue.
  if (!ins.event || !ins.hasPoint) return false;
  // The previous cue is stopped before its handle is overwritten, since the instance keeps no
  // other reference to it.
  StopAndReset(ins.sound);
  ins.sound = CreateCue(ins);
  ins.SetState(SoundIns::kPrepared);
  if (s) s->Play(ins.sound);
  ins.SetState(SoundIns::kPlaySent);
  return true;
}

bool WorldBlockSound::Stop(SoundIns& ins) {
  WorldSoundBackend* s = GetWorldSoundBackend();
  if (ins.flags & SoundIns::kUnbound) {
    // A cue that has not started cannot be paused yet: tried again next frame.
    if (!s || !s->HasStarted(ins.sound)) return false;
    s->Pause(ins.sound);
    ins.SetState(SoundIns::kPauseSent);
    return true;
  }
  StopAndReset(ins.sound);
  ins.SetState(SoundIns::kStopSent);
  return true;
}

void WorldBlockSound::UpdateIns(SoundIns& ins, tl_uint8 playAllowed) {
  DrawGroupMask both;
  DrawGroupMask::And(&both, dispGroups_, ins.drawGroups);
  // One shared bit between the block's display groups and the instance's own groups is enough; the
  // enable bit, the play permission and the mute can each veto it.
  const bool want = DrawGroupMask::IsNonZero(both) && (ins.flags & SoundIns::kEnabled) && playAllowed != 0 &&
                    !(ins.flags & SoundIns::kDebugMute);
  const bool active = (ins.flags & SoundIns::kActive) != 0;
  if (want == active) return;
  // kActive changes only when the request was accepted. If Stop returns false for a cue that has
  // not started, the bit stays set and the pause is tried again next frame; if the sound is wanted
  // again by then, nothing needs to be sent.
  if (want ? Start(ins) : Stop(ins)) {
    ins.flags = want ? (ins.flags | SoundIns::kActive) : (ins.flags & ~SoundIns::kActive);
  }
}

WorldSoundManImp::WorldSoundManImp(WorldInfo* world) : WorldInsFeatureMan(world) {
  // The blocks get the address of debugNode_, not its value, so they see the page once
  // BuildDebugPage makes it and see null after RemoveDebugPage.
  for (WorldBlockSound& b : blocks_) b.SetDebugParent(&debugNode_);
  if (!IsGameSoundOff()) {
    if (WorldSoundBackend* s = GetWorldSoundBackend()) {
      s->SetEmitterOctreeFlag(0);
      s->SetEmitterOctreeFlag(0);
    }
  }
}

WorldSoundManImp::~WorldSoundManImp() {
  if (!IsGameSoundOff()) {
    if (WorldSoundBackend* s = GetWorldSoundBackend()) s->SetEmitterOctreeFlag(0);
  }
  // The instances' debug items sit under debugNode_, so the blocks are released before the node is
  // deleted.
  ReleaseAllBlocks();
  RemoveDebugPage();
}

bool WorldSoundManImp::Create(WorldInfo* world) { return CreateFeatureSingleton(g_soundMan, world); }
void WorldSoundManImp::Destroy() { DestroyFeatureSingleton(g_soundMan); }
WorldSoundManImp* WorldSoundManImp::GetInstance() { return g_soundMan; }

void WorldSoundManImp::Update() {
  // Both counters are rebuilt on each Update. readyNum_ is taken after UpdateIns, so it includes
  // sounds that became active in this frame.
  maxNum_ = readyNum_ = 0;
  for (tl_int32 a = 0; a < areaCount_; ++a) {
    for (tl_int32 b = 0; b < areas_[a].GetBlockCount(); ++b) {
      WorldBlockSound* block = areas_[a].GetBlockPart(b);
      maxNum_ += block->GetInsCount();
      for (tl_int32 i = 0; i < block->GetInsCount(); ++i) {
        SoundIns& ins = *block->GetIns(i);
        block->UpdateIns(ins, playAllowed_);
        if (ins.flags & SoundIns::kActive) ++readyNum_;
      }
    }
  }
  if (debugDraw_) DrawDebugRegions();
}

void WorldSoundManImp::DrawDebugRegions() {
  EzDraw* ez = GetWorldDebugEzDraw();
  if (!ez) return;
  SetFeatureDebugDrawState(ez);
  for (tl_int32 a = 0; a < areaCount_; ++a) {
    for (tl_int32 b = 0; b < areas_[a].GetBlockCount(); ++b) {
      WorldBlockSound* block = areas_[a].GetBlockPart(b);
      const MsbView* layout = block->GetBlockInfo() ? block->GetBlockInfo()->GetLayout() : nullptr;
      for (tl_int32 i = 0; i < block->GetInsCount(); ++i) {
        const SoundIns& ins = *block->GetIns(i);
        DrawGroupMask both;
        DrawGroupMask::And(&both, block->DispGroups(), ins.drawGroups);
        if (!DrawGroupMask::IsNonZero(both) || (ins.flags & SoundIns::kDebugDisplay) == 0) continue;
        // Instance i matches event i of this kind, so the region is read from the layout by index.
        DrawEventRegion(layout, WorldBlockSound::kEventKind, i, ez);
      }
    }
  }
}

bool WorldSoundManImp::EnableByHandle(tl_int32 handle) {
  SoundIns* ins = GetInsByHandle(handle);
  if (!ins) return false;
  // Only the bit changes here; the sound starts in a later Update, and only if the other
  // conditions hold too.
  ins->flags |= SoundIns::kEnabled;
  return true;
}

bool WorldSoundManImp::DisableByHandle(tl_int32 handle) {
  SoundIns* ins = GetInsByHandle(handle);
  if (!ins) return false;
  ins->flags &= ~SoundIns::kEnabled;
  return true;
}

void WorldSoundManImp::BuildDebugPage(DbgMenuItemNode* parent) {
  // A second call while the page exists does nothing, which keeps the page from being added twice.
  if (debugNode_ || !parent) return;
  debugNode_ = DbgMenuAddOwned(parent, new DbgMenuStaticLabelNode(u"WORLD SOUND MAN"));
  if (!debugNode_) return;
  DbgMenuAddOwned(debugNode_, new DbgMenuEzCbItem<WorldSoundManImp>(this, nullptr, &WorldSoundManImp::DebugCountsDraw, 0));
  DbgMenuAddOwned(debugNode_, NewDbgMenuTweaker_Bool<3>(u"【%s】<デバッグ表示するか", &debugDraw_, 1));
}

void WorldSoundManImp::DebugCountsDraw(WorldSoundManImp* man, DbgMenuDraw& draw, tl_int32) {
  draw.PrintLineF(u"%04d/%04d<ReadyNum/MaxNum", man->readyNum_, man->maxNum_);
}

void WorldSoundManImp::RemoveDebugPage() {
  if (!debugNode_) return;
  DbgMenuItem* node = debugNode_;
  // The member is cleared first, so a block looking through its parent pointer during the deletion
  // finds no page.
  debugNode_ = nullptr;
  DbgMenuDeleteEntry(node);
}

void WorldBlockSound::MakeDebugItem(SoundIns& ins, tl_int32 index) {
  // The parent is read when the instance is made: one made before the page exists gets no item,
  // and building the page later does not add it.
  if (DbgMenuItemNode* parent = debugParent_ ? *debugParent_ : nullptr) {
    ins.debugItem = DbgMenuAddOwned(parent, new DbgMenuEzCbItem<WorldBlockSound>(this, &WorldBlockSound::DebugItemUpdate,
                                                                         &WorldBlockSound::DebugItemDraw, index));
  }
}

void WorldBlockSound::RemoveDebugItem(SoundIns& ins) {
  if (!ins.debugItem) return;
  DbgMenuItem* item = ins.debugItem;
  ins.debugItem = nullptr;
  DbgMenuDeleteEntry(item);
}

}  // namespace NS_ZARN
