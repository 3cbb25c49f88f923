#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawPlan.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ApplicationLibrary/ViviDizorera/HGSystemWindow.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "Platform/Window/Win32Window.h"
#include "Source/Cutscene/RemoPlayIns.h"
#include "Source/ChrModel/ChrAsmPartFiles.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/ModelDraw/ChrAsmModel.h"
#include "Source/ModelFlver/FlverModel.h"
#include "Source/CutsceneWorld/RemoFieldServices.h"
#include "Source/DrawRender/GameRend.h"
#include "Source/Chr/ChrAsm.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/PlayerInsLinks.h"
#include "Source/Chr/WorldChrEntry.h"
#include "Source/Field/MapLayoutRecords.h"
#include "Source/Field/WorldFeatureSeams.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Input/RumbleManImp.h"
#include "Source/Res/Map/MsbResCap.h"
#include "Source/Talk/WorldTalkManImpl.h"
#include "Source/Task/GameFlowLinks.h"
#include "Source/Task/WorldChrFlowHooks.h"
#include "Source/Task/WorldSteps/WorldStepLinks.h"
#include "tools/reswrite/ResWriter.h"

namespace NS_ZARN {
namespace {

// Holds one loaded layout for a test. The file bytes are kept in a member beside it, so they live
// as long as the layout whether or not the load copies them.
class RemoFieldLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(MsbMan::Create()); }
  // The layout goes back while the manager that loaded it still exists. A test that stopped before
  // loading leaves the pointer null, and there is nothing to release.
  void TearDown() override {
    if (layout_) MsbMan::GetInstance()->ReleaseMsb(layout_);
    MsbMan::Destroy();
  }
  // Block 10-02's layout: two map pieces, a character standing on the collision part, the
  // collision part.
  const MsbView& Load() {
    // The order of the parts matters below: the pieces take places 0 and 1, the character place 2
    // and the collision part place 3.
    reswrite::MsbDesc d;
    d.models = {reswrite::MsbModel("m2000B1", 0), reswrite::MsbModel("c1234", 2), reswrite::MsbModel("h0001B2", 5)};
    reswrite::MsbEntryDesc piece;
    piece.name = "m2000B1_0000";
    piece.type = 0;
    piece.modelIndex = 0;
    // These become draw bytes 4, 5 and 6 of the part that is read back. The -1 has to come out as
    // 0xFF, since the reader takes signed bytes and stores them unsigned.
    piece.entityBytes[0] = 1, piece.entityBytes[1] = 2, piece.entityBytes[2] = -1;
    // The common bytes start at byte 7 of the block, so byte 13 is element 6 and byte 16 is
    // element 9.
    piece.commonBytes[13 - 7] = 5;  // byte 13
    piece.commonBytes[16 - 7] = 1;  // byte 16
    reswrite::MsbEntryDesc second = piece;
    second.name = "M2000B1_0000";  // the same name in other case: the first part counts
    // Makes the twin tell itself apart: a lookup that answered with the second part would give 9
    // in byte 4 and place 1 instead of 1 and 0.
    second.entityBytes[0] = 9;
    reswrite::MsbCharacterData chr;
    // The place of the collision part in the whole parts list, not among the parts of its kind. It
    // comes back as hitRef, and place 3 is what the test later reads by index.
    chr.collisionIndex = 3;
    const float at[3] = {0, 0, 0};
    reswrite::MsbEntryDesc hit;
    hit.name = "h0001B2_0003";
    hit.type = 5;
    hit.modelIndex = 2;
    d.parts = {piece, second, reswrite::MsbCharacterPart("c1234_0000", 2, 1, -1, at, at, chr), hit};
    bytes_ = reswrite::WriteMsb(d);
    layout_ = MsbMan::GetInstance()->LoadMsb(reinterpret_cast<const tl_wchar*>(u"m10_02_00_00"), bytes_.data(),
                                             static_cast<tl_uint32>(bytes_.size()));
    EXPECT_NE(layout_, nullptr);
    return *layout_;
  }
  std::string bytes_;
  MsbResCap* layout_ = nullptr;
};

