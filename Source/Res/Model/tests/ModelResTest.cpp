/*
 * Drives the model resource managers with files built in memory by the writer tools. Two plain
 * tests cover name categories and class registration; the others share a fixture that sets up the
 * physics kit's memory and creates the managers anew for each test. A test usually builds bytes,
 * loads them under a name, checks what the capsule answers and releases it before the managers are
 * destroyed. In the animation tests the order of loading and releasing is itself under test,
 * because links between binders are made and undone by it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"
#include "Platform/Physics/hkBase.h"
#include "Source/CameraTrack/SibcamDat.h"
#include "Source/Res/Model/AnibndResCap.h"
#include "Source/Res/Model/FlverResCap.h"
#include "Source/Res/Model/HkxPwvResCap.h"
#include "Source/Res/Model/MdlbndResCap.h"
#include "Source/Res/Model/MspResCap.h"
#include "Source/Res/Model/RumblebndResCap.h"
#include "tools/archive/ArchiveWriter.h"
#include "tools/hkxwrite/HkxWriter.h"
#include "tools/reswrite/ResWriter.h"
#include "tools/taewrite/TaeWriter.h"

using namespace NS_ZARN;

namespace modelrestest {

// The folder prefix makes loading strip a path: an entry given as o1234.flver must still end up
// under the name o1234.
gwtools::Bnd3Entry Entry(std::uint32_t id, std::string data, std::u16string name) {
  gwtools::Bnd3Entry e;
  e.id = id;
  e.name = u"N:\\FRPG\\data\\Model\\" + name;
  e.data = std::move(data);
  return e;
}

std::string Binder(const std::vector<gwtools::Bnd3Entry>& entries) {
  std::string file, data;
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
  // function that returns a string. After a failed write the caller goes on with whatever the file
  // string holds.
  EXPECT_TRUE(gwtools::WriteBnd3(entries, gwtools::Bnd3Options(), file, data, nullptr));
  return file;
}

// Category 5 is the answer for names that match nothing. The mixed-case rows show that letters
// match in either case, and c12a4 and s1234a show that a letter in the place of a digit spoils the
// match.
TEST(ModelCategory, NamesSelectCategories) {
  const struct {
    const char16_t* name;
    int category;
  } kCases[] = {
      {u"m1234b5a67", 0}, {u"M1234B5A67", 0}, {u"m1234B5a67", 0}, {u"m1234b5a6", 5},  // ends early
      {u"C1234", 1},      {u"c1234", 1},      {u"c12a4", 5},      {u"am_x", 3},
      {u"AM_x", 3},       {u"fg_1", 3},       {u"hr_x", 3},       {u"wp_a", 3},
      {u"o1234", 2},      {u"s12345", 4},     {u"s1234a", 5},     {u"x1234", 5},
      {u"", 5},           {u"m", 5},
  };
  // The failure message holds only the first unit of the name. For the empty name that is the
  // terminator, which can still be read.
  for (const auto& c : kCases) EXPECT_EQ(GetModelCategory(c.name), c.category) << std::string(c.name, c.name + 1);
  EXPECT_EQ(GetModelCategory(nullptr), 5);
  EXPECT_FALSE(MatchNamePattern(u"o123x", "o0000"));
}

// Most capsules derive directly from ResCap; the parts and object binders have a base class of
// their own in between, which is listed as well so that the whole chain is checked.
TEST(ModelResClasses, CapsulesRegisterUnderTheirNames) {
  const struct {
    const char* name;
    const char* base;
  } kClasses[] = {{"FlverResCap", "ResCap"},
                  {"AnibndResCap", "ResCap"},        {"MspResCap", "ResCap"},
                  {"HkxPwvResCap", "ResCap"},        {"RumblebndResCap", "ResCap"},
                  {"PartsbndResCap", "PartsbndResCapBase"}, {"ObjbndResCap", "ObjbndResCapBase"},
                  {"PartsbndResCapBase", "ResCap"},  {"ObjbndResCapBase", "ResCap"}};
  for (const auto& c : kClasses) {
    const TLRF::TLRuntimeClass* record = TLRF::TLRuntimeClass::FindByName(c.name);
    // ASSERT stops the test here, since the next lines use the record pointer.
    ASSERT_NE(record, nullptr) << c.name;
    ASSERT_NE(record->GetBaseClass(), nullptr) << c.name;
    EXPECT_STREQ(record->GetBaseClass()->GetName(), c.base) << c.name;
  }
  // Asks a live object for its class instead of looking it up by name, so the link from instance
  // to record is covered too. The capsule is made without its manager.
  ObjbndResCap capsule;
  EXPECT_STREQ(capsule.GetRuntimeClass()->GetName(), "ObjbndResCap");
}

// The managers of the model side and the kit's memory, for every test below.
class ModelResTest : public ::testing::Test {
 protected:
  // The base system is started on the router that the memory setup returns, so the memory comes
  // first. GoogleTest constructs the fixture before SetUp and destroys it after TearDown, so the
  // kit's memory outlives the managers and the animation data in their capsules.
  ModelResTest() {
    router_ = hkMemoryInitUtil::initFreeList(&memory_, hkMemorySystem::FrameInfo(0));
    hkBaseSystem::init(router_, nullptr, nullptr);
  }
  ~ModelResTest() override {
    // The reverse of the constructor: the base system still uses the memory system while it shuts
    // down. The allocator member is destroyed only after this body, so it is there for the final
    // frees.
    hkBaseSystem::quit();
    hkMemoryInitUtil::quit();
  }
  // A fatal failure here skips the test body, so the tests can use GetInstance without checking
  // it.
  void SetUp() override {
    ASSERT_TRUE(FlverMan::Create());
    ASSERT_TRUE(AnibndMan::Create());
    ASSERT_TRUE(MspMan::Create());
    ASSERT_TRUE(ObjbndMan::Create());
    ASSERT_TRUE(PartsbndMan::Create());
    ASSERT_TRUE(HkxPwvMan::Create());
    ASSERT_TRUE(RumblebndMan::Create());
  }
  void TearDown() override {
    // The parts and object binders hold references on model capsules, so their managers go before
    // FlverMan, while those capsules can still be given back.
    PartsbndMan::Destroy();
    ObjbndMan::Destroy();
    AnibndMan::Destroy();
    FlverMan::Destroy();
    MspMan::Destroy();
    HkxPwvMan::Destroy();
    RumblebndMan::Destroy();
  }

  class KitMemory : public hkMemoryAllocator {
   public:
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up:
    // 20 bytes become 32, and 16 stay 16.
    void* blockAlloc(int n) override { return std::aligned_alloc(16, (static_cast<std::size_t>(n) + 15) / 16 * 16); }
    void blockFree(void* p, int) override { std::free(p); }
  };
  KitMemory memory_;
  hkMemoryRouter* router_ = nullptr;
};

// ---- animation packages

std::string Clip(float duration = 1.0f) {
  // Clips and SkeletonFile use the same ChainSkeleton(2), so a clip fits the skeleton of whatever
  // binder it is put into.
  const gwtools::HkxSkeleton skeleton = gwtools::ChainSkeleton(2);
  return gwtools::WriteHkx(gwtools::AnimationFile(skeleton, gwtools::IdleClip(skeleton, duration)));
}

std::string SkeletonFile() { return gwtools::WriteHkx(gwtools::SkeletonFile(gwtools::ChainSkeleton(2))); }

// The flag in each pair marks a reference animation. The link tests use such animations as entries
// whose binding is to come from another binder.
std::string TimeAct(std::vector<std::pair<int, bool>> anims) {
  gwtools::TaeFileDesc f;
  for (auto [id, reference] : anims) {
    gwtools::TaeAnimDesc a;
    a.id = id;
    a.reference = reference;
    f.anims.push_back(a);
  }
  return gwtools::WriteTae(f);
}

AnibndResCap* LoadAnibnd(const char16_t* name, const std::string& bytes) {
  return AnibndMan::GetInstance()->LoadAnibnd(name, bytes.data(), static_cast<tl_uint32>(bytes.size()));
}

TEST_F(ModelResTest, ExtendedAnimationBindersTakeAnimationsBelow4000000AndDataFrom4000000) {
  gwtools::AnibndDesc d;
  d.extended = true;
  // 3999999 is the last id on the animation side of the limit; the view below checks 4000000 from
  // the other side.
  d.animations = {{100, Clip()}, {2500000, Clip()}, {3999999, Clip()}};
  d.skeleton = SkeletonFile();
  d.timeActs = {{0, TimeAct({{100, false}})}};
  std::string bytes;
  ASSERT_TRUE(gwtools::WriteAnibnd(d, bytes, nullptr));
  AnibndResCap* c = LoadAnibnd(u"c2000", bytes);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->GetAnimationCount(), 3);
  EXPECT_EQ(c->GetAnimation(2)->id, 3999999);
  ASSERT_NE(c->GetPackage(), nullptr);
  EXPECT_NE(c->GetPackage()->GetSkeleton(), nullptr);
  EXPECT_EQ(c->GetFileSize(), bytes.size());

  // The view applies the id rules to the raw bytes without making a capsule, so ids that the
  // binder does not contain can be asked about as well.
  AnibndBinderView view;
  ASSERT_GE(view.Open(bytes.data(), static_cast<tl_uint32>(bytes.size())), 0);
  EXPECT_TRUE(view.IsExtended());
  EXPECT_TRUE(view.IsAnimationId(3999999));
  EXPECT_FALSE(view.IsAnimationId(4000000));
  EXPECT_TRUE(view.IsAuxiliaryId(5000003));
  // The index is the distance from 5000000: 5000003 gives 3.
  EXPECT_EQ(view.GetAuxiliaryIndex(5000003), 3u);

  // Loading the name again parses nothing and answers the same capsule.
  EXPECT_EQ(LoadAnibnd(u"C2000", std::string("not a binder")), c);
  // The second load took a second reference, so two releases are needed before the name is gone.
  // The names differ only in case, so the lookup ignores it.
  EXPECT_EQ(c->GetRefCount(), 2);
  AnibndMan::GetInstance()->ReleaseAnibnd(c);
  AnibndMan::GetInstance()->ReleaseAnibnd(c);
  EXPECT_EQ(AnibndMan::GetInstance()->FindAnibnd(u"c2000"), nullptr);
}

TEST_F(ModelResTest, NormalAnimationBindersSkipTheAuxiliaryAndTagIds) {
  gwtools::AnibndDesc d;
  d.animations = {{100, Clip()}, {2000001, Clip()}};
  d.skeleton = SkeletonFile();
  d.timeActs = {{0, TimeAct({{100, false}})}};
  d.sharedName = u"hkxs_c0000.anibnd";
  std::string bytes;
  ASSERT_TRUE(gwtools::WriteAnibnd(d, bytes, nullptr));
  AnibndResCap* c = LoadAnibnd(u"c2100", bytes);
  // The skeleton, the time act and the shared name are not counted as animations. Id 2000001 is,
  // so a high id alone does not exclude an entry.
  ASSERT_EQ(c->GetAnimationCount(), 2);
  EXPECT_EQ(c->GetAnimation(1)->id, 2000001);
  EXPECT_EQ(c->GetSharedName(), u"c0000");  // the base name without its first 5 units
  AnibndMan::GetInstance()->ReleaseAnibnd(c);
}

// The binder "c5000" lists "c5000_div" among its links (the name after the first 10
// units of the link entry's base name) and has a reference animation 20.
struct Packages {
  static std::string Listing() {
    gwtools::AnibndDesc d;
    d.skeleton = SkeletonFile();
    // Both animations are references and this binder brings no clips, so a binding found later can
    // only have come from a linked binder.
    d.timeActs = {{0, TimeAct({{20, true}, {30, true}})}};
    // The first 10 units, "c5000_lnk_", are dropped from the base name, which leaves c5000_div and
    // c5000_late.
    d.links = {u"c5000_lnk_c5000_div.anibnd", u"c5000_lnk_c5000_late.anibnd"};
    std::string bytes;
    EXPECT_TRUE(gwtools::WriteAnibnd(d, bytes, nullptr));
    return bytes;
  }
  static std::string Divided(int id) {
    // With neither skeleton nor time act, such a binder gets no package of its own and only
    // supplies animations to another.
    gwtools::AnibndDesc d;
    d.animations = {{static_cast<std::uint32_t>(id), Clip()}};
    d.tag = u"div_data.anibnd";
    std::string bytes;
    EXPECT_TRUE(gwtools::WriteAnibnd(d, bytes, nullptr));
    return bytes;
  }
};

TEST_F(ModelResTest, DividedDataIsAddedOnceByTheListingBinderDuringItsParse) {
  // The divided binder must be loaded first: the listing binder looks for its links while it is
  // parsed, and the one loaded after it further down stays unlinked.
  AnibndResCap* divided = LoadAnibnd(u"c5000_div", Packages::Divided(20));
  EXPECT_EQ(divided->GetPackage(), nullptr);
  AnibndResCap* listing = LoadAnibnd(u"c5000", Packages::Listing());
  ASSERT_NE(listing->GetPackage(), nullptr);
  ASSERT_EQ(listing->GetLinks().size(), 2u);
  EXPECT_EQ(listing->GetLinks()[0].name, u"c5000_div");
  EXPECT_EQ(listing->GetLinks()[0].state, 1);
  const AnimEntry* entry = listing->GetPackage()->FindEntry(20);
  ASSERT_NE(entry, nullptr);
  // Compares addresses, not contents: the package points straight into the divided capsule's data.
  // That is why the release below has to clear the binding.
  EXPECT_EQ(entry->binding, &divided->GetAnimation(0)->root->m_bindings[0]);

  // Loaded after the listing binder: not added.
  AnibndResCap* late = LoadAnibnd(u"c5000_late", Packages::Divided(30));
  // State 0 means not joined, 1 joined. Entry 30 exists through the time act but has no binding.
  EXPECT_EQ(listing->GetLinks()[1].state, 0);
  EXPECT_EQ(listing->GetPackage()->FindEntry(30)->binding, nullptr);

  // A divided binder that goes gives its animations back: the package keeps no binding
  // into its freed buffers.
  AnibndMan::GetInstance()->ReleaseAnibnd(divided);
  EXPECT_EQ(listing->GetLinks()[0].state, 0);
  EXPECT_EQ(listing->GetPackage()->FindEntry(20)->binding, nullptr);
  AnibndMan::GetInstance()->ReleaseAnibnd(late);
  AnibndMan::GetInstance()->ReleaseAnibnd(listing);
}

TEST_F(ModelResTest, DelayedBindersJoinTheirParentWhenItListsThem) {
  // The reverse of the previous test: here the listing binder is loaded first, and the later one
  // still joins because it names its parent.
  AnibndResCap* listing = LoadAnibnd(u"c5000", Packages::Listing());
  gwtools::AnibndDesc d;
  d.animations = {{30, Clip()}};
  // The parent is the base name without "delay_", so this gives c5000.
  d.parent = u"delay_c5000.anibnd";
  std::string bytes;
  ASSERT_TRUE(gwtools::WriteAnibnd(d, bytes, nullptr));
  AnibndResCap* delayed = LoadAnibnd(u"c5000_late", bytes);
  EXPECT_EQ(delayed->GetParentName(), u"c5000");
  EXPECT_EQ(delayed->GetPackage(), nullptr);
  EXPECT_EQ(listing->GetLinks()[1].state, 1);
  EXPECT_NE(listing->GetPackage()->FindEntry(30)->binding, nullptr);
  AnibndMan::GetInstance()->ReleaseAnibnd(delayed);
  // Only the delayed binder has gone. Its parent stays loaded, with the link open again and the
  // entry unbound.
  EXPECT_EQ(listing->GetLinks()[1].state, 0);
  EXPECT_EQ(listing->GetPackage()->FindEntry(30)->binding, nullptr);
  AnibndMan::GetInstance()->ReleaseAnibnd(listing);
}

// ---- model binders

struct FakeTextures {
  // Stands in for the texture side: it makes a named capsule with an empty loader and ignores the
  // bytes. The name is recorded at each call, so a test can see which entries were handed over and
  // in what order.
  static ResCap* Load(const tl_wchar* name, const void*, tl_uint32) {
    ResCap* c = ResLoad<ResCap>(Table(), name, [](ResCap*) {});
    loaded.push_back(std::u16string(name));
    return c;
  }
  static void Release(ResCap* c) { ResRelease(Table(), c); }
  static ResNameHashTable& Table() {
    static ResNameHashTable table;
    // Set up on first use; a bucket count of 0 marks a table that has not been initialised.
    if (!table.GetBucketCount()) table.Init(7, ResGetHeap(), ResGetHeap());
    return table;
  }
  static inline std::vector<std::u16string> loaded;
};

TEST_F(ModelResTest, ModelBindersFillTheSlotsOfTheirIndices) {
  MdlbndTexturePacks packs;
  packs.load = &FakeTextures::Load;
  packs.release = &FakeTextures::Release;
  SetMdlbndTexturePacks(&packs);
  // The list is static and outlives a test, so earlier names are dropped before the counts below
  // are checked.
  FakeTextures::loaded.clear();

  // The hundreds of an id select the kind and the rest the slot: 101 is texture pack 1, 200 model
  // 0 and 303 collision 3. Ids 104 and 502 are there to be ignored.
  const std::string objbnd = Binder({Entry(101, "tpf", u"o1234_1.tpf"), Entry(104, "tpf", u"o1234_4.tpf"),
                                     Entry(200, "flver", u"o1234.flver"), Entry(303, "hkx", u"o1234.hkx"),
                                     Entry(502, "x", u"o1234.unknown")});
  ObjbndResCap* o = ObjbndMan::GetInstance()->LoadObjbnd(u"o1234", objbnd.data(), static_cast<tl_uint32>(objbnd.size()));
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(FakeTextures::loaded, (std::vector<std::u16string>{u"o1234_1"}));
  ASSERT_NE(o->GetTexturePack(1), nullptr);
  EXPECT_EQ(std::u16string(o->GetTexturePack(1)->GetName()), u"o1234_1");
  EXPECT_EQ(o->GetTexturePack(0), nullptr);
  // The entry's bytes are only the text "flver", yet the slot holds a capsule. The checks rest on
  // its name and category, not on model data.
  ASSERT_NE(o->GetModel(0), nullptr);
  EXPECT_EQ(o->GetModel(0)->GetCategory(), kFlverObject);
  EXPECT_EQ(o->GetCollision(3), nullptr);  // collision data waits for its kind
  EXPECT_EQ(o->GetModel(4), nullptr);

  const std::string partsbnd = Binder({Entry(100, "tpf", u"bd_a.tpf"), Entry(102, "tpf", u"bd_b.tpf"),
                                       Entry(201, "flver", u"BD_A.flver")});
  PartsbndResCap* p =
      PartsbndMan::GetInstance()->LoadPartsbnd(u"bd_a", partsbnd.data(), static_cast<tl_uint32>(partsbnd.size()));
  // The list was not cleared in between, so the 2 are o1234_1 from the object binder and bd_a from
  // this one.
  EXPECT_EQ(FakeTextures::loaded.size(), 2u);  // 102 is skipped
  EXPECT_EQ(p->GetModel(1)->GetCategory(), kFlverEquipment);

  // A second entry for a filled slot is skipped: the slot keeps its first capsule and
  // no reference is taken that nothing would give back.
  const std::string twice = Binder({Entry(200, "flver", u"o2000.flver"), Entry(200, "flver", u"o2001.flver")});
  ObjbndResCap* t = ObjbndMan::GetInstance()->LoadObjbnd(u"o2000", twice.data(), static_cast<tl_uint32>(twice.size()));
  EXPECT_EQ(std::u16string(t->GetModel(0)->GetName()), u"o2000");
  EXPECT_EQ(FlverMan::GetInstance()->FindFlver(u"o2001"), nullptr);
  ObjbndMan::GetInstance()->ReleaseObjbnd(t);
  EXPECT_EQ(FlverMan::GetInstance()->FindFlver(u"o2000"), nullptr);

  // The binders hold one reference on each inner capsule and give them back.
  FlverResCap* model = o->GetModel(0);
  EXPECT_EQ(model->GetRefCount(), 1);
  ObjbndMan::GetInstance()->ReleaseObjbnd(o);
  PartsbndMan::GetInstance()->ReleasePartsbnd(p);
  EXPECT_EQ(FlverMan::GetInstance()->FindFlver(u"o1234"), nullptr);
  EXPECT_EQ(FakeTextures::Table().Find(u"o1234_1"), nullptr);
  // The packs are a local variable, so the pointer is withdrawn before it goes out of scope, but
  // after the releases that still need it.
  SetMdlbndTexturePacks(nullptr);
}

// ---- data blocks

TEST_F(ModelResTest, MspVersionsDefineTheirOffsets) {
  std::vector<std::uint32_t> offsets;
  // The offsets are 96, 100, ..., 136: none is 0 and no two are equal, so a slot read from the
  // wrong header position would show.
  for (std::uint32_t i = 0; i < 11; ++i) offsets.push_back(96 + 4 * i);
  const std::string v6 = reswrite::WriteMsp(6, offsets, std::string(64, 'x'));
  MspResCap* c = MspMan::GetInstance()->LoadMsp(u"msp6", v6.data(), static_cast<tl_uint32>(v6.size()));
  for (tl_int32 slot = 0; slot < 11; ++slot)
    EXPECT_EQ(c->GetBlockOffset(slot), slot <= 6 ? 96 + 4u * static_cast<tl_uint32>(slot) : 0u) << slot;
  EXPECT_EQ(c->GetBlock(0), c->GetImage() + 96);
  EXPECT_EQ(std::memcmp(c->GetImage(), v6.data(), v6.size()), 0);  // the copy is unchanged

  // The defined slots form an unbroken run from 0, so the last one describes a version fully.
  // Version 5 adds two slots at once (5 and 6), as does version 8 (8 and 9).
  const struct {
    tl_uint32 version;
    tl_int32 lastDefined;
  } kVersions[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 6}, {7, 7}, {8, 9}, {9, 10}};
  for (const auto& v : kVersions)
    for (tl_int32 slot = 0; slot < 11; ++slot)
      EXPECT_EQ(MspResCap::IsOffsetDefined(v.version, slot), slot <= v.lastDefined) << v.version << " " << slot;

  // Offsets past the end read as none; no bytes leaves the capsule empty.
  const std::string bad = reswrite::WriteMsp(9, {0x7FFFFFFF, 0}, "");
  MspResCap* b = MspMan::GetInstance()->LoadMsp(u"bad", bad.data(), static_cast<tl_uint32>(bad.size()));
  EXPECT_EQ(b->GetBlock(0), nullptr);
  // Loading nothing still gives a capsule, which has to be released like the others.
  MspResCap* empty = MspMan::GetInstance()->LoadMsp(u"empty", nullptr, 0);
  EXPECT_EQ(empty->GetImage(), nullptr);
  for (MspResCap* m : {c, b, empty}) MspMan::GetInstance()->ReleaseMsp(m);
}

// ---- per-rigid-body parameters

TEST_F(ModelResTest, HkxPwvEntriesAnswerTheirValues) {
  std::vector<reswrite::HkxPwvRigid> rigids(40);
  // The three fields are the value, the parameter number and the kind. Parameter numbers are
  // offset by 990000, so 0 gives 990000 and 12 gives 990012, while -1 stays -1 and does not become
  // 989999.
  rigids[0] = {7, 0, 3};
  rigids[1] = {-2, -1, 1};
  rigids[39] = {5, 12, 2};
  const std::string bytes = reswrite::WriteHkxPwv(3, 2, rigids);
  HkxPwvResCap* c = HkxPwvMan::GetInstance()->LoadHkxPwv(u"c1000", bytes.data(), static_cast<tl_uint32>(bytes.size()));
  ASSERT_EQ(c->GetRigidCount(), 40);
  // The third table starts after the 32-byte header, 12 bytes for the first count of 3 and 16
  // bytes for the second count of 2.
  EXPECT_EQ(c->GetTable3(), 32u + 12u + 16u);
  EXPECT_EQ(c->GetRigidParamId(0), 990000);
  EXPECT_EQ(c->GetRigidParamId(1), -1);
  EXPECT_EQ(c->GetRigidParamId(39), 990012);
  // Index 40 is one past the end and -1 one before the start. Outside the table the value and the
  // parameter id read as -1, but the kind reads as 0.
  EXPECT_EQ(c->GetRigidParamId(40), -1);
  EXPECT_EQ(c->GetRigidParamId(-1), -1);
  EXPECT_EQ(c->GetRigidValue(1), -2);
  EXPECT_EQ(c->GetRigidValue(40), -1);
  EXPECT_EQ(c->GetRigidKind(0), 3);
  EXPECT_EQ(c->GetRigidKind(40), 0);
  EXPECT_EQ(c->GetBodyCount(), 40);
  EXPECT_FALSE(c->IsBreakable());
  HkxPwvMan::GetInstance()->ReleaseHkxPwv(c);
  // The flags word at 12: bit 0 is the breakable flag.
  const std::string breakable = reswrite::WriteHkxPwv(0, 0, std::vector<reswrite::HkxPwvRigid>(2), true);
  c = HkxPwvMan::GetInstance()->LoadHkxPwv(u"c1001", breakable.data(), static_cast<tl_uint32>(breakable.size()));
  EXPECT_TRUE(c->IsBreakable());
  HkxPwvMan::GetInstance()->ReleaseHkxPwv(c);
}

TEST_F(ModelResTest, HkxPwvDataFixAppliesToOneCharacterOnly) {
  // With 64 entries both changed indices, 62 and 63, are inside. Kind 9 is given to all of them,
  // so a 0 can only come from the fix.
  std::vector<reswrite::HkxPwvRigid> rigids(64, reswrite::HkxPwvRigid{0, 0, 9});
  const std::string bytes = reswrite::WriteHkxPwv(0, 0, rigids);
  const struct {
    const char16_t* name;
    bool fixed;
  } kCases[] = {{u"c3430", true}, {u"C3430", true}, {u"c3431", false}, {u"c34300", false}};
  // The name must match as a whole but in either case: C3430 is fixed, while c34300, which merely
  // begins with it, is not. Entry 61 marks the lower edge of the change.
  for (const auto& k : kCases) {
    HkxPwvResCap* c = HkxPwvMan::GetInstance()->LoadHkxPwv(k.name, bytes.data(), static_cast<tl_uint32>(bytes.size()));
    EXPECT_EQ(c->GetRigidKind(62), k.fixed ? 0 : 9);
    EXPECT_EQ(c->GetRigidKind(63), k.fixed ? 0 : 9);
    EXPECT_EQ(c->GetRigidKind(61), 9);
    HkxPwvMan::GetInstance()->ReleaseHkxPwv(c);
  }
  // 63 entries: only entry 62 is changed.
  const std::string shorter = reswrite::WriteHkxPwv(0, 0, std::vector<reswrite::HkxPwvRigid>(63, {0, 0, 9}));
  HkxPwvResCap* c = HkxPwvMan::GetInstance()->LoadHkxPwv(u"c3430", shorter.data(), static_cast<tl_uint32>(shorter.size()));
  EXPECT_EQ(c->GetRigidKind(62), 0);
  HkxPwvMan::GetInstance()->ReleaseHkxPwv(c);
}

TEST_F(ModelResTest, DamagedHkxPwvFilesAreRefusedOrCut) {
  // One byte short of the 32-byte header. The load still returns a capsule, and its getters give
  // their defaults.
  const std::string header(31, '\0');
  HkxPwvResCap* c = HkxPwvMan::GetInstance()->LoadHkxPwv(u"short", header.data(), 31);
  EXPECT_EQ(c->GetImage(), nullptr);
  EXPECT_EQ(c->GetRigidParamId(0), -1);
  EXPECT_EQ(c->GetBodyCount(), 0);
  EXPECT_FALSE(c->IsBreakable());
  HkxPwvMan::GetInstance()->ReleaseHkxPwv(c);
  // Count 3 says 10 entries, the file holds 4.
  std::string cut = reswrite::WriteHkxPwv(0, 0, std::vector<reswrite::HkxPwvRigid>(10, {1, 1, 1}));
  // 67 bytes: the header, four whole entries of 8 bytes and 3 bytes of a fifth. The partial entry
  // does not count, so 4 remain readable.
  cut.resize(32 + 8 * 4 + 3);
  c = HkxPwvMan::GetInstance()->LoadHkxPwv(u"cut", cut.data(), static_cast<tl_uint32>(cut.size()));
  EXPECT_EQ(c->GetRigidCount(), 4);
  EXPECT_EQ(c->GetBodyCount(), 10);  // what the header says; a ragdoll attaches neither
  // Index 4 is within the header's 10 but past the cut, so the readable count decides.
  EXPECT_EQ(c->GetRigidValue(4), -1);
  HkxPwvMan::GetInstance()->ReleaseHkxPwv(c);
}

// ---- rumble binders

TEST_F(ModelResTest, RumbleEntriesComeInIdOrderWithTheirLengths) {
  // Ten records cover ids 0 to 9, which leaves id 12 without one.
  std::vector<reswrite::RumbleRecord> records(10);
  records[3].curve1 = {0, 1, 2};  // last key 2 beats 45 / 30 = 1.5
  records[5].curve2 = {0, 1};     // last key 1 loses to 60 / 30 = 2.0
  records[5].shape2 = {{12, 200, 40}};
  const std::string bytes =
      Binder({Entry(3, reswrite::WriteCameraTrack(10, 55), u"3.sibcam"), Entry(5, reswrite::WriteCameraTrack(0, 60), u"5.sibcam"),
              Entry(12, reswrite::WriteCameraTrack(0, 15), u"12.sibcam"),
              Entry(10000, reswrite::WriteRumbleTable(records), u"rumble.bin"), Entry(10001, "x", u"other.bin")});
  RumblebndResCap* c = RumblebndMan::GetInstance()->LoadRumblebnd(u"default", bytes.data(), static_cast<tl_uint32>(bytes.size()));
  // Only the three tracks become entries: 10000 goes to the curve table and 10001 lies above it
  // and is ignored.
  ASSERT_EQ(c->GetEntryCount(), 3);
  EXPECT_EQ(c->GetEntry(0)->id, 3);
  EXPECT_EQ(c->GetEntry(1)->id, 5);
  // The track runs from 10 to 55, which is 45 frames or 1.5, and the last key time of 2 wins.
  EXPECT_EQ(c->GetEntry(0)->length, 2.0f);
  EXPECT_EQ(c->GetEntry(0)->record, 3);
  EXPECT_EQ(c->GetEntry(1)->length, 2.0f);
  // Id 12 has no record (10 records): the animation's length only.
  EXPECT_EQ(c->FindEntry(12)->record, -1);
  // 15 frames at 30 per second.
  EXPECT_EQ(c->FindEntry(12)->length, 0.5f);
  EXPECT_EQ(c->FindEntry(4), nullptr);
  EXPECT_EQ(c->GetKeyTime(3, 0, 2), 2);
  // A key's length and values follow its time; keys and curves outside read as 0.
  EXPECT_EQ(c->GetKeyLength(5, 1, 0), 12);
  EXPECT_EQ(c->GetKeyStartValue(5, 1, 0), 200);
  EXPECT_EQ(c->GetKeyEndValue(5, 1, 0), 40);
  // Key 1 exists, with time 1, but was given no shape, so this 0 comes from inside the table. Key
  // 2 on the next line is past the end.
  EXPECT_EQ(c->GetKeyLength(5, 1, 1), 0);
  EXPECT_EQ(c->GetKeyStartValue(5, 1, 2), 0);
  EXPECT_EQ(c->GetKeyEndValue(5, 0, 0), 0);
  // Record 10 is one past the last.
  EXPECT_EQ(c->GetKeyLength(10, 1, 0), 0);
  RumblebndMan::GetInstance()->ReleaseRumblebnd(c);

  // Without entry 10000 no entry has a curve record.
  const std::string noTable = Binder({Entry(3, reswrite::WriteCameraTrack(0, 45), u"3.sibcam")});
  c = RumblebndMan::GetInstance()->LoadRumblebnd(u"noTable", noTable.data(), static_cast<tl_uint32>(noTable.size()));
  ASSERT_EQ(c->GetEntryCount(), 1);
  EXPECT_FALSE(c->HasCurveTable());
  EXPECT_EQ(c->GetEntry(0)->record, -1);
  // 45 / 30, with no curve to lengthen it.
  EXPECT_EQ(c->GetEntry(0)->length, 1.5f);
  RumblebndMan::GetInstance()->ReleaseRumblebnd(c);
}

TEST_F(ModelResTest, CameraTracksFindTheirCameraElement) {
  SibcamDat camera;
  const std::string track = reswrite::WriteCameraTrack(5, 50);
  ASSERT_TRUE(camera.Load(track.data(), static_cast<tl_uint32>(track.size())));
  EXPECT_NE(camera.GetCameraElement(), 0u);
  // The count is the distance between the two frames, 50 - 5, not the last frame itself.
  EXPECT_EQ(camera.GetFrameCount(), 45);
  SibcamDat other;
  const std::string noCamera = reswrite::WriteCameraTrack(5, 50, 2);
  // The result of Load is not checked: what matters is that the getters answer 0 afterwards.
  other.Load(noCamera.data(), static_cast<tl_uint32>(noCamera.size()));
  EXPECT_EQ(other.GetCameraNode(), 0u);
  EXPECT_EQ(other.GetFrameCount(), 0);
  // Cuts the track at 0, 5, 10 and so on, always below the full size, so the camera must be
  // missing each time. A new object per cut keeps an earlier load from leaking into the answer.
  for (std::size_t n = 0; n < track.size(); n += 5) {
    SibcamDat cut;
    cut.Load(track.data(), static_cast<tl_uint32>(n));
    // The camera needs its whole key track and key inside the bytes.
    EXPECT_EQ(cut.GetCameraElement() != 0, n >= track.size());
  }
}

}  // namespace modelrestest
