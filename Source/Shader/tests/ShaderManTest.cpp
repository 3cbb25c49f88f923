// The shader manager: its entity in the draw environment, stream layouts, shader sets
// built from pass records, the name table, the use flags, the per-frame refresh and the
// order of its destruction.
#include <gtest/gtest.h>

#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Shader/ShaderConstantTransform.h"
#include "Source/Shader/MtdParam.h"
#include "Source/Shader/ShaderMan.h"
#include "Source/Shader/ShaderNames.h"
#include "Source/Shader/ZarnShaderSet.h"
#include "Source/Shader/tests/ShaderTestSupport.h"

namespace shader_man_test {

using namespace NS_ZARN;
using namespace TLHG;

// A program capsule as the program managers hand it over: an entity handle and one
// reference, whose release the test notes.
class TestProgram : public ShaderProgramCap {
 public:
  // The log is borrowed and must outlive the capsule, which writes to it when it is released.
  TestProgram(tl_uint32 handle, std::string name, std::vector<std::string>* log)
      : handle_(handle), name_(std::move(name)), log_(log) {}
  tl_uint32 GetShaderEntityHandle() const override { return handle_; }
  // The manager held the only reference: the capsule goes.
  void ReleaseProgramReference() override {
    // The note is written first, because name_ and log_ are gone after the delete. Deleting itself
    // means the capsule must be made with new and not be touched after this call.
    log_->push_back("release " + name_);
    delete this;
  }

 private:
  tl_uint32 handle_;
  std::string name_;
  std::vector<std::string>* log_;
};

class ShaderManTest : public shadertest::ShaderFixture {
 protected:
  void SetUp() override {
    ShaderFixture::SetUp();
    // The manager puts its entity into a slot of the environment, so the environment has to exist
    // first.
    DrawEnvMan::Create(&system_);
    man_ = ShaderMan::Create(&system_);
    ASSERT_NE(nullptr, man_);
    // Leaves the stream empty, so that Codes and Recorded show a case just the commands it
    // recorded itself.
    Replay();
  }
  void TearDown() override {
    // Some cases have already deleted the manager when they get here, so Delete has to accept
    // being called without one.
    ShaderMan::Delete();
    DrawEnvMan::Delete();
    Replay();
    ShaderFixture::TearDown();
  }
  ShaderManEntity* Twin() { return Get<ShaderManEntity>(man_->GetEntityHandle()); }
  // Lists the codes still waiting in the stream, in recorded order. A replay empties the stream,
  // so this has to be called before it.
  std::vector<tl_uint32> Codes() {
    std::vector<tl_uint32> out;
    for (const drawtest::Packet& p : Recorded()) out.push_back(p.code);
    return out;
  }
  // A constant block made the way the start-up makes it: handed to the manager's slot.
  tl_uint32 NewConstant(tl_uint32 slot, bool refresh) {
    const tl_uint32 h = M()->AllocHandle();
    // A camera block is used whatever the slot number: the manager's slots do not check the type
    // of what they are given.
    W()->CreateSeed<ShaderConstant_CameraMtxEntitySeed>(h);
    man_->SetConstant(slot, h, refresh);
    return h;
  }

