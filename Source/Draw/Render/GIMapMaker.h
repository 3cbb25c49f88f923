// The environment-map maker's game-thread side, as far as it sends the filter commands:
// its slots, the capture run's counters, the environment maps filed for the area, and the
// 0x807A filter command that the maker's graphics-thread entity runs.
//
// Main thread only.
#pragma once

#include <utility>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

enum : tl_uint32 { kCmdGIMapConvolve = 0x807A };

// The payload of 0x807A, in its order.
struct GIMapConvolveCommand {
  tl_uint32 source = 0;       // the capture cube
  tl_uint32 additive = 0;     // the area's map for the slot key, 0 for none
  tl_uint32 destination = 0;  // the slot's result cube
  tl_int32 edge = 32;
  tl_float32 exponent = 1.0f;
  tl_float32 scale = 2.0f;
  tl_int32 number = -1;  // file number, -1 for a single capture
  tl_int32 slot = 0;     // slot index of a run, slot key of a single capture
  tl_int32 runTime[4] = {};
  tl_float32 contrast = 1.0f;
  tl_float32 colourScale[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

// Records one 0x807A packet for `target`.
void WriteGIMapConvolve(TLHG::HGCommandWriter* writer, tl_uint32 target, const GIMapConvolveCommand& command);
// Reads a 0x807A payload; false (with `out` untouched) when it runs past its packet.
bool ReadGIMapConvolve(TLHG::HGCommandReader* reader, GIMapConvolveCommand* out);

class GIMapMakerImp {
 public:
  static constexpr tl_int32 kSlotCount = 5;
  static constexpr tl_int32 kSpecularKeyFlag = 0x10000000;

  struct Slot {
    tl_uint32 cube = 0;
    tl_float32 exponent = 1.0f;
    tl_int32 key = -1;
    tl_int32 reserved = 0;
    tl_float32 colourScale[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  };

  virtual ~GIMapMakerImp() = default;

  // Files an environment map of the area under its key; a key already filed keeps its
  // first entry.
  void AddGIMap(tl_int32 key, tl_uint32 texture);
  // The handle filed for the key, 0 when absent.
  tl_uint32 FindGIMapByKey(tl_int32 key) const;
  // The slot's result cube handle, 0 for a slot outside 0..4 or one not made yet.
  tl_uint32 GetSlotCube(tl_int32 slot) const;

  // After the capture render: during a capture run one filter command per slot, then the
  // run moves on; for a single-capture request one command for `slotIndex` (a slot index
  // outside 0..4 is reset to 0 and sends nothing). The request is cleared either way.
  void SendConvolveCommands(TLHG::HGCommandWriter* writer);

  std::vector<std::pair<tl_int32, tl_uint32>> giMapList;
  tl_int32 slotIndex = 0;
  Slot slots[kSlotCount];
  tl_float32 contrast[kSlotCount] = {1.0f, 1.2f, 1.44f, 1.728f, 2.0736f};
  tl_float32 slotExponent[kSlotCount] = {50.0f, 100.0f, 200.0f, 300.0f, 400.0f};
  tl_uint32 captureCube = 0;
  tl_uint32 makerEntity = 0;
  tl_float32 captureScale = 2.0f;
  tl_int32 captureIndex = -1;
  tl_int32 lastCaptureIndex = -1;
  tl_int32 captureId = -1;
  tl_int32 waitFrames = 0;
  bool captureRequest = false;
  tl_int32 runTime[4] = {};
};

}  // namespace NS_ZARN
