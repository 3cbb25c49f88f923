#include "Source/Task/SystemResourceSteps.h"

namespace NS_ZARN {

#define ZARN_IMPLEMENT_LOADING_STEP(X)                         \
  ZARN_IMPLEMENT_STEP(X);                                      \
  const X::StateFunction X::kStates[1] = {&X::Finish};        \
  X::X() : Step(kStates, 1) {}                                 \
  void X::Finish(float, TaskItem*) { state_ = -1; }

ZARN_IMPLEMENT_LOADING_STEP(FontStep)
ZARN_IMPLEMENT_LOADING_STEP(MaterialStep)
ZARN_IMPLEMENT_LOADING_STEP(MsgStep)
ZARN_IMPLEMENT_LOADING_STEP(ParamStep)
ZARN_IMPLEMENT_LOADING_STEP(SfxStep)

#undef ZARN_IMPLEMENT_LOADING_STEP

}  // namespace NS_ZARN
