// The program's character models: the protector and weapon rows read from the parameter
// tables, and a player's body and assembled models whose part binders come through the
// file manager, behind the player links.
#include <map>
#include <string>
#include <vector>

#include "Source/Chr/tests/PlayerTestSupport.h"
#include "Source/Draw/EzDraw.h"
#include "Source/ChrModel/ChrBodyModels.h"
#include "Source/ChrModel/ChrModelDebugDraw.h"
#include "Source/ChrModel/PlayerModelLinks.h"
#include "Source/ChrModel/tests/ChrModelTestSupport.h"
#include "Source/FaceGen/FgModel.h"
#include "Source/FaceGen/ZarnFgGeoIns.h"
#include "Source/FaceGen/tests/FaceGenTestSupport.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Havok/HkxResCap.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Combat/PlayerCombatLinks.h"
#include "Source/ModelDraw/ChrAsmModel.h"
#include "Source/ModelDraw/ZarnModel.h"
#include "Source/ModelFlver/FlverModel.h"
#include "Source/Res/File/tests/FileTestSupport.h"
#include "Source/Res/Model/FlverResCap.h"
#include "Source/Res/Model/MdlbndResCap.h"
#include "tools/archive/ArchiveWriter.h"

namespace chr_model_test {

using namespace NS_ZARN;
using playertest::ParamTables;

// Any bytes make an empty model.
FlverModel* MakeModel(const tl_wchar*, const void*, tl_uint32) { return new FlverModel(); }
void DestroyModel(FlverModel* model) { delete model; }
const FlverModelMaker kMaker = {&MakeModel, &DestroyModel, nullptr};

// A part binder holding one model and, when given, its physics template (entry 300).
std::string PartBinder(const std::u16string& name, const std::string& physics = std::string()) {
  std::vector<gwtools::Bnd3Entry> entries(1);
  entries[0].name = name + u".flver";
  entries[0].data = "model";
  entries[0].id = 200;
  if (!physics.empty()) {
    entries.emplace_back();
    entries[1].name = name + u".hkx";
    entries[1].data = physics;
    entries[1].id = 300;
  }
  std::string file, data, error;
  EXPECT_TRUE(gwtools::WriteBnd3(entries, gwtools::Bnd3Options(), file, data, &error)) << error;
  return file;
}

class ChrModelTest : public filetest::FileManFixture {
 protected:
  void SetUp() override {
    FileManFixture::SetUp();
    ASSERT_TRUE(tables_.Ready());
    ASSERT_TRUE(FlverMan::Create());
    ASSERT_TRUE(PartsbndMan::Create());
    FlverMan::SetModelMaker(&kMaker);
    // Protector 5000: "HD_" for both sexes, model 12; the bare body part of kind 1
    // (901000): "BD_", male only, model 1. Weapon 1000: "WP_" by sex, model 34, kind 20.
    paramgen::RowBuilder helm, bare, weapon;
    helm.Size(220).At(0xA0).U16(12).At(0xD0).U8(5);
    bare.Size(220).At(0xA0).U16(1).At(0xD0).U8(2).At(0xD1).U8(1);
    weapon.Size(260).At(0xB8).U16(34).At(0xE0).U8(7).At(0xE1).U8(1).At(0xE2).U8(20);
    ParamTables::Load(u"EquipParamProtector", {{5000, helm}, {901000, bare}}, 220);
    ParamTables::Load(u"EquipParamWeapon", {{1000, weapon}}, 260);
  }
  void TearDown() override {
    FileManFixture::TearDown();
    PartsbndMan::Destroy();
    FlverMan::SetModelMaker(nullptr);
    FlverMan::Destroy();
  }
  // Runs the file manager until nothing loads: each request gets its file's bytes, or
  // none (a missing file).
  void Pump(const std::map<std::u16string, std::string>& files) {
    for (int round = 0; round < 20; ++round) {
      man_->Update();
      const std::vector<FileCap*> loading = LoadingCapsules();
      if (loading.empty()) return;
      for (FileCap* capsule : loading) {
        auto it = files.find(capsule->GetName());
        port_.Deliver(capsule, it == files.end() ? std::string() : it->second);
      }
    }
    ADD_FAILURE() << "the requests never finished";
  }

