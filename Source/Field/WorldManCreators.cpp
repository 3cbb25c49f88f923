/*
 * Makes and tears down the field's world managers, and supplies the draw-group mask and
 * name-lookup helpers. The creators forward to each manager's own Create, so the singletons live
 * in the manager classes, not here. The mask helpers stack: the part readers share one function,
 * and the assigning OR calls the three-operand one.
 */
#include "Source/Field/WorldManCreators.h"

#include "ClassLibrary/Core/Text/TLTextEncoding.h"
#include "Source/Field/WorldMapMan.h"
#include "Source/Field/WorldMapPointLightMan.h"
#include "Source/Field/WorldPointMan.h"
#include "Source/Field/WorldSfxMan.h"
#include "Source/Field/WorldSoundMan.h"

namespace NS_ZARN {

bool CreateWorldPointManImp(WorldInfo* world) { return WorldPointManImp::Create(world); }
bool CreateWorldSfxManImp(WorldInfo* world) { return WorldSfxManImp::Create(world); }
bool CreateWorldSoundManImp(WorldInfo* world) { return WorldSoundManImp::Create(world); }
bool CreateWorldMapPointLightManImp(WorldInfo* world) { return WorldMapPointLightManImp::Create(world); }
WorldMapManImp* CreateWorldMapManImp(WorldInfo* world) {
  // Tested before Create, whose true result does not tell a new manager from an old one.
  if (WorldMapManImp::GetInstance()) return nullptr;
  return WorldMapManImp::Create(world) ? WorldMapManImp::GetInstance() : nullptr;
}

void DestroyWorldFeatureManagers() {
  WorldMapPointLightManImp::Destroy();
  WorldSfxManImp::Destroy();
  WorldSoundManImp::Destroy();
  WorldMapManImp::Destroy();
  WorldPointManImp::Destroy();
}

void GroupMaskOr(DrawGroupMask* out, const DrawGroupMask& a, const DrawGroupMask& b) {
  for (int w = 0; w < 4; ++w) out->words[w] = a.words[w] | b.words[w];
}

DrawGroupMask& GroupMaskOrAssign(DrawGroupMask& a, const DrawGroupMask& b) {
  // The output is also an input here, which works because each word is read before it is written.
  GroupMaskOr(&a, a, b);
  return a;
}

DrawGroupMask* GroupMaskFromPart(DrawGroupMask* out, const MsbView& layout, tl_int32 partIndex) {
  *out = DrawGroupMask{};
  ReadMapPartDrawGroups(layout, partIndex, out);
  return out;
}

DrawGroupMask* GroupMaskFromHitPart(DrawGroupMask* out, const MsbView& layout, tl_int32 partIndex) {
  return GroupMaskFromPart(out, layout, partIndex);
}

bool HasNamedEntry(const char* name, const ZarnTextMap& table) {
  if (!name) return false;
  tl_size length = 0;
  while (name[length]) ++length;
  TLString wide;
  if (length) {
    // At most one wide character per narrow byte.
    wide.resize(length);
    tl_size consumed = length;
    const tl_size n = TLTextDecode(kTLTextEncodingNative, &wide[0], length, name, &consumed);
    // Multi-byte characters make n smaller than length; a leftover tail would become part of the
    // key and spoil the lookup.
    wide.resize(n);
  }
  return table.find(wide) != table.end();
}

}  // namespace NS_ZARN
