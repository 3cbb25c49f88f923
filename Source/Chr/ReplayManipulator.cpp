/*
 * Turns recorded frames into the movement, turning, animation and state values that drive a ghost
 * on each update. Frames come in through SetReplayData or from a file through LoadRecord, and
 * either way end up in replayData, which the manipulator owns and frees. Update takes one frame
 * per ten unpaused updates through ApplyNextFrame, which sets targets and steps of a tenth; the
 * updates between reuse those steps. positionReceived and stateReceived announce a new frame until
 * a Take method clears them. File reading and animation starts go through a replaceable links
 * object.
 */
#include "Source/Chr/ReplayManipulator.h"

#include <cmath>
#include <cstdio>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ChrActionLinks.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrIns.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(ReplayManipulator, "ReplayManipulator");
TL_RUNTIME_BASE_CLASS(ReplayManipulator, ChrManipulator);

namespace {

constexpr tl_float32 kReplayPi = 3.14159265358979f;
// Compared in SetPositionCorrection with thirty times the length of one step, that is, with a
// speed per second at 30 updates a second.
constexpr tl_float32 kReplayWalkRun = 2.5f;
constexpr tl_size kReplayHeaderSize = 12;
constexpr tl_size kReplayFrameSize = 16;
// 64 MiB; ReadRecordFile gives up on a longer file instead of growing its buffer without end.
constexpr tl_size kReplayMostFileBytes = 64u << 20;

ReplayManipulatorLinks g_replayLinksBase;
ReplayManipulatorLinks* g_replayLinks = nullptr;

tl_uint32 ReplayGetU32(const tl_uint8* p) {
  return static_cast<tl_uint32>(p[0]) | static_cast<tl_uint32>(p[1]) << 8 | static_cast<tl_uint32>(p[2]) << 16 |
         static_cast<tl_uint32>(p[3]) << 24;
}

// Brings an angle difference to within half a turn either way, so the ghost turns the short way
// round: 3.5 becomes about -2.783.
tl_float32 ReplayWrapAngle(tl_float32 x) { return x - 2.0f * kReplayPi * std::round(x / (2.0f * kReplayPi)); }
tl_float32 ReplayLen3(const Vec4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
Vec4 ReplayZero() { return Vec4{0.0f, 0.0f, 0.0f, 0.0f}; }

}  // namespace

bool ReplayRecord::Parse(const tl_uint8* bytes, tl_size size) {
  // Cleared first, so a refused file leaves no frames from an earlier one. The count is then
  // checked by division, which cannot overflow as count times 16 could: 44 bytes leave room for
  // (44 - 12) / 16 = 2 frames.
  frames.clear();
  if (!bytes || size < kReplayHeaderSize) return false;
  const tl_uint32 count = ReplayGetU32(bytes);
  // The count must fit the bytes that follow the header.
  if (count > (size - kReplayHeaderSize) / kReplayFrameSize) return false;
  frames.resize(count);
  const tl_uint8* p = bytes + kReplayHeaderSize;
  for (ReplayFrame& f : frames) {
    f.position.w0 = ReplayGetU32(p);
    f.position.w1 = ReplayGetU32(p + 4);
    f.wordA = ReplayGetU32(p + 8);
    f.wordB = ReplayGetU32(p + 12);
    p += kReplayFrameSize;
  }
  return true;
}

void ReplayRecord::Assign(const ReplayData& data) {
  frames.resize(data.samples.size());
  for (size_t i = 0; i < frames.size(); ++i) {
    frames[i].position = data.samples[i].position;
    frames[i].wordA = data.samples[i].upWord;
    frames[i].wordB = data.samples[i].mvWord;
  }
}

bool ReplayManipulatorLinks::ReadRecordFile(const char* name, std::vector<tl_uint8>* out) {
  tl_wchar path[64];
  tl_size n = 0;
  // Widens byte by byte and keeps at most 63 characters, leaving room for the terminator; a null
  // name gives an empty path.
  for (; name && name[n] && n + 1 < 64; ++n) path[n] = static_cast<tl_wchar>(static_cast<unsigned char>(name[n]));
  path[n] = 0;
  TLIO::TLFileHandle file(path, TLGetDefaultHeap(), 0, false);
  TLIO::TLFileInputStream in(&file, false);
  if (!in.IsOpen()) return false;
  out->clear();
  tl_uint8 chunk[4096];
  for (;;) {
    const tl_int32 got = in.Read(chunk, sizeof chunk);
    if (got <= 0) break;
    out->insert(out->end(), chunk, chunk + got);
    if (out->size() > kReplayMostFileBytes) return false;
  }
  return true;
}

void ReplayManipulatorLinks::PlayEventAnimation(ChrIns& chr, tl_int32 animId) {
  if (GetChrActionLinks().FindAnim(chr, animId)) chr.PlayEventAnimation(animId, 0);
}

ReplayManipulatorLinks& GetReplayManipulatorLinks() { return g_replayLinks ? *g_replayLinks : g_replayLinksBase; }
void SetReplayManipulatorLinks(ReplayManipulatorLinks* links) { g_replayLinks = links; }

ReplayManipulator::~ReplayManipulator() { delete replayData; }

void ReplayManipulator::SetReplayData(ReplayRecord* data) {
  // Handing in the record already held must not free it. Any other record replaces the old one,
  // and null just drops it.
  if (data != replayData) delete replayData;
  replayData = data;
  if (data) {
    // One frame lasts ten updates at 30 a second, so 27 frames give 9 seconds. Update times the
    // fade-out from this.
    duration = static_cast<tl_float32>(data->GetFrameCount()) * 10.0f / 30.0f;
    lastEventAnimWord = -1;
  }
}

void ReplayManipulator::LoadRecord() {
  delete replayData;
  // An empty record is in place before anything can fail, so callers such as LoadRecordNumber can
  // use replayData without a null check. The duration is not touched here; LoadRecordNumber sets
  // it afterwards.
  replayData = new ReplayRecord();
  if (recordNumber < 0) return;
  char name[64];
  std::snprintf(name, sizeof name, "replay:/record%02d.rcd", recordNumber);
  std::vector<tl_uint8> bytes;
  if (!GetReplayManipulatorLinks().ReadRecordFile(name, &bytes)) return;
  if (!replayData->Parse(bytes.data(), bytes.size()))
    TLTrace("ReplayManipulator: %s is damaged (its frame count does not fit its %d bytes); nothing is played", name,
            static_cast<tl_int32>(bytes.size()));
}

void ReplayManipulator::LoadRecordNumber(tl_int32 number) {
  recordNumber = number;
  LoadRecord();
  duration = static_cast<tl_float32>(replayData->GetFrameCount()) * 10.0f / 30.0f;
}

bool ReplayManipulator::TakePositionReceived() {
  const bool r = positionReceived;
  positionReceived = false;
  return r;
}

bool ReplayManipulator::TakeStateReceived() {
  const bool r = stateReceived;
  stateReceived = false;
  return r;
}

bool ReplayManipulator::TakeAllReceived() {
  // Only stateReceived decides the result. When it is false, a pending positionReceived stays set
  // for TakePositionReceived.
  const bool r = stateReceived;
  if (r) positionReceived = stateReceived = false;
  return r;
}

void ReplayManipulator::ApplyNextFrame(ChrCtrl* ctrl) {
  // Past the last frame the targets and steps stay as they are, so Update still brings the ghost
  // to its last recorded point.
  if (frameIndex >= replayData->GetFrameCount()) {
    finished = true;
    return;
  }
  const ReplayFrame& f = replayData->frames[static_cast<tl_size>(frameIndex)];
  tl_float32 p[3];
  ReplayData::UnpackPosition(f.position, p);
  const Vec4 here = ctrl ? ctrl->GetPhysicsPosition() : ReplayZero();
  const Vec4 angles = ctrl ? ctrl->GetAngles() : ReplayZero();
  replayTargetPosition = Vec4{p[0], p[1], p[2], 0.0f};
  // A tenth of the way, because the next frame comes ten updates later: from x 2 to x 3 the step
  // is 0.1.
  positionStep = Vec4{0.1f * (p[0] - here.x), 0.1f * (p[1] - here.y), 0.1f * (p[2] - here.z), 0.0f};
  replayTargetAngles = Vec4{0.0f, ReplayData::UnpackHeading(f.position), 0.0f, 0.0f};
  angleStep = Vec4{0.1f * ReplayWrapAngle(replayTargetAngles.x - angles.x), 0.1f * ReplayWrapAngle(replayTargetAngles.y - angles.y),
                   0.1f * ReplayWrapAngle(replayTargetAngles.z - angles.z), 0.0f};
  // Bit 31 marks an animation word. Bits 28-30 are masked off to get the id but still count in the
  // comparison, so one animation recorded over several frames starts once, while a change in those
  // bits starts it again. The two net state ids keep their last values meanwhile.
  if (f.wordA & 0x80000000u) {
    const tl_int32 word = static_cast<tl_int32>(f.wordA);
    if (word != lastEventAnimWord) {
      if (ctrl && ctrl->chrIns)
        GetReplayManipulatorLinks().PlayEventAnimation(*ctrl->chrIns, static_cast<tl_int32>(f.wordA & 0x0FFFFFFFu));
      lastEventAnimWord = word;
    }
  } else {
    netActiveStateId = static_cast<tl_int32>(f.wordA);
    netPassiveStateId = static_cast<tl_int32>(f.wordB);
    // Forgetting the last animation word lets the same animation start again after a frame of
    // ordinary states.
    lastEventAnimWord = -1;
  }
  positionReceived = stateReceived = true;
}

void ReplayManipulator::Update(tl_float32 dt, ChrCtrl* ctrl) {
  // 1.
  if (!replayData || replayData->GetFrameCount() <= 0) {
    finished = true;
    return;
  }
  // 2. A paused game (dt 0) holds the playback.
  if (dt > 0.0f) frameCountdown -= 1;
  if (frameCountdown < 1) {
    frameCountdown = 10;
    ApplyNextFrame(ctrl);
    frameIndex += 1;
  }
  // 3. Position.
  const Vec4 here = ctrl ? ctrl->GetPhysicsPosition() : ReplayZero();
  const Vec4 delta = Vec4{replayTargetPosition.x - here.x, replayTargetPosition.y - here.y,
                          replayTargetPosition.z - here.z, 0.0f};
  const tl_float32 d = ReplayLen3(delta);
  // Three cases by distance to the target: under 0.001 the ghost stops, over 10 it covers the
  // whole gap in one correction, and otherwise it repeats the step set by ApplyNextFrame. Without
  // the stop, the step would carry it past the target.
  if (d < 0.001f) {
    positionStep = ReplayZero();
    SetPositionCorrection(ReplayZero());
  } else if (d > 10.0f) {
    SetPositionCorrection(delta);
    positionStep = ReplayZero();
  } else {
    SetPositionCorrection(positionStep);
  }
  // 4. Turning.
  const Vec4 angles = ctrl ? ctrl->GetAngles() : ReplayZero();
  const Vec4 turn = Vec4{replayTargetAngles.x - angles.x, replayTargetAngles.y - angles.y,
                         replayTargetAngles.z - angles.z, 0.0f};
  if (ReplayLen3(turn) < 0.001f) angleStep = ReplayZero();
  // lookAngles carries the turn for this update, not a heading; the two values below take the
  // current angles.
  lookAngles = angleStep;
  targetAngles = cameraInput = angles;
  // 5. Fading in over the first second, out over the last.
  ChrIns* chr = ctrl ? ctrl->chrIns : nullptr;
  if (chr) {
    // elapsed grows only at the end of Update, so 0 marks the start of playback.
    if (elapsed == 0.0f) {
      chr->StartFadeIn(0.0f, 1.0f);
    } else {
      const tl_float32 remaining = duration - elapsed;
      // True only on the update where the remaining time crosses one second, so the fade-out
      // starts once. With duration 5, dt 0.033 and elapsed 4.02, 0.98 remains and 0.98 + 0.033 is
      // above 1.
      if (remaining <= 1.0f && remaining + dt > 1.0f) chr->StartFadeOut(false, 1.0f, 1.0f);
    }
  }
  // 6.
  elapsed += dt;
}

void ReplayManipulator::SetPositionCorrection(const Vec4& v) {
  positionCorrection = v;
  // A step of 0.1 is a speed of 3 and gives 1.0; a step of 0.05 is 1.5 and gives 0.5. Height
  // counts towards the speed but not the direction, and a purely vertical step gives a zero
  // direction instead of dividing by zero.
  const tl_float32 magnitude = 30.0f * ReplayLen3(v) >= kReplayWalkRun ? 1.0f : 0.5f;
  const tl_float32 h = std::sqrt(v.x * v.x + v.z * v.z);
  moveDir = worldMoveDir = h > 0.0f ? Vec4{v.x / h * magnitude, 0.0f, v.z / h * magnitude, 0.0f} : ReplayZero();
}

}  // namespace NS_ZARN