  ParamTables tables_;
};

TEST_F(ChrModelTest, RowsFromTheParameterTables) {
  SoloParamPartRows rows;
  const struct {
    bool weapon;
    tl_int32 id;
    bool body, option, found;
    tl_int32 modelId;
    const char* name;
  } cases[] = {
      {false, 5000, true, false, true, 12, "HD_A_0012"},  {false, 5099, false, true, true, 12, "HD_A_0012_M"},
      {false, 7000, true, false, false, -1, ""},          {true, 1000, true, false, true, 34, "WP_M_0034"},
      {true, 1005, false, true, true, 34, "WP_F_0034_L"}, {true, 2000, true, false, false, -1, ""},
  };
  for (const auto& c : cases) {
    ChrAsmProtectorInfo p;
    ChrAsmWeaponInfo w;
    const bool found = c.weapon ? rows.FindWeapon(c.id, c.body, c.option, &w) : rows.FindProtector(c.id, c.body, c.option, &p);
    EXPECT_EQ(c.found, found) << c.id;
    EXPECT_EQ(c.modelId, c.weapon ? w.modelId : p.modelId) << c.id;
    EXPECT_STREQ(c.name, c.weapon ? w.modelName : p.modelName) << c.id;
    EXPECT_EQ(c.weapon && c.found ? 20 : -1, w.kind) << c.id;
  }
  char name[16];
  EXPECT_TRUE(rows.GetDefaultProtectorModel(1, true, name, sizeof name));
  EXPECT_STREQ("BD_M_0001", name);
  EXPECT_FALSE(rows.GetDefaultProtectorModel(0, true, name, sizeof name));  // no row of 900000
  EXPECT_FALSE(rows.GetDefaultProtectorModel(1, true, name, 5));            // does not fit
}

TEST_F(ChrModelTest, PlayerPartsThroughTheFileManager) {
  FlverResCap* base = FlverMan::GetInstance()->LoadFlver(u"c0000", "body", 4);
  ASSERT_NE(nullptr, base);
  PlayerIns* player = new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, 0x10000001, 0, nullptr, -1, -1);
  PlayerModelLinks links;
  const tl_uint8 flags[4] = {102, 0x33, 15, 0};
  links.CreateModels(*player, flags);
  ASSERT_TRUE(links.HasAsmModel(*player));
  PlayerModelLinks::Models* models = links.Find(*player);
  ASSERT_NE(nullptr, models->body);

  ChrAsm assembly;
  for (tl_int32 slot = 0; slot < ChrAsm::kAllIds; ++slot) assembly.SetEquipId(slot, -1);
  assembly.SetEquipId(ChrAsm::kSlotHelmet, 5000);
  assembly.SetEquipId(ChrAsm::kPseudoRightWeapon, 1000);
  ChrAsmPartsRequest request;
  request.look = true;
  EXPECT_FALSE(links.RequestParts(*player, assembly, request));
  EXPECT_TRUE(models->loader.IsLoading());
  // The face parts' file is missing: its slot stays empty and the rest commits.
  Pump({{u"parts:/HD_A_0012.partsbnd", PartBinder(u"HD_A_0012")}, {u"parts:/WP_M_0034.partsbnd", PartBinder(u"WP_M_0034")}});
  bool ready = false;
  for (int i = 0; i < 4 && !ready; ++i) ready = links.RequestParts(*player, assembly, request);
  ASSERT_TRUE(ready);
  links.ApplyEquipParts(*player, assembly, false);
  const ChrAsmModel* model = models->assembled;
  EXPECT_EQ(nullptr, model->GetPart(1).model);
  EXPECT_NE(nullptr, model->GetPart(2).model);
  EXPECT_NE(nullptr, model->GetPart(ChrAsmModel::kRightWeapon).model);

  // The helmet taken off: its binder goes back once the model let go of it.
  assembly.SetEquipId(ChrAsm::kSlotHelmet, -1);
  ready = false;
  for (int i = 0; i < 4 && !ready; ++i) ready = links.RequestParts(*player, assembly, request);
  ASSERT_TRUE(ready);
  EXPECT_NE(nullptr, man_->FindFileCap(u"parts:/HD_A_0012.partsbnd"));
  links.ApplyEquipParts(*player, assembly, false);
  EXPECT_EQ(nullptr, model->GetPart(2).model);
  EXPECT_EQ(nullptr, man_->FindFileCap(u"parts:/HD_A_0012.partsbnd"));

