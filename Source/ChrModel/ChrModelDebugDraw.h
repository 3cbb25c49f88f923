// The characters' debug drawing over the program's models: a body model's dummy
// polygons and an assembled model's (its body's by the debug selection, or every part
// slot's). Installed with the model links. Main thread only.
#pragma once

#include "Source/Chr/ChrDebugDraw.h"

namespace NS_ZARN {

class ChrModelDebugDrawLinks : public ChrDebugDrawLinks {
 public:
  void DrawModelDummies(const ChrIns& chr, tl_int32 filter, EzDraw* ez) override;
  void DrawAsmDummies(const PlayerIns& player, tl_int32 selection, bool allParts, EzDraw* ez) override;
};

void InstallChrModelDebugDraw();

}  // namespace NS_ZARN