// The names asked for differ in case from those in the layout, while the model names must come
// back spelled as the layout has them.
TEST_F(RemoFieldLayoutTest, PartsAreFoundByNameWithKindBytesModelAndHit) {
  const MsbView& layout = Load();
  struct Case {
    const char* name;
    int kind, kindIndex, hitRef;
    const char* model;
    int byte4, byte6, byte13, byte16;
  } cases[] = {
      {"M2000b1_0000", 0, 0, -1, "m2000B1", 1, 0xFF, 5, 1},
      {"C1234_0000", 2, 0, 3, "c1234", 0, 0, 0, 0},
      {"h0001b2_0003", 5, 0, -1, "h0001B2", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    RemoLayoutPart part;
    // Starts at a value no found part can have, so a lookup that succeeds without writing the
    // place is noticed.
    tl_int32 kindIndex = -1;
    ASSERT_TRUE(RemoReadLayoutPart(layout, c.name, &part, &kindIndex)) << c.name;
    EXPECT_EQ(part.kind, c.kind) << c.name;
    // The collision part is fourth in the list, yet its place is 0 because none of the three parts
    // before it is of kind 5.
    EXPECT_EQ(kindIndex, c.kindIndex) << c.name;
    // Just the character kinds read a collision reference. The piece and the collision part keep
    // the default of -1.
    EXPECT_EQ(part.hitRef, c.hitRef) << c.name;
    EXPECT_STREQ(part.modelName, c.model) << c.name;
    EXPECT_STREQ(part.mapName, "m10_02_00_00") << c.name;
    EXPECT_EQ(part.drawBytes[4], c.byte4) << c.name;
    EXPECT_EQ(part.drawBytes[6], c.byte6) << c.name << ": -1 kept as its byte";
    EXPECT_EQ(part.drawBytes[13], c.byte13) << c.name;
    EXPECT_EQ(part.drawBytes[16], c.byte16) << c.name;
    EXPECT_EQ(part.instance, nullptr);
  }
  RemoLayoutPart at;
  tl_int32 atKind = -1;
  ASSERT_TRUE(RemoReadLayoutPartAt(layout, 3, &at, &atKind)) << "the character's collision part by its place";
  EXPECT_EQ(at.kind, 5);
  EXPECT_EQ(atKind, 0);
  // One past the last part and one before the first: both give an empty entry, which is refused
  // before anything is read.
  EXPECT_FALSE(RemoReadLayoutPartAt(layout, 4, &at, nullptr));
  EXPECT_FALSE(RemoReadLayoutPartAt(layout, -1, &at, nullptr));
  RemoLayoutPart none;
  // The comparison stops at the end of the shorter name and then compares the two characters
  // there. Here that is the layout's last '0' against the terminator, so the names differ.
  EXPECT_FALSE(RemoReadLayoutPart(layout, "m2000B1_000", &none, nullptr)) << "a prefix is no match";
  EXPECT_FALSE(RemoReadLayoutPart(layout, "", &none, nullptr));
  // A failed lookup leaves the caller's part alone, so the kind still has its default.
  EXPECT_EQ(none.kind, -1);
}

// Guards the counting of places. Taking a part's place in the whole list, or assuming that the
// parts of a kind are neighbours, would give m_second place 4 or some other wrong number instead
// of 1.
TEST_F(RemoFieldLayoutTest, APartsPlaceAmongItsKindIsCountedAndAPartOfNoKindListIsRefused) {
  // Parts of one kind need not stand together: collision, piece, collision, character,
  // piece, and a part whose kind no list holds.
  reswrite::MsbDesc d;
  d.models = {reswrite::MsbModel("m2000B1", 0), reswrite::MsbModel("h0001B2", 5)};
  const struct {
    const char* name;
    tl_int32 kind;
  } parts[] = {{"h_first", 5}, {"m_first", 0}, {"h_second", 5}, {"c_only", 2}, {"m_second", 0}, {"x_odd", 40}};
  for (const auto& p : parts) {
    reswrite::MsbEntryDesc e;
    e.name = p.name;
    e.type = p.kind;
    // Collision parts name the second model and the others the first. Nothing here checks the
    // model; the index just has to lie inside the list.
    e.modelIndex = p.kind == 5 ? 1 : 0;
    d.parts.push_back(e);
  }
  bytes_ = reswrite::WriteMsb(d);
  layout_ = MsbMan::GetInstance()->LoadMsb(reinterpret_cast<const tl_wchar*>(u"m10_02_00_00"), bytes_.data(),
                                           static_cast<tl_uint32>(bytes_.size()));
  ASSERT_NE(layout_, nullptr);
  const struct {
    const char* name;
    // For m_second, the four parts before it are of kinds 5, 0, 5 and 2. One of them shares its
    // kind 0, so its place is 1.
    tl_int32 kindIndex;
  } cases[] = {{"h_first", 0}, {"m_first", 0}, {"h_second", 1}, {"c_only", 0}, {"m_second", 1}};
  for (const auto& c : cases) {
    RemoLayoutPart part;
    tl_int32 kindIndex = -1;
    ASSERT_TRUE(RemoReadLayoutPart(*layout_, c.name, &part, &kindIndex)) << c.name;
    EXPECT_EQ(kindIndex, c.kindIndex) << c.name;
    // The place must index the list of its kind, so it stays below that list's count.
    EXPECT_LT(kindIndex, layout_->GetPartCount(part.kind)) << c.name;
  }
  // By place in the parts list the same.
  RemoLayoutPart at;
  tl_int32 atKind = -1;
  ASSERT_TRUE(RemoReadLayoutPartAt(*layout_, 4, &at, &atKind));
  EXPECT_EQ(at.kind, 0);
  EXPECT_EQ(atKind, 1);
  // A kind without a list has no place in one: the part is refused.
  RemoLayoutPart odd;
  // The odd part has no part of its kind before it, so its place is 0. That is already not below
  // the count for kind 40, and so both ways of reading refuse it.
  tl_int32 oddKind = -1;
  EXPECT_FALSE(RemoReadLayoutPart(*layout_, "x_odd", &odd, &oddKind));
  EXPECT_FALSE(RemoReadLayoutPartAt(*layout_, 5, &odd, &oddKind));
}

// The readers take a payload of exactly one length and refuse others, so a cut-off or padded
// command is not read as values.
TEST(RemoFieldServices, CutModelCommandsAreReadAtTheirLengthOnly) {
  std::string blends;
  // Appends the fields one after another, so the payload has no padding and its layout does not
  // depend on a struct.
  auto put = [&](const void* p, std::size_t n) { blends.append(static_cast<const char*>(p), n); };
  const tl_uint32 entity = 0x80000051u;
  put(&entity, 4);
  // Each record is two 16-bit ids and three floats, 16 bytes. With the 4-byte entity in front,
  // three records make 52 bytes.
  for (int i = 0; i < 3; ++i) {
    const tl_int16 ids[2] = {static_cast<tl_int16>(0x300 + i), -1};
    const tl_float32 f[3] = {0.25f * static_cast<tl_float32>(i), 2.0f, 0.5f};
    put(ids, sizeof(ids));
    put(f, sizeof(f));
  }
  tl_uint32 got = 0;
  RemoDrawParamBlend b[3];
  ASSERT_TRUE(RemoReadModelBlends(blends.data(), static_cast<tl_uint32>(blends.size()), &got, b));
  EXPECT_EQ(got, entity);
  // The last record proves the stride: its id is 0x300 + 2 and its progress 0.25 x 2 = 0.5, values
  // that neither of the other records has.
  EXPECT_EQ(b[2].idA, 0x302);
  EXPECT_EQ(b[2].idB, -1);
  EXPECT_FLOAT_EQ(b[2].progress, 0.5f);
  EXPECT_FLOAT_EQ(b[1].length, 2.0f);
  EXPECT_FLOAT_EQ(b[0].elapsed, 0.5f);
  // One byte short, one byte over, and empty.
  for (tl_uint32 size : {51u, 53u, 0u}) EXPECT_FALSE(RemoReadModelBlends(blends.data(), size, &got, b)) << size;
  // Little-endian: the entity in bytes 0-3, the float in bytes 4-7 and the group in bytes 8-9, ten
  // bytes in all.
  const tl_uint8 own[10] = {0x51, 0, 0, 0x80, 0, 0, 0x80, 0xBF, 0x07, 0x00};  // -1.0f, group 7
  tl_float32 value = 0.0f;
  tl_int16 group = 0;
  ASSERT_TRUE(RemoReadOwnBlend(own, 10, &got, &value, &group));
  EXPECT_EQ(got, entity);
  EXPECT_FLOAT_EQ(value, -1.0f);
  EXPECT_EQ(group, 7);
  EXPECT_FALSE(RemoReadOwnBlend(own, 9, &got, &value, &group));
  // Without a graphics system nothing is written (and nothing breaks).
  RemoFieldDraw draw;
  // The two payloads are the ones read above: the 52-byte blends go with 0x803E and the 10-byte
  // own blend with 0x8042.
  draw.PostCommand(0x803E, blends.data(), static_cast<tl_uint32>(blends.size()));
  draw.PostCommand(0x8042, own, 10);
  draw.AddToDrawGroup(0x90, 0x51);
  draw.RemoveFromDrawGroup(0x90, 0x51);
  draw.DebugMarker(Mtx44{}, 0.5f, "SE1");
}

// The field's sound backend, recording: cues are numbered from 1; a cue plays until the
// test stops it.
struct SoundBackend : WorldSoundBackend {
  std::vector<std::string> played;
  std::vector<tl_uint32> stopped;
  // Indexed by cue number. The first element fills the place of cue 0, which is never handed out,
  // so the first cue played finds its flag at done[1].
  std::vector<bool> done{false};
  WorldSoundHandle CreateSoundForMapEvent(const MapPointParam*, tl_int32, tl_int32) override { return {}; }
  void Play(const WorldSoundHandle&) override {}
  void Stop(const WorldSoundHandle& s) override {
    stopped.push_back(s.cue);
    done[s.cue] = true;
  }
  void Pause(const WorldSoundHandle&) override {}
  void Resume(const WorldSoundHandle&) override {}
  bool HasStarted(const WorldSoundHandle&) override { return true; }
  // A cue number past the list was never played and counts as stopped, which also keeps the index
  // in range.
  bool IsStopped(const WorldSoundHandle& s) override { return s.cue >= done.size() || done[s.cue]; }
  bool IsPlaying(const WorldSoundHandle& s) override { return !IsStopped(s); }
  void SetEmitterOctreeFlag(tl_int32) override {}
  WorldSoundHandle PlaySoundIdWithEmitter(const char* name, const Vec4& at) override {
    // The log keeps the name and the x position cut to a whole number, enough to tell the calls
    // apart: "c000123407@5".
    played.push_back(std::string(name) + "@" + std::to_string(static_cast<int>(at.x)));
    done.push_back(false);
    // Taken after the flag was added, so the new cue is the last index: the first call leaves two
    // flags and returns cue 1.
    return {static_cast<tl_uint32>(done.size() - 1), 100};
  }
};

// A handle stands for one cue, not for a slot. Once the slot is used again, the old handle must
// neither report the new cue as playing nor stop it.
TEST(RemoFieldServices, SoundHandlesNameTheirCueUntilItStopsOrIsReplaced) {
  SoundBackend backend;
  SetWorldSoundBackend(&backend);
  RemoFieldSound sound;
  const tl_int32 first = sound.Play(1, 123407, Vec4{5, 0, 0, 1});
  ASSERT_GE(first, 0);
  // The sound's name is the category letter and the id filled up with zeros to nine digits.
  EXPECT_EQ(backend.played, std::vector<std::string>{"c000123407@5"}) << "type 1 is the character category";
  EXPECT_TRUE(sound.IsPlaying(first));
  sound.MoveEmitter(first, Vec4{6, 0, 0, 1});  // no sound library: nothing to move, nothing breaks
  // Sets the flag directly instead of calling Stop, so the list of stopped cues stays empty for
  // the checks below.
  backend.done[1] = true;                      // the cue ends by itself
  EXPECT_FALSE(sound.IsPlaying(first));
  const tl_int32 second = sound.Play(4, 7, Vec4{0, 0, 0, 1});
  ASSERT_GE(second, 0);
  EXPECT_NE(second, first) << "the ended cue's place is taken with a new handle";
  EXPECT_FALSE(sound.IsPlaying(first));
  EXPECT_TRUE(sound.IsPlaying(second));
  sound.Stop(first);
  EXPECT_TRUE(backend.stopped.empty()) << "a replaced handle stops nothing";
  sound.Stop(second);
  sound.Stop(second);
  // The second sound is cue 2. Stopping its handle again must not reach the backend a second time.
  EXPECT_EQ(backend.stopped, std::vector<tl_uint32>{2}) << "stopped once";
  EXPECT_FALSE(sound.IsPlaying(second));
  EXPECT_FALSE(sound.IsPlaying(-1));
  // The backend lives on this test's stack, so the global pointer to it is cleared before it goes.
  SetWorldSoundBackend(nullptr);
}

// An identity placement moved along x. The translation stands in row 3, as for row vectors;
// written into column 3 instead, the x would not arrive in the logged position.
Mtx44 At(float x) {
  Mtx44 m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] = r == c ? 1.0f : 0.0f;
  m.m[3][0] = x;
  return m;
}

