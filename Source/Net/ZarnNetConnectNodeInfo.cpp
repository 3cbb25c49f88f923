/*
 * Turns a node record into five little-endian 32-bit words and back, keeps rolling traffic sums
 * and formats nodes as debug text. Pack and Unpack mirror each other: a field's position, width
 * and offset must agree in both, so change them together. The online id is not in the packed
 * words, and Unpack leaves it as it was. The traffic meter stands apart: packets gather in the
 * current frame until Tick moves them into the history of seconds and tens.
 */
#include "Source/Net/ZarnNetConnectNodeInfo.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuDraw.h"

namespace NS_ZARN {

namespace {

// With 14-bit codes 1 to 16383 centred on 8192, this step reaches 8191 * 0.12 = 982.92 units
// either side of the origin; Pack clamps positions beyond that.
constexpr tl_float32 kPositionStep = 0.12f;
constexpr tl_float32 kAnglePackStep = 0.0498665f;
constexpr tl_float32 kAngleUnpackStep = 0.04986655f;

// int(v) within [lo, hi]; NaN takes lo.
tl_uint32 Code(tl_float32 v, tl_float32 lo, tl_float32 hi) {
  // The clamp comes before the casts so that they stay in range and a code cannot spill into the
  // neighbouring bits of its word.
  if (!(v >= lo)) return static_cast<tl_uint32>(lo);
  if (v > hi) return static_cast<tl_uint32>(hi);
  return static_cast<tl_uint32>(static_cast<tl_int32>(v));
}

void PutWord(tl_uint8* out, tl_uint32 w) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<tl_uint8>(w >> (8 * i));
}

tl_uint32 GetWord(const tl_uint8* in) {
  return static_cast<tl_uint32>(in[0]) | static_cast<tl_uint32>(in[1]) << 8 | static_cast<tl_uint32>(in[2]) << 16 |
         static_cast<tl_uint32>(in[3]) << 24;
}

// Leaves the online id and the quality figures alone. The level becomes -1 here, while a freshly
// initialised node has 0.
void EmptyPlace(ZarnNetConnectNodeInfo& node) {
  node.mapId = -1;
  node.position[0] = node.position[1] = node.position[2] = 0.0f;
  node.angle = 0.0f;
  node.chrType = 255;
  node.vow = 255;
  node.level = -1;
  node.region = -1;
}

tl_uint16 Millis(tl_uint32 code, tl_float32 scale, tl_uint32 n) {
  return static_cast<tl_uint16>(static_cast<tl_int32>(UnpackQuality(code, scale, n) + 0.5f));
}

}  // namespace

void Initialise(ZarnNetConnectNodeInfo& node, const tl_uint8* onlineId) {
  // The id is copied after the reset, so onlineId must not point into this same node: it would be
  // cleared before the copy.
  node = ZarnNetConnectNodeInfo();
  if (onlineId) std::memcpy(node.onlineId, onlineId, sizeof node.onlineId);
}

// Stores the square of the headroom left under the scale, which gives small values the finer
// steps. Zero gives n; the scale or more gives 0. For 100 over 1500 with n 63, f is 0.933 and f *
// f * 63 is 54.9, so the code is 55; UnpackQuality returns about 98.5.
tl_uint32 PackQuality(tl_float32 value, tl_float32 scale, tl_uint32 n) {
  tl_float32 f = 1.0f - value / scale;
  if (!(f >= 0.0f)) f = 0.0f;
  if (f > 1.0f) f = 1.0f;
  const tl_uint32 code = static_cast<tl_uint32>(std::lround(f * f * static_cast<tl_float32>(n)));
  return code > n ? n : code;
}

tl_float32 UnpackQuality(tl_uint32 code, tl_float32 scale, tl_uint32 n) {
  if (code > n) code = n;
  return (1.0f - std::sqrt(static_cast<tl_float32>(code) / static_cast<tl_float32>(n))) * scale;
}

