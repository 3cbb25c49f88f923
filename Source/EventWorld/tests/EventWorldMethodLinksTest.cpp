// The event scripts' world links over a world character (one without physics, so its
// place is not looked at): the local player restarted at full HP, hidden and shown again
// through its drawn bit, revived to its plain form and its camera angles zeroed; an id
// naming nobody changes nothing. Over a block's layout: the placed effects, point lights
// and map parts that an entity id names, switched by the world's managers, and the map
// objects' no-break bit, dummy-polygon placements, root moves and treasure shine. The map
// change's leave empties the party record. The object dummy-polygon effects over the
// objects' models and the effect backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Source/Event/EventWorldLinks.h"
#include "Source/Event/ObjSfxSet.h"
#include "Source/EventWorld/ObjSfxWorldLinks.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/EventWorld/EventConditionWorldLinks.h"
#include "Source/EventWorld/EventWorldMethodLinks.h"
#include "Source/EventWorld/tests/LocalPlayerFixture.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Field/MapItemMan.h"
#include "Source/Field/MapLayoutRecords.h"
#include "Source/Field/WorldMapMan.h"
#include "Source/Field/WorldMapPointLightMan.h"
#include "Source/Field/WorldSfxMan.h"
#include "Source/Field/AttachFx.h"
#include "Source/Field/ObjAttachSys.h"
#include "Source/Field/tests/FeatureTestSupport.h"
#include "Source/Field/tests/ObjRecordsTestSupport.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Net/PartyMemberInfo.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace {

using namespace NS_ZARN;

class EventWorldMethodLinksTest : public eventworldtest::LocalPlayerFixture {
 protected:
  EventWorldLinks& links = GetEventWorldMethodLinks();
};

TEST_F(EventWorldMethodLinksTest, PlacementRestartAndTheDrawnBit) {
  player_->SetMaxHp(200);
  player_->SetHp(5);
  ASSERT_TRUE(links.RestartChr(10000, Vec4{1.0f, 0.0f, 1.0f, 1.0f}, Vec4{}));
  EXPECT_EQ(200, player_->hp);
  EXPECT_TRUE(links.PlaceChr(10000, Vec4{3.0f, 1.0f, -2.0f, 1.0f}, Vec4{0.0f, 0.5f, 0.0f, 0.0f}));
  Vec4 rotation{};
  EXPECT_TRUE(links.GetChrRotation(10000, &rotation));

  ASSERT_TRUE(links.SetChrDrawn(10000, false));
  EXPECT_EQ(0, player_->stateFlags2 & 0x80);
  ASSERT_TRUE(links.SetChrDrawn(10000, true));
  EXPECT_EQ(0x80, player_->stateFlags2 & 0x80);

  EXPECT_FALSE(links.PlaceChr(4444, Vec4{}, Vec4{}));
  EXPECT_FALSE(links.RestartChr(4444, Vec4{}, Vec4{}));
  EXPECT_FALSE(links.SetChrDrawn(4444, false));
  EXPECT_FALSE(links.GetObjState(4444).exists);
  EXPECT_FALSE(links.GetChrRotation(4444, &rotation));
  EXPECT_EQ(200, player_->hp);
}

// The recovery's regeneration: the character back at full HP where it stands; a
// missing one is not found. A dropped map item's lot is the event id the script gives
// it; an item that is gone, or no map items at all, refuse.
TEST_F(EventWorldMethodLinksTest, RegenerationAndTheDroppedItemsLot) {
  player_->SetMaxHp(300);
  player_->SetHp(7);
  EXPECT_FALSE(links.RegenerateChr(4444));
  EXPECT_EQ(7, player_->hp);
  EXPECT_TRUE(links.RegenerateChr(10000));
  EXPECT_EQ(300, player_->hp);

  EXPECT_FALSE(links.RelotMapItem(0x101, 555));
  MapItemManImpl* items = MapItemManImpl::Create();
  ASSERT_NE(nullptr, items);
  MapItemRequest request;
  request.key = 0x101;
  request.flags = MapItemRequest::kActive;
  const MapItemEntry* entry = items->AddDropItem(request);
  ASSERT_NE(nullptr, entry);
  const tl_int32 key = entry->record.key;
  const struct {
    tl_int32 key;
    tl_int32 lot;
    bool taken;
    tl_int32 eventId;
  } kCases[] = {{key, 555, true, 555}, {key + 0x100, 777, false, 555}, {0, 777, false, 555}, {key, 556, true, 556}};
  for (const auto& c : kCases) {
    EXPECT_EQ(c.taken, links.RelotMapItem(c.key, c.lot)) << c.key << " " << c.lot;
    EXPECT_EQ(c.eventId, items->FindEntryByKey(key)->record.eventId) << c.key << " " << c.lot;
  }
  MapItemManImpl::Destroy();
}