// The field's effects backend, recording: instances are numbered from 1 and live until
// deleted or ended by the test.
struct SfxBackend : WorldSfxBackend {
  std::vector<std::string> log;
  std::set<tl_uint32> alive;
  // Starts at 1 because 0 means no instance: the delete calls write 0 back through the caller's
  // reference.
  tl_uint32 next = 1;
  tl_float32 lastW = 0.0f;
  tl_uint32 CreateEffect(tl_int32 id, const WorldSfxPlacement& p, const WorldBlockInfo*) override {
    log.push_back("create " + std::to_string(id) + "@" + std::to_string(static_cast<int>(p.position[0])));
    // Kept apart from the log so a test can check the rotation made from the matrix. An unrotated
    // matrix must give w = 1.
    lastW = p.rotation.w;
    alive.insert(next);
    return next++;
  }
  void DeleteInstance(tl_uint32& e) override { alive.erase(e), e = 0; }
  void DeleteInstanceTree(tl_uint32& e) override {
    // Logged before the reference is set to 0; the other way round, the log would read "tree 0".
    log.push_back("tree " + std::to_string(e));
    alive.erase(e), e = 0;
  }
  void SetVisible(tl_uint32&, bool) override {}
  void SetParams(tl_uint32, const WorldSfxDrawParams&, tl_int32) override {}
  void DeleteAll() override {}
  bool IsAlive(tl_uint32 e) override { return alive.count(e) != 0; }
  void Move(tl_uint32 e, const WorldSfxPlacement& p) override {
    log.push_back("move " + std::to_string(e) + "@" + std::to_string(static_cast<int>(p.position[0])));
  }
};