bool Pack(const ZarnNetConnectNodeInfo& node, tl_uint8 out[ZarnNetConnectNodeInfo::kPackedSize]) {
  tl_uint32 w[5] = {0, 0, 0, 0, 0};
  const tl_int32 aa = node.mapId >> 24;
  // Only areas 10 to 19 have a code (1 to 10). Otherwise the place bits stay zero, and Unpack
  // takes area code 0 as no map.
  if (node.mapId != -1 && aa >= 10 && aa <= 19) {
    const tl_int32 bb = (node.mapId >> 16) & 0xFF;
    w[0] |= static_cast<tl_uint32>(aa - 9) & 15;
    w[0] |= (static_cast<tl_uint32>(bb) & 3) << 4;
    if (node.region >= 0) {
      const tl_int32 r = node.region;
      // The region is packed digit by digit. For 101200 the leading 10 becomes (10 + 7) & 15 = 1,
      // followed by 1, 2, 0 and 0; Unpack rebuilds 10000 + 90000 + 1000 + 200. The lower digits
      // have two bits each, which hold 0 to 3.
      w[0] |= (static_cast<tl_uint32>((r / 10000) % 100 + 7) & 15) << 6;
      w[0] |= (static_cast<tl_uint32>((r / 1000) % 10) & 3) << 10;
      w[0] |= (static_cast<tl_uint32>((r / 100) % 10) & 3) << 12;
      w[0] |= (static_cast<tl_uint32>((r / 10) % 10) & 3) << 14;
      w[0] |= (static_cast<tl_uint32>(r % 10) & 3) << 16;
    }
    w[1] |= Code(node.angle / kAnglePackStep + 64.0f, 1.0f, 127.0f) << 1;
    // A coordinate of 12.1 gives 100.8 + 8192, is cut to code 8292 and reads back as 12.0.
    w[1] |= Code(node.position[0] / kPositionStep + 8192.0f, 1.0f, 16383.0f) << 8;
    w[2] |= Code(node.position[1] / kPositionStep + 8192.0f, 1.0f, 16383.0f);
    w[2] |= Code(node.position[2] / kPositionStep + 8192.0f, 1.0f, 16383.0f) << 14;
  }
  // Adding 1 turns the empty value 255 into code 0, since 256 & 15 is 0, and the subtraction in
  // Unpack wraps it back to 255. Values 0 to 14 survive the four bits.
  w[2] |= ((static_cast<tl_uint32>(node.chrType) + 1) & 15) << 28;
  w[3] |= (static_cast<tl_uint32>(node.vow) + 1) & 15;
  w[3] |= (static_cast<tl_uint32>(static_cast<tl_int32>(node.level) + 1) & 1023) << 4;
  w[3] |= PackQuality(node.rttRecent, 1500.0f, 63) << 14;
  w[3] |= PackQuality(node.rttVarRecent, 1500.0f, 63) << 20;
  w[3] |= PackQuality(node.rttAverage, 750.0f, 31) << 26;
  w[4] |= PackQuality(node.rttVarAverage, 750.0f, 31);
  w[4] |= PackQuality(node.resendRate, 0.1f, 31) << 5;
  w[4] |= PackQuality(node.reReceiveRate, 0.1f, 31) << 10;
  for (int i = 0; i < 5; ++i) PutWord(out + 4 * i, w[i]);
  return true;
}

