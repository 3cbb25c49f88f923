/*
 * Starts and stops the sound cues of map events as display groups, the enabled flag, the mute flag
 * and the manager's playAllowed_ change. Events that name a part lose kUnbound in InitIns: their
 * cue is made anew at each start and discarded at each stop. Unbound ones with a point get their
 * cue up front and are then paused and resumed. UpdateIns compares the wanted state with kActive
 * and calls Start or Stop on a difference; the enable and disable calls only flip a flag for it to
 * read.
 */
#include "Source/Game/Field/WorldSoundMan.h"

#include "ClassLibrary/Core/System/TLTrace.h"

namespace NS_ZARN {

namespace {
WorldSoundManImp* g_soundMan = nullptr;

void StopAndReset(WorldSoundHandle& sound) {
  if (WorldSoundBackend* s = GetWorldSoundBackend()) s->Stop(sound);
  sound.Reset();
}
}  // namespace

const char* GetSoundPlayStateName(tl_uint32 state) {
  static const char* const kNames[] = {"未処理", "プリペア", "プレイ", "ポーズ", "レジューム", "ストップ"};
  // Any state from 6 up is answered with the last name, so the index stays inside the table.
  return state < 6 ? kNames[state] : kNames[5];
}

WorldSoundHandle WorldBlockSound::CreateCue(const SoundIns& ins) {
  WorldSoundBackend* s = GetWorldSoundBackend();
  const MsbView* layout = block_ ? block_->GetLayout() : nullptr;
  if (!s || !layout || !ins.event) return WorldSoundHandle();
  return s->CreateSoundForMapEvent(ins.GetPoint(), ReadMapEventValue(*layout, ins.event, 0),
                                   ReadMapEventValue(*layout, ins.event, 1));
}

void WorldBlockSound::InitIns(SoundIns& ins, const MsbView& layout, MsbEntry event, tl_int32 index) {
  ins.drawGroups = kGroupMaskFull;
  ins.handle = MakeFeatureHandle(GetBlockSlot(), index);
  // The two masks cover the whole low byte, so it ends as 0x45 whatever it held, and the higher
  // bits survive: 0x1FF becomes 0x145.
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
    ins.event = event;
    // A failed read leaves hasPoint false, and Start then refuses the sound if it is bound to a
    // part.
    ins.hasPoint = ReadMapPoint(GetMapPoint(&layout, common.pointIndex), &ins.point);
    if (!ins.hasPoint) {
      TLTrace("WorldSoundManImp: sound event names point %d outside the layout's %d points", common.pointIndex,
              GetMapPointCount(&layout));
    }
    if (ins.flags & SoundIns::kUnbound) {
      ins.sound = CreateCue(ins);
      ins.SetState(SoundIns::kPrepared);
    } else {
      ins.sound.Reset();
      ins.SetState(SoundIns::kUntouched);
    }
  }
}

void WorldBlockSound::ReleaseIns(SoundIns& ins) {
  WorldSoundBackend* s = GetWorldSoundBackend();
  if (s && !s->IsStopped(ins.sound)) StopAndReset(ins.sound);
  ins.sound.Reset();
}

bool WorldBlockSound::Start(SoundIns& ins) {
  WorldSoundBackend* s = GetWorldSoundBackend();
  if (ins.flags & SoundIns::kUnbound) {
    // A cue that has started before was paused by Stop and is resumed; one that has not is played
    // for the first time.
    if (s && s->HasStarted(ins.sound)) {
      s->Resume(ins.sound);
      ins.SetState(SoundIns::kResumeSent);
    } else {
      if (s) s->Play(ins.sound);
      ins.SetState(SoundIns::kPlaySent);
    }
    return true;
  }
  // Answering false keeps kActive clear, so UpdateIns asks again on each update while the sound is
  // wanted.
  if (!ins.event || !ins.hasPoint) return false;
  // The old cue is stopped before its handle is overwritten, since afterwards nothing here could
  // reach it any more.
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
  const bool want = DrawGroupMask::IsNonZero(both) && (ins.flags & SoundIns::kEnabled) && playAllowed != 0 &&
                    !(ins.flags & SoundIns::kDebugMute);
  const bool active = (ins.flags & SoundIns::kActive) != 0;
  if (want == active) return;
  // kActive follows the request only when it succeeded, which is what makes a refused pause or
  // start come round again next update.
  if (want ? Start(ins) : Stop(ins)) {
    ins.flags = want ? (ins.flags | SoundIns::kActive) : (ins.flags & ~SoundIns::kActive);
  }
}

WorldSoundManImp::WorldSoundManImp(WorldInfo* world) : WorldInsFeatureMan(world) {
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
  ReleaseAllBlocks();
}

bool WorldSoundManImp::Create(WorldInfo* world) { return CreateFeatureSingleton(g_soundMan, world); }
void WorldSoundManImp::Destroy() { DestroyFeatureSingleton(g_soundMan); }
WorldSoundManImp* WorldSoundManImp::GetInstance() { return g_soundMan; }

void WorldSoundManImp::Update() {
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
}

bool WorldSoundManImp::EnableByHandle(tl_int32 handle) {
  SoundIns* ins = GetInsByHandle(handle);
  if (!ins) return false;
  ins->flags |= SoundIns::kEnabled;
  return true;
}

// The sound goes on until the next Update, where UpdateIns sees the cleared flag and pauses or
// stops it.
bool WorldSoundManImp::DisableByHandle(tl_int32 handle) {
  SoundIns* ins = GetInsByHandle(handle);
  if (!ins) return false;
  ins->flags &= ~SoundIns::kEnabled;
  return true;
}

}  // namespace NS_ZARN
