// The assembled character: parts from the committed part files, weapon and sheath
// placement by kind and grip, the head-fit scale, mesh masks and the character look.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Source/ModelDraw/ChrAsmModel.h"
#include "Source/ModelDraw/tests/ModelDrawTestSupport.h"

namespace chr_asm_model_test {

using namespace modeldrawtest;

// Animations 0, 500 and 10000; each play is logged with its part file's number.
class Anim : public ChrAsmPartAnim {
 public:
  Anim(std::vector<std::pair<int, int>>* log, int file) : log_(log), file_(file) {}
  bool HasAnim(tl_int32 id) const override { return id == 0 || id == 500 || id == 10000; }
  bool Play(tl_int32 id) override {
    if (!HasAnim(id)) return false;
    log_->push_back({file_, id});
    playing_ = true;
    return true;
  }
  bool Stop() override {
    const bool was = playing_;
    playing_ = false;
    return was;
  }
  bool IsPlaying() const override { return playing_; }
  void SetLocalTime(tl_float32) override {}
  // The pose moves every bone 1 up.
  void ApplyPose(MdlMtx* set) override {
    for (tl_int32 i = 0; i < set->matrixCount; ++i) set->matrices[i].m[1][3] += 1.0f;
  }

 private:
  std::vector<std::pair<int, int>>* log_;
  int file_;
  bool playing_ = false;
};

// Logs each call as "<file>:<call>".
class Physics : public ChrAsmPartPhysics {
 public:
  Physics(std::vector<std::string>* log, int file) : log_(log), file_(file) {}
  void SetCollisionFilters(tl_uint32 a, tl_uint32 b, tl_uint32 c) override {
    Log("filters " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
  }
  void SetTransform(const float[3][4]) override { Log("place"); }
  void AddToWorld() override { Log("add"); }
  void RemoveFromWorld() override { Log("remove"); }
  void Stop(MdlMtx*) override { Log("stop"); }
  void Reset(const MdlMtx&) override { Log("reset"); }
  void Drive(MdlMtx*, tl_float32, const float (*root)[4]) override { Log(root ? "drive root" : "drive"); }

 private:
  void Log(const std::string& what) { log_->push_back(std::to_string(file_) + ":" + what); }
  std::vector<std::string>* log_;
  int file_;
};

// Every file carries the part model; weapon files (paths with "wp_") also a sheath.
class PartFile : public ChrAsmPartFile {
 public:
  PartFile(const FlverModel* m, const FlverModel* s) : model(m), sheath(s) {}
  bool IsFailed() const override { return false; }
  const FlverModel* GetModel(tl_int32 i) const override { return i == 0 ? model : i == 1 ? sheath : nullptr; }
  ChrAsmPartAnim* CreateAnim(const FlverModel*) override { return log ? new Anim(log, number) : nullptr; }
  ChrAsmPartPhysics* CreatePhysics(const FlverModel*) override {
    return physicsLog ? new Physics(physicsLog, number) : nullptr;
  }
  std::vector<std::string>* physicsLog = nullptr;
  const FlverModel* model;
  const FlverModel* sheath;
  std::vector<std::pair<int, int>>* log = nullptr;
  int number = 0;
};

class Loader : public ChrAsmPartLoader {
 public:
  Loader(const FlverModel* m, const FlverModel* s) : model_(m), sheath_(s) {}
  ChrAsmPartFile* Request(const char* path) override {
    const bool weapon = std::string(path).find("wp_") != std::string::npos;
    files_.push_back(std::make_unique<PartFile>(model_, weapon && withSheath ? sheath_ : nullptr));
    if (withAnim) files_.back()->log = &plays;
    if (withPhysics && weapon) files_.back()->physicsLog = &physics;
    files_.back()->number = static_cast<int>(files_.size()) - 1;
    return files_.back().get();
  }
  bool IsLoading() const override { return false; }
  void Retire(ChrAsmPartFile*) override {}
  void Release(ChrAsmPartFile*) override {}
  void UnlinkGroup() override {}
  bool withSheath = true;
  bool withAnim = false;
  bool withPhysics = false;
  std::vector<std::string> physics;
  std::vector<std::pair<int, int>> plays;

