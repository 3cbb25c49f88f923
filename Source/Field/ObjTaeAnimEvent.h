// The time-act event receiver of a map object: while an object's animation plays, the
// events of its track for the time just played arrive here in the object's post-update.
// Objects understand effects and sounds at the object or at a model dummy polygon
// (96, 128, 129), a fade (193) and a request to send the animation-sync state (400);
// every other type is ignored.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Anim/TaeEvent.h"

namespace NS_ZARN {

class ObjIns;

enum : tl_int32 {
  kObjTaeEffect = 96,
  kObjTaeSound = 128,
  kObjTaeSoundAtDmyPoly = 129,
  kObjTaeFade = 193,
  kObjTaeSyncPush = 400,
};

class ObjTaeAnimEvent : public TaeAnimEvent {
 public:
  explicit ObjTaeAnimEvent(ObjIns& owner);
  // Dispatches one event by its type (nothing for an event without parameters).
  void OnEvent(const TaeEventCursor& cursor) override;
  ~ObjTaeAnimEvent() override {}

  ObjIns& GetObject() const { return owner_; }

 private:
  ObjIns& owner_;
};

// The type letter of a sound type number, in the order "acfopsmvxbgy" (0 = 'a'); '?' for
// a number outside it.
char ObjSoundTypeLetter(tl_int32 type);
// The opacity of a fade event at track time t: a + (t - start) / (end - start) x (b - a);
// b when start and end are equal.
tl_float32 ObjFadeOpacity(tl_float32 a, tl_float32 b, tl_float32 start, tl_float32 end, tl_float32 t);

// Made by the object's instance build and destroyed with its other instances (null when
// memory is short).
ObjTaeAnimEvent* CreateObjTaeAnimEvent(ObjIns& owner);
void DestroyObjTaeAnimEvent(ObjTaeAnimEvent* receiver);

}  // namespace NS_ZARN
