/*
 * Answers the base gate's mode and random-number queries from the game manager, and hands callers
 * the installed gate or a static default.
 */
#include "Source/Field/ObjLinks.h"

#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace {
ObjLinks gBaseObjLinks;
ObjLinks* gObjLinks = nullptr;
}  // namespace

bool ObjLinks::IsBreakCaptureMode() {
  GameMan* man = GameMan::GetInstance();
  return man && man->IsBreakCaptureMode();
}

bool ObjLinks::IsAllDrawGroupsMode() {
  GameMan* man = GameMan::GetInstance();
  return man && man->IsAllDrawGroupsMode();
}

tl_uint32 ObjLinks::NextRandom() {
  GameMan* man = GameMan::GetInstance();
  // Without a manager the result is a constant 0.
  return man ? man->mtRandom.NextUInt32() : 0u;
}

ObjLinks& GetObjLinks() { return gObjLinks ? *gObjLinks : gBaseObjLinks; }
void SetObjLinks(ObjLinks* links) { gObjLinks = links; }

}  // namespace NS_ZARN
