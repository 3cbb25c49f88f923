// The program's links of the debug viewer steps (the lists' stored selections from the
// game properties and the build description of the title configuration) and of the
// debug reports (the local player's map part and the camera of the field area).
// Installed from the program's list; only the program links the steps and the field
// area with the system. The report's "debug_menu" object is the harness's
// (Source/Harness/GloamwardDebugMenuReport.cpp).
#include <cmath>

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManDbgImp.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/FieldArea/FieldArea.h"
#include "Source/Field/WorldHitMan.h"
#include "Source/Field/WorldRes.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Map/MapName.h"
#include "Source/Program/DbgReportManImp.h"
#include "Source/Program/ProgramLinks.h"
#include "Source/Sys/GamePropertyTable.h"
#include "Source/Program/ZarnTitle.h"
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

// The local player on the map collision part under it, and the camera of the field
// area while one exists; positions in the coordinates of that part's block.
class ProgramReportWorldLink : public DbgReportWorldLink {
 public:
  bool GetPlayer(Player& player) override {
    const WorldChrManImp* man = WorldChrManImp::GetInstance();
    const ChrIns* chr = man ? man->localPlayer : nullptr;
    const WorldBlockInfo* block = nullptr;
    const HitIns* part = chr ? PlayerPart(&block) : nullptr;
    if (!part) return false;
    TLString map;
    player.mapName = FormatMapName(part->GetInfo().GetMapId(), map).c_str();
    tl_wchar name[64];
    TLFormatW(name, 63, u"%hS", part->GetInfo().GetName());
    player.partName = name;
    tl_float32 p[4] = {0, 0, 0, 1}, a[4] = {};
    chr->GetPhysicsPosition(p);
    chr->GetPhysicsAngles(a);
    player.position = Vec4{p[0], p[1], p[2], 1.0f};
    player.angles = Vec4{a[0], a[1], a[2], 0.0f};
    const ChrCtrl* ctrl = chr->GetCtrl();
    if (const ChrPhysicsChara* body = ctrl ? ctrl->havokChara : nullptr) {
      const Vec4 c = body->GetPosition(), b = body->GetPreviousPosition();
      const tl_float32 d[3] = {c.x - b.x, c.y - b.y, c.z - b.z};
      player.speed = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) * 30.0f;
    }
    player.blockPosition = InBlock(block, player.position);
    return true;
  }
  bool GetCamera(Camera& camera) override {
    FieldArea* area = FieldArea::GetInstance();
    if (!area) return false;
    Mtx44 m = {};
    if (area->GetCameraMatrix(&m)) camera.position = Vec4{m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};
    const WorldBlockInfo* block = nullptr;
    camera.hasBlock = PlayerPart(&block) != nullptr;
    if (camera.hasBlock) camera.blockPosition = InBlock(block, camera.position);
    camera.angles = area->GetCameraAngles();
    return true;
  }

 private:
  // The part under the local player and the block that owns it (null when the field
  // area does not hold it).
  static const HitIns* PlayerPart(const WorldBlockInfo** block) {
    const HitIns* part = FieldArea::FindPartUnderPlayer();
    FieldArea* area = FieldArea::GetInstance();
    const WorldRes* world = area ? area->GetWorld() : nullptr;
    *block = part && world ? world->GetBlockInfo(world->FindBlockIndexByMapId(part->GetInfo().GetMapId())) : nullptr;
    return part;
  }
  static Vec4 InBlock(const WorldBlockInfo* block, const Vec4& v) {
    if (!block) return v;
    const tl_float32 in[3] = {v.x, v.y, v.z};
    tl_float32 out[3];
    WorldBlockInfo::TransformPoint(out, in, *block);
    return Vec4{out[0], out[1], out[2], 1.0f};
  }
};

ProgramDebugStepLinks g_debugStepLinks;
ProgramReportWorldLink g_reportWorldLink;

}  // namespace

namespace programlinks {

void InstallDebugStepLinks() { SetDebugStepLinks(&g_debugStepLinks); }
bool DebugStepLinksInstalled() { return &DebugLinks() == &g_debugStepLinks; }
void InstallDbgReportWorldLink() { DbgReportManImp::SetWorldLink(&g_reportWorldLink); }
bool DbgReportWorldLinkInstalled() { return DbgReportManImp::GetWorldLink() == &g_reportWorldLink; }

}  // namespace programlinks

}  // namespace NS_ZARN
