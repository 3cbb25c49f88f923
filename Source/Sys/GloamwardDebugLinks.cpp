// The program's links of the debug viewer steps (the lists' stored selections from the
// game properties and the build description of the title configuration) and of the
// debug reports (the camera of the field area). Installed before the program entry;
// only the program links the steps and the field area with the system.
#include "Source/Game/Chr/WorldChrManDbgImp.h"
#include "Source/Game/Field/Area/FieldArea.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Sys/DbgReportManImp.h"
#include "Source/Sys/GamePropertyTable.h"
#include "Source/Sys/ZarnTitle.h"
#include "Source/Task/DebugSteps/DebugStepLinks.h"

namespace NS_ZARN {

namespace {

class ProgramDebugStepLinks : public DebugStepLinks {
 public:
  tl_int32 GetSelectIndex(SelectList list) override {
    return list == kMoveMapList ? GamePropMoveMapMenuDefSelectIdx() : GamePropModelViewerMenuDefSelectIdx();
  }
  const char* GetBuildText() override { return ZarnTitle::GetBuildText(); }
  const char* GetBootText() override { return ZarnTitle::GetBootText(); }
  void RequestStoredChrSwitches() override { WorldChrManDbgImp::RequestStoredSwitches(); }
  void ReleaseHeldPhysicsObject() override {
    if (ZarnHavokManImp* physics = ZarnHavokManImp::GetInstance()) physics->ReleaseHeldObject();
  }
};

// The camera of the field area while one exists. The player's current map part is not
// reachable from here yet: the player section says " none" and the camera has no block
// position.
class ProgramReportWorldLink : public DbgReportWorldLink {
 public:
  bool GetPlayer(Player&) override { return false; }
  bool GetCamera(Camera& camera) override {
    FieldArea* area = FieldArea::GetInstance();
    if (!area) return false;
    Mtx44 m = {};
    if (area->GetCameraMatrix(&m)) camera.position = Vec4{m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};
    camera.hasBlock = false;
    camera.angles = area->GetCameraAngles();
    return true;
  }
};

struct Installer {
  Installer() {
    static ProgramDebugStepLinks links;
    SetDebugStepLinks(&links);
    static ProgramReportWorldLink world;
    DbgReportManImp::SetWorldLink(&world);
  }
} g_installer;

}  // namespace

}  // namespace NS_ZARN
