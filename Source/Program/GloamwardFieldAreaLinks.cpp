// The field area's links over the program's characters, physics and cameras: the focus
// character (the world character manager's), the map collision part a character stands on
// (the one its floor record keeps, else the one its physics body finds under it), the
// player's body position and facing, the camera reset after a warp and the renderer
// camera's matrix. The rest is the field's own base (FieldAreaLinks.cpp).
#include "Source/CameraPlayer/ChrCam.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/DrawRender/GameRend.h"
#include "Source/Field/WorldHitMan.h"
#include "Source/FieldArea/FieldAreaLinks.h"
#include "Source/Program/ProgramLinks.h"

namespace NS_ZARN {
namespace {

class ProgramFieldAreaLinks : public FieldAreaLinks {
 public:
  ChrIns* GetFocusCharacter() override {
    const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    return chrs ? chrs->GetFocusChr() : nullptr;
  }
  // The floor record holds a map collision part only while the collision manager holds it.
  HitIns* GetChrCurrentHit(ChrIns* chr) override { return chr ? HeldHit(chr->floorHit) : nullptr; }
  void SetChrCurrentHit(ChrIns* chr, HitIns* hit) override {
    if (chr) chr->floorHit = hit;
  }
  HitIns* GetChrFallbackHit(ChrIns* chr) override {
    const ChrCtrl* ctrl = chr ? chr->GetCtrl() : nullptr;
    const ChrPhysicsChara* body = ctrl ? ctrl->havokChara : nullptr;
    return body ? HeldHit(body->FindFloorHitPart()) : nullptr;
  }
  bool GetPlayerPose(ChrIns* chr, Vec4* position, tl_float32* yaw) override {
    if (!chr) return false;
    tl_float32 at[4] = {}, angles[4] = {};
    chr->GetPhysicsPosition(at);
    chr->GetPhysicsAngles(angles);
    if (position) *position = Vec4{at[0], at[1], at[2], 1.0f};
    if (yaw) *yaw = angles[1];
    return true;
  }
  void RequestCameraReset(ChrCam* camera) override {
    if (camera) camera->RequestReset();
  }
  bool GetCameraMatrix(GameRend* renderer, Mtx44* out) override {
    return renderer && renderer->GetMainCameraMatrix(out);
  }

 private:
  static HitIns* HeldHit(void* part) {
    WorldHitManImp* hits = WorldHitManImp::GetInstance();
    auto* hit = static_cast<HitIns*>(part);
    return hit && hits && hits->GetInsByHandle(hit->GetHandle()) == hit ? hit : nullptr;
  }
};

ProgramFieldAreaLinks g_fieldAreaLinks;

}  // namespace
namespace programlinks {

void InstallFieldAreaLinks() { SetFieldAreaLinks(&g_fieldAreaLinks); }
bool FieldAreaLinksInstalled() { return &GetFieldAreaLinks() == &g_fieldAreaLinks; }

}  // namespace programlinks
}  // namespace NS_ZARN
