// The object manager, object resources and object instances over layouts written with
// the project's MSB writer, ObjectParam rows written with paramgen and fake gates for
// the binders, instances, physics, sounds and effects.
#include <gtest/gtest.h>

#include <cctype>

#include <set>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Source/Field/MapItemMan.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/Field/tests/FeatureTestSupport.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "tools/paramgen/ParamWriter.h"
#include "tools/paramgen/RuleParamRows.h"

namespace featuretest {
namespace {

using paramgen::RuleRow;

// Only the addresses of the empty model and animation types count: BuildInstances hands them out
// as opaque pointers and no gate below looks inside one.
struct FakeModel {};
// State behind the physics pointer. The gates cast the pointer back to this type, so tests set the
// inputs here (bodies, dynamic, moving) and read back what the object asked for (motionType,
// debris).
struct FakePhys {
  tl_int32 bodies = 3;
  bool dynamic = false;
  tl_int32 moving = 0;
  tl_int32 motionType = 0;
  bool debris = false;
};
struct FakeAnim {};

// Stands in for the engine services an object needs. Tests set its public fields to choose what
// the engine answers and read the counters and lists to see what was asked. By default a binder is
// loaded at once and an instance has a model but neither physics nor animation.
class FakeObjLinks : public ObjLinks {
 public:
  // ---- switches
  bool IsAllDrawGroupsMode() override { return false; }
  bool IsBreakCaptureMode() override { return false; }
  // A fixed number, so that a choice made from it comes out the same in each run.
  tl_uint32 NextRandom() override { return random; }
  // ---- binders
  void* RequestBinder(const tl_wchar* path, bool alternative) override {
    // There is one capsule for all paths, so tests tell requests apart by lastPath and the counter
    // and not by the returned pointer.
    ++requests;
    lastAlternative = alternative;
    lastPath.assign(reinterpret_cast<const char16_t*>(path));
    return &capsule;
  }
  // 4 lets a waiting resource go on and 1 keeps it waiting in its state 2. A pointer other than
  // the shared capsule also reports 1.
  tl_int32 GetLoadState(void* c) override { return c == &capsule && loaded ? 4 : 1; }
  // The asked name is lowered here before the lookup, so an entry of textures holding an upper
  // case letter would never match. The narrowing cast keeps only plain ASCII names intact.
  bool BinderUsesTexture(void* binder, const tl_wchar* name) override {
    std::string n;
    for (const tl_wchar* c = name; *c; ++c) n += static_cast<char>(std::tolower(static_cast<int>(*c)));
    return binder == &capsule && textures.count(n) != 0;
  }
  std::set<std::string> textures;  // lower case
  // ---- instances
  ObjInstanceSet BuildInstances(ObjIns&, void*, tl_int32 variant) override {
    ++builds;
    lastVariant = variant;
    ObjInstanceSet s;
    if (withModel) s.model = &model;
    if (withPhysics) s.physics = &phys;
    if (withAnim) s.anim = &anim;
    return s;
  }
  // Knows only dummy polygon 192, the top of a ladder. Row 3 of the matrix is its translation, and
  // only the height is filled in; the rotation part stays zero, so callers can use nothing but the
  // position.
  bool GetDmyPolyMatrix(void*, tl_int32 id, Mtx44* out) override {
    if (id != 192) return false;
    std::memset(out, 0, sizeof *out);
    out->m[3][1] = dummyY;
    out->m[3][3] = 1.0f;
    return true;
  }
  // Fixed bounds with a different value on each axis of the centre. The height 2 is what the
  // key-frame test expects to find in flaggedAt.
  bool GetModelBounds(void*, Vec4* c, Vec4* h) override {
    *c = {1, 2, 3, 1};
    *h = {0.5f, 0.5f, 0.5f, 0};
    return true;
  }
  // ---- physics
  tl_int32 GetBodyCount(void* p) override { return static_cast<FakePhys*>(p)->bodies; }
  // This query and the next read the same flag, so the fake cannot stand for bodies that are
  // key-framed but not dynamic.
  bool HasNonFixedBodies(void* p) override { return static_cast<FakePhys*>(p)->dynamic; }
  bool HasDynamicBodies(void* p) override { return static_cast<FakePhys*>(p)->dynamic; }
  void SetMotionTypeAll(void* p, tl_int32 type) override { static_cast<FakePhys*>(p)->motionType = type; }
  void MakeDebris(void* p, const Vec4&, tl_float32, tl_float32, tl_float32, tl_float32) override {
    static_cast<FakePhys*>(p)->debris = true;
  }
  // The number of bodies still moving. Debris goes to kFix in the update that gets 0 here, and the
  // debris level is worked out from these counts.
  tl_int32 Settle(void* p, tl_float32) override { return static_cast<FakePhys*>(p)->moving; }
  void DriveBodiesToModel(void*, void*, tl_float32 step) override { drives.push_back(step); }
  // Records only the centre's height, one entry for each call, so that the calls can be counted
  // against drives.
  void FlagPlayersOverBox(const Vec4& centre, const Vec4&) override { flaggedAt.push_back(centre.y); }
  void SetModelVisibleBits(void*, tl_uint8 bits) override { visibleBits = bits; }
  void SnapBodiesToModel(void*, void*) override { ++snaps; }
  tl_int32 snaps = 0;
  // -1 lies outside what a tl_uint8 can deliver, so it means that no bits have been set yet.
  tl_int32 visibleBits = -1;
  std::vector<tl_float32> flaggedAt;
  std::vector<tl_float32> drives;
  tl_int32 WritePose(void*, const Mtx34&, tl_uint8*, tl_int32) override { return 0; }
  // ---- animation
  tl_int32 PlayAnim(void*, tl_int32 id) override {
    played.push_back(id);
    return playable ? static_cast<tl_int32>(played.size()) : -1;
  }
  bool IsSlotPlaying(void*, tl_int32) override { return playing; }
  // Two seconds for any slot. An object rebuilt at the end of its animation is therefore expected
  // at 2 - 1/60.
  tl_float32 GetAnimDuration(void*, tl_int32) override { return 2.0f; }
  void SetAnimTime(void*, tl_int32, tl_float32 t) override { animTime = t; }
  // ---- sounds, effects, navigation, attackers
  void PlaySound(const Vec4&, tl_int32 type, tl_int32 number) override { sounds.push_back({type, number}); }
  void SpawnEffect(ObjIns&, tl_int32 id, const Mtx34&) override { effects.push_back(id); }
  void SpawnHitSpark(ObjIns&, const ObjHitRecord& hit) override {
    ++sparks;
    sparkMaterial = hit.targetMaterial[0];
  }
  bool HasNavigation() override { return true; }
  void NotifyBoxChanged(tl_uint32, const Vec4&, const Vec4&) override { ++navNotices; }
  bool IsOneHitSwitchOn() override { return oneHit; }
  // While localPlayer is null a null character counts as the local player, so a test that depends
  // on the attacker has to set both.
  bool IsLocalPlayer(FieldInsBase* chr) override { return chr == localPlayer; }
  tl_float32 GetSparkDistance() override { return 0.5f; }