  ShaderMan* man_ = nullptr;
};

TEST_F(ShaderManTest, ItsEntitySitsInDrawEnvironmentSlotOneWithAReferenceOfItsOwn) {
  EXPECT_EQ(man_->GetEntityHandle(), DrawEnvMan::GetInstance()->GetSlot(1));
  ASSERT_NE(nullptr, Twin());
  // The slot adds a reference and does not take over the manager's, so each side can release its
  // own.
  EXPECT_EQ(2, Twin()->GetReferenceCount());  // its own and the slot's
  // Materials read while it lives take their shader sets from its name table.
  EXPECT_EQ(static_cast<MaterialShaderSource*>(man_), MtdParam::GetShaderSource());
  // Read before the deletion, since man_ points to freed memory afterwards.
  const tl_uint32 entity = man_->GetEntityHandle();
  ShaderMan::Delete();
  // Were the source left set, a material read later would ask a deleted manager for its shader
  // set.
  EXPECT_EQ(nullptr, MtdParam::GetShaderSource());
  // The environment's slot reads 0 at once, while the entity goes away when the recorded releases
  // are replayed.
  EXPECT_EQ(0u, DrawEnvMan::GetInstance()->GetSlot(1));
  Replay();
  EXPECT_EQ(nullptr, M()->FindLiveEntity(entity));
  EXPECT_EQ(nullptr, ShaderMan::GetInstance());
  ShaderMan::RefreshPerFrame();  // nothing without a manager
  EXPECT_TRUE(Recorded().empty());
}

TEST_F(ShaderManTest, StreamLayoutsFollowTheElementsRunningOffsets) {
  // The fields are stream, offset, type, usage and usage index. Types 2 and 1 take 12 and 8 bytes,
  // which makes stream 0 a stride of 20; type 16 makes stream 1 a stride of 4. No element is a
  // normal, so its stream and offset stay 0.
  const VertexElementDesc elements[] = {{0, 0, 2, 0, 0}, {0, 12, 1, 5, 0}, {1, 0, 16, 10, 0}};
  man_->CreateVertexDeclaration(3, elements, 3);
  const StreamLayout& l = man_->GetStreamLayout(3);
  EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 1, 0, 20, 4, 0, 0}),
            (std::vector<int>{l.positionStream, l.positionOffset, l.normalStream, l.normalOffset, l.colourStream,
                              l.colourOffset, l.stride[0], l.stride[1], l.stride[2], l.stride[3]}));
  // A later element of a usage wins; type codes above 47 add nothing.
  const VertexElementDesc more[] = {{0, 0, 3, 3, 0}, {2, 0, 48, 0, 0}, {2, 0, 22, 3, 1}, {5, 0, 2, 0, 0}};
  // The second normal wins although its usage index is 1, and it starts at 0 because type 48 added
  // no bytes before it. The position on stream 5 is dropped, as there are only four strides;
  // otherwise the position stream would be 5 and not 2.
  const StreamLayout m = ComputeStreamLayout(more, 4);
  EXPECT_EQ((std::vector<int>{2, 0, 2, 0, 0, 0, 16, 0, 8, 0}),
            (std::vector<int>{m.positionStream, m.positionOffset, m.normalStream, m.normalOffset, m.colourStream,
                              m.colourOffset, m.stride[0], m.stride[1], m.stride[2], m.stride[3]}));
  struct Size {
    tl_uint32 type, bytes;
  };
  // 47 is the last code with a size; 48 is the first that counts as zero bytes.
  for (const Size& s : {Size{0, 4}, Size{1, 8}, Size{2, 12}, Size{3, 16}, Size{16, 4}, Size{46, 8}, Size{47, 4},
                        Size{48, 0}}) {
    EXPECT_EQ(s.bytes, ShaderVertexTypeSize(s.type)) << "type " << s.type;
  }

  Replay();
  // The handle is known as soon as the declaration is recorded, but its entity can be looked up
  // only after the replay.
  const tl_uint32 decl = man_->GetVertexDeclaration(3);
  ASSERT_NE(nullptr, Get<HGVertexDeclarationEntity>(decl));
  EXPECT_EQ(1, Get<HGVertexDeclarationEntity>(decl)->GetDeclaration()->GetReferenceCount());
  man_->CreateVertexDeclaration(7, elements, 1);
  // Finds the slot by handle. The answer 0 means "not found", both for handle 0 and for one that
  // is in no slot, so it must not be taken for a real layout.
  EXPECT_EQ(3u, man_->FindVertexDeclaration(decl));
  EXPECT_EQ(0u, man_->FindVertexDeclaration(0));
  EXPECT_EQ(0u, man_->FindVertexDeclaration(0x80FFFFFFu));
  man_->CreateVertexDeclaration(49, elements, 1);  // ignored
  EXPECT_EQ(0u, man_->GetVertexDeclaration(49));
}

