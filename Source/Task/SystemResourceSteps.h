// The boot steps that load the system resources: fonts, materials, messages,
// parameters and the common effects. Their loaders come with the resource
// subsystems; until then each step finishes in its first frame.
#pragma once

#include "Source/Task/Step.h"

namespace NS_ZARN {

#define ZARN_DECLARE_LOADING_STEP(X)            \
  class X : public Step<X> {                    \
    TL_DECLARE_RUNTIME_CLASS();                 \
                                                \
   public:                                      \
    X();                                        \
                                                \
   private:                                     \
    void Finish(float dt, TaskItem* item);      \
    static const StateFunction kStates[1];      \
  }

ZARN_DECLARE_LOADING_STEP(FontStep);
ZARN_DECLARE_LOADING_STEP(MaterialStep);
ZARN_DECLARE_LOADING_STEP(MsgStep);
ZARN_DECLARE_LOADING_STEP(ParamStep);
ZARN_DECLARE_LOADING_STEP(SfxStep);

#undef ZARN_DECLARE_LOADING_STEP

}  // namespace NS_ZARN