// The movie request's words are the menu manager's (playing, index, no-skip), which its
// blocking test clears once no movie plays; the event-generate bit is the third flag
// byte's bit 4, which a death reads to leave the character waiting to generate.
TEST_F(EventWorldMethodLinksTest, MovieWordsAndTheEventGenerateBit) {
  links.SetMovieRequest(6, true);  // without a menu manager: nothing
  MenuMan::Create();
  MenuMan* menu = MenuMan::GetInstance();
  ASSERT_NE(nullptr, menu);
  links.SetMovieRequest(6, true);
  EXPECT_EQ(1, menu->GetState(41));
  EXPECT_EQ(6, menu->GetState(218));
  EXPECT_EQ(1, menu->GetState(217));
  links.SetMovieRequest(2, false);
  EXPECT_EQ(2, menu->GetState(218));
  EXPECT_EQ(0, menu->GetState(217));
  EXPECT_FALSE(links.IsMenuBlockingPlay());  // no movie plays here: the playing flag drops
  EXPECT_EQ(0, menu->GetState(41));
  DestroyMenuManagers();

  player_->stateFlags3 = 0x04;
  links.SetChrEventGenerate(10000, true);
  EXPECT_EQ(0x14, player_->stateFlags3);
  links.SetChrEventGenerate(4444, false);  // nobody: nothing
  EXPECT_EQ(0x14, player_->stateFlags3);
  links.SetChrEventGenerate(10000, false);
  EXPECT_EQ(0x04, player_->stateFlags3);
}

TEST_F(EventWorldMethodLinksTest, ThePlainFormOfTheLocalPlayer) {
  player_->SetMaxHp(300);
  player_->SetHp(40);
  player_->chrType = 1;
  // Without the refill only the form goes back: the HP it had (within the maximum the
  // revive recomputes from the installed rules).
  ASSERT_TRUE(links.RestorePlainPlayer(false));
  EXPECT_EQ(0, player_->chrType);
  EXPECT_EQ(std::min(40, player_->maxHp), player_->hp);
  player_->SetMaxHp(300);
  player_->SetHp(40);
  player_->chrType = 2;
  ASSERT_TRUE(links.RestorePlainPlayer(true));
  EXPECT_EQ(0, player_->chrType);
  EXPECT_EQ(player_->maxHp, player_->hp);
  EXPECT_EQ(player_->maxMp, player_->mp);
  // The restart's revive step is the same revive.
  player_->chrType = 1;
  player_->SetMaxHp(300);
  player_->SetHp(12);
  links.ReviveLocalPlayer();
  EXPECT_EQ(0, player_->chrType);
  EXPECT_EQ(player_->maxHp, player_->hp);
  man_->localPlayer = nullptr;
  EXPECT_FALSE(links.RestorePlainPlayer(true));
  links.ReviveLocalPlayer();  // no player: nothing
}

TEST_F(EventWorldMethodLinksTest, TheCameraAnglesOfTheActiveManipulator) {
  ChrCtrl* ctrl = player_->GetCtrl();
  ASSERT_NE(nullptr, ctrl);
  ChrManipulator normal, override;
  ChrManipulator* const own = ctrl->manipulator;
  ChrManipulator* const ownOverride = ctrl->overrideManipulator;
  ctrl->manipulator = &normal;
  ctrl->overrideManipulator = nullptr;
  const Vec4 turned{0.5f, 1.5f, 0.25f, 1.0f};
  normal.cameraAngles = turned;
  override.cameraAngles = turned;
  links.ResetLocalCameraAngles();
  EXPECT_EQ(0.0f, normal.cameraAngles.x);
  EXPECT_EQ(0.0f, normal.cameraAngles.y);
  EXPECT_EQ(0.0f, normal.cameraAngles.z);
  EXPECT_EQ(0.0f, normal.cameraAngles.w);
  // With an override manipulator only its angles are zeroed.
  normal.cameraAngles = turned;
  ctrl->overrideManipulator = &override;
  links.ResetLocalCameraAngles();
  EXPECT_EQ(0.0f, override.cameraAngles.y);
  EXPECT_EQ(1.5f, normal.cameraAngles.y);
  ctrl->manipulator = own;
  ctrl->overrideManipulator = ownOverride;
  man_->localPlayer = nullptr;
  links.ResetLocalCameraAngles();  // no player: nothing
}