// The same rule as for sound handles, on effects: an old handle must not move or delete the
// instance that took its place.
TEST(RemoFieldServices, EffectHandlesNameTheirInstanceUntilItEndsOrIsReplaced) {
  RemoFieldEffect effects;
  EXPECT_EQ(effects.Spawn(100, At(5)), -1) << "no effects backend: nothing spawns";
  SfxBackend fx;
  SetWorldSfxBackend(&fx);
  const tl_int32 first = effects.Spawn(100, At(5));
  ASSERT_GE(first, 0);
  EXPECT_FLOAT_EQ(fx.lastW, 1.0f) << "the placement's rotation as a quaternion";
  EXPECT_TRUE(effects.IsAlive(first));
  effects.Place(first, At(6));
  fx.alive.erase(1);  // the effect ends by itself
  EXPECT_FALSE(effects.IsAlive(first));
  effects.Place(first, At(7));  // an ended effect is not moved
  const tl_int32 second = effects.Spawn(200, At(8));
  ASSERT_GE(second, 0);
  EXPECT_NE(second, first) << "the ended effect's place is taken with a new handle";
  effects.DeleteWithChildren(first);  // names nothing any more
  effects.DeleteWithChildren(second);
  effects.DeleteWithChildren(second);
  EXPECT_FALSE(effects.IsAlive(second));
  EXPECT_FALSE(effects.IsAlive(-1));
  // The whole log in order also proves what did not happen: no "move 1@7" for the ended effect, no
  // delete through the replaced handle, and a single delete of instance 2.
  EXPECT_EQ(fx.log, (std::vector<std::string>{"create 100@5", "move 1@6", "create 200@8", "tree 2"}));
  SetWorldSfxBackend(nullptr);
}

struct LightBackend : WorldPointLightBackend {
  std::vector<std::string> log;
  // The addresses stand for the banks and their contents are not read. Elements 0-11 are the area
  // slots, and element 12 answers for a slot outside them.
  int banks[13] = {};
  tl_int32 AllocPointLight(tl_int32 id, tl_int32 kind, const void* bank, const Vec4& p) override {
    // The distance from the start of the array turns the bank pointer back into its slot number,
    // which shows which bank the service passed on.
    const long slot = static_cast<const int*>(bank) - banks;
    log.push_back("alloc " + std::to_string(id) + " " + std::to_string(kind) + " bank " + std::to_string(slot) + "@" +
                  std::to_string(static_cast<int>(p.x)));
    // A fixed index no other value in the test shares, so the caller must have got it from here.
    return 7;
  }
  void FreePointLight(tl_int32 i) override { log.push_back("free " + std::to_string(i)); }
  const void* GetAreaPointLightBank(tl_int32 slot) override { return slot >= 0 && slot <= 11 ? &banks[slot] : &banks[12]; }
  void SetPointLightPosition(tl_int32 i, const Vec4& p) override {
    log.push_back("move " + std::to_string(i) + "@" + std::to_string(static_cast<int>(p.x)));
  }
};

TEST(RemoFieldServices, CutLightsComeFromTheirAreasBank) {
  RemoFieldLight lights;
  EXPECT_EQ(lights.Allocate(0x305, 2, 3, Vec4{1, 0, 0, 1}), -1) << "no point-light backend";
  LightBackend backend;
  SetWorldPointLightBackend(&backend);
  // The third argument picks the bank: area slot 3 gives bank 3. The id 0x305 shows up in the log
  // as 773.
  EXPECT_EQ(lights.Allocate(0x305, 2, 3, Vec4{1, 0, 0, 1}), 7);
  // Slot -1 names no area. The light is still allocated, with the bank that answers for unknown
  // slots.
  lights.Allocate(-1, 1, -1, Vec4{2, 0, 0, 1});
  lights.Move(7, Vec4{3, 0, 0, 1});
  lights.Free(7);
  SetWorldPointLightBackend(nullptr);
  EXPECT_EQ(backend.log, (std::vector<std::string>{"alloc 773 2 bank 3@1", "alloc -1 1 bank 12@2", "move 7@3",
                                                   "free 7"}));
}

// Without a sound system a started sound gets cue 0, and that handle must read as stopped. A
// caller waiting for the end of the sound would otherwise wait forever.
TEST(RemoFieldServices, FieldSoundBackendAnswersNothingWithoutTheSoundSystem) {
  FieldSoundBackend sound;
  MapPointParam point;
  EXPECT_EQ(sound.CreateSoundForMapEvent(&point, 1, 5).cue, 0u);
  EXPECT_EQ(sound.CreateSoundForMapEvent(nullptr, 1, 5).cue, 0u);
  const WorldSoundHandle played = sound.PlaySoundIdWithEmitter("c000123407", Vec4{0, 0, 0, 1});
  EXPECT_EQ(played.cue, 0u);
  EXPECT_TRUE(sound.IsStopped(played));
  EXPECT_FALSE(sound.IsPlaying(played));
  EXPECT_FALSE(sound.HasStarted(played));
  // Nothing to compare: these calls just have to return when given the empty handle.
  sound.Play(played), sound.Pause(played), sound.Resume(played), sound.Stop(played), sound.SetEmitterOctreeFlag(0);
}