  char capsule = 0;
  bool loaded = true;
  tl_int32 requests = 0, builds = 0, lastVariant = -1, sparks = 0, navNotices = 0, sparkMaterial = -1;
  bool lastAlternative = false;
  std::u16string lastPath;
  bool withModel = true, withPhysics = false, withAnim = false, playable = true, playing = true, oneHit = false;
  tl_float32 dummyY = 0.0f, animTime = -1.0f;
  tl_uint32 random = 0;
  FakeModel model;
  FakePhys phys;
  FakeAnim anim;
  std::vector<tl_int32> played;
  std::vector<std::pair<tl_int32, tl_int32>> sounds;
  std::vector<tl_int32> effects;
  FieldInsBase* localPlayer = nullptr;
};

// The least character that the hit and contact calls accept: tests need only its address, to
// compare with localPlayer, and its kind.
class FakeChr : public FieldInsBase {
 public:
  FakeChr() : FieldInsBase(0x10000000) {}
  ::TLRF::TLRuntimeClass* GetRuntimeClass() const override { return GetFieldInsBaseClass(); }
  tl_int32 GetKind() const override { return kKindChr; }
};

// One object part per model number (-1: the part names no model entry), with its entity id,
// position and draw group word.
struct PartSpec {
  // The default matches row 1 and model o0001, which most tests load, so a default PartSpec is
  // already a complete object.
  tl_int32 model = 1;
  tl_int32 entityId = -1;
  float position[3] = {0, 0, 0};
  // Bit 0 of the first draw group word. Want(slot, 1) selects such a part, while a part with 4
  // here stays unselected because 1 & 4 is 0.
  tl_uint32 group0 = 1;
  tl_int32 animId = -1;
  tl_uint8 damageRule = 0;
};

// The texture residency of the object binders: the binder's models name `names` beyond
// its own packs; the packs named in `slow` stay loading until `slow` is cleared.
class FakeObjTextures : public PartTextureLinks {
 public:
  // Names are passed on as they stand, repeats included, so dropping duplicates is left to the
  // resource. The counter lets a test show that a resource dropped early never got as far as
  // asking.
  void GetLodTextureNames(const void*, std::vector<std::string>* out) override {
    ++holderCreates;
    *out = names;
  }
  // The address of the map entry serves as the capsule. std::map keeps its entries in place when
  // others are added, so the pointer stays valid, and the same path gives the same capsule again.
  void* OpenFileCapsule(const std::string& path) override {
    log.push_back("open " + path);
    return &held[path];
  }
  // Finds the path back from the address, because slow is kept by path. A capsule that was not
  // opened here counts as loaded.
  bool IsCapsuleLoaded(void* capsule) override {
    for (const auto& [path, c] : held)
      if (&c == capsule) return slow.count(path) == 0;
    return true;
  }
  // Only logs. The entry stays in held, so releases are checked by their order in log and not by
  // what is left in the map.
  void ReleaseFileCapsule(const std::string& path) override { log.push_back("release " + path); }
  std::vector<std::string> names;
  std::set<std::string> slow;
  std::map<std::string, int> held;
  std::vector<std::string> log;
  tl_int32 holderCreates = 0;
};

// Builds a small world of area 10 with a manager over it. A test normally calls LoadRows first,
// since objects take their hit points and flags from the rows when they are made, then MakeWorld,
// then Want and Frames to bring instances up.
class WorldObjManTest : public FeatureFixture {
 protected:
  // The gates go in before a test can make a manager or a bare ObjRes, as both reach the engine
  // through them.
  void SetUp() override {
    FeatureFixture::SetUp();
    ASSERT_TRUE(CreateParamManagers());
    SetObjLinks(&links_);
    SetPartTextureLinks(&textures_);
  }
  // The manager goes first, while the gates it works through are still installed. The param tables
  // are emptied before their managers are destroyed, and the base fixture, which owns the world,
  // comes last.
  void TearDown() override {
    man_.reset();
    SetPartTextureLinks(nullptr);
    SetObjLinks(nullptr);
    ResNameHashTable& t = const_cast<ResNameHashTable&>(ParamMan::GetInstance()->GetTable());
    // The callback unlinks and deletes the very entry it was handed, so this relies on ForEach
    // having read the next entry before it calls.
    t.ForEach([&t](ResCap* c) {
      t.Remove(c);
      TLDelete(c);
    });
    DestroyParamManagers();
    FeatureFixture::TearDown();
  }
  // A row with only hit points and flag bytes set; other fields keep the writer's defaults. Bits
  // of flags used below: 0x02 breaks on contact, 0x04 breaks through an animation, 0x80 enters the
  // object in its block's height table.
  static RuleRow Row(tl_int32 hp, tl_uint8 flags = 0, tl_uint8 flags2 = 0) {
    RuleRow r(paramgen::ObjectParamType());
    r.Set("hp", hp).Set("flags", flags).Set("flags2", flags2);
    return r;
  }
  // Rows are keyed by model number, so row 1234 serves o1234. The assertion ends only this helper
  // when it fails; the calling test runs on without rows.
  void LoadRows(const std::map<std::uint32_t, RuleRow>& rows) {
    const paramgen::Bytes bytes = paramgen::WriteParamTable(paramgen::RuleParamTable(paramgen::ObjectParamType(), rows));
    ASSERT_NE(nullptr, ParamMan::GetInstance()->LoadParam(u"ObjectParam", bytes.data(),
                                                          static_cast<tl_uint32>(bytes.size())));
  }
  // A layout whose models are "o%04d" of the numbers, each object part naming its model.
  const MsbView* ObjLayout(const std::vector<tl_int32>& models, const std::vector<PartSpec>& parts) {
    MsbDesc d;
    for (tl_int32 n : models) d.models.push_back(reswrite::MsbObjectModel(n));
    for (size_t j = 0; j < parts.size(); ++j) {
      const PartSpec& p = parts[j];
      // -1 until a model matches. For models {1234, 77} a part of model 77 gets index 1. With no
      // match the part is written with index 99, beyond the model list, and so names no model
      // entry.
      tl_int32 index = -1;
      for (size_t m = 0; m < models.size(); ++m) {
        if (models[m] == p.model) index = static_cast<tl_int32>(m);
      }
      reswrite::MsbObjectData data;
      data.initialAnimId = p.animId;
      data.damageRule = p.damageRule;
      const float rot[3] = {0, 0, 0};
      d.parts.push_back(reswrite::MsbObjectPart("o_" + std::to_string(j), index < 0 ? 99 : index, p.entityId,
                                                p.position, rot, p.group0, data));
    }
    return Layout(d);
  }
  // World of `blocks` blocks of area 10; the layouts go into the given slots.
  void MakeWorld(tl_int32 blocks, const std::map<tl_int32, const MsbView*>& layouts) {
    std::vector<tl_uint32> ids;
    for (tl_int32 b = 0; b < blocks; ++b) ids.push_back(MapId(10, b));
    Build(ids);
    man_ = std::make_unique<WorldObjManImp>(world_.get());
    // Makes this manager the one that code going through the singleton finds, the map item gate
    // for example.
    WorldObjManImp::SetInstance(man_.get());
    for (const auto& [slot, layout] : layouts) {
      // The layout is activated and the block locked before its objects are made. The hook test
      // further down keeps the same order.
      Activate(slot, layout);
      world_->GetBlockInfo(slot)->SetLocked(true);
      man_->CreateBlockObjects(slot, nullptr);
    }
  }
  // Frames of the manager: draw groups, update, post-update.
  void Frames(tl_int32 n) {
    for (tl_int32 i = 0; i < n; ++i) {
      man_->ApplyDrawGroups();
      man_->Update(1.0f / 30.0f, false);
      man_->PostUpdate(1.0f / 30.0f);
    }
  }
  // Sets the back-read mask only; objects react at the next ApplyDrawGroups. The other three words
  // are cleared, so group0 alone decides.
  void Want(tl_int32 slot, tl_uint32 group0) { man_->GetBlock(slot)->BackReadMask() = {{group0, 0, 0, 0}}; }