TEST(EventWorldMapChangeLinksTest, TheLeaveEmptiesThePartyRecord) {
  EventWorldLinks& links = GetEventWorldMethodLinks();
  links.LeaveSessionForMapChange();  // no game manager, no session: nothing to do
  GameMan::Create();
  PartyMemberInfo party;
  PartyMemberInfo* const made = GameMan::GetInstance()->partyMemberInfo;
  GameMan::GetInstance()->partyMemberInfo = &party;
  ASSERT_TRUE(party.AddMember(101, 0, PartyMemberInfo::kLocal, -1, -1, 0, 4, true));
  ASSERT_TRUE(party.AddMember(102, 1, PartyMemberInfo::kNet, -1, -1, 0, 4, true));
  ASSERT_EQ(2, party.GetCount());
  links.LeaveSessionForMapChange();
  EXPECT_EQ(0, party.GetCount());
  EXPECT_FALSE(party.HasMember(101));
  EXPECT_FALSE(party.HasMember(102));
  EXPECT_FALSE(links.IsInMultiplay());  // no session manager
  GameMan::GetInstance()->partyMemberInfo = made;
  GameMan::Destroy();
}

// One block (area 10, block 0) whose layout holds three map parts (two with entity id 77,
// one with 5), a placed effect (3100) and a placed point light (3200) on the first part.
class EventWorldFeatureLinksTest : public featuretest::FeatureFixture {
 protected:
  void SetUp() override {
    FeatureFixture::SetUp();
    reswrite::MsbDesc d;
    d.models = {reswrite::MsbModel("m1234B0", 0)};
    for (const auto& [name, id] : {std::pair<const char*, tl_int32>{"a", 77}, {"b", 77}, {"c", 5}}) {
      reswrite::MsbEntryDesc part;
      part.name = name;
      part.type = 0;
      part.id = id;
      part.groups[0] = 1;
      d.parts.push_back(part);
    }
    d.events = {reswrite::MsbPlacedEvent("sfx", kMapEventSfx, 0, -1, kSfxId, reswrite::MsbSfxEventData(4000)),
                reswrite::MsbPlacedEvent("light", kMapEventLight, 0, -1, kLightId, reswrite::MsbLightEventData(7))};
    WorldInfoOwner& world = Build({featuretest::MapId(10, 0)});
    Activate(0, Layout(d));
    world.GetBlockInfo(0)->SetLocked(true);
    info_ = &world;
  }
  void TearDown() override {
    WorldSfxManImp::Destroy();
    WorldMapPointLightManImp::Destroy();
    WorldMapManImp::Destroy();
    FeatureFixture::TearDown();
  }
  void MakeManagers() {
    ASSERT_TRUE(WorldSfxManImp::Create(info_));
    ASSERT_TRUE(WorldMapPointLightManImp::Create(info_));
    ASSERT_TRUE(WorldMapManImp::Create(info_));
    WorldSfxManImp::GetInstance()->LoadBlock(0);
    WorldMapPointLightManImp::GetInstance()->LoadBlock(0);
    WorldMapManImp::GetInstance()->LoadBlock(0);
  }
  static constexpr tl_int32 kSfxId = 3100;
  static constexpr tl_int32 kLightId = 3200;
  EventWorldLinks& links = GetEventWorldMethodLinks();
  WorldInfoOwner* info_ = nullptr;
};

