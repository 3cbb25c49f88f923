// Not in a unity build: its small byte and text helpers share names with other field sources'.
// Breakable-object files and the capture tool: a block's file attaches the recorded
// poses of its objects' pieces; in break-capture mode every object of the player's
// block is broken one after another, watched until its pieces settle, and the poses are
// written as a new file below "cap_breakobj:".
#include <cstdio>
#include <cstring>

#include "Platform/Win32/Win32Time.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/Field/BreakObjFile.h"
#include "Source/Field/WorldFeature.h"
#include "Source/Field/WorldMapPartFileBackend.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/Map/MapName.h"
#include "Source/ResFileKind/FileKindCaps.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace {
constexpr tl_int32 kInFlight = 40;
constexpr tl_int32 kInFlightHeavy = 5;
constexpr tl_float32 kBreakInterval = 0.1f;
constexpr tl_float32 kWatchLimit = 4.0f;
constexpr tl_int32 kWaitFrames = 40;

tl_uint32 ReadU32(const tl_uint8* p) {
  return static_cast<tl_uint32>(p[0]) | (static_cast<tl_uint32>(p[1]) << 8) | (static_cast<tl_uint32>(p[2]) << 16) |
         (static_cast<tl_uint32>(p[3]) << 24);
}
void AppendU32(std::string* out, tl_uint32 v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>(v >> (8 * i)));
}

std::string MapNameText(tl_uint32 mapId) {
  tl_wchar wide[16] = {};
  MapNameFromMapId(mapId, wide);
  std::string out;
  for (const tl_wchar* p = wide; *p; ++p) out += static_cast<char>(*p);
  return out;
}
}  // namespace

// ---- the file

bool ReadBreakObjFile(const tl_uint8* data, tl_uint32 size, tl_int32 objectCount, std::vector<tl_int32>* offsets) {
  if (!data || size < static_cast<tl_uint32>(kBreakObjHeader) || objectCount < 0) return false;
  if (ReadU32(data) != kBreakObjMagic || ReadU32(data + 4) != kBreakObjVersion) return false;
  if (static_cast<tl_int32>(ReadU32(data + 8)) != objectCount) return false;
  // Widened to 64 bits so that adding 7 can't overflow on a large count. Nine objects give (9 + 7)
  // / 8 = 2 mask bytes, so the first record starts at 12 + 2 = 14.
  const tl_uint64 maskBytes = (static_cast<tl_uint64>(objectCount) + 7) / 8;
  if (kBreakObjHeader + maskBytes > size) return false;
  std::vector<tl_int32> found(static_cast<size_t>(objectCount), -1);
  tl_uint64 at = kBreakObjHeader + maskBytes;
  for (tl_int32 i = 0; i < objectCount; ++i) {
    if (!(data[kBreakObjHeader + i / 8] & (1u << (i % 8)))) continue;
    if (at + kPoseRecordHeader > size) return false;
    const tl_uint8* record = data + at;
    const tl_int32 recordSize = PoseRecordSize(record);
    // Two bodies need at least 3 + 8 x 2 = 19 bytes. A larger size is accepted, and the next
    // record is then looked for after the extra bytes.
    if (recordSize < kPoseRecordHeader || recordSize < kPoseRecordHeader + kPoseBodySize * record[2]) return false;
    if (at + static_cast<tl_uint64>(recordSize) > size) return false;
    found[static_cast<size_t>(i)] = static_cast<tl_int32>(at);
    at += static_cast<tl_uint64>(recordSize);
  }
  // Handed over only after every record has passed, so a rejected file leaves the caller's list as
  // it was. With a null `offsets` the call is a plain check.
  if (offsets) offsets->swap(found);
  return true;
}

// Appends to `out` without clearing it. The count must not be negative, since it sizes the mask; a
// `records` list shorter than the count leaves the remaining objects without a pose.
void AppendBreakObjFile(std::string* out, tl_int32 objectCount, const std::vector<const tl_uint8*>& records) {
  AppendU32(out, kBreakObjMagic);
  AppendU32(out, kBreakObjVersion);
  AppendU32(out, static_cast<tl_uint32>(objectCount));
  std::string mask(static_cast<size_t>((objectCount + 7) / 8), '\0');
  for (tl_int32 i = 0; i < objectCount && i < static_cast<tl_int32>(records.size()); ++i) {
    if (records[static_cast<size_t>(i)]) mask[static_cast<size_t>(i / 8)] |= static_cast<char>(1u << (i % 8));
  }
  out->append(mask);
  for (tl_int32 i = 0; i < objectCount && i < static_cast<tl_int32>(records.size()); ++i) {
    const tl_uint8* r = records[static_cast<size_t>(i)];
    if (r) out->append(reinterpret_cast<const char*>(r), static_cast<size_t>(PoseRecordSize(r)));
  }
}