  // Shown and hidden, the colour and the installed hooks.
  links.ShowModels(*player, false, true);
  EXPECT_EQ(6, model->GetVisibleBits());
  tl_float32 colour[4] = {9, 9, 9, 9};
  SetPlayerModelLinks(&links);
  GetPlayerInsLinks().GetModelColour(*player, colour);
  EXPECT_EQ(1.0f, colour[0]);  // the assembled model's first colour vector, not the base answer
  EXPECT_TRUE(GetPlayerInsLinks().HasAsmModel(*player));
  SetPlayerModelLinks(nullptr);
  EXPECT_FALSE(GetPlayerInsLinks().HasAsmModel(*player));

  // Released: every binder goes back.
  links.ReleaseModels(*player);
  EXPECT_FALSE(links.HasAsmModel(*player));
  EXPECT_EQ(nullptr, man_->FindFileCap(u"parts:/WP_M_0034.partsbnd"));
  TLDelete(player);
  FlverMan::GetInstance()->ReleaseFlver(base);
}

// A player over the boned base model asking for the helmet 5000 and the weapon 1000, with
// the physics world and the collision loader up (the binders' collision entries load from
// then on); everything goes down again with it.
struct PartPhysicsPlayer {
  FlverResCap* base = nullptr;
  PlayerIns* player = nullptr;
  PlayerModelLinks links;
  ChrAsm assembly;
  ChrAsmPartsRequest request;
  bool up = false;

  PartPhysicsPlayer() {
    ZarnHavokManImp::Create(nullptr)->Init();
    up = HkxMan::Create();
    FlverMan::SetModelMaker(&chrmodeltest::kBonedMaker);
    base = FlverMan::GetInstance()->LoadFlver(u"c0000", "body", 4);
    player = new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, 0x10000001, 0, nullptr, -1, -1);
    const tl_uint8 flags[4] = {102, 0x33, 15, 0};
    links.CreateModels(*player, flags);
    up = up && base && links.HasAsmModel(*player);
    for (tl_int32 slot = 0; slot < ChrAsm::kAllIds; ++slot) assembly.SetEquipId(slot, -1);
    assembly.SetEquipId(ChrAsm::kSlotHelmet, 5000);
    assembly.SetEquipId(ChrAsm::kPseudoRightWeapon, 1000);
    request.look = true;
    links.RequestParts(*player, assembly, request);
  }
  ~PartPhysicsPlayer() {
    links.ReleaseModels(*player);
    TLDelete(player);
    if (base) FlverMan::GetInstance()->ReleaseFlver(base);
    FlverMan::SetModelMaker(&kMaker);
    HkxMan::Destroy();
    ZarnHavokManImp::Destroy();
  }
  // Once the parts' binders are in: the parts put on; the assembled model, or null.
  const ChrAsmModel* PutOn() {
    bool ready = false;
    for (int i = 0; i < 4 && !ready; ++i) ready = links.RequestParts(*player, assembly, request);
    if (!ready) return nullptr;
    links.ApplyEquipParts(*player, assembly, false);
    return links.Find(*player)->assembled;
  }
};

TEST_F(ChrModelTest, APartBindersPhysicsTemplateGivesThePartPhysics) {
  PartPhysicsPlayer p;
  ASSERT_TRUE(p.up);
  // The helmet's binder carries a physics template, the weapon's none.
  Pump({{u"parts:/HD_A_0012.partsbnd", PartBinder(u"HD_A_0012", chrmodeltest::PhysicsTemplate())},
        {u"parts:/WP_M_0034.partsbnd", PartBinder(u"WP_M_0034")}});
  const ChrAsmModel* model = p.PutOn();
  ASSERT_NE(nullptr, model);
  ASSERT_NE(nullptr, model->GetPart(2).model);
  EXPECT_TRUE(model->HasPartPhysics(2));
  EXPECT_FALSE(model->HasPartPhysics(ChrAsmModel::kRightWeapon));
  EXPECT_NE(nullptr, model->GetPart(ChrAsmModel::kRightWeapon).model);
  // The instance takes the part's steps (stopped, then reset and driven) until released.
  p.links.UpdatePartPhysics(*p.player, 1.0f / 30, true);
  EXPECT_EQ(0, model->GetAssemblyFlags() & ChrAsmModel::kPhysicsRunning);
  p.links.UpdatePartPhysics(*p.player, 1.0f / 30, false);
  p.links.UpdatePartPhysics(*p.player, 1.0f / 30, false);
  EXPECT_NE(0, model->GetAssemblyFlags() & ChrAsmModel::kPhysicsRunning);
}