TEST_F(EventWorldFeatureLinksTest, EffectsLightsAndMapPartsByEntityId) {
  // Without the managers nothing is found.
  EXPECT_FALSE(links.SetMapSfxValid(kSfxId, false, true));
  EXPECT_FALSE(links.SetPointLightEnabled(kLightId, false));
  EXPECT_EQ(0, links.SetMapPartsDrawn(77, false));
  MakeManagers();
  SfxIns* effect = WorldSfxManImp::GetInstance()->GetInsByHandle(MakeFeatureHandle(0, 0));
  MapPointLightIns* light = WorldMapPointLightManImp::GetInstance()->GetInsByHandle(MakeFeatureHandle(0, 0));
  ASSERT_NE(effect, nullptr);
  ASSERT_NE(light, nullptr);
  ASSERT_NE(effect->flags & SfxIns::kEnabled, 0u);
  ASSERT_NE(light->flags & MapPointLightIns::kEnabled, 0u);

  EXPECT_TRUE(links.SetMapSfxValid(kSfxId, false, true));
  EXPECT_EQ(0u, effect->flags & SfxIns::kEnabled);
  EXPECT_TRUE(links.SetMapSfxValid(kSfxId, true, false));
  EXPECT_NE(0u, effect->flags & SfxIns::kEnabled);
  EXPECT_TRUE(links.SetPointLightEnabled(kLightId, false));
  EXPECT_EQ(0u, light->flags & MapPointLightIns::kEnabled);
  EXPECT_TRUE(links.SetPointLightEnabled(kLightId, true));
  EXPECT_NE(0u, light->flags & MapPointLightIns::kEnabled);
  // Ids of the other kind, unknown ids and -1 name nothing.
  for (tl_int32 id : {kLightId, 3101, -1}) EXPECT_FALSE(links.SetMapSfxValid(id, false, false)) << id;
  for (tl_int32 id : {kSfxId, 3201, -1}) EXPECT_FALSE(links.SetPointLightEnabled(id, false)) << id;
  EXPECT_NE(0u, effect->flags & SfxIns::kEnabled);
  EXPECT_NE(0u, light->flags & MapPointLightIns::kEnabled);

  // Both parts of id 77 are hidden by the event and shown again; part 5 stays shown.
  WorldMapManImp* parts = WorldMapManImp::GetInstance();
  for (tl_int32 i = 0; i < 3; ++i) ASSERT_NE(parts->GetMapIns(0, i), nullptr) << i;
  EXPECT_EQ(2, links.SetMapPartsDrawn(77, false));
  EXPECT_EQ(0, parts->GetMapIns(0, 0)->show & kMapShowEvent);
  EXPECT_EQ(0, parts->GetMapIns(0, 1)->show & kMapShowEvent);
  EXPECT_NE(0, parts->GetMapIns(0, 2)->show & kMapShowEvent);
  EXPECT_EQ(0, links.SetMapPartsDrawn(4444, false));
  EXPECT_EQ(0, links.SetMapPartsDrawn(-1, false));
  EXPECT_EQ(2, links.SetMapPartsDrawn(77, true));
  EXPECT_NE(0, parts->GetMapIns(0, 0)->show & kMapShowEvent);
  EXPECT_NE(0, parts->GetMapIns(0, 1)->show & kMapShowEvent);

  // A group is the parts the manager lists for the group's id: each is switched, the
  // others stay; -1 and a group of no part change nothing.
  struct GroupCase {
    tl_int32 group;
    bool on;
    bool shown[3];
  };
  const GroupCase groups[] = {{77, false, {false, false, true}}, {-1, true, {false, false, true}},
                              {4444, true, {false, false, true}}, {5, false, {false, false, false}},
                              {77, true, {true, true, false}}};
  for (const GroupCase& c : groups) {
    links.SetMapPartGroupDrawn(c.group, c.on);
    for (tl_int32 i = 0; i < 3; ++i)
      EXPECT_EQ(c.shown[i], (parts->GetMapIns(0, i)->show & kMapShowEvent) != 0) << c.group << " " << i;
  }
}