TEST_F(ShaderManTest, ShaderSetsTakeTheirPassesFromTheRecordsAndDefaultPasses30And31) {
  const tl_uint32 ctx = Make<shadertest::ListContextSeed>(std::vector<tl_uint32>{}, nullptr);
  man_->SetContext(4, ctx, true);
  const VertexElementDesc position = {0, 0, 2, 0, 0};
  man_->CreateVertexDeclaration(1, &position, 1);
  man_->CreateVertexDeclaration(2, &position, 1);
  man_->CreateVertexDeclaration(5, &position, 1);
  Replay();
  const tl_uint32 vs0 = Vs(), vs1 = Vs(), fs = Ps();
  std::vector<std::string> releases;
  // The manager takes over the capsule and gives it back through ReleaseVertexProgram or, for
  // fragment programs, ReleaseFragmentProgram.
  man_->SetVertexProgram(2, new TestProgram(vs0, "vp2", &releases));
  man_->SetVertexProgram(3, new TestProgram(vs1, "vp3", &releases));
  man_->SetFragmentProgram(9, new TestProgram(fs, "fp9", &releases));
  // The fields are pass, vertex declaration, edge declaration, vertex program, fragment program
  // and parameter. An edge declaration of 0 means none.
  const ShaderPassDesc passes[] = {
      {0, 1, 5, 2, 9, 0.25f},  // with a fragment shader: its parameter
      {4, 2, 0, 3, 10, 0.5f},  // fragment program 10 is empty: parameter 1
  };
  man_->CreateShaderSet(300, 4, passes, 2);
  man_->CreateShaderSet(301, 4, passes, 0);
  Replay();
  auto* s = Get<ZarnShaderSet_WithMultiStreamEdgeEntity>(man_->GetShaderSet(300));
  ASSERT_NE(nullptr, s);
  EXPECT_EQ(s, Twin()->GetShaderSet(300));
  const tl_uint32 d1 = man_->GetVertexDeclaration(1), d2 = man_->GetVertexDeclaration(2);
  const tl_uint32 d5 = man_->GetVertexDeclaration(5);
  struct Want {
    tl_uint32 pass, decl, vs, fs;
    float parameter;
    tl_uint32 edge;
  };
  // Pass 30 repeats pass 0 and pass 31 repeats pass 4, edge declaration and parameter included.
  // Pass 4 gets 1 although its record says 0.5, as it has no fragment shader. Pass 1 has no
  // record: its handles are 0 and its parameter is the default 0.5.
  for (const Want& w : {Want{0, d1, vs0, fs, 0.25f, d5}, Want{4, d2, vs1, 0, 1.0f, 0}, Want{30, d1, vs0, fs, 0.25f, d5},
                        Want{31, d2, vs1, 0, 1.0f, 0}, Want{1, 0, 0, 0, 0.5f, 0}}) {
    tl_uint32 c = 0, v = 0, f = 0, d = 0;
    s->GetPass(w.pass, &c, &v, &f, &d);
    // The context is the same for every pass looked at, the one without a record included, because
    // it belongs to the set as a whole.
    EXPECT_EQ((std::vector<tl_uint32>{ctx, w.decl, w.vs, w.fs, w.edge}),
              (std::vector<tl_uint32>{c, d, v, f, s->GetEdgeVertexDeclaration(w.pass)}))
        << "pass " << w.pass;
    EXPECT_EQ(w.parameter, s->GetPassParameter(w.pass)) << "pass " << w.pass;
  }
  auto* empty = Get<ZarnShaderSet_WithMultiStreamEdgeEntity>(man_->GetShaderSet(301));
  ASSERT_NE(nullptr, empty);
  // With no records there is nothing to copy, so passes 30 and 31 stay empty like the rest.
  for (tl_uint32 p = 0; p < 32; ++p) {
    tl_uint32 c = 0, v = 0, f = 0, d = 0;
    empty->GetPass(p, &c, &v, &f, &d);
    EXPECT_EQ(0u, v | f | d) << "pass " << p;
  }

  // The velocity form: context slot 7, two records, no copies.
  const tl_uint32 vctx = Make<shadertest::ListContextSeed>(std::vector<tl_uint32>{}, nullptr);
  man_->SetContext(7, vctx, true);
  // No count is passed, so the caller must supply an array of at least two records.
  man_->CreateVelocityShaderSet(10, passes);
  Replay();
  auto* velocity = Get<ZarnShaderSetEntity>(man_->GetShaderSet(10));
  ASSERT_NE(nullptr, velocity);
  EXPECT_EQ(vctx, velocity->GetShaderContext());
  EXPECT_EQ(0u, velocity->GetVertexDeclaration(30));

  // The edge switch is turned off when the graphics thread fetches a set by slot.
  s->SetMultiStreamEdge(1);
  // The result is dropped on purpose: the fetch itself clears the edge flag. Code that wants the
  // edge on has to set it after fetching the set, not before.
  Twin()->GetShaderSet(300);
  EXPECT_EQ(0u, s->GetEdgeFlag());
  EXPECT_EQ(nullptr, Twin()->GetShaderSet(302));

  // The programs are given back when the start-up is done with them.
  for (tl_uint32 i : {2u, 3u}) man_->ReleaseVertexProgram(i);
  man_->ReleaseFragmentProgram(9);
  EXPECT_EQ((std::vector<std::string>{"release vp2", "release vp3", "release fp9"}), releases);
}