bool Unpack(const tl_uint8 in[ZarnNetConnectNodeInfo::kPackedSize], ZarnNetConnectNodeInfo& node) {
  tl_uint32 w[5];
  for (int i = 0; i < 5; ++i) w[i] = GetWord(in + 4 * i);
  const tl_uint32 area = w[0] & 15;
  // Codes 1-10 are areas 10-19; 11-15 name no map (Pack never writes them).
  const bool noSuchMap = area > 10;
  const bool hasMap = area != 0 && !noSuchMap;
  if (hasMap) {
    node.mapId = static_cast<tl_int32>(((w[0] & 15) + 9) << 24 | ((w[0] >> 4) & 3) << 16);
    node.position[0] = (static_cast<tl_float32>((w[1] >> 8) & 0x3FFF) - 8192.0f) * kPositionStep;
    node.position[1] = (static_cast<tl_float32>(w[2] & 0x3FFF) - 8192.0f) * kPositionStep;
    node.position[2] = (static_cast<tl_float32>((w[2] >> 14) & 0x3FFF) - 8192.0f) * kPositionStep;
    node.angle = (static_cast<tl_float32>((w[1] >> 1) & 0x7F) - 64.0f) * kAngleUnpackStep;
  } else {
    node.mapId = -1;
    node.position[0] = node.position[1] = node.position[2] = 0.0f;
    node.angle = 0.0f;
  }
  node.chrType = static_cast<tl_uint8>((w[2] >> 28) - 1);
  node.vow = static_cast<tl_uint8>((w[3] & 15) - 1);
  node.level = static_cast<tl_int16>(static_cast<tl_int32>((w[3] >> 4) & 1023) - 1);
  if (((w[0] >> 6) & 15) != 0) {
    node.region = static_cast<tl_int32>((w[0] >> 16 & 3) + (w[0] >> 14 & 3) * 10 + (w[0] >> 12 & 3) * 100 +
                                        (w[0] >> 10 & 3) * 1000 + (w[0] >> 6 & 15) * 10000 + 90000);
  } else {
    node.region = -1;
  }
  node.rttRecent = Millis((w[3] >> 14) & 63, 1500.0f, 63);
  node.rttVarRecent = Millis((w[3] >> 20) & 63, 1500.0f, 63);
  node.rttAverage = Millis((w[3] >> 26) & 31, 750.0f, 31);
  node.rttVarAverage = Millis(w[4] & 31, 750.0f, 31);
  node.resendRate = UnpackQuality((w[4] >> 5) & 31, 0.1f, 31);
  node.reReceiveRate = UnpackQuality((w[4] >> 10) & 31, 0.1f, 31);
  bool outside = false;
  for (tl_float32 p : node.position) {
    if (p < -ZarnNetConnectNodeInfo::kPositionLimit || p > ZarnNetConnectNodeInfo::kPositionLimit) outside = true;
  }
  const bool badAngle =
      node.angle < -ZarnNetConnectNodeInfo::kAngleLimit || node.angle > ZarnNetConnectNodeInfo::kAngleLimit;
  // Runs after all fields are decoded, because it also discards the region and character values
  // just read. A record without a map is not a failure and returns false.
  if (outside || badAngle || noSuchMap) EmptyPlace(node);
  return outside || noSuchMap;
}

bool IsOutOfRange(const ZarnNetConnectNodeInfo& node) {
  for (tl_float32 p : node.position) {
    if (!(p >= -ZarnNetConnectNodeInfo::kPositionLimit && p <= ZarnNetConnectNodeInfo::kPositionLimit)) return true;
  }
  return !(node.angle >= -ZarnNetConnectNodeInfo::kAngleLimit && node.angle <= ZarnNetConnectNodeInfo::kAngleLimit);
}

bool IsCooperativeVow(const ZarnNetConnectNodeInfo& node) { return node.vow >= 1 && node.vow <= 3; }

void ZarnNetTrafficTriple::Add(const ZarnNetTrafficTriple& other) {
  bytes += other.bytes;
  packets += other.packets;
  if (other.largest > largest) largest = other.largest;
}

void ZarnNetTrafficMeter::Reset() { *this = ZarnNetTrafficMeter(); }

void ZarnNetTrafficMeter::AddPacket(tl_uint32 bytes) {
  frame_.bytes += bytes;
  if (bytes > frame_.largest) frame_.largest = bytes;
  frame_.packets += 1;
}

void ZarnNetTrafficMeter::AddTotals(const ZarnNetTrafficTriple& triple) { frame_.Add(triple); }

void ZarnNetTrafficMeter::Tick() {
  // The 31st tick closes the second before the pending frame is added, so that frame opens the new
  // second.
  if (++frameCounter_ > 30) {
    frameCounter_ = 0;
    if (++secondCounter_ > 10) {
      secondCounter_ = 0;
      for (tl_int32 i = kHistory - 1; i > 0; --i) tens_[i] = tens_[i - 1];
      tens_[0] = ZarnNetTrafficTriple();
      // Summed before the shift below, while seconds_[0] is still the second just finished; after
      // it, the oldest entry would be lost and an empty one counted.
      for (const ZarnNetTrafficTriple& s : seconds_) tens_[0].Add(s);
    }
    for (tl_int32 i = kHistory - 1; i > 0; --i) seconds_[i] = seconds_[i - 1];
    seconds_[0] = ZarnNetTrafficTriple();
  }
  seconds_[0].Add(frame_);
  // Frame() reads zero right after a tick, so read it before.
  frame_ = ZarnNetTrafficTriple();
}

