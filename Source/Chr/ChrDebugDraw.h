// Where the characters' debug drawing goes and what it needs of the neighbours that are
// not typed here yet: the drawer (the field's debug EzDraw), a model's dummy polygons
// and the player's blood-mark points. The base draws into the field's drawer and has no
// model or replay to ask, so those parts draw nothing.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class AnimDebugDrawSink;
class ChrIns;
class DbgDrawCapsuleSink;
class EzDraw;
class PlayerIns;

class ChrDebugDrawLinks {
 public:
  virtual ~ChrDebugDrawLinks() {}
  // The drawer of this frame's debug shapes; null draws nothing.
  virtual EzDraw* GetEzDraw();
  // The model's dummy polygons: all for filter 0, else the one selection.
  virtual void DrawModelDummies(const ChrIns& chr, tl_int32 filter, EzDraw* ez) { (void)chr, (void)filter, (void)ez; }
  // The assembled model's dummy polygons: with allParts those of every part slot, else by
  // the selection v (0 all, v < 0 set -v - 1 of the first kind, v > 0 set v - 1 of the
  // second kind).
  virtual void DrawAsmDummies(const PlayerIns& player, tl_int32 selection, bool allParts, EzDraw* ez) {
    (void)player, (void)selection, (void)allParts, (void)ez;
  }
  // The replay recorder's first point and the point the game manager keeps; false when
  // either is missing.
  // Default: a debug hook; without the points the debug display draws no blood marks.
  virtual bool GetBloodMarkPoints(const PlayerIns& player, tl_float32 first[4], tl_float32 kept[4]) {
    return (void)player, (void)first, (void)kept, false;
  }
};
ChrDebugDrawLinks& GetChrDebugDrawLinks();
void SetChrDebugDrawLinks(ChrDebugDrawLinks* links);  // null restores the base

// The capsule sink over the links' drawer; null without one.
DbgDrawCapsuleSink* GetChrDebugCapsuleSink();
// The capsule sink over the given drawer (one shared sink); null without one.
DbgDrawCapsuleSink* GetEzDrawCapsuleSink(EzDraw* ez);

// The animation controllers' lines and texts over the links' drawer; null without one.
AnimDebugDrawSink* GetChrAnimDebugSink();

}  // namespace NS_ZARN