// Two objects of model 1 (entity ids 4100 and 4101) in block 0, their models made.
class EventWorldObjectLinksTest : public objrecords::ObjRecordsFixture {
 protected:
  void SetUp() override {
    ObjRecordsFixture::SetUp();
    World({featuretest::MapId(10, 0)});
    Rows({{1, 50}});
    featuretest::MsbDesc d;
    d.models.push_back(reswrite::MsbObjectModel(1));
    const float rot[3] = {0, 0, 0};
    for (tl_int32 j = 0; j < 2; ++j) {
      const float pos[3] = {static_cast<float>(j), 2.0f, 3.0f};
      d.parts.push_back(reswrite::MsbObjectPart("o_" + std::to_string(j), 0, kFirst + j, pos, rot, 1,
                                                reswrite::MsbObjectData()));
    }
    man_ = Manager();
    Fill(man_, 0, FeatureFixture::Layout(d));
    WantAll(man_);
    Frames(man_, 10);
  }
  static constexpr tl_int32 kFirst = 4100;
  EventWorldLinks& links = GetEventWorldMethodLinks();
  WorldObjManImp* man_ = nullptr;
};

TEST_F(EventWorldObjectLinksTest, NoBreakPlacementsAndTheTreasureShine) {
  ObjIns* obj = man_->GetObjIns(0, 0);
  ASSERT_NE(obj, nullptr);
  ASSERT_TRUE(links.GetObjState(kFirst).exists);
  ASSERT_TRUE(links.GetObjState(kFirst).hasModel);
  EXPECT_TRUE(links.GetObjState(kFirst).ready);
  EXPECT_FALSE(links.GetObjState(4444).ready);

  links.SetObjSwitch(kFirst, EventWorldLinks::ObjSwitch::kNoBreak, true);
  EXPECT_TRUE(links.GetObjState(kFirst).noBreak);
  EXPECT_FALSE(links.GetObjState(kFirst + 1).noBreak);
  links.SetObjSwitch(kFirst, EventWorldLinks::ObjSwitch::kNoBreak, false);
  EXPECT_FALSE(links.GetObjState(kFirst).noBreak);

  // The model's dummy polygon 100 lies at (7, 8, 9) with the model's axes; a polygon the
  // model lacks and an unknown object give the identity; -1 the object's own placement.
  tl_float32 rows[12];
  links.GetObjDummyPolyMatrix(kFirst, 100, rows);
  const tl_float32 dummy[12] = {1, 0, 0, 7, 0, 1, 0, 8, 0, 0, 1, 9};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(dummy[i], rows[i]) << i;
  const tl_float32 identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  for (tl_int32 poly : {5, 1}) {
    links.GetObjDummyPolyMatrix(kFirst, poly, rows);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(identity[i], rows[i]) << poly << " " << i;
  }
  links.GetObjDummyPolyMatrix(4444, 100, rows);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(identity[i], rows[i]) << i;
  links.GetObjDummyPolyMatrix(kFirst + 1, -1, rows);
  EXPECT_EQ(1.0f, rows[3]);
  EXPECT_EQ(2.0f, rows[7]);
  EXPECT_EQ(3.0f, rows[11]);

  // The root move puts the object at the rows.
  links.SetObjPlacement(kFirst + 1, dummy);
  const Mtx34& placed = man_->GetObjIns(0, 1)->GetPosRot();
  EXPECT_EQ(7.0f, placed.m[0][3]);
  EXPECT_EQ(8.0f, placed.m[1][3]);
  EXPECT_EQ(9.0f, placed.m[2][3]);
  EXPECT_EQ(1.0f, placed.m[0][0]);

  // The shine: made and switched on with the effect at full glow, then switched off.
  links.SetObjTreasureShine(kFirst, true, 55);
  auto* shine = static_cast<ObjShineTreasureSlot*>(obj->GetAttachSys().FindSlot(0, 0));
  ASSERT_NE(shine, nullptr);
  EXPECT_EQ(1, shine->flags & 1);
  EXPECT_EQ(55, shine->effectId);
  EXPECT_EQ(1.0f, shine->glowRateMax);
  links.SetObjTreasureShine(kFirst, false, 55);
  EXPECT_EQ(0, shine->flags & 1);
  links.SetObjTreasureShine(4444, true, 55);  // no object: nothing
  EXPECT_EQ(nullptr, man_->GetObjIns(0, 1)->GetAttachSys().FindSlot(0, 0));
}