TEST_F(ShaderManTest, OutOfRangeRecordsAndSlotsAreIgnored) {
  const tl_uint32 ctx = Make<shadertest::ListContextSeed>(std::vector<tl_uint32>{}, nullptr);
  man_->SetContext(1, ctx, true);
  // Each record has one field past the end of its table: the pass, the vertex declaration, the
  // vertex program, then the fragment program.
  const ShaderPassDesc bad[] = {{32, 0, 0, 0, 0, 1.0f}, {0, 49, 0, 0, 0, 1.0f}, {0, 0, 0, 221, 0, 1.0f},
                                {0, 0, 0, 0, 1367, 1.0f}};
  man_->CreateShaderSet(5, 1, bad, 4);
  man_->CreateShaderSet(2864, 1, bad, 0);
  man_->CreateShaderSet(6, 8, bad, 0);
  man_->SetContext(8, ctx, true);
  man_->SetConstant(24, ctx, true);
  // A context number past the table means that no set is made at all and the handle stays 0. Bad
  // records, by contrast, are dropped one by one, and set 5 is still created.
  EXPECT_EQ(0u, man_->GetShaderSet(6));
  EXPECT_EQ(0u, man_->UseShaderSet(2864));
  Replay();
  auto* s = Get<ZarnShaderSetEntity>(man_->GetShaderSet(5));
  ASSERT_NE(nullptr, s);
  EXPECT_EQ(0u, s->GetVertexShader(0));

  // The twin ignores slots past its tables and reads the whole payload.
  const Dispatched d = Dispatch(Twin(), kCmdShaderManSetConstant, [&](TLHG::HGCommandWriter* w) {
    // The payload is the handle first and then the slot number, four bytes each.
    w->PutU32(ctx);
    w->PutU32(24);
  });
  EXPECT_TRUE(d.handled);
  // Both words must be read even though slot 24 is refused; stopping early would make the reader
  // take the rest of the payload for the next command.
  EXPECT_EQ(8u, d.consumed);
  EXPECT_FALSE(Dispatch(Twin(), 0x8022, nullptr).handled);
}

TEST_F(ShaderManTest, NamesAreFoundWithoutRegardToCaseAndTheFirstBaseStays) {
  man_->RegisterShaderName(u"ZARN_Water_Reflect", 10);
  man_->RegisterShaderName(u"zarn_water_reflect", 22);
  man_->RegisterShaderName(u"GW_Phn_ColDif", 290);
  EXPECT_EQ(10u, man_->FindShaderBase(u"ZARN_WATER_REFLECT"));
  ASSERT_NE(nullptr, man_->FindShaderName(u"zarn_water_reflect"));
  // The second spelling ended in the same entry, whose count is now 2 and whose base is still 10,
  // not 22.
  EXPECT_EQ(2, man_->FindShaderName(u"zarn_water_reflect")->GetRefCount());
  EXPECT_EQ(290u, man_->FindShaderBase(u"gw_phn_coldif"));
  // An unknown name and a null name both give 0, so a caller cannot tell them apart by the result.
  EXPECT_EQ(0u, man_->FindShaderBase(u"ZARN_Snow"));
  EXPECT_EQ(0u, man_->FindShaderBase(nullptr));
  // The names left are deleted with the manager (the sanitizer sees any leak).
}

