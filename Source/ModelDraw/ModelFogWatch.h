// A read of a model's fog across threads for one model draw entity. The game thread names
// the entity it follows; every blend step of that entity on the graphics thread adds its
// fog blend and the fog colour the fog constant takes from that blend (whether or not the
// model is drawn), when either differs from the last sample; the game thread takes the
// samples added since.
// The samples wait in a bounded queue: beyond its capacity new ones are dropped (and
// counted) until the next take.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"
#include "Source/DrawParam/ParamBlend.h"

namespace NS_ZARN {

class DrawEnvManEntity;

class ModelFogWatch {
 public:
  struct Sample {
    tl_int16 from;
    tl_int16 to;
    tl_float32 factor;
    tl_float32 colour[4];
  };
  static constexpr tl_int32 kCapacity = 256;

  // The entity followed from now on (0: none); the queued samples and the last one go.
  static void Watch(tl_uint32 entity);
  static tl_uint32 GetWatched();
  // Graphics thread: a sample of the entity's fog blend and the fog colour.
  static void Record(tl_uint32 entity, tl_int16 from, tl_int16 to, tl_float32 factor, const Vec4& colour);
  // Graphics thread, after a blend step of the entity: when it is the one followed, its
  // fog blend and the colour the draw environment's banks give for it.
  static void RecordStep(tl_uint32 entity, const DrawEnvManEntity* env, const ParamBlend& fog);
  // Game thread: up to `capacity` queued samples in their order, removed from the queue;
  // the number written.
  static tl_int32 Take(Sample* out, tl_int32 capacity);
  // Samples dropped because the queue was full.
  static tl_int32 GetDropped();
};

}  // namespace NS_ZARN
