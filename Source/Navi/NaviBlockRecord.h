// What the navigation objects of one map block ask of the block's record: its index, its
// mesh parts and its part-connection graph. The block navigation record implements it.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class NaviMeshParts;
class GateConnection;
class PartsConnection;

class NaviBlockRecord {
 public:
  virtual ~NaviBlockRecord() {}
  virtual tl_int32 GetBlockIndex() const = 0;
  virtual tl_int32 GetMeshPartCount() const = 0;
  virtual NaviMeshParts* GetMeshPart(tl_int32 index) const = 0;
  // Null while the block has none.
  virtual PartsConnection* GetPartsConnection() const = 0;
  virtual GateConnection* GetGateConnection() const { return nullptr; }
};

}  // namespace NS_ZARN