TEST_F(ChrModelTest, ADamagedCollisionEntryLeavesThePartWithoutPhysics) {
  PartPhysicsPlayer p;
  ASSERT_TRUE(p.up);
  // The helmet's collision entry cut short, the weapon's not a packfile at all: both parts
  // come with their models and without physics; the binders themselves load.
  const std::string whole = chrmodeltest::PhysicsTemplate();
  Pump({{u"parts:/HD_A_0012.partsbnd", PartBinder(u"HD_A_0012", whole.substr(0, whole.size() / 2))},
        {u"parts:/WP_M_0034.partsbnd", PartBinder(u"WP_M_0034", "not a packfile")}});
  const ChrAsmModel* model = p.PutOn();
  ASSERT_NE(nullptr, model);
  for (tl_int32 part : {2, static_cast<tl_int32>(ChrAsmModel::kRightWeapon)}) {
    EXPECT_NE(nullptr, model->GetPart(part).model) << part;
    EXPECT_FALSE(model->HasPartPhysics(part)) << part;
  }
  p.links.UpdatePartPhysics(*p.player, 1.0f / 30, false);
}

TEST_F(ChrModelTest, WithoutTheBaseModelThereIsNoAssembly) {
  PlayerIns* player = new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, 0x10000001, 0, nullptr, -1, -1);
  PlayerModelLinks links;
  const tl_uint8 flags[4] = {};
  links.CreateModels(*player, flags);
  EXPECT_FALSE(links.HasAsmModel(*player));
  ChrAsm assembly;
  EXPECT_FALSE(links.RequestParts(*player, assembly, ChrAsmPartsRequest()));
  EXPECT_TRUE(port_.requests.empty());
  tl_float32 colour[4];
  links.GetModelColour(*player, colour);
  EXPECT_EQ(1.0f, colour[3]);
  links.GetModelColour2(*player, colour);
  EXPECT_EQ(0.0f, colour[3]);
  TLDelete(player);
}

TEST_F(ChrModelTest, BodyModelsTakeTheCharacterRecordEachFrame) {
  ChrBodyModels models;
  PlayerIns* chr = new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, 0x10000001, 0, nullptr, -1, -1);
  const tl_uint8 flags[4] = {102, 0x33, 15, 0};
  EXPECT_FALSE(models.CreateBodyModel(*chr, u"c2300", flags));  // not loaded
  EXPECT_EQ(nullptr, chr->model);
  FlverResCap* flver = FlverMan::GetInstance()->LoadFlver(u"c2300", "body", 4);
  ASSERT_NE(nullptr, flver);
  ASSERT_TRUE(models.CreateBodyModel(*chr, u"c2300", flags));
  ChrModel* model = models.GetModel(*chr);
  ASSERT_NE(nullptr, model);
  EXPECT_EQ(model, chr->model);
  ChrModelState* state = models.GetModelState(*chr);
  ASSERT_NE(nullptr, state);

  // Only the values whose change bits are set go over; the model's update then sends them.
  state->alpha = 0.5f;
  models.UpdateModelFrame(*chr, 1.0f / 30, false);
  EXPECT_EQ(1.0f, model->GetAlpha());
  state->dirty = ChrModelState::kDirtyAlpha | ChrModelState::kDirtyVisible | ChrModelState::kDirtyLight |
                 ChrModelState::kDirtyDrawParam | ChrModelState::kDirtyWorld | ChrModelState::kDirtyDrawType;
  state->visible = false;
  state->flagByte = 5 << 3;
  state->lightId = 3;
  state->drawParamId = 12;
  state->drawType = 7;
  state->world[3] = 4.0f;
  models.UpdateModelFrame(*chr, 1.0f / 30, false);
  EXPECT_EQ(0u, state->dirty);
  EXPECT_EQ(0u, model->GetOneShotBits());
  EXPECT_EQ(0.5f, model->GetAlpha());
  EXPECT_EQ(0, model->GetVisibilityByte() & 1);
  EXPECT_EQ(0x503, model->GetPackedParamId(0));
  EXPECT_EQ(12, model->GetOwnBlendTarget());
  EXPECT_EQ(7, model->GetEffectParamId());
  Mtx34 world;
  model->CopyWorldMatrix(&world);
  EXPECT_EQ(4.0f, world.m[0][3]);

  // The display mask: written once, the same words again change nothing.
  models.SetDisplayMask(*chr, 0, 0x1234);
  EXPECT_EQ(0x1234u, model->GetMeshMask32());
  model->ClearOneShotBits();
  models.SetDisplayMask(*chr, 0, 0x1234);
  EXPECT_EQ(0u, model->GetOneShotBits());
  tl_float32 m[12];
  EXPECT_EQ(0, models.GetDummyPolyMatrices(*chr, 10, m, 1));  // the model has no dummies
  EXPECT_EQ(nullptr, models.GetBlockDrawPayload(0));         // no world manager

  models.ReleaseBodyModel(*chr);
  EXPECT_EQ(nullptr, chr->model);
  EXPECT_EQ(0u, models.GetCount());
  TLDelete(chr);
  FlverMan::GetInstance()->ReleaseFlver(flver);
}