TEST(RemoFieldServices, ARenderersSceneOwnerAndTheLocalPlayer) {
  // Storage for two distinct addresses. No renderer is constructed in it, so the calls below may
  // use the pointers as identities but must not look behind them.
  alignas(16) char renderers[2][16];
  GameRend* a = reinterpret_cast<GameRend*>(renderers[0]);
  GameRend* b = reinterpret_cast<GameRend*>(renderers[1]);
  EXPECT_EQ(GetRemoRendOwner(nullptr), nullptr);
  const RemoScnOwner* owner = GetRemoRendOwner(a);
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(GetRemoRendOwner(a), owner) << "one owner per renderer";
  EXPECT_NE(GetRemoRendOwner(b), owner);
  EXPECT_EQ(owner->GetCutStartValue(), 0) << "no image filter: the cut start has no target";
  EXPECT_EQ(StepLinks().GetRemoOwner(a), owner) << "the steps get it through their gate";
  // From here on the links run with their managers absent, so each must come back with its empty
  // answer instead of reaching for one.
  EXPECT_EQ(StepLinks().GetLocalPlayerHandle(), -1) << "no world character manager";
  EXPECT_FALSE(StepLinks().HasMenuMan());
  StepLinks().SetMenuIdPair(5, 128, 1);  // no menu manager: nothing
  StepLinks().WarpPlayer(nullptr, nullptr, Vec4{}, Vec4{});  // no field, no hit: nothing
  StepLinks().SetSoundRemoFlag();                           // no sound system: nothing
  StepLinks().StepPlayerAfterRemo(nullptr, 1.0f / 30.0f);
  EXPECT_TRUE(StepLinks().IsPlayerHitResident(nullptr)) << "no field area: nothing to wait for";
  EXPECT_TRUE(StepLinks().IsAreaReadyForRemo(nullptr));
  ASSERT_NE(WorldTalkManImpl::Create(), nullptr);
  // A value other than -1, so the hand-over is visible: after the stop 5 has moved to the previous
  // value and the current one is -1.
  WorldTalkManImpl::GetInstance()->SetTalkValue(5);
  StepLinks().StopTalksForRemo();
  EXPECT_EQ(WorldTalkManImpl::GetInstance()->GetPreviousTalkValue(), 5) << "the previous takes the current";
  EXPECT_EQ(WorldTalkManImpl::GetInstance()->GetTalkValue(), -1);
  WorldTalkManImpl::Destroy();
}

// Back to play after a cutscene: the player's controller loses its camera-settled bit
// before the player's own step runs; without a player nothing is stepped.
struct PlayerStepRecord {
  ChrIns* player = nullptr;
  ChrIns* stepped = nullptr;
  tl_float32 dt = 0.0f;
  // Holds a value the test never gives the controller, so a step that failed to run is not
  // mistaken for one that saw the right flags.
  tl_uint8 flagsSeen = 0xFF;
};
// Global because the hook lambdas capture nothing and have no other way to reach the test's data.
PlayerStepRecord g_playerSteps;
// Moving and turning are stubbed out, so the flags the hook sees were changed by the step back to
// play and not by the controller's own update.
class StillCtrl : public ChrCtrl {
 public:
  void UpdateMoveAndTurn(tl_float32, const Vec4&, const Vec4&, const Vec4&, const Vec4&, bool, bool, bool) override {}
  tl_float32 UpdateFoot(tl_float32, void*, const Vec4&) override { return 0.0f; }
};

TEST(RemoFieldServices, BackToPlayStepsThePlayerWithoutItsSettledBit) {
  WorldChrFlowHooks hooks = {};
  hooks.getPlayer = [] { return g_playerSteps.player; };
  hooks.stepPlayer = [](ChrIns* chr, tl_float32 dt) {
    g_playerSteps.stepped = chr;
    g_playerSteps.dt = dt;
    // Read inside the hook, at the moment the player is stepped. Reading the flags afterwards
    // could not show that the bit went before the step.
    g_playerSteps.flagsSeen = chr->GetCtrl()->ctrlFlags;
  };
  const WorldChrFlowHooks* before = GetWorldChrFlowHooks();
  SetWorldChrFlowHooks(&hooks);
  // The record outlives a test run, so it is reset to make the first call find no player.
  g_playerSteps = PlayerStepRecord();
  StepLinks().StepPlayerAfterRemo(nullptr, 0.5f);
  EXPECT_EQ(g_playerSteps.stepped, nullptr) << "no player: nothing stepped";

  WorldChrEntry entry;
  ChrIns chr(&entry, nullptr, 0x10000000, u"c0000", 5, 0, nullptr, -1, -1, 0);
  ChrCtrl* ctrl = new (16, TLGetDefaultHeap()) StillCtrl();
  ctrl->ctrlFlags = 0x07;
  chr.SetCtrl(ctrl);
  g_playerSteps.player = &chr;
  StepLinks().StepPlayerAfterRemo(nullptr, 1.0f / 30.0f);
  EXPECT_EQ(g_playerSteps.stepped, &chr);
  EXPECT_EQ(g_playerSteps.dt, 1.0f / 30.0f);
  // 0x07 without bit 1 (0x02) is 0x05, so bits 0 and 2 must have been left as they were.
  EXPECT_EQ(g_playerSteps.flagsSeen, 0x05) << "only the camera-settled bit goes, before the step";
  // The character outlives the controller here, so it has to let go of the pointer before the
  // controller is deleted.
  chr.SetCtrl(nullptr);
  TLDelete(ctrl);
  SetWorldChrFlowHooks(before);
}

// The assembled cut model's look: a player without models has no face; its two
// appearance values are its game data's records at 896 and 912, else the defaults.
class LookWords : public PlayerInsLinks {
 public:
  // Answers with a float that depends on the offset, so a value read from the wrong place shows.
  // The float's bits are copied into the word, not converted, since the look reads the word back
  // as a float.
  tl_int32 GameDataWord(const PlayerGameData*, tl_uint32 at) override {
    const tl_float32 v = static_cast<tl_float32>(at - 890) * 0.5f;  // 896 -> 3.0, 912 -> 11.0
    tl_int32 w;
    std::memcpy(&w, &v, sizeof w);
    return w;
  }
};

