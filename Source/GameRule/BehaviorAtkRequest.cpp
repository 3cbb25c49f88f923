/*
 * The struct has no member initialisers, so a request holds indeterminate values until Init runs,
 * and a reused one keeps its old ones.
 */
#include "Source/GameRule/BehaviorAtkRequest.h"

namespace NS_ZARN {

void BehaviorAtkRequest::Init() {
  owner = nullptr;
  attackId = -1;
  attackKind = 0;
  flagByte = 0;
  rowByte = 0;
  requestFlags = 1;
  for (tl_float32& f : offsets) f = 0.0f;
  for (tl_float32& f : scales) f = 1.0f;
  for (tl_int32& id : ids) id = -1;
  switches[0] = switches[1] = 0;
  rates[0] = rates[1] = 1.0f;
  lastByte = 0;
}

}  // namespace NS_ZARN