// The axes crosses a drawer recorded (their x places).
std::vector<float> DrawnAxes(EzDraw& ez) {
  struct Axes : EzDrawReplaySink {
    void Line(const Vec4&, const Vec4&, const EzDrawState&) override {}
    void Shape(EzDrawShapeKind kind, const Mtx34& w, const EzDrawState&) override {
      if (kind == kEzDrawAxes) xs.push_back(w.m[0][3]);
    }
    std::vector<float> xs;
  } axes;
  ez.GetCommandBuffer()->Replay(&axes);
  return axes.xs;
}

TEST_F(ChrModelTest, TheBodyModelsDummyPolygonsDrawByTheDebugSelection) {
  ChrBodyModels& models = GetChrBodyModels();
  PlayerIns* chr = new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, 0x10000001, 0, nullptr, -1, -1);
  const tl_uint8 flags[4] = {102, 0x33, 15, 0};
  FlverResCap* flver = FlverMan::GetInstance()->LoadFlver(u"c2300", "body", 4);
  ASSERT_NE(nullptr, flver);
  ASSERT_TRUE(models.CreateBodyModel(*chr, u"c2300", flags));
  ChrModel* model = models.GetModel(*chr);
  ASSERT_NE(nullptr, model);
  ChrModelDebugDrawLinks links;
  EzDraw none(nullptr, 0, 4096);
  links.DrawModelDummies(*chr, 0, &none);  // no bones: nothing
  EXPECT_TRUE(DrawnAxes(none).empty());

  // One bone at the origin; dummies of ids 3 (x 1) and 5 (x 2).
  model->SetWorldMatrix(Mtx34Identity);
  FlverModel* f = const_cast<FlverModel*>(model->GetModel());
  for (MdlMtx* set : {&f->bindMatrices, &f->inverseBindMatrices, model->GetOwnMdlMtx()}) {
    set->Reset(1);
    set->matrices[0] = Mtx34Identity;
    set->mode = MdlMtx::kModeModel;
  }
  MdlDmyRecord d[2] = {};
  for (int i = 0; i < 2; ++i) {
    d[i].hasOrientation = 1;
    d[i].refId = static_cast<tl_int16>(3 + 2 * i);
    d[i].localMatrix.m[0][0] = d[i].localMatrix.m[1][1] = d[i].localMatrix.m[2][2] = d[i].localMatrix.m[3][3] = 1;
    d[i].localMatrix.m[3][0] = static_cast<tl_float32>(i + 1);
  }
  MdlDmyId ids[3] = {{3, 0}, {5, 1}, {0x7FFF, 2}};
  f->dummies.dummies = d;
  f->dummies.dummyCount = 2;
  f->dummies.idTable = ids;
  f->dummies.idCount = 2;
  struct Case {
    tl_int32 filter;
    std::vector<float> xs;
  };
  const Case cases[] = {{0, {1, 2}}, {4, {1}}, {-4, {2}}, {7, {}}};  // all, id 3, all but 3, id 6
  for (const Case& k : cases) {
    EzDraw ez(nullptr, 0, 4096);
    links.DrawModelDummies(*chr, k.filter, &ez);
    EXPECT_EQ(DrawnAxes(ez), k.xs) << k.filter;
  }
  f->dummies.dummies = nullptr;
  f->dummies.idTable = nullptr;
  f->dummies.dummyCount = f->dummies.idCount = 0;
  models.ReleaseBodyModel(*chr);
  TLDelete(chr);
  FlverMan::GetInstance()->ReleaseFlver(flver);
}