// An effect backend whose instances live until `dead` names them; it records placements
// and which deletion each handle got.
class SfxBackend : public AttachFxBackend {
 public:
  tl_int32 SpawnEffect(tl_int32 effectId, const AttachMatrix& placement) override {
    ids.push_back(effectId);
    placed.push_back(placement);
    return static_cast<tl_int32>(ids.size()) - 1;
  }
  tl_int32 ResolveEffect(tl_int32 handle) override {
    return std::find(dead.begin(), dead.end(), handle) == dead.end() ? handle : -1;
  }
  void SetEffectTransform(tl_int32 handle, const AttachMatrix& placement) override { placed[handle] = placement; }
  void SetEffectVisible(tl_int32, bool) override {}
  void SetEffectScale(tl_int32, tl_float32) override {}
  void StopEmission(tl_int32 handle) override { stopped.push_back(handle); }
  void DeleteInstance(tl_int32 handle) override { alone.push_back(handle); }
  void DeleteInstanceTree(tl_int32 handle) override { trees.push_back(handle); }
  tl_int32 PlaySound(tl_int32, tl_int32, const tl_float32*) override { return -1; }
  void StopSound(tl_int32) override {}
  void SetSoundPosition(tl_int32, const tl_float32*, bool) override {}
  void ReleaseSoundWhenDone(tl_int32) override {}

  std::vector<tl_int32> ids, dead, alone, trees, stopped;
  std::vector<AttachMatrix> placed;
};

// A set on an object's dummy polygons through the world links: 25 polygons of the id give
// 20 effects, each at its polygon (the translation in the placement's last column); the
// dead leave cleared handles and nothing respawns while the polygons stay; once the
// polygons are gone the living go with their trees and the next update after their return
// spawns them again. An unknown object or a polygon id the model lacks spawns nothing;
// without a backend nothing spawns either. The release of a set made to delete alone
// deletes each instance alone.
TEST_F(EventWorldObjectLinksTest, DummyPolygonEffectsFollowTheObjectsModel) {
  SfxBackend fx;
  SetAttachFxBackend(&fx);
  ObjSfxLinks::Set(&GetObjSfxWorldLinks());
  links_.dummyCount = 25;
  ObjSfxSet* set = AddObjSfxSet(true, kFirst, 100, 77, false, -1);
  ObjSfxSet* unknown = AddObjSfxSet(true, 4444, 100, 77, false, -1);
  ObjSfxSet* lacking = AddObjSfxSet(true, kFirst + 1, 5, 77, false, -1);
  ASSERT_TRUE(set && unknown && lacking);
  UpdateObjSfxSets();
  ASSERT_EQ(ObjSfxSet::kMaxEffects, set->GetEffectCount());
  EXPECT_EQ(0, unknown->GetEffectCount());
  EXPECT_EQ(0, lacking->GetEffectCount());
  ASSERT_EQ(20u, fx.ids.size());
  for (tl_int32 i = 0; i < 20; ++i) {
    EXPECT_EQ(77, fx.ids[i]);
    EXPECT_EQ(static_cast<ObjSfxHandle>(i + 1), set->GetHandle(i));
    EXPECT_EQ(7.0f + static_cast<tl_float32>(i), fx.placed[i].X()) << i;
    EXPECT_EQ(8.0f, fx.placed[i].Y());
    EXPECT_EQ(9.0f, fx.placed[i].Z());
    EXPECT_EQ(1.0f, fx.placed[i].m[0]);
  }

  fx.dead = {0, 5};
  fx.placed[3] = AttachMatrix();
  UpdateObjSfxSets();
  EXPECT_EQ(0u, set->GetHandle(0));
  EXPECT_EQ(0u, set->GetHandle(5));
  EXPECT_EQ(2u, set->GetHandle(1));
  EXPECT_EQ(10.0f, fx.placed[3].X());  // the living follow their polygons
  EXPECT_EQ(20, set->GetEffectCount());
  EXPECT_EQ(20u, fx.ids.size());

  links_.dummyCount = 0;
  UpdateObjSfxSets();
  EXPECT_EQ(0, set->GetEffectCount());
  EXPECT_EQ(18u, fx.trees.size());
  EXPECT_TRUE(std::find(fx.trees.begin(), fx.trees.end(), 0) == fx.trees.end());
  links_.dummyCount = 2;
  UpdateObjSfxSets();
  EXPECT_EQ(2, set->GetEffectCount());
  EXPECT_EQ(22u, fx.ids.size());
  EXPECT_EQ(21u, set->GetHandle(0));

  ObjSfxSet* aloneSet = AddObjSfxSet(true, kFirst + 1, 100, 78, true, -1);
  ASSERT_NE(aloneSet, nullptr);
  UpdateObjSfxSets();
  ASSERT_EQ(2, aloneSet->GetEffectCount());
  EXPECT_TRUE(DeleteObjSfxSetsOfEntity(kFirst + 1));
  EXPECT_EQ((std::vector<tl_int32>{22, 23}), fx.alone);

  SetAttachFxBackend(nullptr);
  links_.dummyCount = 0;
  UpdateObjSfxSets();
  links_.dummyCount = 1;
  UpdateObjSfxSets();
  ASSERT_EQ(1, set->GetEffectCount());
  EXPECT_EQ(0u, set->GetHandle(0));  // refused without a backend
  EXPECT_TRUE(DeleteAllObjSfxSets());
  ObjSfxLinks::Set(nullptr);
}

}  // namespace