 private:
  const FlverModel* model_;
  const FlverModel* sheath_;
  std::vector<std::unique_ptr<PartFile>> files_;
};

// Weapon id n has kind byte n; protector n hides mesh bit n (both masks).
class Rows : public ChrAsmPartRows {
 public:
  bool FindProtector(tl_int32 id, bool, bool, ChrAsmProtectorInfo* out) const override {
    if (id < 0) return false;
    std::snprintf(out->modelName, sizeof out->modelName, "pr_%d", id);
    out->hide16 = out->hide32 = 1u << (id & 31);
    out->flags = 0x20;
    const tl_float32 fit[4] = {0.5f, 1.0f, 1.05f, 1.5f};
    for (int k = 0; k < 4; ++k) out->headFit[0][k] = out->headFit[1][k] = fit[k];
    return true;
  }
  bool FindWeapon(tl_int32 id, bool, bool, ChrAsmWeaponInfo* out) const override {
    if (id < 0) return false;
    std::snprintf(out->modelName, sizeof out->modelName, "wp_%d", id);
    out->kind = id;
    return true;
  }
  bool GetDefaultProtectorModel(tl_int32, bool, char*, tl_size) const override { return false; }
};

class ChrAsmModelTest : public ModelDrawFixture {
 protected:
  static tl_int32 kStand() { return 10000; }
  TestModel body_{1, 2};
  TestModel part_{1, 3};  // bones 0 and 1 share the body's names, bone 2 does not
  TestModel sheath_{1, 1};
  Loader loader_{part_.Get(), sheath_.Get()};
  Rows rows_;
  ChrAsmModelRes res_{&loader_, &rows_};