TEST_F(ChrModelTest, TheAssemblyKeepsItsResourceAndFollowsTheBody) {
  FlverResCap* base = FlverMan::GetInstance()->LoadFlver(u"c0000", "body", 4);
  ASSERT_NE(nullptr, base);
  PlayerIns* player = new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, 0x10000001, 0, nullptr, -1, -1);
  PlayerModelLinks& links = GetPlayerModelLinks();
  ChrBodyModels& bodies = GetChrBodyModels();
  // The resource side first (entering the activation), the models on entering the world.
  links.CreateResource(*player);
  ASSERT_NE(nullptr, links.Find(*player));
  ChrAsmModelRes* resource = links.Find(*player)->resource;
  EXPECT_TRUE(bodies.HasAsmResource(*player));
  EXPECT_FALSE(links.HasAsmModel(*player));
  const tl_uint8 flags[4] = {102, 0x33, 15, 0};
  links.CreateModels(*player, flags);
  PlayerModelLinks::Models* pm = links.Find(*player);
  ASSERT_NE(nullptr, pm);
  EXPECT_EQ(resource, pm->resource);
  ASSERT_NE(nullptr, pm->assembled);
  EXPECT_EQ(bodies.GetModel(*player), player->model);
  EXPECT_NE(nullptr, pm->boneTrans);

  // The body's placement reaches the assembled model in the frame.
  ChrModelState* state = bodies.GetModelState(*player);
  ASSERT_NE(nullptr, state);
  state->world[7] = 2.0f;
  state->dirty = ChrModelState::kDirtyWorld;
  bodies.UpdateModelFrame(*player, 1.0f / 30, false);
  Mtx34 world;
  pm->assembled->CopyWorldMatrix(&world);
  EXPECT_EQ(2.0f, world.m[1][3]);

  // #192-#194 on the assembled model; no weapon part, no dummies.
  pm->assembled->ClearOneShotBits();
  bodies.SetAsmModelValue(*player, 1, 1);
  EXPECT_EQ(0x20, pm->assembled->GetDisplayByte() & 0x20);
  bodies.SetAsmModelValue(*player, 2, 1);
  EXPECT_NE(0u, pm->assembled->GetOneShotBits() & ZarnAsmModel::kBitClearHistory);
  bodies.SetAsmModelValue(*player, 3, 1);
  EXPECT_EQ(0x80, pm->assembled->GetShaderVariantByte() & 0x80);
  tl_float32 m[12];
  EXPECT_EQ(0, bodies.GetAsmDummyPolyMatrices(*player, 10, -2, m, 1));

  // #24: the body's colour, the game data's colour records (read back as the player's
  // two model colours), no face (a zero vector), the eye scroll; the animation byte.
  PlayerAsmLook look;
  look.colour.words[0] = 7;
  bodies.FollowBodyLook(*player, look);
  EXPECT_EQ(7u, pm->assembled->GetDrawGroupMask().words[0]);
  PlayerAsmFrame frame;
  frame.stage = 1;
  frame.hasColours = true;
  frame.colourA[0] = 0.5f;
  frame.colourB[3] = 0.25f;
  frame.eyeScroll[1] = 0.125f;
  bodies.UpdateAsmModel(*player, frame);
  tl_float32 colour[4];
  links.GetModelColour(*player, colour);
  EXPECT_EQ(0.5f, colour[0]);
  EXPECT_EQ(0.0f, colour[3]);
  links.GetModelColour2(*player, colour);
  EXPECT_EQ(0.25f, colour[3]);
  EXPECT_EQ(0.0f, pm->assembled->GetSkinColour().x);
  tl_float32 uv[2];
  pm->assembled->GetEyeScroll(uv);
  EXPECT_EQ(0.125f, uv[1]);
  bodies.SetAsmModelValue(*player, 5, 6);
  EXPECT_EQ(ChrAsmModel::kSkipPart2 | ChrAsmModel::kSkipPart6,
            pm->assembled->GetAssemblyFlags() & ChrAsmModel::kDisplayModeBits);

  links.ReleaseModels(*player);
  EXPECT_EQ(nullptr, player->model);
  EXPECT_EQ(-1, bodies.GetAsmDummyPolyMatrices(*player, 10, -2, m, 1));
  EXPECT_FALSE(bodies.HasAsmResource(*player));
  TLDelete(player);
  FlverMan::GetInstance()->ReleaseFlver(base);
}

