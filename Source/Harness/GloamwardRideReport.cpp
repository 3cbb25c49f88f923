// The rides' part of the report ("ride"): the local player's ride on a moving map object
// and the platform it rides. Live: the object under the player's feet (its name, -1 body
// without one), the player's ride body and state bits, and the sample platform's body
// position (zeros while it is not found); over the run, every fifth frame the player stood on a map object, the frame
// with the player's position and the position of that object's ridden body (at most 400).
#include <string_view>
#include <vector>

#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/ChrMotion/ChrHavokChara.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/Field/WorldObjects.h"
#include "Source/FieldArea/ObjFieldLinks.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Havok/ZarnPhysIns.h"
#include "Source/Havok/ZarnPhysSysIns.h"
#include "Source/Res/Map/MsbResCap.h"
#include "Math/Matrix.h"

namespace NS_ZARN {
namespace ridereport {
namespace {

constexpr std::size_t kMaxSamples = 400;
constexpr long kSampleEvery = 5;
constexpr const char* kPlatformName = "o1005_platform";

struct Sample {
  long frame;
  float player[3];
  float body[3];
};
std::vector<Sample> g_samples;

const char* NameOf(const ObjIns& obj) {
  const MsbView* layout = obj.GetLayout();
  const char* name = layout ? layout->GetEntryName(layout->GetPartByIndex(kMsbPartLinked, obj.GetPartIndex())) : nullptr;
  return name ? name : "";
}

// The map object whose body the player stands on (null: none), with the body's index.
const ObjIns* ObjectUnderPlayer(const PlayerIns& player, tl_int32* body) {
  const ChrCtrl* ctrl = player.GetCtrl();
  const auto* physics = ctrl ? dynamic_cast<const ChrHavokChara*>(ctrl->havokChara) : nullptr;
  if (!physics || physics->GetChara().GetFloorPartKind() != ZarnPhysIns::kOwnerMapObject) return nullptr;
  // The floor part is kept from the last physics step: only a live object is read.
  const void* part = physics->GetChara().GetFloorPart();
  WorldObjManImp* man = part ? WorldObjManImp::GetInstance() : nullptr;
  const ObjIns* obj = man ? man->FindLiveObjIns(part) : nullptr;
  if (obj) *body = physics->GetChara().GetFloorPartIndex();
  return obj;
}

bool BodyPosition(const ObjIns& obj, tl_int32 body, float out[3]) {
  ZarnPhysSysIns* system = GetObjPhysicsSystem(obj);
  Mtx34 m;
  if (!system || !system->GetBodyTransform(body, &m)) return false;
  for (int k = 0; k < 3; ++k) out[k] = m.m[k][3];
  return true;
}

const ObjIns* FindPlatform() {
  WorldObjManImp* man = WorldObjManImp::GetInstance();
  for (tl_int32 b = 0; man && b < man->GetBlockCount(); ++b) {
    const WorldBlockObj* block = man->GetBlock(b);
    for (tl_int32 i = 0; block && i < block->GetObjCount(); ++i) {
      const ObjIns* obj = block->GetObjIns(i);
      if (obj && std::string_view(NameOf(*obj)) == kPlatformName) return obj;
    }
  }
  return nullptr;
}

void Observe(long frame) {
  if (frame % kSampleEvery != 0 || g_samples.size() >= kMaxSamples) return;
  const PlayerIns* player = WorldChrManImp::FindLocalPlayer();
  tl_int32 body = -1;
  const ObjIns* under = player ? ObjectUnderPlayer(*player, &body) : nullptr;
  Sample s{frame, {}, {}};
  if (!under || !BodyPosition(*under, body, s.body)) return;
  tl_float32 p[4] = {0, 0, 0, 1};
  player->GetPhysicsPosition(p);
  for (int k = 0; k < 3; ++k) s.player[k] = p[k];
  g_samples.push_back(s);
}

void WriteVector(ReportWriter& out, const char* key, const float (&v)[3]) {
  out.BeginArray(key);
  for (float x : v) out.Number(nullptr, x);
  out.EndArray();
}

void Write(ReportWriter& out) {
  out.BeginObject("ride");
  const PlayerIns* player = WorldChrManImp::FindLocalPlayer();
  tl_int32 body = -1;
  const ObjIns* under = player ? ObjectUnderPlayer(*player, &body) : nullptr;
  out.Text("under", under ? NameOf(*under) : "");
  out.Integer("under_body", under ? body : -1);
  out.Integer("on_platform", under && std::string_view(NameOf(*under)) == kPlatformName ? 1 : 0);
  out.Integer("ride_body", player ? player->GetRideBodyIndex() : -1);
  out.Boolean("on_moving_object", player && (player->debugFlags3 & 0x04) != 0);
  const ObjIns* platform = FindPlatform();
  float at[3] = {0, 0, 0};
  const bool found = platform && BodyPosition(*platform, 0, at);
  out.Boolean("platform_found", found);
  WriteVector(out, "platform", at);
  out.BeginArray("samples");
  for (const Sample& s : g_samples) {
    out.BeginObject(nullptr);
    out.Integer("frame", s.frame);
    WriteVector(out, "player", s.player);
    WriteVector(out, "body", s.body);
    out.EndObject();
  }
  out.EndArray();
  out.EndObject();
}

const bool g_rideReportRegistered = [] {
  AddReportFrameObserver(&Observe);
  AddReportContributor(88, &Write);
  return true;
}();

}  // namespace
}  // namespace ridereport
}  // namespace NS_ZARN
