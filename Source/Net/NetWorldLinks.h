// What the online databases' world instances ask of the game around them: the local
// player's position and the effects they play at their places. The base answers as the
// game does while those services are absent (no local player, no effect made). The
// program installs its own; tests install stand-ins.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class NetWorldLinks {
 public:
  virtual ~NetWorldLinks() {}
  // False when the world has no local player.
  virtual bool GetLocalPlayerPosition(tl_float32 out[3]) {
    (void)out;
    return false;
  }
  // An effect at the place, turned about the vertical axis by the angle; 0 when none
  // was made.
  virtual tl_uint32 PlayEffect(tl_int32 effectId, const tl_float32 position[3], tl_float32 angle) {
    (void)effectId, (void)position, (void)angle;
    return 0;
  }
  virtual void StopEffect(tl_uint32 handle) { (void)handle; }
};

NetWorldLinks& GetNetWorldLinks();
// Installs the links (null: the base).
void SetNetWorldLinks(NetWorldLinks* links);

// Little-endian fields of the databases' packets and records.
void NetPutU32(tl_uint8* p, tl_uint32 v);
tl_uint32 NetGetU32(const tl_uint8* p);
void NetPutF32(tl_uint8* p, tl_float32 v);
tl_float32 NetGetF32(const tl_uint8* p);
void NetPutI16(tl_uint8* p, tl_int16 v);
tl_int16 NetGetI16(const tl_uint8* p);

// The received-record checks every database shares: each coordinate within -5000..5000,
// the angle within a turn either way (false for NaN).
bool NetPositionInRange(const tl_float32 position[3]);
bool NetAngleInRange(tl_float32 angle);

}  // namespace NS_ZARN
