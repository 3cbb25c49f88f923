// Not in a unity build: its small byte and text helpers share names with other field sources'.
// The map object's time-act event receiver.
#include "Source/Field/ObjTaeAnimEvent.h"

#include <new>

#include "Source/Field/ObjAnimNetSync.h"
#include "Source/Field/WorldFeature.h"
#include "Source/Field/WorldObjects.h"

namespace NS_ZARN {

namespace {
// The object's transform keeps its position in the fourth column, one component per row.
Vec4 PositionOf(const Mtx34& m) { return Vec4{m.m[0][3], m.m[1][3], m.m[2][3], 1.0f}; }

// A dummy polygon's world matrix as the object's transform form (axes in the columns,
// the position in the last).
Mtx34 ToMtx34(const Mtx44& m) {
  // The source matrix has its axes in rows and its position in row 3, so the rotation part is
  // transposed and that row becomes the last column.
  Mtx34 out;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out.m[r][c] = m.m[c][r];
    out.m[r][3] = m.m[3][r];
  }
  return out;
}
}  // namespace

char ObjSoundTypeLetter(tl_int32 type) {
  static const char kLetters[] = "acfopsmvxbgy";
  return type >= 0 && type < 12 ? kLetters[type] : '?';
}

// The result is not clamped, so a time outside the event extrapolates. With a = 1, b = 0, start =
// 2 and end = 4, time 3 gives 1 + 0.5 * -1 = 0.5.
tl_float32 ObjFadeOpacity(tl_float32 a, tl_float32 b, tl_float32 start, tl_float32 end, tl_float32 t) {
  // An event without length shows its end opacity.
  if (end == start) return b;
  return a + (t - start) / (end - start) * (b - a);
}

ObjTaeAnimEvent::ObjTaeAnimEvent(ObjIns& owner) : TaeAnimEvent(&owner), owner_(owner) {}

// Effects, sounds and the sync push act only when the cursor is marked as entered, so they do not
// repeat with each delivery. The fade has no such test and sets the opacity every time it arrives.
void ObjTaeAnimEvent::OnEvent(const TaeEventCursor& cursor) {
  if (!cursor.params) return;
  ObjLinks& links = GetObjLinks();
  void* model = owner_.GetInstances().model;
  switch (cursor.type) {
    case kObjTaeEffect: {
      const tl_int32 effect = static_cast<tl_int32>(cursor.GetParamWord(0));
      const tl_int32 dummy = static_cast<tl_int32>(cursor.GetParamWord(1));
      const tl_int32 placement = static_cast<tl_int32>(cursor.GetParamWord(2));
      // Only a negative placement spawns an effect; other values are dropped, as is any effect on
      // an object without a model.
      if (!cursor.entered || placement >= 0 || !model) return;
      Mtx44 at;
      if (!links.GetDmyPolyMatrix(model, dummy, &at)) return;
      links.SpawnEffect(owner_, effect, ToMtx34(at));
      return;
    }
    case kObjTaeSound:
      if (!cursor.entered) return;
      links.PlaySound(PositionOf(owner_.GetPosRot()), static_cast<tl_int32>(cursor.GetParamWord(0)),
                      static_cast<tl_int32>(cursor.GetParamWord(1)));
      return;
    case kObjTaeSoundAtDmyPoly: {
      if (!cursor.entered) return;
      // The object's own position is the fallback: a missing model or dummy polygon moves the
      // sound but does not silence it.
      Vec4 position = PositionOf(owner_.GetPosRot());
      Mtx44 at;
      if (model && links.GetDmyPolyMatrix(model, static_cast<tl_int32>(cursor.GetParamWord(2)), &at)) {
        position = Vec4{at.m[3][0], at.m[3][1], at.m[3][2], 1.0f};
      }
      links.PlaySound(position, static_cast<tl_int32>(cursor.GetParamWord(0)),
                      static_cast<tl_int32>(cursor.GetParamWord(1)));
      return;
    }
    case kObjTaeFade:
      // The end of the time just played is the sample point, so the opacity matches where the
      // track now stands.
      owner_.SetFade(ObjFadeOpacity(cursor.GetParamFloat(0), cursor.GetParamFloat(1), cursor.GetStart(),
                                    cursor.GetEnd(), cursor.to));
      return;
    case kObjTaeSyncPush:
      if (cursor.entered && owner_.GetAnimSync()) owner_.GetAnimSync()->Push();
      return;
    default:
      return;
  }
}

ObjTaeAnimEvent* CreateObjTaeAnimEvent(ObjIns& owner) {
  // The memory comes from the feature allocator, so the receiver must be ended through
  // DestroyObjTaeAnimEvent, which runs the destructor by hand before freeing; a plain delete would
  // not match.
  void* block = WorldFeatureAlloc(sizeof(ObjTaeAnimEvent), alignof(ObjTaeAnimEvent));
  return block ? new (block) ObjTaeAnimEvent(owner) : nullptr;
}

void DestroyObjTaeAnimEvent(ObjTaeAnimEvent* receiver) {
  if (!receiver) return;
  receiver->~ObjTaeAnimEvent();
  WorldFeatureFree(receiver);
}

}  // namespace NS_ZARN