TEST_F(ChrModelTest, TheFaceGeneratorsHeadGoesToTheAssembly) {
  FlverResCap* base = FlverMan::GetInstance()->LoadFlver(u"c0000", "body", 4);
  ASSERT_NE(nullptr, base);
  PlayerGameData data;
  PlayerIns* player = new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, 0x10000001, 0, nullptr, -1, -1);
  player->gameData = &data;
  PlayerModelLinks& links = GetPlayerModelLinks();
  ChrBodyModels& bodies = GetChrBodyModels();
  // No face generator: no face, and nothing to wait for.
  bodies.CreateFaceModel(*player);
  EXPECT_EQ(nullptr, links.Find(*player));
  EXPECT_TRUE(bodies.IsFaceModelReady(*player));

  facegentest::ManagerScope scope;
  scope.Load(facegentest::SampleEntries());
  facegentest::PassCounter passes(scope.man);
  bodies.CreateFaceModel(*player);
  bodies.CreateFaceModel(*player);  // made once
  PlayerModelLinks::Models* pm = links.Find(*player);
  ASSERT_NE(nullptr, pm);
  ASSERT_NE(nullptr, pm->face);
  EXPECT_TRUE(bodies.IsFaceModelReady(*player));
  bodies.UpdateFaceModel(*player, true);  // the face's jobs are asked for
  EXPECT_EQ(1, pm->face->geometryJob[0]->requested.load());
  EXPECT_EQ(1, pm->face->alternateSet);  // the hidden head: the face's alternate set
  ASSERT_TRUE(passes.WaitFor(FaceGenManImp::kMessageGeometry, 2));
  ASSERT_TRUE(passes.WaitFor(FaceGenManImp::kMessageTexture, 1));

  const tl_uint8 flags[4] = {102, 0x33, 15, 0};
  links.CreateResource(*player);
  links.CreateModels(*player, flags);
  ASSERT_EQ(pm, links.Find(*player));
  ASSERT_NE(nullptr, pm->assembled);
  ChrAsm assembly;
  links.ApplyEquipParts(*player, assembly, false);
  EXPECT_EQ(pm->face->headModel, pm->assembled->GetFaceModel().model);
  EXPECT_EQ(pm->face->headModel, pm->assembled->GetPart(ChrAsmModel::kFace).model);
  EXPECT_EQ(pm->faceAnim, pm->assembled->GetFaceModel().anim);
  // A special look takes the face off.
  links.ApplyEquipParts(*player, assembly, true);
  EXPECT_EQ(nullptr, pm->assembled->GetPart(ChrAsmModel::kFace).model);

  links.ReleaseModels(*player);
  EXPECT_EQ(nullptr, links.Find(*player));
  TLDelete(player);
  FlverMan::GetInstance()->ReleaseFlver(base);
}

TEST_F(ChrModelTest, TheResourceSideComesWithTheRequestBeforeTheBaseModelIsLoaded) {
  // The player's own resource brings the assembly's base in only while it loads: the
  // resource side is there from the request on, so its parts are asked for (and awaited)
  // before the player enters the world, and the models made then keep it.
  PlayerIns* player = new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, 0x10000001, 0, nullptr, -1, -1);
  PlayerModelLinks& links = GetPlayerModelLinks();
  ChrBodyModels& bodies = GetChrBodyModels();
  links.CreateResource(*player);
  ASSERT_TRUE(bodies.HasAsmResource(*player));
  ChrAsmModelRes* resource = links.Find(*player)->resource;
  FlverResCap* base = FlverMan::GetInstance()->LoadFlver(u"c0000", "body", 4);
  ASSERT_NE(nullptr, base);
  const tl_uint8 flags[4] = {102, 0x33, 15, 0};
  links.CreateModels(*player, flags);
  EXPECT_EQ(resource, links.Find(*player)->resource);
  EXPECT_TRUE(links.HasAsmModel(*player));
  links.ReleaseModels(*player);
  TLDelete(player);
  FlverMan::GetInstance()->ReleaseFlver(base);
}

}  // namespace chr_model_test