  FakeObjLinks links_;
  FakeObjTextures textures_;
  // Declared after the gates so that it would also be destroyed before them.
  std::unique_ptr<WorldObjManImp> man_;
};

// ---- lookups ------------------------------------------------------------------------------

TEST_F(WorldObjManTest, HandlesEntityIdsAndModellessParts) {
  LoadRows({{1, Row(10)}});
  std::vector<PartSpec> eight(8);
  eight[2].entityId = 500;
  eight[7].entityId = 500;
  eight[4].entityId = 7;
  std::vector<PartSpec> one(1);
  one[0].entityId = 500;
  const MsbView* three = ObjLayout({1}, eight);
  const MsbView* first = ObjLayout({1}, one);
  // With an empty model list the three parts all get index 99.
  const MsbView* none = ObjLayout({}, std::vector<PartSpec>(3));
  // Slot 2 gets no layout, which puts an empty block in the way of the searches over all blocks.
  MakeWorld(4, {{3, three}, {1, first}, {0, none}});

  EXPECT_EQ(man_->GetObjInsByHandle(0x20300005), man_->GetObjIns(3, 5));
  EXPECT_EQ(man_->GetObjIns(3, 5)->GetHandle(), 0x20300005);
  EXPECT_EQ(man_->GetObjInsByHandle(-1), nullptr);
  // A negative handle (from a packet or a script) never reaches an object, whatever its
  // block and index bits say: these would otherwise read block 1 index 0, block 3 index 5.
  for (const tl_uint32 negative : {0x80100000u, 0x80300005u, 0xA0300005u, 0xFFF00000u}) {
    // 0xA0300005 is the good handle 0x20300005 with only the sign bit added, so testing the kind
    // bit alone would let it through.
    EXPECT_EQ(man_->GetObjInsByHandle(static_cast<tl_int32>(negative)), nullptr) << std::hex << negative;
    EXPECT_EQ(man_->GetObjInsById(static_cast<tl_int32>(negative)), nullptr) << std::hex << negative;
  }
  EXPECT_EQ(man_->GetObjInsByHandle((2 << 28) | (4 << 20)), nullptr);      // slot = block count
  EXPECT_EQ(man_->GetObjInsByHandle((2 << 28) | (3 << 20) | 8), nullptr);  // index = object count
  EXPECT_EQ(man_->GetObjIns(3, -1), nullptr);
  // The live-object lookup knows every live object by its address, and nothing else.
  EXPECT_EQ(man_->FindLiveObjIns(man_->GetObjIns(3, 5)), man_->GetObjIns(3, 5));
  EXPECT_EQ(man_->FindLiveObjIns(man_->GetObjIns(1, 0)), man_->GetObjIns(1, 0));
  EXPECT_EQ(man_->FindLiveObjIns(nullptr), nullptr);
  EXPECT_EQ(man_->FindLiveObjIns(man_.get()), nullptr);
  // Kept only to be compared as an address after the release; it must not be dereferenced then.
  ObjIns* const kept = man_->GetObjIns(3, 5);
  // Parts 2 and 7 of block 3 carry 500: the lower part wins; block 1 comes first.
  EXPECT_EQ(man_->GetBlock(3)->FindObjHandleByEntityId(500), 0x20300002);
  // Block 1 is searched before block 3, so its object 0 wins: 2 << 28 | 1 << 20 is 0x20100000.
  EXPECT_EQ(man_->FindObjHandleByEntityId(500), 0x20100000);
  EXPECT_EQ(man_->FindObjHandleByEntityId(7), 0x20300004);
  EXPECT_EQ(man_->FindObjHandleByEntityId(8), -1);
  // Object parts without model entries create nothing.
  EXPECT_EQ(man_->GetBlock(0)->GetObjCount(), 0);
  // One resource per distinct model; a released block's handles find nothing.
  EXPECT_EQ(man_->GetBlock(3)->GetResCount(), 1);
  man_->ReleaseBlockObjects(3);
  EXPECT_EQ(man_->GetObjInsByHandle(0x20300005), nullptr);
  EXPECT_EQ(man_->FindObjHandleByEntityId(7), -1);
  EXPECT_EQ(man_->FindLiveObjIns(kept), nullptr) << "a released block's object is no longer live";
  EXPECT_NE(man_->FindLiveObjIns(man_->GetObjIns(1, 0)), nullptr);
}

// One name is too short and one too long; only the third gives a resource. There are no parts
// here, so no rows are needed.
TEST_F(WorldObjManTest, ModelNamesThatAreNotALetterAndFourDigitsMakeNoResource) {
  MsbDesc d;
  d.models.push_back(reswrite::MsbModel("o12", 1));
  d.models.push_back(reswrite::MsbModel("o12345", 1));
  d.models.push_back(reswrite::MsbObjectModel(42));
  const MsbView* layout = Layout(d);
  MakeWorld(1, {{0, layout}});
  ASSERT_EQ(man_->GetBlock(0)->GetResCount(), 1);
  EXPECT_EQ(man_->GetBlock(0)->GetRes(0)->GetModelNumber(), 42);
  // Making a resource requests nothing. The binder is asked for only once an object holds a
  // reference and the resource is stepped.
  EXPECT_EQ(links_.lastPath, u"");
}

// Patches a finished layout image, so that the loader meets a path whose text ends exactly where
// the file ends.
TEST_F(WorldObjManTest, AModelWhoseFilePathIsNotTerminatedInsideTheLayoutMakesNoResource) {
  LoadRows({{1, Row(10)}, {2, Row(10)}});
  std::vector<PartSpec> parts(2);
  parts[1].model = 2;
  const MsbView* plain = ObjLayout({1, 2}, parts);
  ASSERT_NE(plain, nullptr);
  // The same layout with model 1's file path (entry field 0x0C) leading to text that runs
  // to the end of the file without a terminator.
  std::string bytes(reinterpret_cast<const char*>(plain->GetImage()), plain->GetImageSize());
  // Index 1 in the model list is model number 2, the one whose resource must not appear.
  const tl_uint32 entry = plain->GetEntry(kMsbModels, 1).offset;
  ASSERT_NE(entry, 0u);
  const std::string tail = "o0002_no_terminator";
  // The path offset counts from the start of the entry, so the distance from the entry to the old
  // end of the file leads to the text appended below.
  const tl_uint32 rel = static_cast<tl_uint32>(bytes.size()) - entry;
  // Writes the offset byte by byte, lowest first, as the layout stores it, so the result does not
  // depend on the host's byte order.
  for (int b = 0; b < 4; ++b) bytes[entry + 0x0C + static_cast<size_t>(b)] = static_cast<char>(rel >> (8 * b));
  bytes += tail;
  MsbResCap* cut = MsbMan::GetInstance()->LoadMsb(u"m10_00_90_00", bytes.data(), static_cast<tl_uint32>(bytes.size()));
  ASSERT_NE(cut, nullptr);
  loaded_.push_back(cut);
  // The size passed in leaves out the zero that std::string keeps behind its text. Equal sizes
  // show that the loaded image does not count one either.
  ASSERT_EQ(cut->GetImageSize(), bytes.size());
  MakeWorld(1, {{0, cut}});
  WorldBlockObj* block = man_->GetBlock(0);
  ASSERT_EQ(block->GetObjCount(), 2);
  // The refused model makes no resource; the other one is untouched.
  ASSERT_EQ(block->GetResCount(), 1);
  EXPECT_EQ(block->GetRes(0)->GetModelNumber(), 1);
  EXPECT_EQ(std::u16string(block->GetRes(0)->GetBinderPath()), u"obj:/o0001.objbnd");
  EXPECT_NE(man_->GetObjIns(0, 0)->GetRes(), nullptr);
  // The part still becomes an object, only without a resource, so code walking the objects has to
  // expect null from GetRes.
  EXPECT_EQ(man_->GetObjIns(0, 1)->GetRes(), nullptr);
}

// ---- construction -------------------------------------------------------------------------

TEST_F(WorldObjManTest, ConstructionFromTheRow) {
  RuleRow effect = Row(5);
  effect.Set("breakSfxId", 321);
  LoadRows({{1, Row(10)},
            {2, Row(10, 0, 0x03)},
            {3, Row(10, 0x11)},
            {4, Row(10, 0x01)},
            {5, effect}});
  std::vector<PartSpec> parts(6);
  for (tl_int32 j = 0; j < 5; ++j) parts[static_cast<size_t>(j)].model = j + 1;
  parts[5].model = 9;  // no row of its own and no row 10000
  parts[5].group0 = 0;
  const MsbView* layout = ObjLayout({1, 2, 3, 4, 5, 9}, parts);
  MakeWorld(1, {{0, layout}});
  // Expected collision word and flag byte for each flag combination. The plain row gives 18 and
  // 0x47; flags2 of 0x03 gives 20 and adds 0x80 to the byte, making 0xC7.
  const struct {
    tl_int32 index, collision;
    tl_uint8 byteC;
  } table[] = {{0, 18, 0x47}, {1, 20, 0xC7}, {2, 17, 0x47}, {3, 29, 0x47}};
  for (const auto& c : table) {
    ObjIns* o = man_->GetObjIns(0, c.index);
    EXPECT_EQ(o->GetCollisionWord(), c.collision) << c.index;
    EXPECT_EQ(o->GetByteC(), c.byteC) << c.index;
    EXPECT_EQ(o->GetHp(), 10);
    EXPECT_TRUE(o->IsBreakable());
  }
  ObjIns* plain = man_->GetObjIns(0, 0);
  plain->SetCollisionGroup(2);
  // Group 2 sits above the low bits: 18 + (2 << 6) is 146. Setting group 4 next gives plain 18, so
  // nothing of the earlier group may remain in the word.
  EXPECT_EQ(plain->GetCollisionWord(), 146);
  plain->SetCollisionGroup(4);
  EXPECT_EQ(plain->GetCollisionWord(), 18);
  plain->SetFade(0.5f);
  EXPECT_EQ(plain->GetFadeLevel(), 3);
  EXPECT_EQ(man_->GetObjIns(0, 4)->GetBreakEffectId(), 321);

  ObjIns* bare = man_->GetObjIns(0, 5);
  // Without a row the hit points are -1, which marks the object as indestructible. The hit of 1000
  // further down must leave the -1 alone instead of subtracting from it.
  EXPECT_EQ(bare->GetHp(), -1);
  EXPECT_FALSE(bare->IsBreakable());
  EXPECT_TRUE(bare->IsIndestructible());
  EXPECT_EQ(bare->GetBreakEffectId(), 80);
  EXPECT_EQ(bare->GetCollisionWord(), 18);
  EXPECT_EQ(std::memcmp(&bare->GetDrawGroups(), &DrawGroupMask::kDefault, sizeof(DrawGroupMask)), 0);
  ObjHitRecord hit;
  hit.damage = 1000.0f;
  EXPECT_FALSE(bare->OnHit(hit, true));
  EXPECT_TRUE(hit.blocked);
  EXPECT_EQ(bare->GetHp(), -1);
}

// ---- activation ---------------------------------------------------------------------------

TEST_F(WorldObjManTest, ActivationFollowsTheBackReadMaskAndStepsTheResource) {
  LoadRows({{1, Row(10)}});
  std::vector<PartSpec> parts(2);
  parts[1].group0 = 4;
  const MsbView* layout = ObjLayout({1}, parts);
  MakeWorld(1, {{0, layout}});
  WorldBlockObj* block = man_->GetBlock(0);
  ObjIns* obj = block->GetObjIns(0);
  ObjRes* res = obj->GetRes();
  // A back-read mask equal to the last applied (both empty) changes nothing.
  EXPECT_TRUE(block->ApplyDrawGroups());
  EXPECT_EQ(block->GetActiveHead(), nullptr);

  Want(0, 1);
  std::vector<tl_int32> objStates, resStates;
  links_.loaded = true;
  for (tl_int32 i = 0; i < 8; ++i) {
    man_->ApplyDrawGroups();
    man_->Update(1.0f / 30.0f, false);
    // Both states are read after the update, so each entry is what a frame ends with.
    objStates.push_back(obj->GetInstanceState());
    resStates.push_back(res->GetState());
  }
  EXPECT_EQ(obj->GetRequestedState(), 2);
  EXPECT_EQ(block->GetObjIns(1)->GetRequestedState(), 0);  // group 3 is not wanted
  // The object stays in 1 while its resource loads and reaches 2 in the same update in which the
  // resource reaches 6, the seventh, as resources are stepped before objects.
  EXPECT_EQ(objStates, (std::vector<tl_int32>{1, 1, 1, 1, 1, 1, 2, 2}));
  // The reference comes in the object's update, after the block stepped its resources.
  EXPECT_EQ(resStates, (std::vector<tl_int32>{0, 0, 1, 2, 3, 5, 6, 6}));
  EXPECT_EQ(links_.requests, 1);
  EXPECT_FALSE(links_.lastAlternative);
  EXPECT_EQ(links_.lastPath, u"obj:/o0001.objbnd");
  EXPECT_EQ(links_.builds, 1);
  EXPECT_TRUE(block->IsResListEmpty());

  // Not wanted any more: the instances go, then the reference, then the binder.
  Want(0, 2);
  resStates.clear();
  objStates.clear();
  for (tl_int32 i = 0; i < 8; ++i) {
    man_->ApplyDrawGroups();
    man_->Update(1.0f / 30.0f, false);
    objStates.push_back(obj->GetInstanceState());
    resStates.push_back(res->GetState());
  }
  // 3 is the state of instances on their way out, and they are gone one update later. The
  // reference has to outlast them, since they are built from the resource.
  EXPECT_EQ(objStates, (std::vector<tl_int32>{3, 0, 0, 0, 0, 0, 0, 0}));
  // The reference goes in the third update; the resource leaves from the next step on.
  EXPECT_EQ(resStates, (std::vector<tl_int32>{6, 6, 6, 6, 7, 4, 0, 0}));
  EXPECT_EQ(block->GetActiveHead(), nullptr);  // idle and unwanted: unlinked
  EXPECT_EQ(res->GetUseCount(), 0);
  EXPECT_TRUE(block->IsResListEmpty());
}

// The texture packs the binder's models name beyond its own keep the resource building
// until each has loaded; they stay held while it is ready and are let go of by their paths
// when it is released. With the area's map-texture debug switch they come from the area's
// work folder.
TEST_F(WorldObjManTest, TheResourceHoldsTheTexturePacksItsBinderNames) {
  for (const bool debugFolder : {false, true}) {
    SCOPED_TRACE(debugFolder);
    const std::string folder = debugFolder ? "maptpf:/work/m10/" : "tpfbnd:/";
    textures_.names = {"o0001_nrm", "o0001_dif", "o0001_dif"};
    textures_.slow = {folder + "o0001_nrm.tpf"};
    textures_.log.clear();
    ObjResChangeList list;
    ObjRes res(&list, "o0001", "o0001", 1, 10, debugFolder);
    links_.loaded = true;
    res.AddRef();
    std::vector<tl_int32> states;
    // Does by hand what a block does with its list of changing resources: take the resource off,
    // step it, and put it back only when Step returns true. One resource is enough here, so there
    // is no chain to walk.
    auto step = [&] {
      ObjRes* r = list.head;
      list.head = nullptr;
      if (r && r->Step(0.0f)) list.head = r;
      states.push_back(res.GetState());
    };
    for (int i = 0; i < 6; ++i) step();
    // Stays at 3 although o0001_dif has loaded, because o0001_nrm is still slow. One pack that
    // never loads would hold the resource here.
    EXPECT_EQ(states, (std::vector<tl_int32>{0, 1, 2, 3, 3, 3}));
    // The doubled name is opened once, and the packs are opened in sorted order, dif before nrm,
    // though nrm is named first.
    EXPECT_EQ(textures_.log, (std::vector<std::string>{"open " + folder + "o0001_dif.tpf",
                                                       "open " + folder + "o0001_nrm.tpf"}));
    textures_.slow.clear();
    states.clear();
    for (int i = 0; i < 3; ++i) step();
    // The first step after the pack has loaded still ends at 3; building goes on in the next one.
    EXPECT_EQ(states, (std::vector<tl_int32>{3, 5, 6}));
    EXPECT_EQ(textures_.log.size(), 2u);  // held while ready
    res.Release();
    for (int i = 0; i < 4; ++i) step();
    EXPECT_EQ(res.GetState(), 0);
    // One release for each open, with the same full path, since a pack is let go of by path and
    // not by pointer.
    EXPECT_EQ(textures_.log, (std::vector<std::string>{"open " + folder + "o0001_dif.tpf",
                                                       "open " + folder + "o0001_nrm.tpf",
                                                       "release " + folder + "o0001_dif.tpf",
                                                       "release " + folder + "o0001_nrm.tpf"}));
  }
}

// Steps bare resources without a manager to reach the short ways through the states: a drop before
// the binder has loaded, and a reference that lasts less than a step.
TEST_F(WorldObjManTest, ResourceStatesWhenDroppedWhileLoadingAndTheFlaggedLoader) {
  ObjResChangeList list;
  ObjRes res(&list, "o0001", "o0001", 1, 10, false);
  links_.loaded = false;
  res.AddRef();
  std::vector<tl_int32> states;
  auto step = [&] {
    ObjRes* r = list.head;
    list.head = nullptr;
    if (r && r->Step(0.0f)) list.head = r;
    states.push_back(res.GetState());
  };
  step();
  step();
  step();  // loading and waiting
  res.Release();
  step();
  step();
  step();
  // The step after the release still ends at 2, then the resource goes by 4 to 0 without passing
  // the building and ready states. The binder stays unloaded throughout, so leaving must not wait
  // for it.
  EXPECT_EQ(states, (std::vector<tl_int32>{0, 1, 2, 2, 4, 0}));
  EXPECT_EQ(textures_.holderCreates, 0);  // nothing was built
  EXPECT_EQ(list.head, nullptr);

  // A reference taken and dropped in one frame lists the resource once; it stays at 0.
  res.AddRef();
  res.Release();
  ASSERT_EQ(list.head, &res);
  EXPECT_EQ(res.GetNextQueued(), nullptr);
  // False takes it off the list: with no references and at state 0 there is nothing to change.
  EXPECT_FALSE(res.Step(0.0f));
  EXPECT_EQ(res.GetState(), 0);

  // Model 9990 takes the flagged request.
  ObjRes alt(&list, "o9990", "o9990", 9990, 10, false);
  EXPECT_TRUE(alt.UsesAlternativeLoader());
  alt.AddRef();
  alt.Step(0.0f);
  // The second step takes it from 0 to 1, and by then the binder has been requested.
  alt.Step(0.0f);
  EXPECT_TRUE(links_.lastAlternative);
  ObjRes plain(&list, "o9989", "o9989", 9989, 10, false);
  EXPECT_FALSE(plain.UsesAlternativeLoader());
}

// ---- the height search --------------------------------------------------------------------

TEST_F(WorldObjManTest, HeightSearch) {
  // Flag 0x80 puts the object into the height table; the search looks at no others, so the table
  // must hold one entry.
  LoadRows({{1, Row(10, 0x80)}});
  std::vector<PartSpec> parts(1);
  parts[0].position[1] = 10.0f;
  const MsbView* layout = ObjLayout({1}, parts);
  MakeWorld(1, {{0, layout}});
  links_.dummyY = 12.0f;
  ASSERT_EQ(man_->GetBlock(0)->GetHeightCount(), 1);
  // Not before the resource is ready.
  EXPECT_EQ(man_->FindObjAtHeight(0, Vec4{2.9f, 9.5f, 0.0f, 1.0f}), nullptr);
  Want(0, 1);
  Frames(8);
  ObjIns* obj = man_->GetObjIns(0, 0);
  // The registered point at 10 lies exactly 0.5 above 9.5 and still counts; at 9.4 it is 0.6 above
  // and does not. The horizontal limit is strict: 2.9 is found and 3.0 is not.
  EXPECT_EQ(man_->FindObjAtHeight(0, Vec4{2.9f, 9.5f, 0.0f, 1.0f}), obj);
  EXPECT_EQ(man_->FindObjAtHeight(0, Vec4{2.9f, 9.4f, 0.0f, 1.0f}), nullptr);
  EXPECT_EQ(man_->FindObjAtHeight(0, Vec4{3.0f, 9.5f, 0.0f, 1.0f}), nullptr);
  // The top is read at search time, so the change works without another frame: 9.5 - 8.9 is 0.6,
  // more than the allowed 0.5.
  links_.dummyY = 8.9f;  // the dummy polygon more than 0.5 below the point
  EXPECT_EQ(man_->FindObjAtHeight(0, Vec4{0.0f, 9.5f, 0.0f, 1.0f}), nullptr);
  // Slot 5 lies beyond the only block and must give null.
  EXPECT_EQ(man_->FindObjAtHeight(5, Vec4{0.0f, 9.5f, 0.0f, 1.0f}), nullptr);
}

// The ladder an AI character senses: the object of the height table within 3 m
// horizontally whose registered point (its part's position, here at y 10) is no more
// than 0.5 above the character and whose top (dummy polygon 192) no lower than 0.5 below.
TEST_F(WorldObjManTest, HeightSearchBoundsOfTheLadderSensing) {
  LoadRows({{1, Row(10, 0x80)}});
  std::vector<PartSpec> parts(1);
  parts[0].position[1] = 10.0f;
  const MsbView* layout = ObjLayout({1}, parts);
  MakeWorld(1, {{0, layout}});
  Want(0, 1);
  Frames(8);
  ObjIns* obj = man_->GetObjIns(0, 0);
  ASSERT_NE(obj, nullptr);
  // The vertical cases keep 0.1 away from the limits, because 9.6 and 9.4 are not exact in binary.
  // The exact limit is covered above with 9.5, which is.
  struct Case {
    const char* what;
    tl_float32 x, y, top;
    bool found;
  } const cases[] = {
      {"just inside 3 m", 2.99f, 9.6f, 12.0f, true},
      {"at 3 m", 3.0f, 9.6f, 12.0f, false},
      {"registered point 0.4 above", 0.0f, 9.6f, 12.0f, true},
      {"registered point 0.6 above", 0.0f, 9.4f, 12.0f, false},
      {"top 0.4 below", 0.0f, 9.6f, 9.2f, true},
      {"top 0.6 below", 0.0f, 9.6f, 9.0f, false},
  };
  for (const Case& c : cases) {
    links_.dummyY = c.top;
    EXPECT_EQ(man_->FindObjAtHeight(0, Vec4{c.x, c.y, 0.0f, 1.0f}), c.found ? obj : nullptr) << c.what;
  }
}

// ---- damage -------------------------------------------------------------------------------

TEST_F(WorldObjManTest, DamageThresholdRulesAndOneHit) {
  RuleRow guarded = Row(100);
  guarded.Set("defense", 10).Set("extRefTexId", 7);
  LoadRows({{1, guarded}, {2, Row(500)}});
  std::vector<PartSpec> parts(4);
  parts[1].damageRule = 3;
  parts[2].damageRule = 1;
  parts[3].model = 2;
  const MsbView* layout = ObjLayout({1, 2}, parts);
  MakeWorld(1, {{0, layout}});
  ObjIns* obj = man_->GetObjIns(0, 0);

  ObjHitRecord equal;
  equal.damage = 10.0f;
  EXPECT_FALSE(obj->OnHit(equal, false));
  EXPECT_TRUE(equal.blocked);
  EXPECT_EQ(obj->GetHp(), 100);
  EXPECT_EQ(equal.targetMaterial[0], 7);
  ObjHitRecord above;
  above.damage = 11.75f;
  EXPECT_TRUE(obj->OnHit(above, false));
  EXPECT_FALSE(above.blocked);
  // 11.75 is cut to 11 before it is subtracted: 100 - 11 = 89.
  EXPECT_EQ(obj->GetHp(), 89);

  // Rule 3 refuses both kinds of attacker, and rule 1 lets a hit land only when the second
  // argument of OnHit is true. Damage 50 is well above the defense of 10, so the rule alone
  // decides.
  const struct {
    tl_int32 index;
    bool npc, lands;
  } rules[] = {{1, true, false}, {1, false, false}, {2, false, false}, {2, true, true}};
  for (const auto& r : rules) {
    ObjHitRecord hit;
    hit.damage = 50.0f;
    EXPECT_EQ(man_->GetObjIns(0, r.index)->OnHit(hit, r.npc), r.lands) << r.index << " " << r.npc;
  }

  // The one-hit switch with the local player: 999999 breaks an object of 500, no wrap.
  FakeChr player;
  links_.localPlayer = &player;
  links_.oneHit = true;
  ObjIns* big = man_->GetObjIns(0, 3);
  ObjHitRecord hit;
  hit.damage = 20.0f;
  hit.attacker = &player;
  EXPECT_TRUE(big->OnHit(hit, false));
  // The damage of 20 is replaced because the attacker is the local player. 500 - 999999 is far
  // below zero, so the result has to stop at 0.
  EXPECT_EQ(big->GetHp(), 0);
  EXPECT_TRUE(big->IsBroken());
}

// Damage 0 never gets above the threshold, so both hits are blocked and only the contact distance
// differs. The gate gives 0.5 as the spark distance.
TEST_F(WorldObjManTest, SparksOfBlockedHitsByContactDistance) {
  LoadRows({{1, Row(100).Set("extRefTexId", 9)}});
  const MsbView* layout = ObjLayout({1}, std::vector<PartSpec>(1));
  MakeWorld(1, {{0, layout}});
  ObjIns* obj = man_->GetObjIns(0, 0);
  ObjHitRecord near;
  near.damage = 0.0f;
  near.contactDistance = 0.3f;
  obj->OnHit(near, false);
  // A contact distance of 0.3 is inside 0.5: no spark, and the record keeps its distance.
  EXPECT_EQ(links_.sparks, 0);
  EXPECT_FLOAT_EQ(near.contactDistance, 0.3f);
  ObjHitRecord none;
  none.damage = 0.0f;
  none.contactDistance = -1.0f;
  obj->OnHit(none, false);
  // A negative distance does spark, with the material from the row, and is written back as 0 for
  // whoever reads the record next.
  EXPECT_EQ(links_.sparks, 1);
  EXPECT_EQ(links_.sparkMaterial, 9);
  EXPECT_EQ(none.contactDistance, 0.0f);
}

// A landed hit of kind 2 sets the object burning from the hit (effect 201), one of kind 6
// starts the second burn (880); other kinds and blocked hits start none.
TEST_F(WorldObjManTest, LandedFireHitsSetTheObjectBurning) {
  // Offers a single burn point, at height 1, under reference id 200. Other ids, or a buffer
  // without room, give no points.
  struct BurnPoints : ObjAttachLinks {
    tl_int32 CollectDmyPolys(void*, tl_int32 refId, AttachMatrix* out, tl_int32 max) override {
      if (refId != 200 || max < 1) return 0;
      out[0] = AttachMatrix::Translation(0, 1, 0);
      return 1;
    }
  } points;
  SetObjAttachLinks(&points);
  // 1000 hit points, so that the three landed hits of 5 leave the object whole and each case
  // differs only in the kind of hit.
  LoadRows({{1, Row(1000)}});
  MakeWorld(1, {{0, ObjLayout({1}, std::vector<PartSpec>(1))}});
  ObjIns* obj = man_->GetObjIns(0, 0);
  const struct {
    tl_int32 kind;
    tl_float32 damage;
    tl_int32 effect;
  } cases[] = {{2, 5.0f, 201}, {6, 5.0f, 880}, {3, 5.0f, -1}, {2, 0.0f, -1}};
  for (const auto& c : cases) {
    // Empties the list first, so that a slot found at the head afterwards was made by this hit.
    obj->GetAttachSys().DestroyAllSlots();
    ObjHitRecord hit;
    hit.damage = c.damage;
    hit.specialKind = c.kind;
    hit.position = {0.0f, 1.0f, 0.5f, 1.0f};
    obj->OnHit(hit, false);
    // The cast is unchecked. Nothing but burns is expected here, and the kind is asserted below
    // before the burn fields are read.
    const auto* burn = static_cast<const ObjBurnSlot*>(obj->GetAttachSys().head);
    if (c.effect < 0) {
      EXPECT_EQ(burn, nullptr) << c.kind << " " << c.damage;
      continue;
    }
    ASSERT_NE(burn, nullptr) << c.kind;
    EXPECT_EQ(burn->GetKind(), 1);
    EXPECT_EQ(burn->effectId, c.effect);
    EXPECT_FLOAT_EQ(burn->ignitionPoint[2], 0.5f);
  }
  SetObjAttachLinks(nullptr);
}

// ---- breaking -----------------------------------------------------------------------------

TEST_F(WorldObjManTest, BreakSwitchesToTheBrokenVariantAndReportsIt) {
  RuleRow animated = Row(5, 0x04);
  LoadRows({{1234, Row(5)}, {77, animated}});
  std::vector<PartSpec> parts(2);
  parts[0].model = 1234;
  parts[1].model = 77;
  const MsbView* layout = ObjLayout({1234, 77}, parts);
  MakeWorld(1, {{0, layout}});
  links_.withPhysics = true;
  links_.withAnim = true;
  Want(0, 1);
  Frames(8);
  ObjIns* obj = man_->GetObjIns(0, 0);
  ASSERT_EQ(obj->GetInstanceState(), 2);

  obj->Break(Vec4{0, 0, 0, 1}, true);
  EXPECT_EQ(obj->GetVariant(), 1);
  EXPECT_TRUE(obj->IsBroken());
  EXPECT_FALSE(obj->IsBreakable());
  EXPECT_EQ(obj->GetHp(), 0);
  // A local break enters the queue at age 0 and moves up one age with each update.
  EXPECT_EQ(man_->GetBlock(0)->GetPendingBreakCount(0), 1);
  tl_int32 sent = 0;
  // The sender may be set after the break, because it is called only when the break leaves the
  // queue. This one adds up how many handles it was given.
  man_->SetBreakSender([](const tl_int32*, tl_int32 n, void* u) { *static_cast<tl_int32*>(u) += n; }, &sent);
  EXPECT_EQ(links_.navNotices, 1);
  ASSERT_EQ(links_.sounds.size(), 1u);
  // The sound number is the model number times 100000: 1234 gives 123400000.
  EXPECT_EQ(links_.sounds[0], (std::pair<tl_int32, tl_int32>{3, 123400000}));
  EXPECT_EQ(links_.effects, (std::vector<tl_int32>{80}));
  // The broken variant is built inside Break itself, as no frame has run since.
  EXPECT_EQ(links_.lastVariant, 1);
  // Debris: settles to Fix with its own pose and without a physics system.
  EXPECT_TRUE(links_.phys.debris);
  EXPECT_EQ(obj->GetBehavior(), ObjIns::kDebris);
  links_.phys.moving = 0;
  Frames(1);
  EXPECT_EQ(obj->GetBehavior(), ObjIns::kFix);
  EXPECT_EQ(obj->GetInstances().physics, nullptr);
  // The pose is kept by the object because the physics system is gone: 8 values for each of the
  // fake's 3 bodies plus 3 more, 27 in all.
  EXPECT_EQ(obj->GetOwnPoseSize(), 3 + 8 * 3);
  // A remote break of a broken object does nothing.
  const size_t sounds = links_.sounds.size();
  obj->RemoteBreak();
  EXPECT_EQ(links_.sounds.size(), sounds);

  // Flag bit 2 without extra animations: break animation 0.
  ObjIns* anim = man_->GetObjIns(0, 1);
  // Cleared so that the play checked below can only come from this break.
  links_.played.clear();
  anim->Break(Vec4{0, 0, 0, 1}, false);
  ASSERT_FALSE(links_.played.empty());
  EXPECT_EQ(links_.played.back(), 0);
  EXPECT_EQ(anim->GetAnimId(), 0);
  EXPECT_EQ(man_->GetBlock(0)->GetPendingBreakCount(0), 0);  // not local: not queued
  // The local break has moved up once (the frame above); it is sent three updates after
  // it happened.
  EXPECT_EQ(man_->GetBlock(0)->GetPendingBreakCount(1), 1);
  // With the frame above these make three updates, and nothing is sent yet. The next one, the
  // fourth since the break, hands the break over.
  man_->Update(0.0f, false);
  man_->Update(0.0f, false);
  EXPECT_EQ(sent, 0);
  man_->Update(0.0f, false);
  EXPECT_EQ(sent, 1);
}

TEST_F(WorldObjManTest, ABreakOfABlockReleasedWithinThreeUpdatesIsDropped) {
  LoadRows({{1, Row(5)}});
  const MsbView* layout = ObjLayout({1}, std::vector<PartSpec>(1));
  MakeWorld(1, {{0, layout}});
  tl_int32 sent = 0;
  man_->SetBreakSender([](const tl_int32*, tl_int32 n, void* u) { *static_cast<tl_int32*>(u) += n; }, &sent);
  man_->GetObjIns(0, 0)->Break(Vec4{0, 0, 0, 1}, true);
  man_->Update(0.0f, false);
  man_->Update(0.0f, false);
  man_->ReleaseBlockObjects(0);
  // Two updates came before the release. Four more go well past the point where the break would
  // have been sent, so the 0 is not merely a matter of waiting.
  for (int i = 0; i < 4; ++i) man_->Update(0.0f, false);
  EXPECT_EQ(sent, 0);
}

// Restore brings back hit points and breakability but not the contact break, so an object that was
// restored can still be broken by damage while touching it does nothing.
TEST_F(WorldObjManTest, RestoredContactBreakableObjectsNoLongerBreakOnContact) {
  LoadRows({{1, Row(5, 0x02)}});
  const MsbView* layout = ObjLayout({1}, std::vector<PartSpec>(1));
  MakeWorld(1, {{0, layout}});
  FakeChr player;
  links_.localPlayer = &player;
  ObjIns* obj = man_->GetObjIns(0, 0);
  EXPECT_TRUE(obj->GetByteB() & ObjIns::kContactBreak);
  obj->BreakByContact(&player);
  EXPECT_TRUE(obj->IsBroken());
  obj->Restore();
  EXPECT_FALSE(obj->IsBroken());
  EXPECT_EQ(obj->GetHp(), 5);
  EXPECT_TRUE(obj->IsBreakable());
  obj->BreakByContact(&player);
  EXPECT_FALSE(obj->IsBroken());
}

// ---- frames -------------------------------------------------------------------------------

TEST_F(WorldObjManTest, RebuiltObjectsStartAtTheEndOfTheirAnimation) {
  LoadRows({{1, Row(5)}});
  std::vector<PartSpec> parts(1);
  parts[0].animId = 3;
  const MsbView* layout = ObjLayout({1}, parts);
  MakeWorld(1, {{0, layout}});
  links_.withAnim = true;
  Want(0, 1);
  Frames(8);
  ObjIns* obj = man_->GetObjIns(0, 0);
  ASSERT_EQ(obj->GetInstanceState(), 2);
  EXPECT_EQ(links_.played, (std::vector<tl_int32>{3}));
  EXPECT_FLOAT_EQ(links_.animTime, 2.0f - 1.0f / 60.0f);
  EXPECT_EQ(obj->GetBehavior(), ObjIns::kKeyframe);
  EXPECT_TRUE(man_->NeedsPostUpdate());
  EXPECT_TRUE(links_.drives.empty());  // no bodies to key-frame
  // The three visibility switches reach the model as its bits 0-2.
  EXPECT_EQ(links_.visibleBits, 7);
  // Switch 1 clears bit 1 at once, without a frame: 7 - 2 = 5.
  obj->SetVisibility(1, false);
  EXPECT_EQ(links_.visibleBits, 5);
}

// Over bodies that are not all fixed the animation key-frames them: every post-update
// drives them toward the pose over the step.
TEST_F(WorldObjManTest, KeyframedBodiesFollowTheAnimatedPose) {
  LoadRows({{1, Row(5)}});
  std::vector<PartSpec> parts(1);
  parts[0].animId = 3;
  MakeWorld(1, {{0, ObjLayout({1}, parts)}});
  links_.withAnim = links_.withPhysics = true;
  // Has to be set before the frames that build the instances, since the object chooses between
  // kKeyframe and kKeyframeRigid by asking whether its bodies are all fixed.
  links_.phys.dynamic = true;
  Want(0, 1);
  Frames(8);
  ObjIns* obj = man_->GetObjIns(0, 0);
  ASSERT_EQ(obj->GetInstanceState(), 2);
  EXPECT_EQ(obj->GetBehavior(), ObjIns::kKeyframeRigid);
  // 4 while the animation leads the bodies; it becomes 5 below when they are fixed.
  EXPECT_EQ(links_.phys.motionType, 4);
  ASSERT_FALSE(links_.drives.empty());
  EXPECT_FLOAT_EQ(links_.drives.back(), 1.0f / 30.0f);
  // Each post-update hands the model's world box to the players' proxies.
  ASSERT_EQ(links_.flaggedAt.size(), links_.drives.size());
  // The fake's bounds have their centre at height 2 and the part stands at the origin, so the
  // world box has the same height.
  EXPECT_EQ(links_.flaggedAt.back(), 2.0f);
  // The animation ends: the bodies take the last pose and are fixed.
  EXPECT_EQ(links_.snaps, 0);
  // The end of the animation is found by asking the gate in the next update. The snap must happen
  // then, or the bodies would be fixed at the last driven pose.
  links_.playing = false;
  Frames(1);
  EXPECT_EQ(obj->GetBehavior(), ObjIns::kFix);
  EXPECT_EQ(links_.snaps, 1);
  EXPECT_EQ(links_.phys.motionType, 5);
}

TEST_F(WorldObjManTest, TheAttachSlotsRunInEveryObjectUpdate) {
  LoadRows({{1, Row(5)}});
  const MsbView* layout = ObjLayout({1}, std::vector<PartSpec>(1));
  MakeWorld(1, {{0, layout}});
  Want(0, 1);
  Frames(8);
  ObjIns* obj = man_->GetObjIns(0, 0);
  obj->GetAttachSys().RequestShineTreasure(-1, 0.6f);
  auto* shine = static_cast<ObjShineTreasureSlot*>(obj->GetAttachSys().FindSlot(0, 0));
  ASSERT_NE(shine, nullptr);
  EXPECT_EQ(shine->glowRate, 0.0f);
  man_->Update(1.0f / 30.0f, false);
  man_->Update(1.0f / 30.0f, false);
  // Two updates of 0.6 / 60 = 0.01 each. The step counts updates and not time, so the 1/30 passed
  // in plays no part.
  EXPECT_FLOAT_EQ(shine->glowRate, 0.02f);  // a sixtieth of the maximum per update
}

// The first half shows that resting objects ask for no post-update; the second, how many moving
// bodies raise the debris level.
TEST_F(WorldObjManTest, PostUpdateRunsOnlyWhenAnObjectAskedAndDebrisLevel) {
  LoadRows({{1, Row(5)}});
  const MsbView* layout = ObjLayout({1}, std::vector<PartSpec>(2));
  MakeWorld(1, {{0, layout}});
  Want(0, 1);
  Frames(8);
  EXPECT_FALSE(man_->NeedsPostUpdate());
  EXPECT_EQ(man_->GetPostUpdateRuns(), 0);

  // 450 moving debris bodies give level 2 at the next physics step.
  links_.withPhysics = true;
  links_.phys.bodies = 450;
  links_.phys.moving = 450;
  ObjIns* obj = man_->GetObjIns(0, 0);
  // The object was built without physics, so its variant is set again after the switch before it
  // is broken into bodies.
  obj->SetVariant(0, -1);
  obj->Break(Vec4{0, 0, 0, 1}, true);
  man_->OnPhysicsStep();
  man_->Update(1.0f / 30.0f, false);
  // The level comes from the count that the update before gathered, so it takes an update and then
  // a physics step to show: 450 moving gives 2, and 10 gives 0 again.
  man_->OnPhysicsStep();
  EXPECT_EQ(man_->GetDebrisLevel(), 2);
  EXPECT_EQ(obj->GetAppliedDebrisLevel(), 2);
  links_.phys.moving = 10;
  man_->Update(1.0f / 30.0f, false);
  man_->OnPhysicsStep();
  EXPECT_EQ(man_->GetDebrisLevel(), 0);
}

TEST_F(WorldObjManTest, AReloadThatNeverSettlesEndsAfterTenSeconds) {
  LoadRows({{1, Row(5)}});
  const MsbView* layout = ObjLayout({1}, std::vector<PartSpec>(1));
  MakeWorld(1, {{0, layout}});
  EXPECT_TRUE(man_->StepModelReload(0.1f));  // nothing listed
  Want(0, 1);
  Frames(8);
  // Names are compared without regard to case, so the second request finds the first and adds
  // nothing.
  man_->RequestModelReload("O0001");
  man_->RequestModelReload("o0001");
  EXPECT_EQ(man_->GetReloadCount(), 1);
  // The object keeps its instances while the test never runs a frame: never settled.
  tl_int32 steps = 0;
  while (!man_->StepModelReload(1.0f)) ++steps;
  EXPECT_EQ(steps, 9);
  EXPECT_TRUE(man_->GetObjIns(0, 0)->GetByteE() & ObjIns::kHeldForReload);
  // Has to be called after the limit as well: until then the objects stay marked as held for the
  // reload.
  man_->FinishModelReload();
  EXPECT_EQ(man_->GetReloadCount(), 0);
  EXPECT_FALSE(man_->GetObjIns(0, 0)->GetByteE() & ObjIns::kHeldForReload);
}

TEST_F(WorldObjManTest, AReloadedTextureFileReloadsTheModelsThatCarryIt) {
  LoadRows({{1, Row(5)}});
  const MsbView* layout = ObjLayout({1}, std::vector<PartSpec>(2));
  MakeWorld(1, {{0, layout}});
  // The fake compares in lower case, so the mixed case names below can only match through its
  // lowering.
  links_.textures = {"o0001_body"};
  // The search goes through loaded binders. No object is wanted yet, so even the right name lists
  // nothing.
  man_->RequestReloadOfFile(u"O0001_BODY");
  EXPECT_EQ(man_->GetReloadCount(), 0);  // nothing loaded yet
  Want(0, 1);
  Frames(8);
  ASSERT_TRUE(man_->GetBlock(0)->GetRes(0)->UsesFile(u"o0001_Body"));
  man_->RequestReloadOfFile(u"other");
  EXPECT_EQ(man_->GetReloadCount(), 0);
  man_->RequestReloadOfFile(u"O0001_BODY");  // two objects, one model: listed once
  EXPECT_EQ(man_->GetReloadCount(), 1);
  EXPECT_FLOAT_EQ(man_->GetReloadTimeout(), 10.0f);
}

// Uses the real creator in place of MakeWorld, so man_ stays null and the test destroys the
// manager itself.
TEST_F(WorldObjManTest, TheCreatorAndTheWorldHooksBuildAndReleaseABlocksObjects) {
  LoadRows({{1, Row(5)}});
  const MsbView* layout = ObjLayout({1}, std::vector<PartSpec>(2));
  Build({MapId(10, 0), MapId(10, 1)});
  ASSERT_TRUE(CreateWorldObjManImp(world_.get()));
  WorldObjManImp* man = WorldObjManImp::GetInstance();
  ASSERT_NE(man, nullptr);
  ASSERT_TRUE(CreateWorldObjManImp(world_.get()));
  EXPECT_EQ(WorldObjManImp::GetInstance(), man);  // made once
  Activate(1, layout);
  // As in MakeWorld, the block is active and locked before its objects are asked for.
  world_->GetBlockInfo(1)->SetLocked(true);
  WorldHooks hooks;
  InstallWorldObjectHooks(hooks);
  WorldHookCall call = {kHookBlockObjectsActivate, world_.get(), nullptr, world_->GetBlockRes(1), 0.0f, nullptr};
  ASSERT_NE(call.block, nullptr);
  // The hook acts on the block in the call only: block 1 gets its two objects and block 0 stays
  // empty.
  EXPECT_TRUE(hooks.fn[kHookBlockObjectsActivate](hooks.user, call));
  EXPECT_EQ(man->GetBlock(1)->GetObjCount(), 2);
  EXPECT_EQ(man->GetBlock(0)->GetObjCount(), 0);
  call.hook = kHookBlockObjectsRelease;
  EXPECT_TRUE(hooks.fn[kHookBlockObjectsRelease](hooks.user, call));
  EXPECT_EQ(man->GetBlock(1)->GetObjCount(), 0);
  DestroyWorldObjManImp();
  EXPECT_EQ(WorldObjManImp::GetInstance(), nullptr);
  // True without a manager, so a world that has none is not held up by this hook.
  EXPECT_TRUE(hooks.fn[kHookBlockObjectsActivate](hooks.user, call));  // no manager: skipped
}

// Both objects get an item, but only the one linked to a treasure event may lose it when the block
// goes. Items of other objects are not the block's to remove.
TEST_F(WorldObjManTest, ReleasingABlockWithdrawsTheItemsOfItsTreasureObjects) {
  LoadRows({{1, Row(5)}});
  MsbDesc d;
  d.models.push_back(reswrite::MsbObjectModel(1));
  const float at[3] = {0, 0, 0};
  for (int j = 0; j < 2; ++j) {
    d.parts.push_back(reswrite::MsbObjectPart("chest" + std::to_string(j), 0, -1, at, at, 1, reswrite::MsbObjectData()));
  }
  // Only part 0 carries a treasure event.
  d.events.push_back(reswrite::MsbPlacedEvent("t0", 4, 0, -1, 700, reswrite::MsbPartLinkEventData(0)));
  const MsbView* layout = Layout(d);
  ASSERT_NE(MapItemManImpl::Create(), nullptr);
  MakeWorld(1, {{0, layout}});
  MapItemManImpl* items = MapItemManImpl::GetInstance();
  tl_int32 keys[2] = {0, 0};
  for (int j = 0; j < 2; ++j) {
    MapItemRequest r;
    r.key = kMapItemTreasure;
    r.owner = man_->GetObjIns(0, j)->GetHandle();
    r.flags = MapItemRequest::kActive;
    MapItemEntry* e = items->AddTreasureItem(r);
    ASSERT_NE(e, nullptr);
    // The request carries the general treasure key; the entry gets a key of its own, and only that
    // one finds it again later.
    keys[j] = e->record.key;
  }
  // The item manager has to exist at this point, as the release looks up the objects' items in it.
  man_->ReleaseBlockObjects(0);
  EXPECT_EQ(items->FindEntryByKey(keys[0]), nullptr);
  EXPECT_NE(items->FindEntryByKey(keys[1]), nullptr);  // no treasure event: kept
  MapItemManImpl::Destroy();
}

}  // namespace
}  // namespace featuretest

