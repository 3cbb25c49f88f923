// The manipulator of a replay ghost: it plays back the frames a player's pad manipulator
// recorded every ten frames ("replay:/recordNN.rcd"), gliding the ghost from frame to
// frame, replaying the recorded event animations and action-machine states, and fading
// the ghost in over its first second and out over its last. Like the network forms it
// raises no requests and is network-driven.
//
// A record file is: frame count (u32), a zero word, the arm style (u32), then 16 bytes
// per frame (the packed position and heading, word A, word B), little-endian; anything
// after the frames (the player summary) is not read here.
#pragma once

#include <vector>

#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/ChrRules.h"

namespace NS_ZARN {

struct ReplayFrame {
  ReplayPosition position;
  tl_uint32 wordA = 0;  // bit 31: an event-animation word; else the active machine's state
  tl_uint32 wordB = 0;  // the passive machine's state
};

// The frames being played.
struct ReplayRecord {
  std::vector<ReplayFrame> frames;
  tl_int32 GetFrameCount() const { return static_cast<tl_int32>(frames.size()); }
  // Reads a record file's bytes; false (and no frames) when the header is missing or the
  // frame count does not fit in the bytes given.
  bool Parse(const tl_uint8* bytes, tl_size size);
  // The samples of a loaded replay, in order.
  void Assign(const ReplayData& data);
};

// The ghost's side of playback.
class ReplayManipulatorLinks {
 public:
  virtual ~ReplayManipulatorLinks() {}
  // The whole file; false when it cannot be read.
  virtual bool ReadRecordFile(const char* name, std::vector<tl_uint8>* out);
  // The ghost plays a recorded throw or event animation as its own event animation; an
  // id its animation controller does not know is ignored.
  virtual void PlayEventAnimation(ChrIns& chr, tl_int32 animId);
};
ReplayManipulatorLinks& GetReplayManipulatorLinks();
void SetReplayManipulatorLinks(ReplayManipulatorLinks* links);  // null restores the base

class ReplayManipulator : public ChrManipulator {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ReplayManipulator() {}
  ~ReplayManipulator() override;
  void Update(tl_float32 dt, ChrCtrl* ctrl) override;
  tl_int32 GetKind() const override { return kKindReplay; }
  bool IsNetworkDriven() const override { return true; }
  bool TakePositionReceived() override;
  bool TakeStateReceived() override;
  bool TakeAllReceived() override;
  void SetPositionCorrection(const Vec4& v) override;

  // Takes the frames (owned); the duration follows their count.
  void SetReplayData(ReplayRecord* data);
  // A fresh empty record, filled from "replay:/record%02d.rcd" when `recordNumber` is 0
  // or more; a file that cannot be read or is damaged leaves it empty (a trace says so).
  void LoadRecord();
  void LoadRecordNumber(tl_int32 number);

  Vec4 replayTargetPosition = {0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 replayTargetAngles = {0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 positionStep = {0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 angleStep = {0.0f, 0.0f, 0.0f, 0.0f};
  ReplayRecord* replayData = nullptr;
  tl_int32 frameCountdown = 0;
  tl_int32 frameIndex = 0;
  tl_int32 recordNumber = -1;
  bool finished = false;
  tl_float32 elapsed = 0.0f;
  tl_float32 duration = 0.0f;
  bool positionReceived = false;
  bool stateReceived = false;
  tl_int32 lastEventAnimWord = -1;

 private:
  void ApplyNextFrame(ChrCtrl* ctrl);
};

}  // namespace NS_ZARN
