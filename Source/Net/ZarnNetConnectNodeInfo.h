// What two connected peers tell each other about themselves: the online id, where the
// player is (map, position, facing), a few character values and the connection's
// round-trip and loss figures, with the 20-byte packed form the connect database sends.
// Beside it the traffic meter that counts bytes and packets per frame, per second and per
// ten seconds for the peer links and their totals.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

struct ZarnNetConnectNodeInfo {
  static constexpr tl_uint32 kPackedSize = 20;
  // Positions beyond this many units are out of range.
  static constexpr tl_float32 kPositionLimit = 5000.0f;
  static constexpr tl_float32 kAngleLimit = 6.2831855f;

  tl_uint8 onlineId[16] = {};
  tl_int32 mapId = -1;
  tl_float32 position[3] = {0.0f, 0.0f, 0.0f};
  tl_float32 angle = 0.0f;
  tl_uint8 chrType = 255;
  tl_uint8 vow = 255;
  tl_int16 level = 0;
  tl_int32 region = -1;
  tl_uint16 rttRecent = 0;
  tl_uint16 rttVarRecent = 0;
  tl_uint16 rttAverage = 0;
  tl_uint16 rttVarAverage = 0;
  tl_float32 resendRate = 0.0f;
  tl_float32 reReceiveRate = 0.0f;
};

// Copies the id (16 bytes; null clears it) and sets every other field to its empty value.
void Initialise(ZarnNetConnectNodeInfo& node, const tl_uint8* onlineId);
// Always succeeds: map, region, position and angle only when the map is packable.
bool Pack(const ZarnNetConnectNodeInfo& node, tl_uint8 out[ZarnNetConnectNodeInfo::kPackedSize]);
// True when a decoded position coordinate lies outside the position limit or the area code
// names no map (11-15); then, and when the angle lies outside the angle limit, the place and
// character fields are emptied.
bool Unpack(const tl_uint8 in[ZarnNetConnectNodeInfo::kPackedSize], ZarnNetConnectNodeInfo& node);
bool IsOutOfRange(const ZarnNetConnectNodeInfo& node);
bool IsCooperativeVow(const ZarnNetConnectNodeInfo& node);

// The quality codes: 6-bit (n 63) or 5-bit (n 31) over a scale.
tl_uint32 PackQuality(tl_float32 value, tl_float32 scale, tl_uint32 n);
tl_float32 UnpackQuality(tl_uint32 code, tl_float32 scale, tl_uint32 n);

class DbgMenuDraw;

// An online id as wide text (the printable low bytes, "---" for none; 17 units).
void NetIdText(const tl_uint8 id[16], tl_wchar out[17]);
// A map id as its four bytes, "m10_00_00_00"; "m--_--_--_--" for -1 (17 units).
void NetMapText(tl_int32 mapId, tl_wchar out[17]);
// The node's debug lines: 0 the place (map, position, facing in degrees), 1 the character
// values, 2 the channel quality (the rates in per cent).
void DrawConnectNodeLine(const ZarnNetConnectNodeInfo& node, DbgMenuDraw& draw, tl_int32 line);
// The node's label: id, map, position and facing in degrees, the numbers whole.
void FormatConnectNodeLabel(const ZarnNetConnectNodeInfo& node, tl_wchar* out, tl_int32 capacity);

struct ZarnNetTrafficTriple {
  tl_uint32 bytes = 0;
  tl_uint32 largest = 0;
  tl_uint32 packets = 0;
  void Add(const ZarnNetTrafficTriple& other);
};

class ZarnNetTrafficMeter {
 public:
  static constexpr tl_int32 kHistory = 10;
  void Reset();
  void AddPacket(tl_uint32 bytes);
  void AddTotals(const ZarnNetTrafficTriple& triple);
  // Once per frame: rolls the frame into the second being filled, closes a second every
  // 31 ticks and a ten-second total every eleventh second.
  void Tick();

  const ZarnNetTrafficTriple& Frame() const { return frame_; }
  const ZarnNetTrafficTriple& Second(tl_int32 i) const { return seconds_[i]; }
  const ZarnNetTrafficTriple& TenSeconds(tl_int32 i) const { return tens_[i]; }

 private:
  tl_int32 frameCounter_ = 0;
  tl_int32 secondCounter_ = 0;
  ZarnNetTrafficTriple frame_;
  ZarnNetTrafficTriple seconds_[kHistory];
  ZarnNetTrafficTriple tens_[kHistory];
};

}  // namespace NS_ZARN
