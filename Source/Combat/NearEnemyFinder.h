// The nearest hostile character to a point, by the team relation of the searcher's team
// type: built on the stack for one walk over the world's characters.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"
#include "Source/Chr/WorldChrManImp.h"

namespace NS_ZARN {

class ChrIns;

class NearEnemyFinder : public WorldChrManImp::Visitor {
 public:
  // Height limits relative to the centre; -1 = off.
  NearEnemyFinder(const Vec4& centre, tl_int32 searcherTeam, tl_float32 upperLimit = -1.0f,
                  tl_float32 lowerLimit = -1.0f);
  // Keeps ch when it is hostile and strictly nearer than the best so far; never stops.
  bool Visit(ChrIns* ch) override;
  // Walks every character of the world character manager; the best or null.
  ChrIns* Find();

  ChrIns* best = nullptr;
  tl_float32 bestDistance = 3.4028235e38f;
  Vec4 centre;
  tl_int32 searcherTeam = 0;
  tl_float32 upperLimit = -1.0f;
  tl_float32 lowerLimit = -1.0f;

 protected:
  // Characters out of play (their world entry inactive) are passed over.
  virtual bool IsInactive(ChrIns* ch) const;
};

}  // namespace NS_ZARN
