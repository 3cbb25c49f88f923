// The follow camera's view of the action points: the list the characters' action-point
// slots publish to the combat layer's action-point manager, walked in the manager's order.
// A point's flags and its radius in whole metres are the slot's; the camera keeps out of
// the points whose camera bit is set (dummy polygon 228, the territory of its character).
#include "Source/Camera/Follow/ChrExFollowCam.h"
#include "Source/Chr/ActPnt.h"
#include "Source/Combat/ActPntManImp.h"
#include "Source/Program/ProgramLinks.h"

namespace NS_ZARN {
namespace {

class ProgramFollowCamLinks : public FollowCamLinks {
 public:
  tl_int32 GetActionPointCount() const override {
    const ActPntManImp* man = ActPntManImp::GetInstance();
    return man ? man->CountPoints() : 0;
  }
  bool GetActionPoint(tl_int32 index, FollowCamActionPoint* out) const override {
    const ActPntManImp* man = ActPntManImp::GetInstance();
    if (!man || index < 0) return false;
    const ActPnt* point = man->GetHead();
    for (tl_int32 i = 0; point && i < index; ++i) point = point->next;
    if (!point) return false;
    out->position = point->position;
    out->radius = point->lockRadius;
    out->flags = point->flags;
    return true;
  }
};
ProgramFollowCamLinks g_followCamLinks;

}  // namespace
namespace programlinks {

void InstallFollowCamLinks() { SetFollowCamLinks(&g_followCamLinks); }
bool FollowCamLinksInstalled() { return &GetFollowCamLinks() == &g_followCamLinks; }

}  // namespace programlinks

}  // namespace NS_ZARN