// ---- debug texts

namespace {

constexpr tl_float32 kNodeDegreesPerRadian = 57.29578f;

// Whole units toward zero, within the int range (NaN gives 0).
tl_int32 NodeWhole(tl_float32 v) {
  if (!(v == v)) return 0;
  // 2147483520 is the largest float below 2^31. Casting a value outside the int range is
  // undefined, so such values are pinned first.
  if (v >= 2147483520.0f) return 2147483647;
  if (v <= -2147483520.0f) return -2147483647;
  return static_cast<tl_int32>(v);
}

}  // namespace

void NetIdText(const tl_uint8 id[16], tl_wchar out[17]) {
  tl_int32 n = 0;
  for (; id && n < 16 && id[n]; ++n) out[n] = id[n] >= 0x20 && id[n] <= 0x7E ? static_cast<tl_wchar>(id[n]) : u'?';
  out[n] = 0;
  if (n == 0) {
    out[0] = out[1] = out[2] = u'-';
    out[3] = 0;
  }
}

void NetMapText(tl_int32 mapId, tl_wchar out[17]) {
  char narrow[24];
  if (mapId == -1) {
    std::snprintf(narrow, sizeof narrow, "m--_--_--_--");
  } else {
    // Unsigned, so that the top byte prints as 0 to 255. The longest result, m255_255_255_255, has
    // exactly 16 characters and fits out with its terminator.
    const tl_uint32 id = static_cast<tl_uint32>(mapId);
    std::snprintf(narrow, sizeof narrow, "m%02u_%02u_%02u_%02u", (id >> 24) & 0xFFu, (id >> 16) & 0xFFu,
                  (id >> 8) & 0xFFu, id & 0xFFu);
  }
  tl_int32 i = 0;
  for (; narrow[i] && i < 16; ++i) out[i] = static_cast<tl_wchar>(narrow[i]);
  out[i] = 0;
}

void DrawConnectNodeLine(const ZarnNetConnectNodeInfo& node, DbgMenuDraw& draw, tl_int32 line) {
  if (line == 0) {
    tl_wchar map[17];
    NetMapText(node.mapId, map);
    draw.PrintLineF(u"%s (%0.2f, %0.2f, %0.2f)(%0.0f)", map, static_cast<double>(node.position[0]),
                    static_cast<double>(node.position[1]), static_cast<double>(node.position[2]),
                    static_cast<double>(node.angle * kNodeDegreesPerRadian));
  } else if (line == 1) {
    draw.PrintLineF(u"キャラタイプ:%d 誓約:%d Lv:%d プレイ領域:%6d", static_cast<tl_int32>(node.chrType),
                    static_cast<tl_int32>(node.vow), static_cast<tl_int32>(node.level), node.region);
  } else {
    draw.PrintLineF(u"QoS総合：SRTT:%04d/%04d[直近/平均] RTTVAR:%04d/%04d[直近/平均] 再送:%0.1f％ 再受%0.1f％",
                    static_cast<tl_int32>(node.rttRecent), static_cast<tl_int32>(node.rttAverage),
                    static_cast<tl_int32>(node.rttVarRecent), static_cast<tl_int32>(node.rttVarAverage),
                    static_cast<double>(node.resendRate * 100.0f), static_cast<double>(node.reReceiveRate * 100.0f));
  }
}

void FormatConnectNodeLabel(const ZarnNetConnectNodeInfo& node, tl_wchar* out, tl_int32 capacity) {
  if (!out || capacity <= 0) return;
  tl_wchar id[17];
  tl_wchar map[17];
  NetIdText(node.onlineId, id);
  NetMapText(node.mapId, map);
  TLFormatW(out, capacity, u"%s@%s(%d,%d,%d)(%d)", static_cast<const tl_wchar*>(id), static_cast<const tl_wchar*>(map),
            NodeWhole(node.position[0]), NodeWhole(node.position[1]), NodeWhole(node.position[2]),
            NodeWhole(node.angle * kNodeDegreesPerRadian));
}

}  // namespace NS_ZARN