  std::unique_ptr<ChrAsmModel> Make(const ChrAsmEquipState& e) {
    for (int i = 0; i < 3; ++i) res_.RequestParts(e, false, false, false, false, false, false);
    ZarnDrawFlags flags = {};
    auto m = std::make_unique<ChrAsmModel>(body_.Get(), &res_, flags, &system_);
    if (m->GetDrawEntity()) Track(m->GetDrawEntity());
    Replay();
    return m;
  }
  // The weapons of parts 7 (left hand) and 8 (right hand).
  static ChrAsmEquipState Equip(tl_int32 left, tl_int32 right, tl_int32 grip) {
    ChrAsmEquipState e;
    for (int i = 0; i < 5; ++i) e.protectors[i] = 3 + i;
    e.handWeapons[0] = left;
    e.handWeapons[1] = right;
    e.gripStyle = grip;
    return e;
  }
};

TEST_F(ChrAsmModelTest, WeaponsAndSheathsByKindAndGrip) {
  const struct {
    tl_int32 kind, grip;
    tl_uint8 flags;
    tl_int16 p7, p8;  // dummy ids of parts 7 and 8 (-1: detached)
    bool p7Option, p8Option;
    tl_int16 p9, p10;
  } rows[] = {
      {20, 1, 0, 21, 20, false, false, 31, 30},
      {20, 0, 0, 31, 30, true, true, 31, 30},
      {19, 0, 0, 30, 30, true, true, 30, 30},  // row 0
      {49, 0, 0, 30, 30, true, true, 30, 30},
      {47, 0, ChrAsmModel::kDetachStowed, -1, -1, false, false, 34, 33},
  };
  for (const auto& r : rows) {
    auto m = Make(Equip(r.kind, r.kind, r.grip));
    m->SetAssemblyFlags(r.flags);
    m->ApplyEquipParts(Equip(r.kind, r.kind, r.grip), false);
    const AsmModelPart& part7 = m->GetPart(7);
    const AsmModelPart& part8 = m->GetPart(8);
    if (r.p7 < 0) {
      EXPECT_EQ(nullptr, part7.model) << r.kind;
    } else {
      EXPECT_EQ(r.p7, part7.dummyId) << r.kind;
      EXPECT_EQ(r.p7Option, (part7.flags & kAsmPartFrameDummy) != 0) << r.kind;
      EXPECT_EQ(r.p8Option, (part8.flags & kAsmPartFrameDummy) != 0) << r.kind;
    }
    if (r.p8 < 0)
      EXPECT_EQ(nullptr, part8.model) << r.kind;
    else
      EXPECT_EQ(r.p8, part8.dummyId) << r.kind;
    EXPECT_EQ(r.p9, m->GetPart(9).dummyId) << r.kind;
    EXPECT_EQ(r.p10, m->GetPart(10).dummyId) << r.kind;
    EXPECT_EQ(sheath_.Get(), m->GetPart(9).model) << r.kind;
    Replay();
  }
}

TEST_F(ChrAsmModelTest, SkinnedPartsMasksAndMissingFiles) {
  ChrAsmEquipState e = Equip(-1, 20, 1);
  e.slotWeapons[4] = 25;
  auto m = Make(e);
  m->SetAssemblyFlags(ChrAsmModel::kSkipPart6);
  m->ApplyEquipParts(e, false);
  for (tl_int32 p = 1; p <= 5; ++p) {
    EXPECT_EQ(part_.Get(), m->GetPart(p).model) << p;
    EXPECT_EQ(1, m->GetPart(p).flags & kAsmPartKindMask) << p;
  }
  EXPECT_EQ(kAsmPartScaled, m->GetPart(2).flags & kAsmPartScaled);  // head slot's committed flag
  EXPECT_EQ(nullptr, m->GetPart(6).model);                           // skipped
  EXPECT_EQ(nullptr, m->GetPart(7).model);                           // no weapon: part and sheath detached
  EXPECT_EQ(nullptr, m->GetPart(9).model);
  EXPECT_EQ(ChrAsmModel::kFurtherWeaponDummy, m->GetPart(11).dummyId);
  EXPECT_EQ(nullptr, m->GetPart(12).model);
  const tl_uint32 hidden = (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6) | (1u << 7);
  EXPECT_EQ(~hidden, m->GetMeshMask16());
  EXPECT_EQ(~(hidden | 0x20000000u), m->GetMeshMask32());
  EXPECT_TRUE(m->GetOneShotBits() & (1u << 2));

  // Applying the same parts again changes nothing.
  m->Update(0.0f);
  m->ApplyEquipParts(e, false);
  EXPECT_EQ(0u, m->GetOneShotBits());

  // A display mode: its bits 0-2 replace the flags' (part 6 back, part 2 off), the
  // physics bits stay; mode 0 brings part 2 back.
  m->SetAssemblyFlags(ChrAsmModel::kSkipPart6 | ChrAsmModel::kPhysicsReset);
  m->ApplyEquipParts(e, false, 0xFA);
  EXPECT_EQ(ChrAsmModel::kSkipPart2 | ChrAsmModel::kPhysicsReset, m->GetAssemblyFlags());
  EXPECT_EQ(nullptr, m->GetPart(2).model);
  EXPECT_EQ(part_.Get(), m->GetPart(6).model);
  m->ApplyEquipParts(e, false, 0);
  EXPECT_EQ(part_.Get(), m->GetPart(2).model);
  EXPECT_EQ(ChrAsmModel::kPhysicsReset, m->GetAssemblyFlags());
}

TEST_F(ChrAsmModelTest, FaceHeadFitScale) {
  const ChrAsmEquipState e = Equip(-1, -1, 1);
  auto m = Make(e);
  ChrAsmFace face;
  face.model = part_.Get();
  face.hasHeadBox = true;
  face.generatedMin = {-1.0f, -1.0f, -1.0f, 1.0f};
  face.generatedMax = {1.2f, 1.0f, 0.9f, 1.0f};
  face.referenceMax = {1.0f, 1.0f, 1.0f, 1.0f};
  m->SetFaceModel(face);
  m->ApplyEquipParts(e, false);
  EXPECT_EQ(part_.Get(), m->GetPart(0).model);
  // weights (0.5, 1), limits (1.05, 1.5): x 1 + 0.2 x 0.5 = 1.1 capped at 1.05; z below 1 -> 1.
  EXPECT_FLOAT_EQ(1.05f, m->GetScale().x);
  EXPECT_FLOAT_EQ(1.0f, m->GetScale().y);
  EXPECT_FLOAT_EQ(1.0f, m->GetScale().z);
  m->ApplyEquipParts(e, true);  // face off
  EXPECT_EQ(nullptr, m->GetPart(0).model);
  EXPECT_FLOAT_EQ(1.0f, m->GetScale().x);
}

TEST_F(ChrAsmModelTest, FaceAnimationOverTheFaceData) {
  const ChrAsmEquipState e = Equip(-1, -1, 1);
  auto m = Make(e);
  std::vector<std::pair<int, int>> plays;
  PartFile data(part_.Get(), nullptr);
  data.log = &plays;
  data.number = 9;
  ChrAsmFace face;
  face.model = part_.Get();
  m->SetFaceModel(face);
  m->ApplyEquipParts(e, false);
  EXPECT_FALSE(m->HasPartRecord(0));  // no face data: attached without animation

  face.anim = &data;
  m->SetFaceModel(face);
  m->ApplyEquipParts(e, false);
  ASSERT_TRUE(m->HasPartRecord(0));
  EXPECT_EQ(0, m->GetPartAnimId(0));
  m->ApplyEquipParts(e, false);  // the same data keeps its record: animation 0 started once
  EXPECT_EQ((std::vector<std::pair<int, int>>{{9, 0}}), plays);
  m->UpdateFaceAnim(500, 0.0f);
  EXPECT_EQ(500, m->GetPartAnimId(0));

  m->ApplyEquipParts(e, true);  // face off releases the record
  EXPECT_FALSE(m->HasPartRecord(0));
}

TEST_F(ChrAsmModelTest, LookSetsBitsOnlyOnChange) {
  auto m = Make(Equip(-1, -1, 1));
  m->Update(0.0f);
  m->SetEffectParam(false, 2, 0, 7, 0);
  m->SetShaderVariant(2, 0, false);
  EXPECT_EQ(18, m->GetEffectParam());
  EXPECT_EQ(1, m->GetShaderVariant());
  EXPECT_EQ((1u << 3) | (1u << 4), m->GetOneShotBits());
  m->ClearOneShotBits();
  m->SetEffectParam(false, 2, 0, 7, 0);
  m->SetShaderVariant(2, 0, false);
  EXPECT_EQ(0u, m->GetOneShotBits());
  m->SetWeaponPartEffect7(true, 0.5f, 9);
  EXPECT_EQ(9, m->GetPart(7).effectId);
  EXPECT_EQ(kAsmPartHidden, m->GetPart(7).flags & kAsmPartHidden);
  EXPECT_EQ(1u << 18, m->GetOneShotBits());
}

TEST_F(ChrAsmModelTest, PartAnimationsFollowOrStand) {
  loader_.withAnim = true;
  const ChrAsmEquipState e = Equip(20, -1, 1);  // part 7's weapon in the hand
  auto m = Make(e);
  m->ApplyEquipParts(e, false);
  for (tl_int32 p : {1, 2, 3, 4, 5, 7}) {
    EXPECT_TRUE(m->HasPartRecord(p)) << p;
    EXPECT_EQ(0, m->GetPartAnimId(p)) << p;  // animation 0 started
    EXPECT_EQ(kAsmPartOwnMatrices, m->GetPart(p).flags & kAsmPartOwnMatrices) << p;
  }
  EXPECT_FALSE(m->HasPartRecord(9));  // sheaths get no record
  m->Update(0.0f);
  Replay();

  m->UpdatePartAnims(500, 0.25f);
  EXPECT_EQ(500, m->GetPartAnimId(1));
  EXPECT_EQ(500, m->GetPartAnimId(7));
  EXPECT_TRUE(m->GetOneShotBits() & ZarnAsmModel::kBitPartMatrices);
  const MdlMtx* set = m->GetPartMdlMtx(1);
  EXPECT_EQ(MdlMtx::kModeWorld, set->mode);
  EXPECT_FLOAT_EQ(1.0f, set->matrices[0].m[1][3]);  // the bind pose moved by the animation, placed at the world

  m->UpdatePartAnimsExcept7(500, 0.5f);
  EXPECT_EQ(kStand(), m->GetPartAnimId(7));
  EXPECT_EQ(500, m->GetPartAnimId(1));
  loader_.plays.clear();
  m->UpdatePartAnims(77, 0.5f);  // missing: the standing animation plays instead
  ASSERT_FALSE(loader_.plays.empty());
  EXPECT_EQ(10000, loader_.plays.back().second);

  // Stowed (grip 0): the weapon no longer follows the character.
  const ChrAsmEquipState stowed = Equip(20, -1, 0);
  m->ApplyEquipParts(stowed, false);
  m->UpdatePartAnims(500, 0.0f);
  EXPECT_EQ(kStand(), m->GetPartAnimId(7));
  // A missing weapon releases its record.
  const ChrAsmEquipState none = Equip(-1, -1, 1);
  for (int i = 0; i < 3; ++i) res_.RequestParts(none, false, false, false, false, false, false);
  m->ApplyEquipParts(none, false);
  EXPECT_FALSE(m->HasPartRecord(7));
  EXPECT_TRUE(m->HasPartRecord(1));
}

TEST_F(ChrAsmModelTest, PartPhysicsResetsThenDrives) {
  loader_.withPhysics = true;  // weapon files carry a physics template
  const ChrAsmEquipState e = Equip(20, -1, 1);
  auto m = Make(e);
  m->ApplyEquipParts(e, false);
  ASSERT_TRUE(m->HasPartPhysics(7));
  EXPECT_EQ(MdlMtx::kModeWorld, m->GetPartMdlMtx(7)->mode);
  const std::string f = loader_.physics.front().substr(0, loader_.physics.front().find(':') + 1);
  // The body has no dummy 21: the weapon's instance is not placed, only added.
  EXPECT_EQ((std::vector<std::string>{f + "filters " + std::to_string(0x4000000D) + " " + std::to_string(0x4000000D) +
                                          " " + std::to_string(0x40000010),
                                      f + "add"}),
            loader_.physics);
  loader_.physics.clear();

  m->SetAssemblyFlags(0);  // not running yet
  m->ClearOneShotBits();
  m->UpdatePartPhysics(0.1f, false);  // first: reset
  m->UpdatePartPhysics(0.1f, false);  // then driven
  EXPECT_EQ((std::vector<std::string>{f + "reset", f + "drive"}), loader_.physics);
  EXPECT_EQ(ZarnAsmModel::kBitPartMatrices, m->GetOneShotBits());
  loader_.physics.clear();
  m->RequestPartPhysicsReset();
  m->UpdatePartPhysics(0.1f, false);  // a reset request skips the drive once
  m->UpdatePartPhysics(0.1f, true);   // stop
  m->UpdatePartPhysics(0.1f, true);   // already stopped
  EXPECT_EQ((std::vector<std::string>{f + "stop"}), loader_.physics);
  EXPECT_EQ(0, m->GetAssemblyFlags() & (ChrAsmModel::kPhysicsRunning | ChrAsmModel::kPhysicsReset));
  loader_.physics.clear();
  m.reset();
  EXPECT_EQ((std::vector<std::string>{f + "remove"}), loader_.physics);
}

TEST_F(ChrAsmModelTest, AnimatedPartBonesFollowTheBody) {
  loader_.withAnim = true;
  const ChrAsmEquipState e = Equip(-1, -1, 1);
  auto m = Make(e);
  m->ApplyEquipParts(e, false);
  ASSERT_TRUE(m->HasPartRecord(1));
  part_.Get()->bones.boneRecords[2].parentIndex = 1;
  Mtx34 world = Mtx34Identity;
  world.m[0][3] = 5.0f;
  m->SetWorldMatrix(world);
  m->GetBodyMdlMtx()->matrices[1].m[1][3] = 3.0f;
  MdlMtx* own = m->GetPartOwnMdlMtx(1);
  ASSERT_EQ(3, own->matrixCount);
  own->matrices[2].m[2][3] = 1.0f;
  m->ClearOneShotBits();

  m->UpdatePartBoneMatrices();
  EXPECT_FLOAT_EQ(5.0f, own->matrices[0].m[0][3]);  // the world set: R is the world matrix
  EXPECT_FLOAT_EQ(3.0f, own->matrices[1].m[1][3]);
  EXPECT_FLOAT_EQ(5.0f, own->matrices[2].m[0][3]);  // unlinked: moved with its parent
  EXPECT_FLOAT_EQ(3.0f, own->matrices[2].m[1][3]);
  EXPECT_FLOAT_EQ(1.0f, own->matrices[2].m[2][3]);
  EXPECT_EQ(ZarnAsmModel::kBitPartMatrices, m->GetOneShotBits());
  m->ClearOneShotBits();
  m->UpdatePartBoneMatrices();  // nothing moved since
  EXPECT_EQ(0u, m->GetOneShotBits());
  part_.Get()->bones.boneRecords[2].parentIndex = -1;
}

// Shape words: byte 0 = axes << 1 | n << 4, byte 1 and byte 2 signed.
tl_uint32 Word(tl_uint32 axes, tl_uint32 n, tl_int8 b1, tl_int8 b2) {
  return (axes << 1) | (n << 4) | (static_cast<tl_uint32>(static_cast<tl_uint8>(b1)) << 8) |
         (static_cast<tl_uint32>(static_cast<tl_uint8>(b2)) << 16);
}

TEST(ChrAsmShapeScale, FactorByTheSignOfTheValue) {
  const tl_float32 shape[6] = {0.0f, 0.5f, -0.5f, 0.0f, 0.1f, 0.1f};
  const struct {
    tl_uint32 word;
    tl_float32 x, y, z;
    bool scales;
  } rows[] = {
      {Word(1, 0, 0, 20), 1.1f, 1.0f, 1.0f, true},     // 1 + 0.5 x 0.01 x byte 2
      {Word(6, 1, 30, 0), 1.0f, 1.15f, 1.15f, true},    // negative: minus byte 1
      {Word(1, 1, -30, 0), 0.85f, 1.0f, 1.0f, true},    // minus byte 1 whatever its sign
      {Word(7, 5, 10, 10), 1.0f, 1.0f, 1.0f, false},    // index 5 and above: none
      {Word(0, 0, 10, 10), 1.0f, 1.0f, 1.0f, false},    // no axis
  };
  for (const auto& r : rows) {
    tl_float32 out[3];
    EXPECT_EQ(r.scales, ChrAsmModel::ShapeScale(r.word, shape, 6, out)) << std::hex << r.word;
    EXPECT_NEAR(r.x, out[0], 1e-5f) << std::hex << r.word;
    EXPECT_NEAR(r.y, out[1], 1e-5f) << std::hex << r.word;
    EXPECT_NEAR(r.z, out[2], 1e-5f) << std::hex << r.word;
  }
  tl_float32 out[3];
  EXPECT_FALSE(ChrAsmModel::ShapeScale(Word(1, 4, 0, 10), shape, 5, out));  // past the values
}

TEST_F(ChrAsmModelTest, BodyBonesFromAPoseAndFromASet) {
  TestModel body(1, 3);
  body.Get()->drawInfo.Build(3);
  const tl_uint8 table[12] = {100, 120, 1 | (0 << 3), 0, 100, 100, 0, 0, 100, 100, 0, 0};  // bone 0: x, n 0, byte 2 20
  ASSERT_TRUE(body.Get()->ApplyBoneShapeInfo(table, 3));
  ZarnDrawFlags flags = {};
  ChrAsmModel m(body.Get(), &res_, flags, &system_);
  if (m.GetDrawEntity()) Track(m.GetDrawEntity());
  m.Update(0.0f);
  Replay();

  const tl_float32 shape[6] = {0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f};
  Mtx34 pose[2] = {Mtx34Identity, Mtx34Identity};
  pose[1].m[1][3] = 2.0f;
  Mtx34 world = Mtx34Identity;
  world.m[0][3] = 10.0f;
  const tl_int16 map[3] = {1, -1, 0};  // body bone -> pose bone
  m.GetBodyMdlMtx()->matrices[1].m[2][3] = 7.0f;  // kept: no pose bone
  m.SetBodyMatricesFromPose(world, pose, 2, map, 3, shape, 6);
  const MdlMtx& b = *m.GetBodyMdlMtx();
  EXPECT_EQ(MdlMtx::kModeWorld, b.mode);
  EXPECT_FLOAT_EQ(10.0f, b.matrices[0].m[0][3]);
  EXPECT_FLOAT_EQ(2.0f, b.matrices[0].m[1][3]);
  EXPECT_FLOAT_EQ(1.1f, b.matrices[0].m[0][0]);  // 1 + 0.5 x 0.01 x 20 on x
  EXPECT_FLOAT_EQ(1.0f, b.matrices[0].m[1][1]);
  EXPECT_FLOAT_EQ(7.0f, b.matrices[1].m[2][3]);
  EXPECT_FLOAT_EQ(10.0f, b.matrices[2].m[0][3]);
  EXPECT_EQ(0x2u, m.GetOneShotBits() & 0x3u);  // the identity world matrix did not change

  // From a set: source i to body bone map[i], the source's mode, bit 0 for the new world.
  MdlMtx src;
  src.Resize(2);
  src.mode = MdlMtx::kModeModel;
  src.SetMatrix(0, pose[1]);
  src.SetMatrix(1, pose[0]);
  const tl_int16 toBody[2] = {2, 0};
  m.ClearOneShotBits();
  m.SetBodyMatricesFromSet(world, src, toBody, 2, shape, 6);
  EXPECT_EQ(MdlMtx::kModeModel, b.mode);
  EXPECT_FLOAT_EQ(2.0f, b.matrices[2].m[1][3]);
  EXPECT_FLOAT_EQ(1.1f, b.matrices[0].m[0][0]);
  EXPECT_FLOAT_EQ(0.0f, b.matrices[0].m[0][3]);
  EXPECT_EQ(0x3u, m.GetOneShotBits() & 0x3u);

  // The character's body scale in place of the shape values: factor 0 is value 1.
  const tl_float32 factors[ChrAsmModel::kBodyScaleFactors] = {0.5f, 9.0f, 9.0f, 9.0f, 9.0f};
  m.SetBodyMatricesFromSet(world, src, toBody, 2);  // none set yet: nothing scaled
  EXPECT_FLOAT_EQ(1.0f, b.matrices[0].m[0][0]);
  m.SetBodyScale(factors);
  m.SetBodyMatricesFromSet(world, src, toBody, 2);
  EXPECT_FLOAT_EQ(1.1f, b.matrices[0].m[0][0]);
  m.SetBodyMatricesFromPose(world, pose, 2, map, 3);
  EXPECT_FLOAT_EQ(1.1f, b.matrices[0].m[0][0]);
  EXPECT_FLOAT_EQ(2.0f, b.matrices[0].m[1][3]);
}

}  // namespace chr_asm_model_test