namespace {

// The bonfire's kept effects through the event conditions' world links: a flame at the
// object's dummy polygon 100 (at (7, 8, 9)), its handle the backend's plus one; live until
// the backend ends it, moved and stopped (it stops emitting) through the handle. An object
// without the polygon burns at its own place; an unknown object, a negative id, a refusing
// or absent backend and non-finite rows make none, and handle 0 reaches nothing.
TEST_F(EventWorldObjectLinksTest, KeptEffectsAtTheObjectsDummyPolygon) {
  EventConditionLinks& world = GetEventConditionWorldLinks();
  EXPECT_EQ(0u, world.SpawnObjEffectKept(kFirst, 100, 90000));  // no backend yet
  SfxBackend fx;
  SetAttachFxBackend(&fx);
  const tl_uint32 flame = world.SpawnObjEffectKept(kFirst, 100, 90000);
  ASSERT_EQ(1u, flame);
  ASSERT_EQ(std::vector<tl_int32>{90000}, fx.ids);
  EXPECT_EQ(7.0f, fx.placed[0].X());
  EXPECT_EQ(8.0f, fx.placed[0].Y());
  EXPECT_EQ(9.0f, fx.placed[0].Z());
  const tl_uint32 own = world.SpawnObjEffectKept(kFirst + 1, 5, 90005);
  ASSERT_EQ(2u, own);
  EXPECT_EQ(1.0f, fx.placed[1].X());
  EXPECT_EQ(2.0f, fx.placed[1].Y());
  EXPECT_EQ(3.0f, fx.placed[1].Z());
  EXPECT_EQ(0u, world.SpawnObjEffectKept(4444, 100, 90000));
  EXPECT_EQ(0u, world.SpawnObjEffectKept(kFirst, 100, -1));
  EXPECT_EQ(2u, fx.ids.size());

  EXPECT_TRUE(world.IsEffectLive(flame));
  EXPECT_FALSE(world.IsEffectLive(0));
  const tl_float32 rows[12] = {1, 0, 0, 4, 0, 1, 0, 5, 0, 0, 1, 6};
  world.MoveEffect(flame, rows);
  EXPECT_EQ(4.0f, fx.placed[0].X());
  EXPECT_EQ(6.0f, fx.placed[0].Z());
  const tl_float32 broken[12] = {1, 0, 0, NAN, 0, 1, 0, 5, 0, 0, 1, 6};
  world.MoveEffect(flame, broken);
  EXPECT_EQ(4.0f, fx.placed[0].X());
  world.StopEffect(flame);
  world.StopEffect(0);
  EXPECT_EQ(std::vector<tl_int32>{0}, fx.stopped);
  fx.dead.push_back(0);
  EXPECT_FALSE(world.IsEffectLive(flame));
  EXPECT_TRUE(world.IsEffectLive(own));

  // On the player at the rows.
  EXPECT_EQ(3u, world.SpawnPlayerEffectKept(90010, rows));
  EXPECT_EQ(5.0f, fx.placed[2].Y());
  EXPECT_EQ(0u, world.SpawnPlayerEffectKept(90010, broken));
  SetAttachFxBackend(nullptr);
  EXPECT_EQ(0u, world.SpawnPlayerEffectKept(90010, rows));
  EXPECT_FALSE(world.IsEffectLive(own));
}

}  // namespace
