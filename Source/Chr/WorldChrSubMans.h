// The managers the world character manager owns beside its tables (the action points
// and the lock-on): made by its constructor, deleted by its destructor and stepped by the
// default schedule links after the characters. The combat family installs them when it
// is linked; without it the calls do nothing.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class ChrViewTest;
struct ActPnt;

struct WorldChrSubManHooks {
  void (*create)();
  void (*destroy)();
  void (*updateActionPoints)();
  void (*updateLockOn)(tl_float32 dt, const ChrViewTest* view);
  // The action-point records of the characters' slots: a new record owned by the
  // handle (null when none is free), the slot's release, and the seconds a point stays
  // lockable after its character stopped qualifying.
  ActPnt* (*addActPnt)(tl_int32 owner);
  void (*releaseActPnt)(ActPnt* point);
  tl_float32 (*actPntLifeTime)();
};

void SetWorldChrSubManHooks(const WorldChrSubManHooks* hooks);
const WorldChrSubManHooks* GetWorldChrSubManHooks();
// The installed updates; nothing without hooks.
void StepWorldChrActionPoints();
void StepWorldChrLockOn(tl_float32 dt, const ChrViewTest* view);

}  // namespace NS_ZARN
