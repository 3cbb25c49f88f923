// The draw-entity host of an effect instance: the object the adapter makes with an
// instance that draws, owning the instance's draw entity on the rendering side. The
// actions create that entity from the primitive bound to their parameter list (an
// appearance's flat parameter block), send it the primitive again, bind the primitive
// once and count emissions. The operations come in the order the actions use them.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace QFX {

class FXParamSet;

class FXDrawEntityHost {
 public:
  virtual ~FXDrawEntityHost() {}
  // 1: the draw entity of the first kind (one particle) from a primitive, at the instance's
  // clock time, for the parameter list that owns the primitive.
  virtual bool CreateDrawEntity(const void* primitive, tl_float32 clockTime, FXParamSet* owner) = 0;
  // 2: its first update.
  virtual void SendFirstUpdate(const void* primitive, tl_int32 frameNumber) = 0;
  // 3: the draw entity of the second kind (a cluster of up to `capacity` particles).
  virtual bool CreateCountedDrawEntity(const void* primitive, tl_int32 capacity) = 0;
  // 4: binds the primitive; sets the bound flag.
  virtual bool BindPrimitive(const void* primitive) = 0;
  // 5
  virtual void SendPrimitive(const void* primitive) = 0;
  // 6: the first update of the second kind.
  virtual void SendCountedFirstUpdate(const void* primitive, tl_int32 frameNumber) = 0;
  // 7
  virtual void AddEmissions(tl_int32 count) = 0;
  // 8
  virtual bool HasFinished() const = 0;
  // 9
  virtual bool HasDrawEntity() const = 0;
  // 10
  virtual bool IsBound() const = 0;
};

}  // namespace QFX