#include "Source/Field/MapItemLinks.h"

namespace featuretest {
namespace {

// A map item's shine switches the glow of its object's attach system.
TEST_F(WorldObjManTest, MapItemShinesSwitchTheObjectsGlow) {
  LoadRows({{1, Row(10)}});
  MakeWorld(1, {{0, ObjLayout({1}, std::vector<PartSpec>(1))}});
  ObjIns* obj = man_->GetObjIns(0, 0);
  ASSERT_NE(obj, nullptr);
  MapItemLinks base;
  // A handle of -1 names no object, and the gate reports that by returning false.
  EXPECT_FALSE(base.SetObjectShine(-1, 99003, 0.37f));
  ASSERT_TRUE(base.SetObjectShine(obj->GetHandle(), 99003, 0.37f));
  auto* shine = static_cast<ObjShineTreasureSlot*>(obj->GetAttachSys().FindSlot(0, 0));
  ASSERT_NE(shine, nullptr);
  EXPECT_EQ(shine->effectId, 99003);
  EXPECT_FLOAT_EQ(shine->glowRateMax, 0.37f);
  EXPECT_TRUE(shine->flags & 1);
  // Stopping clears bit 0 and leaves the slot in place, so the pointer taken above can still be
  // read.
  base.StopObjectShine(obj->GetHandle());
  EXPECT_FALSE(shine->flags & 1);
}

}  // namespace
}  // namespace featuretest
