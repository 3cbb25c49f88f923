/*
 * Holds the current world links and the byte helpers and range checks for network records. The
 * link pointer starts at the base object and is never null, so callers get a reference without
 * testing; installed links are not owned and must outlive their use.
 */
#include "Source/Net/NetWorldLinks.h"

#include <cstring>

namespace NS_ZARN {

namespace {
NetWorldLinks g_base;
NetWorldLinks* g_links = &g_base;
}  // namespace

NetWorldLinks& GetNetWorldLinks() { return *g_links; }
void SetNetWorldLinks(NetWorldLinks* links) { g_links = links ? links : &g_base; }

// Shifting byte by byte gives the same layout on any host byte order and needs no alignment of p.
void NetPutU32(tl_uint8* p, tl_uint32 v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<tl_uint8>(v >> (8 * i));
}

tl_uint32 NetGetU32(const tl_uint8* p) {
  return static_cast<tl_uint32>(p[0]) | static_cast<tl_uint32>(p[1]) << 8 | static_cast<tl_uint32>(p[2]) << 16 |
         static_cast<tl_uint32>(p[3]) << 24;
}

void NetPutF32(tl_uint8* p, tl_float32 v) {
  tl_uint32 bits;
  std::memcpy(&bits, &v, 4);
  NetPutU32(p, bits);
}

tl_float32 NetGetF32(const tl_uint8* p) {
  const tl_uint32 bits = NetGetU32(p);
  tl_float32 v;
  std::memcpy(&v, &bits, 4);
  return v;
}

void NetPutI16(tl_uint8* p, tl_int16 v) {
  const tl_uint16 u = static_cast<tl_uint16>(v);
  p[0] = static_cast<tl_uint8>(u);
  p[1] = static_cast<tl_uint8>(u >> 8);
}

tl_int16 NetGetI16(const tl_uint8* p) {
  return static_cast<tl_int16>(static_cast<tl_uint16>(p[0] | (static_cast<tl_uint16>(p[1]) << 8)));
}

bool NetPositionInRange(const tl_float32 position[3]) {
  for (int i = 0; i < 3; ++i) {
    // The negated test also refuses NaN, for which both comparisons are false.
    if (!(position[i] >= -5000.0f && position[i] <= 5000.0f)) return false;
  }
  return true;
}

bool NetAngleInRange(tl_float32 angle) { return angle >= -6.2831855f && angle <= 6.2831855f; }

tl_float32 NetDistanceSquared(const tl_float32 a[3], const tl_float32 b[3]) {
  const tl_float32 dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return dx * dx + dy * dy + dz * dz;
}

}  // namespace NS_ZARN