TEST(RemoFieldServices, AnAssembledCutModelTakesItsPlayersAppearanceValues) {
  const RemoAsmLook none = ReadRemoAsmLook(nullptr);
  EXPECT_EQ(none.faceModel, nullptr);
  EXPECT_FALSE(none.hasFaceVector);
  EXPECT_EQ(none.appearance[0].w, 1.0f);
  EXPECT_EQ(none.appearance[1].w, 0.0f);

  PlayerIns* player = new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, 0x10000001, 0, nullptr, -1, -1);
  LookWords words;
  // Kept so the links found at the start can be put back before this test's own object goes out of
  // scope.
  PlayerInsLinks* before = &GetPlayerInsLinks();
  SetPlayerInsLinks(&words);
  const RemoAsmLook plain = ReadRemoAsmLook(player);
  EXPECT_EQ(plain.faceModel, nullptr) << "no models: no face";
  EXPECT_EQ(plain.appearance[0].x, 0.0f) << "no game data: the defaults";
  EXPECT_EQ(plain.appearance[0].w, 1.0f);
  alignas(16) char data[16] = {};
  // The address alone matters: it makes the player count as having game data. The words come from
  // LookWords, which ignores the pointer.
  player->gameData = reinterpret_cast<PlayerGameData*>(data);
  const RemoAsmLook look = ReadRemoAsmLook(player);
  EXPECT_EQ(look.appearance[0].x, 3.0f);
  // The w of the first value is the word at 908, (908 - 890) x 0.5 = 9. The second value's w is at
  // 924 and gives 17.
  EXPECT_EQ(look.appearance[0].w, 9.0f);
  EXPECT_EQ(look.appearance[1].x, 11.0f);
  EXPECT_EQ(look.appearance[1].w, 17.0f);
  // Cleared before the player is deleted, because the pointer leads to a plain buffer and not to
  // real game data.
  player->gameData = nullptr;
  SetPlayerInsLinks(before);
  TLDelete(player);
}

// The network screens' clear plan in the program: recorded into the graphics manager's
// frame as stage mask 0x1010100, the default colour surface, a colour clear of
// (0.25, 0.25, 0.25, 0) at depth 1.0; without the manager there is no plan.
class NoWindow : public TLHG::HGSystemWindow {
 public:
  void Create(TLHG::HGSystemConfig*) override {}
  bool PumpMessages() override { return true; }
};
// The submit observer is a plain function and is registered without a context, so its results and
// the plan it looks for are globals.
std::vector<std::vector<tl_uint32>> g_planCommands;
tl_uint32 g_clearPlan = 0;

// Collects the draw-plan commands appended to the watched plan. Headers are read from the end of
// the buffer towards its start and payloads from the start upwards, so the walk ends when the
// reader's header meets the writer's.
void KeepPlanCommands(void*, TLHG::HGCommandWriter* w, tl_uint32) {
  TLHG::HGCommandReader reader;
  reader.Reset(w->GetBase(), w->GetSize());
  // The first header is the last whole aligned word of the buffer. A base of 0x1000 and a size of
  // 0x102 give 0x10FE, rounded down to 0x10FC.
  reader.header = reinterpret_cast<tl_uint32*>((reinterpret_cast<tl_size>(w->GetBase()) + w->GetSize() - 4) & ~tl_size{3});
  while (reader.header > w->header) {
    const tl_uint32 word = *reader.header;
    // The header word and the payload start are taken before NextPacket, which moves the reader
    // past both.
    const tl_uint8* start = reader.packetStart;
    reader.NextPacket();
    if (reader.code != TLHG::kHGCmdAppendDrawPlan || reader.target != g_clearPlan) continue;
    // The header's bits from 17 up hold the payload length in words; the stage mask command, for
    // instance, has two.
    std::vector<tl_uint32> words((word >> 17), 0);
    std::memcpy(words.data(), start, words.size() * 4);
    g_planCommands.push_back(words);
  }
}

TEST(RemoFieldServices, TheNetworkScreensClearPlan) {
  EXPECT_EQ(StepLinks().CreateClearPlan(), 0u) << "no graphics manager";
  WindowLocalSetHeadless(true);
  NoWindow window;
  HgManImp* graphics = HgManImp::Create(&window, TLGetRuntimeHeap());
  ASSERT_NE(graphics, nullptr);
  graphics->SetSubmitObserver(&KeepPlanCommands, nullptr);
  g_planCommands.clear();
  // The handle has to be stored before Update, since the observer compares packets with this
  // global while the frame is submitted.
  g_clearPlan = StepLinks().CreateClearPlan();
  EXPECT_NE(g_clearPlan, 0u);
  graphics->Update();
  // Stage mask, the default colour surface (with its viewport and scissor box), the
  // clear, the surface's end.
  const tl_uint32 surface = graphics->GetHGSystem()->GetDefaultSurfaceHandle(0);
  // Commands 2 and 3 are the viewport and scissor box and are covered by the count alone; the
  // other four are compared word for word.
  ASSERT_EQ(g_planCommands.size(), 6u);
  EXPECT_EQ(g_planCommands[0], (std::vector<tl_uint32>{TLHG::kHGDrawPlanAdd | TLHG::kHGDrawPlanDrawStageMask, 0x1010100u}));
  EXPECT_EQ(g_planCommands[1], (std::vector<tl_uint32>{TLHG::kHGDrawPlanBegin | TLHG::kHGDrawPlanTargetSurface, surface, 0}));
  // The command carries the depth as the bits of a float, so 1.0 is compared in that form.
  tl_uint32 depthOne;
  const tl_float32 one = 1.0f;
  std::memcpy(&depthOne, &one, 4);
  // 0.25 x 255 = 63.75 rounds to 64, or 0x40, in each colour byte; the alpha byte is 0.
  EXPECT_EQ(g_planCommands[4], (std::vector<tl_uint32>{TLHG::kHGDrawPlanClearRenderTarget, 1, 0x00404040u, depthOne, 0}));
  EXPECT_EQ(g_planCommands[5], (std::vector<tl_uint32>{TLHG::kHGDrawPlanEnd | TLHG::kHGDrawPlanTargetSurface}));
  StepLinks().ReleaseEntity(g_clearPlan);
  // The observer is taken out while the manager still exists, so nothing is reported during its
  // deletion.
  graphics->SetSubmitObserver(nullptr, nullptr);
  HgManImp::Delete();
  WindowLocalReset();
}

