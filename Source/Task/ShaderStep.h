// The boot step that makes the game's shaders available. Shader loading comes with
// the graphics system; until then the step finishes in its first frame.
#pragma once

#include "Source/Task/Step.h"

namespace NS_ZARN {

class ShaderStep : public Step<ShaderStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ShaderStep();

 private:
  void Finish(float dt, TaskItem* item);
  static const StateFunction kStates[1];
};

}  // namespace NS_ZARN
