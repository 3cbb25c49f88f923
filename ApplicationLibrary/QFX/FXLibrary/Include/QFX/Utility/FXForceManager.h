// The force fields and the wind the effects library's cluster movements consult: an
// interface the binding implements. The graphics thread, which builds cluster vertices,
// has a force manager of its own (FXSetGraphicsThreadForceManager), apart from the game
// thread's.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace QFX {

// One force field: its centre, its radius and its strength (inverse-square within the
// radius), two words more.
struct FXForceField {
  tl_float32 position[4];
  tl_float32 radius;
  tl_float32 strength;
  tl_uint32 words[2];
};
static_assert(sizeof(FXForceField) == 32, "a field record is 32 bytes");

// The fields a movement names, by index.
struct FXForceFieldList {
  const tl_int32* indices;
  tl_int32 count;
};

class FXForceManager {
 public:
  virtual ~FXForceManager();
  // The sum over the listed fields of the force at the point (x, y, z; the fourth
  // component of the four-component form too).
  virtual void AccumulateForce(tl_float32 out[3], const tl_float32 point[3], const FXForceFieldList& list) = 0;
  virtual void AccumulateForce4(tl_float32 out[4], const tl_float32 point[4], const FXForceFieldList& list) = 0;
  // The field of an index; null outside the table.
  virtual const FXForceField* GetForceField(tl_int32 index) = 0;
  // The wind: three floats.
  virtual const tl_float32* GetWind() = 0;
};

// The effects thread's force manager, which the particle movements ask (a plain store,
// written once by the host before effects run; null for none).
void FXSetForceManager(FXForceManager* manager);
FXForceManager* FXGetForceManager();

// The graphics thread's force manager (a plain store; null for none).
void FXSetGraphicsThreadForceManager(FXForceManager* manager);
FXForceManager* FXGetGraphicsThreadForceManager();

}  // namespace QFX