// The assembled cut model over a two-bone body whose bone 0 scales on x by body-scale
// factor 0 (shape byte 2 = 20): the step's display mode becomes the assembly's bits 0-2
// (the part-physics bits stay), the look its three colour vectors, and the pose scales
// bone 0 by 1 + 0.5 x 0.01 x 20 on x; an undriven bone keeps its matrix.
TEST(RemoFieldServices, AnAssembledCutModelIsDressedAndPosedForItsStep) {
  FlverModel* body = new FlverModel();
  MdlObjBoneRecord records[2] = {};
  body->bones.boneCount = body->bones.recordCount = 2;
  body->bones.boneRecords = records;
  // Identity in all three sets, so whatever scale or offset the pose shows below comes from the
  // driving bone and the body scale.
  for (MdlMtx* set : {&body->bindMatrices, &body->inverseBindMatrices, &body->localMatrices}) {
    set->Resize(2);
    for (tl_int32 i = 0; i < 2; ++i) {
      Mtx34 m = {};
      m.m[0][0] = m.m[1][1] = m.m[2][2] = 1.0f;
      set->SetMatrix(i, m);
    }
  }
  body->drawInfo.Build(2);
  const tl_uint8 shapeTable[8] = {100, 120, 1, 0, 100, 100, 0, 0};
  ASSERT_TRUE(body->ApplyBoneShapeInfo(shapeTable, 2));
  {
    FileManPartLoader loader;
    SoloParamPartRows rows;
    ChrAsmModelRes resource(&loader, &rows);
    ChrAsmModel model(body, &resource, ZarnDrawFlags{});
    // Read before the first dressing, to show that the display mode never spills into these bits.
    const tl_uint8 physicsBits = model.GetAssemblyFlags() & 0x38;
    RemoAsmLook look;
    look.hasFaceVector = true;
    look.faceVector = Vec4{0.25f, 0.5f, 0.75f, 1.0f};
    look.appearance[0] = Vec4{1.0f, 2.0f, 3.0f, 4.0f};
    const ChrAsmEquipState equip;
    // 0xFA also has bits 3-5 set: just its low part, 2, may arrive. The final 0 shows that bits
    // from an earlier mode are cleared, not merely added to.
    for (tl_uint8 mode : {0x05, 0xFA, 0x00}) {
      RemoDressAsmModel(&model, look, equip, false, mode);
      EXPECT_EQ(model.GetAssemblyFlags() & 0x07, mode & 0x07) << int(mode);
      EXPECT_EQ(model.GetAssemblyFlags() & 0x38, physicsBits) << int(mode);
    }
    // The face vector becomes the skin colour, the first appearance value the hair colour and the
    // second the environment vector, which was left at its default here.
    EXPECT_EQ(model.GetSkinColour().y, 0.5f);
    EXPECT_EQ(model.GetHairColour().w, 4.0f);
    EXPECT_EQ(model.GetEnvVector().w, 0.0f) << "the second appearance value's default";

    Mtx44 bones[2] = {};
    for (Mtx44& m : bones)
      for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    bones[0].m[3][1] = 2.0f;  // row-vector translation
    // A mark on the bone without a driver. Posing it from the identity matrix bones[1] would put 0
    // here.
    model.GetBodyMdlMtx()->matrices[1].m[2][3] = 7.0f;
    // One entry for each body bone, giving the cut bone that drives it; -1 means none.
    const tl_int32 drivers[2] = {0, -1};
    ChrBodyScale scale;
    scale.factors[0] = 0.5f;
    RemoPoseAsmBody(&model, bones, drivers, 2, scale);
    const MdlMtx& set = *model.GetBodyMdlMtx();
    EXPECT_FLOAT_EQ(set.matrices[0].m[0][0], 1.1f);
    // The y offset moved from row 3, column 1 of the cut's matrix to row 1, column 3, because the
    // body's 3x4 matrices keep the translation in their last column.
    EXPECT_FLOAT_EQ(set.matrices[0].m[1][3], 2.0f);
    EXPECT_FLOAT_EQ(set.matrices[1].m[2][3], 7.0f);
  }
  // The records are an array on this stack, so the body must let go of them before it is deleted.
  // The block above has already ended the model built on the body.
  body->bones.boneRecords = nullptr;
  body->bones.boneCount = body->bones.recordCount = 0;
  delete body;
}

TEST(RemoFieldServices, TheRendererTakesTheCutscenesGroupFlagAndBlends) {
  RemoPlayIns play(nullptr, RemoServices());
  // Just slot 1 is filled; slot 0 keeps its default and shows how an entry without an id is handed
  // over.
  play.SceneDrawParam(1) = RemoDrawParamBlend{0x305, -1, 0.5f, 2.0f, 1.0f};
  // Neither 0 nor 1, so the check proves that the flag was written.
  tl_uint8 group = 7;
  GameRendParamBlend blends[5];
  RemoRendererValues(play, &group, blends);
  EXPECT_EQ(group, 0) << "without event 16 the world's characters are hidden";
  EXPECT_EQ(blends[0].current, 0xFFFF) << "no id: bit 15";
  EXPECT_EQ(blends[1].current, 0x305);
  // The signed id -1 becomes 0xFFFF in the renderer's unsigned 16-bit field. The three floats
  // follow as rate, duration and elapsed.
  EXPECT_EQ(blends[1].next, 0xFFFF);
  EXPECT_FLOAT_EQ(blends[1].rate, 0.5f);
  EXPECT_FLOAT_EQ(blends[1].duration, 2.0f);
  EXPECT_FLOAT_EQ(blends[1].elapsed, 1.0f);
  play.SetStepFlag16();
  RemoRendererValues(play, &group, blends);
  EXPECT_EQ(group, 1);
  HandRemoCameraToRenderer(nullptr, Mtx44{}, 0.75f, play);  // no renderer: nothing
}

struct FadeFlow : GameFlowLinks {
  std::vector<std::string> calls;
  static std::string Text(FlowColour c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a);
  }
  void SetFadeLayerColour(tl_int32 layer, FlowColour c) override {
    calls.push_back("set " + std::to_string(layer) + " " + Text(c));
  }
  void RequestFade(tl_int32 layer, FlowColour c, tl_float32 time) override {
    // The time is logged in tenths, so a fade of 2.0 reads "20".
    calls.push_back("fade " + std::to_string(layer) + " " + Text(c) + " " +
                    std::to_string(static_cast<int>(time * 10)));
  }
};