TEST_F(ShaderManTest, TheMaterialNamesCarryTheirBasesUnderBothPrefixes) {
  RegisterMaterialShaderNames(man_);
  struct Case {
    const char16_t* name;
    tl_uint32 base;
  };
  // The Phong bases add up from 290: Spc and Lit together add 3, Bmp and Mul together add 12, and
  // all four give 290 + 3 + 12 = 305.
  for (const Case& c : {Case{u"ZARN_Water_Reflect", 10}, Case{u"GW_Water_Env", 22}, Case{u"ZARN_Snow_Lit", 70},
                        Case{u"GW_Ghost_ParamTod", 82}, Case{u"ZARN_Phn_ColDif", 290},
                        Case{u"GW_Phn_ColDifSpcLit", 293}, Case{u"ZARN_Phn_ColDifBmpMul", 302},
                        Case{u"GW_Phn_ColDifSpcBmpMulLit", 305}, Case{u"ZARN_Phn_FaceEye", 2690},
                        Case{u"GW_WaterWaveSfxMul", 2861}}) {
    EXPECT_EQ(c.base, man_->FindShaderBase(c.name));
  }
  // Each Phong base is named once: 16 names for 290..305.
  tl_uint32 count = 0;
  const MaterialShaderName* names = GetMaterialShaderNames(&count);
  // One counter for each base from 290 to 305. A missing base leaves a 0 and a doubled one a 2, so
  // either breaks the comparison with sixteen ones.
  std::vector<int> seen(16, 0);
  for (tl_uint32 i = 0; i < count; ++i) {
    if (names[i].base >= 290 && names[i].base <= 305) ++seen[names[i].base - 290];
  }
  EXPECT_EQ(std::vector<int>(16, 1), seen);
}

TEST_F(ShaderManTest, UseFlagsKeepSetsAndReleaseTheOthers) {
  const tl_uint32 ctx = Make<shadertest::ListContextSeed>(std::vector<tl_uint32>{}, nullptr);
  man_->SetContext(4, ctx, true);
  man_->CreateShaderSet(290, 4, nullptr, 0);
  man_->CreateShaderSet(291, 4, nullptr, 0);
  Replay();
  // Besides returning the handle, this sets the slot's use flag, which is what keeps the set when
  // the unused ones are released.
  const tl_uint32 kept = man_->UseShaderSet(290);
  EXPECT_EQ(man_->GetShaderSet(290), kept);
  const tl_uint32 dropped = man_->GetShaderSet(291);
  // False means the set was kept: its slot is unchanged and no command is recorded.
  EXPECT_FALSE(man_->ReleaseShaderSetIfNotInUse(290));
  EXPECT_EQ(kept, man_->GetShaderSet(290));
  EXPECT_TRUE(man_->ReleaseShaderSetIfNotInUse(291));
  EXPECT_EQ(0u, man_->GetShaderSet(291));
  // One command for the two calls: it belongs to set 291. The slot is already 0 at this point, but
  // the entity lives until the replay.
  EXPECT_EQ((std::vector<tl_uint32>{kCmdShaderManReleaseShaderSet}), Codes());
  Replay();
  EXPECT_EQ(nullptr, M()->FindLiveEntity(dropped));
  EXPECT_EQ(nullptr, Twin()->GetShaderSet(291));
  // An empty slot whose flag is clear: nothing recorded, true.
  EXPECT_TRUE(man_->ReleaseShaderSetIfNotInUse(292));
  EXPECT_TRUE(Recorded().empty());
}

TEST_F(ShaderManTest, FillingAFilledSlotAgainGivesTheOldEntityBack) {
  const tl_uint32 ctx = Make<shadertest::ListContextSeed>(std::vector<tl_uint32>{}, nullptr);
  man_->SetContext(4, ctx, true);
  man_->CreateShaderSet(40, 4, nullptr, 0);
  const tl_uint32 first = NewConstant(5, true);
  const VertexElementDesc position = {0, 0, 2, 0, 0};
  man_->CreateVertexDeclaration(2, &position, 1);
  Replay();
  // The handles are saved now, because filling the slots again overwrites them.
  const tl_uint32 oldSet = man_->GetShaderSet(40), oldDecl = man_->GetVertexDeclaration(2);
  man_->CreateShaderSet(40, 4, nullptr, 0);
  NewConstant(5, true);
  man_->CreateVertexDeclaration(2, &position, 1);
  Replay();
  // The slot's reference was the last one, so each replaced entity must be gone after the replay;
  // one still found here would be a leak.
  EXPECT_EQ(nullptr, M()->FindLiveEntity(oldDecl));
  EXPECT_NE(nullptr, M()->FindLiveEntity(man_->GetVertexDeclaration(2)));
  EXPECT_EQ(nullptr, M()->FindLiveEntity(oldSet));
  EXPECT_EQ(nullptr, M()->FindLiveEntity(first));
  EXPECT_NE(nullptr, Get<ZarnShaderSetEntity>(man_->GetShaderSet(40)));
  EXPECT_EQ(Twin()->GetConstant(5), M()->FindLiveEntity(man_->GetConstant(5)));
  // The same handle again is no change of owner: nothing is given back.
  man_->SetConstant(5, man_->GetConstant(5), false);
  // A release after this command would destroy the very block that the slot still holds, so an
  // equal handle records the set command alone.
  EXPECT_EQ((std::vector<tl_uint32>{kCmdShaderManSetConstant}), Codes());
}

