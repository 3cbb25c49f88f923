/*
 * Packs the fields of a collision filter into one word, dropping an oversized field whole so its
 * bits cannot spill into a neighbour.
 */
#include "Source/Model/ModelUtil.h"

namespace NS_ZARN {

tl_uint32 PackCollisionFilterInfo(tl_uint32 layer, tl_uint32 group, tl_uint32 value8, tl_uint32 subPart,
                                  bool ownOwnerOnly) {
  // Layer 5, group 2, value8 1, subPart 3 and true give 0x43000185.
  tl_uint32 word = 0;
  if (layer < 64) word |= layer;
  if (group < 4) word |= group << 6;
  if (value8 <= 255) word |= value8 << 8;
  if (subPart < 64) word |= subPart << 24;
  if (ownOwnerOnly) word |= 0x40000000u;
  return word;
}

}  // namespace NS_ZARN
