// The request that the combat code fills from a behaviour row before an attack starts.
// Init gives every field its starting value; the builder then overlays the row's.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

struct BehaviorAtkRequest {
  void* owner;
  tl_int32 attackId;
  tl_int32 attackKind;
  tl_uint8 flagByte;
  tl_int32 rowByte;  // a byte of the behaviour row, stored by the builder
  tl_int32 requestFlags;
  tl_float32 offsets[4];
  tl_float32 scales[8];
  tl_int32 ids[4];
  tl_uint8 switches[2];
  tl_float32 rates[2];
  tl_uint8 lastByte;

  // Owner null, attack id -1, kind 0, request flags 1, the four offsets 0.0, the eight
  // scales 1.0, the four ids -1, the two switches 0, the two rates 1.0, the bytes 0.
  void Init();
};

}  // namespace NS_ZARN
