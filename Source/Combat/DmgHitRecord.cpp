// The one hit-record operation that needs the world's objects: it lives with the damage
// manager, whose field links reach the objects' parameter rows.
#include "Source/Field/DmgHitRecordMan.h"

#include "Source/Chr/FieldInsBase.h"
#include "Source/Combat/DmgLinks.h"

namespace NS_ZARN {

DmgHitRecordEntry* DmgHitRecord::InsertUnlessStatic(tl_uint32 handle) {
  if (handle < 0x10000000u) return nullptr;
  if (((handle >> 28) & 3) == FieldInsBase::kKindObject) {
    DmgFieldLinks& links = GetDmgFieldLinks();
    FieldInsBase* object = links.FindByHandle(handle);
    if (object && links.ObjHasParamFlag8(object)) return nullptr;
  }
  return Insert(handle);
}

}  // namespace NS_ZARN
