// The loaded navigation of the world as the navigation objects see it: the block records by
// index and the block at a position. The world navigation mesh manager installs itself;
// without one only the objects' own blocks are known.
#pragma once

#include "Math/MathTypes.h"
#include "Source/Navi/NaviBlockRecord.h"

namespace NS_ZARN {

class NaviWorld {
 public:
  virtual ~NaviWorld() {}
  virtual tl_int32 GetBlockCount() const = 0;
  virtual NaviBlockRecord* GetBlock(tl_int32 index) const = 0;
  // The block at a position, -1 for none.
  virtual tl_int32 FindBlockAt(const Vec4& p) const = 0;
  // Whether the first block of the world has no gates.
  virtual bool FirstBlockHasNoGates() const = 0;
};

void SetNaviWorld(NaviWorld* world);
NaviWorld* GetNaviWorld();
// The world's block of that index, or null.
NaviBlockRecord* NaviFindBlock(tl_int32 blockIndex);

}  // namespace NS_ZARN