TEST(RemoFieldServices, CutFadesGoToTheFlowsFadeLayers) {
  FadeFlow flow;
  SetGameFlowLinks(&flow);
  RemoFieldFade fade;
  // A timed fade takes two calls: the layer is set to the starting colour, then asked to fade to
  // the target. Without the first, it would start from whatever colour the layer had.
  fade.SetLayer(4, Vec4{255, 0, 0, 1}, Vec4{255, 0, 0, 0}, 2.0f);
  fade.SetLayer(4, Vec4{255, 0, 0, 1}, Vec4{255, 0, 0, 0}, 0.0f);  // at once: ends at its target
  // The colour channels run to 255 and the alpha to 1: 300 is cut to 255, -2 to 0, 127.6 rounds to
  // 128, and alpha 0.5 gives 127.5, rounded to 128. A negative time acts like 0.
  fade.SetLayer(4, Vec4{300, -2, 127.6f, 0.5f}, Vec4{}, -1.0f);    // kept within a byte
  SetGameFlowLinks(nullptr);
  EXPECT_EQ(flow.calls, (std::vector<std::string>{"set 4 255,0,0,255", "fade 4 255,0,0,0 20", "set 4 255,0,0,255",
                                                  "set 4 255,0,0,0", "set 4 255,0,128,128", "set 4 0,0,0,0"}));
}

// One bank with a single entry, returned whatever name is asked for, so the request's id alone
// decides whether a rumble starts.
struct OneRumbleBank : RumbleBankSource {
  RumbleBankEntry entry{5, 1.0f};
  RumbleBank bank{&entry, 1};
  const RumbleBank* FindBank(const tl_wchar*) const override { return &bank; }
};

TEST(RemoFieldServices, CutRumbleStartsWithItsRequestWord) {
  OneRumbleBank source;
  RumbleManImp::SetBankSource(&source);
  RumbleManImp* man = RumbleManImp::Create(TLGetDefaultHeap());
  ASSERT_NE(man, nullptr);
  RemoFieldRumble rumble;
  rumble.Request(6, 0x20100, Vec4{0, 0, 0, 1});  // not in the bank
  EXPECT_EQ(man->GetActiveCount(), 0);
  // The request word is read byte by byte from the low end: 0x00 for positional, 0x01 for timed
  // and 0x02 for the group mask.
  rumble.Request(5, 0x20100, Vec4{1, 2, 3, 1});
  ASSERT_EQ(man->GetActiveCount(), 1);
  const RumbleIns& r = man->GetRumble(man->GetRunningSlot(0));
  EXPECT_EQ(r.positional, 0);
  EXPECT_EQ(r.timed, 1);
  EXPECT_EQ(r.groupMask, 2);
  EXPECT_FLOAT_EQ(r.position[2], 3.0f);
  // The manager goes before its bank source is withdrawn, so it never runs without one.
  RumbleManImp::Destroy();
  RumbleManImp::SetBankSource(nullptr);
}

// A cutscene may run with no field loaded, so the services exist all the same. Lookups fail with
// null, false or -1, while readiness questions answer true so that nothing waits for a load that
// will not come.
TEST(RemoFieldServices, TheProgramsScenesGetThemAndAnswerAsAnEmptyWorldWithoutAField) {
  const RemoServices s = StepLinks().GetRemoServices();
  ASSERT_NE(s.world, nullptr) << "the family installs its provider when linked";
  ASSERT_NE(s.model, nullptr);
  ASSERT_NE(s.draw, nullptr);
  ASSERT_NE(s.sound, nullptr);
  ASSERT_NE(s.fade, nullptr);
  ASSERT_NE(s.rumble, nullptr);
  s.rumble->Request(5, 0x20100, Vec4{0, 0, 0, 1});  // no rumble manager: nothing
  ASSERT_NE(s.effect, nullptr);
  ASSERT_NE(s.light, nullptr);
  EXPECT_EQ(s.effect->Spawn(100, At(0)), -1) << "no effects library";
  EXPECT_EQ(s.sound->Play(1, 123407, Vec4{0, 0, 0, 1}), -1) << "no sound system";
  tl_int32 area = 7;
  tl_uint32 mapId = 7;
  Mtx44 m;
  EXPECT_FALSE(s.world->GetBlock(0, &area, &mapId, &m));
  EXPECT_TRUE(s.world->IsReady()) << "nothing to wait for";
  EXPECT_EQ(s.world->FindAreaIndex(10), -1);
  RemoLayoutPart part;
  EXPECT_FALSE(s.world->FindLayoutPart(10, 2, "m2000B1_0000", &part));
  EXPECT_FALSE(s.world->RequestBlock(10, 2));
  EXPECT_EQ(s.world->RequestFile("map:/m10_02_00_00/m2000B1.flver"), nullptr) << "no file manager";
  EXPECT_EQ(s.world->GetKeptHit(0), nullptr);
  // Values a real answer would replace: after the failed call the area must still be 5, so a
  // caller can set its own default first.
  tl_int32 cutArea = 5, cutMap = 5;
  EXPECT_FALSE(s.world->GetHitLocation(nullptr, &cutArea, &cutMap));
  EXPECT_EQ(cutArea, 5);
  const tl_uint8 flags[4] = {};
  EXPECT_EQ(s.model->Create("A10", flags, 16), nullptr) << "no model manager";
  EXPECT_EQ(s.model->CreateAsmResource(nullptr), nullptr) << "only a player with an assembly wears parts";
  EXPECT_TRUE(s.model->RequestAsmParts(nullptr, nullptr)) << "nothing to wait for";
  EXPECT_EQ(s.model->CreateAsmModel(nullptr, nullptr, flags, 0), nullptr);
  EXPECT_EQ(s.world->GetCharacterHandle(nullptr), -1);
  EXPECT_EQ(s.world->GetCharacterModelNumber(nullptr), -1);
}

}  // namespace
}  // namespace NS_ZARN