TEST_F(ShaderManTest, RefreshPerFrameSkipsSlotsWithoutTheirFlag) {
  std::vector<tl_uint32> refreshed;
  for (tl_uint32 slot = 1; slot <= 23; ++slot) {
    // Slot 9 is left empty, so the refresh also has to step over a slot without a block. Of the 22
    // filled slots, 1 to 8 and 10 to 18 carry the flag, which makes 17 expected targets.
    if (slot == 9) continue;
    const tl_uint32 h = NewConstant(slot, slot < 19);
    if (slot < 19) refreshed.push_back(h);
  }
  std::vector<tl_uint32> contexts;
  for (tl_uint32 slot = 1; slot <= 7; ++slot) {
    const tl_uint32 h = Make<shadertest::ListContextSeed>(std::vector<tl_uint32>{}, nullptr);
    man_->SetContext(slot, h, slot != 6);
    if (slot != 6) contexts.push_back(h);
  }
  Replay();
  // Slot 6's context is held like the others although its flag is clear: the flag decides about
  // the refresh, not about ownership.
  EXPECT_NE(nullptr, Twin()->GetConstant(4));
  EXPECT_NE(nullptr, Twin()->GetContext(6));
  EXPECT_EQ(0u, man_->GetRefreshCount());
  ShaderMan::RefreshPerFrame();
  EXPECT_EQ(1u, man_->GetRefreshCount());
  std::vector<tl_uint32> constantTargets, contextTargets;
  // The targets are gathered in stream order, so the comparisons below also require that the slots
  // are visited in ascending order.
  for (const drawtest::Packet& p : Recorded()) {
    if (p.code == kCmdShaderConstantFrameReset) constantTargets.push_back(p.target);
    if (p.code == kCmdShaderContextFrame) contextTargets.push_back(p.target);
  }
  EXPECT_EQ(refreshed, constantTargets);
  EXPECT_EQ(contexts, contextTargets);
  // Throws the recorded refresh commands away without running them, so the replay in TearDown
  // starts from an empty stream.
  W()->Reset(W()->GetBase(), W()->GetSize());
}

TEST_F(ShaderManTest, DestructionReleasesEverythingInItsOrder) {
  const tl_uint32 ctx = Make<shadertest::ListContextSeed>(std::vector<tl_uint32>{}, nullptr);
  man_->SetContext(4, ctx, true);
  NewConstant(5, true);
  const VertexElementDesc position = {0, 0, 2, 0, 0};
  man_->CreateVertexDeclaration(1, &position, 1);
  man_->CreateShaderSet(12, 4, nullptr, 0);
  std::vector<std::string> releases;
  // A shader handle of 0 is enough here, as no pass uses these programs and only their release is
  // watched.
  man_->SetVertexProgram(1, new TestProgram(0, "vp1", &releases));
  man_->SetFragmentProgram(1, new TestProgram(0, "fp1", &releases));
  Replay();
  const tl_uint32 entity = man_->GetEntityHandle();
  ShaderMan::Delete();
  // The pointer is cleared because the object is gone; helpers that go through man_, such as Twin,
  // cannot be used from here on.
  man_ = nullptr;
  // The set goes before its context, and the context before the constant blocks. The release
  // commands are carried out by the manager's entity, so its own release has to come last;
  // earlier, the rest would address an entity that no longer exists.
  EXPECT_EQ((std::vector<tl_uint32>{kCmdDrawEnvReleaseSlot, kCmdShaderManReleaseShaderSet,
                                    kCmdShaderManReleaseContext, 16, kCmdShaderManReleaseConstant, 16}),
            Codes());
  EXPECT_EQ(entity, Recorded().back().target);
  // The programs are released directly by Delete and not through the stream, so the log is full
  // before the replay. Fragment programs go before vertex programs.
  EXPECT_EQ((std::vector<std::string>{"release fp1", "release vp1"}), releases);
  Replay();
  EXPECT_EQ(nullptr, M()->FindLiveEntity(entity));
}

}  // namespace shader_man_test