// ---- a block's file

void WorldBlockObj::ApplyRecordedBreaks(void* breakobj) {
  const FileCap* cap = static_cast<const FileCap*>(breakobj);
  const BreakobjFileCap* file = dynamic_cast<const BreakobjFileCap*>(cap);
  if (!file || !file->GetCopy() || file->GetSize() == 0) return;
  ApplyBreakObjFile(static_cast<const tl_uint8*>(file->GetCopy()), file->GetSize());
}

bool WorldBlockObj::ApplyBreakObjFile(const tl_uint8* data, tl_uint32 size) {
  std::vector<tl_int32> offsets;
  // The whole file is checked before an object is touched, so a bad one changes nothing in the
  // block.
  if (!ReadBreakObjFile(data, size, count_, &offsets)) return false;
  ObjLinks& links = GetObjLinks();
  // In capture mode the poses are attached but no object is broken here, because the capture
  // breaks them itself.
  const bool preBreak = links.IsPreBreakRecordedObjects() && !links.IsBreakCaptureMode();
  // Only the pointer is kept, so the caller's buffer must outlive its use through fileData_.
  fileData_ = data;
  for (tl_int32 i = 0; i < count_; ++i) {
    const tl_int32 at = offsets[static_cast<size_t>(i)];
    if (at < 0) continue;
    objects_[i].SetFilePose(data + at, PoseRecordSize(data + at));
    if (preBreak) objects_[i].BreakQuietly(1);
  }
  return true;
}

// ---- capture

bool ObjIns::BreakForCapture() {
  // True only when the break left debris that has to settle. False (hp_ already used up, a break
  // by animation, no debris made) lets StepCapture go on to the next object without the interval.
  if (hp_ <= 0) return false;
  ObjLinks& links = GetObjLinks();
  const tl_int32 a = ChooseBreakAnimation();
  const tl_int32 variant = links.HasCaptureVariant(binder_ ? binder_ : (res_ ? res_->GetBinderContent() : nullptr)) ? 2 : 1;
  byteC_ |= kPhysWanted | kPhysCurrent;
  SetVariant(variant, a);
  byteB_ |= kBroken;
  bool debris = false;
  if (a < 0) {
    MakeDebrisAt(GetPosition());
    debris = behavior_ == kDebris;
  }
  byteB_ &= static_cast<tl_uint8>(~(kBreakable | kContactBreak));
  return debris;
}

// Forces an object that takes too long into the settled state. kFix is set even without a physics
// instance, as StepCapture moves past an object only once it sees that behaviour.
void ObjIns::StopPhysicsForCapture() {
  ObjLinks& links = GetObjLinks();
  behavior_ = kFix;
  if (!inst_.physics) return;
  SavePose();
  links.RemoveFromWorld(inst_.physics);
  ObjInstanceSet physics;
  physics.physics = inst_.physics;
  links.ReleaseInstances(*this, physics);
  inst_.physics = nullptr;
}

// Two cursors walk the objects in order: `next` is the one to break, `watched` the oldest not yet
// settled. A call breaks at most one object and moves `watched` by at most one, so a block takes
// many calls; true means finished.
bool WorldBlockObj::StepCapture(tl_float32 dt) {
  if (capture_.finished) return true;
  ObjLinks& links = GetObjLinks();
  tl_int32 limit = kInFlight;
  const tl_int32 playerMap = links.GetLocalPlayerMapId();
  if (playerMap != -1) {
    // The top byte is the area and the next one the block: 0x0E010000 gives area 14, block 1, and
    // so the limit of 5.
    const tl_uint32 area = static_cast<tl_uint32>(playerMap) >> 24;
    const tl_uint32 block = (static_cast<tl_uint32>(playerMap) >> 16) & 0xFFu;
    if ((area == 14 || area == 18) && block == 1) limit = kInFlightHeavy;
  }
  capture_.breakTimer -= dt;
  // The gap between the cursors is the number in flight. With a limit of 5 and watched = 3,
  // breaking goes on until next = 8, then waits for object 3.
  if (capture_.breakTimer <= 0.0f && capture_.next < limit + capture_.watched) {
    capture_.breakTimer = kBreakInterval;
    // An object that needs no settling clears the timer, so the following call may break another
    // at once.
    if (capture_.next < count_ && !objects_[capture_.next].BreakForCapture()) capture_.breakTimer = 0.0f;
    ++capture_.next;
  }
  // Counts from the last move of `watched`, not from the object's own break, so an object broken
  // earlier still gets the full limit once it is reached.
  capture_.watchTime += dt;
  if (capture_.watched < capture_.next && capture_.watched < count_) {
    ObjIns& watched = objects_[capture_.watched];
    if (watched.GetBehavior() == ObjIns::kFix) {
      watched.SetExcluded(true);
      ++capture_.watched;
      capture_.watchTime = 0.0f;
    } else if (capture_.watchTime > kWatchLimit) {
      watched.StopPhysicsForCapture();
    }
  }
  if (capture_.watched >= count_) {
    if (!capture_.written) {
      capture_.written = 1;
      WriteCaptureFile();
    }
    capture_.finished = 1;
  }
  return capture_.finished != 0;
}

std::string WorldBlockObj::CaptureFileName() const {
  tl_int32 t[6] = {};
  GetObjLinks().GetLocalDateTime(t);
  char text[96];
  std::snprintf(text, sizeof text, "cap_breakobj:/%s_%02d%02d%02d_%02d%02d%02d.breakobj", MapNameText(GetMapId()).c_str(),
                t[0] % 100, t[1], t[2], t[3], t[4], t[5]);
  return text;
}

// Collects pointers to the poses the objects hold; nothing is copied until the append below. An
// object that was not broken stays null and gets no mask bit.
std::string WorldBlockObj::BuildCaptureFile() const {
  std::vector<const tl_uint8*> records(static_cast<size_t>(count_ > 0 ? count_ : 0), nullptr);
  for (tl_int32 i = 0; i < count_; ++i) {
    const ObjIns& obj = objects_[i];
    const tl_uint8* own = obj.GetOwnPose();
    // Only a record whose size field agrees with what the object holds is written.
    if (obj.IsBroken() && own && obj.GetOwnPoseSize() >= kPoseRecordHeader &&
        PoseRecordSize(own) == obj.GetOwnPoseSize()) {
      records[static_cast<size_t>(i)] = own;
    }
  }
  std::string bytes;
  AppendBreakObjFile(&bytes, count_, records);
  return bytes;
}

bool WorldBlockObj::WriteCaptureFile() {
  return GetObjLinks().WriteWholeFile(CaptureFileName().c_str(), BuildCaptureFile());
}

void WorldObjManImp::StepCapture(tl_float32 dt, tl_int32 playerMapId) {
  // Taken as done until a matching block says otherwise, so a map without a block here counts as
  // done. The loops go on after a false answer, so the other matching blocks are stepped too.
  captureDone_ = 1;
  const tl_uint32 mapId = static_cast<tl_uint32>(playerMapId);
  for (tl_int32 a = 0; a < areaCount_; ++a) {
    WorldAreaInfo* info = areas_[a].GetInfo();
    if (!info || static_cast<tl_uint32>(info->GetAreaNo()) != mapId >> 24) continue;
    for (tl_int32 b = 0; b < areas_[a].GetBlockCount(); ++b) {
      WorldBlockObj* block = areas_[a].GetBlock(b);
      if (block->GetMapId() != mapId) continue;
      if (!block->StepCapture(dt)) captureDone_ = 0;
    }
  }
  if (captureDone_) return;
  // From a count of 40 the frame flag is set in 40 calls, then one call passes without it and
  // reloads the count.
  if (captureCountdown_ > 0) {
    --captureCountdown_;
    GetObjLinks().SetGraphicsFrameFlag();
  } else {
    captureCountdown_ = kWaitFrames;
  }
}

// ---- the gates' defaults of these records

bool ObjLinks::IsPreBreakRecordedObjects() {
  // Without a game manager nothing is pre-broken.
  GameMan* game = GameMan::GetInstance();
  return game && game->IsPreBreakRecordedObjects();
}

void ObjLinks::GetLocalDateTime(tl_int32 (&out)[6]) {
  SYSTEMTIME t;
  GetLocalTime(&t);
  out[0] = t.wYear;
  out[1] = t.wMonth;
  out[2] = t.wDay;
  out[3] = t.wHour;
  out[4] = t.wMinute;
  out[5] = t.wSecond;
}

void ObjLinks::SetGraphicsFrameFlag() {
  if (HgManImp* hg = HgManImp::GetInstance()) hg->RequestFrameSkip();
}

bool ObjLinks::WriteWholeFile(const char* path, const std::string& bytes) { return WriteWholeTextFile(path, bytes); }

}  // namespace NS_ZARN
