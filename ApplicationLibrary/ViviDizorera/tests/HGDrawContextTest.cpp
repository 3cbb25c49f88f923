/*
 * Drives a draw context against a Direct3D 9 device whose calls are logged, and compares the log
 * with the calls each operation should cause. Probe entities write their attach, detach, apply and
 * unbind events to a shared string log, which shows the order of events inside the context. Shader
 * constants are followed from the write, which marks a register dirty, through attaching, which
 * marks it covered, to the commit, which uploads registers that are both. Two tests need no device
 * and check the run finder and the primitive count on plain data.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/tests/HGDrawTestSupport.h"

namespace hg_draw_context_test {

using namespace TLHG;
using hgdrawtest::HGDrawFixture;
using hgdrawtest::ScopedDrawContext;

// A constant block over a vertex and a pixel register range; attaching writes every
// register (value = register number) and both events go to the log.
class ProbeConstant : public HGShaderConstantEntity {
 public:
  ProbeConstant(HGSystem* s, tl_uint32 h, std::vector<std::string>* log, const char* name, tl_uint32 vFirst,
                tl_uint32 vCount, tl_uint32 pFirst, tl_uint32 pCount)
      : HGShaderConstantEntity(s, h), log_(log), name_(name), vFirst_(vFirst), vCount_(vCount), pFirst_(pFirst),
        pCount_(pCount) {
    // The masks state which registers this block claims. The context compares them to find
    // overlaps, so they must match the ranges that OnAttach writes.
    HGSetBitRange(vertexMask, vFirst, vCount);
    HGSetBitRange(pixelMask, pFirst, pCount);
  }
  void OnAttach(HGShaderConstantSet* set) override {
    log_->push_back(name_ + " attach");
    for (tl_uint32 r = vFirst_; r < vFirst_ + vCount_; ++r) Write(set, r, true);
    for (tl_uint32 r = pFirst_; r < pFirst_ + pCount_; ++r) Write(set, r, false);
  }
  void OnDetach() override { log_->push_back(name_ + " detach"); }
  // Static, so a test can also dirty a register that no attached block covers.
  static void Write(HGShaderConstantSet* set, tl_uint32 r, bool vertex) {
    const float v = static_cast<float>(r);
    // One register is a row of four floats, here all equal to the register number. Register 31
    // therefore reads back as 31.0 in each component.
    const tl_float32 values[1][4] = {{v, v, v, v}};
    if (vertex) {
      set->WriteVertex(r, values, 1);
    } else {
      set->WritePixel(r, values, 1);
    }
  }

 private:
  std::vector<std::string>* log_;
  std::string name_;
  tl_uint32 vFirst_, vCount_, pFirst_, pCount_;
};

class ProbeConstantSeed : public HGEntitySeed {
 public:
  ProbeConstantSeed(std::vector<std::string>* log, const char* name, tl_uint32 vFirst, tl_uint32 vCount,
                    tl_uint32 pFirst = 0, tl_uint32 pCount = 0)
      : log_(log), name_(name), v_{vFirst, vCount}, p_{pFirst, pCount} {}
  // Runs when the stream is replayed, not when the seed is written. The log and the name are held
  // as pointers and must still be valid then; the tests pass string literals for the names.
  HGEntity* CreateEntity(HGSystem* s, tl_uint32 h) override {
    return MakeEntity<ProbeConstant>(s, h, log_, name_, v_[0], v_[1], p_[0], p_[1]);
  }

 private:
  std::vector<std::string>* log_;
  const char* name_;
  tl_uint32 v_[2], p_[2];
};

// A shader context that attaches its constant entities when bound.
class ProbeContext : public HGShaderContextEntity {
 public:
  ProbeContext(HGSystem* s, tl_uint32 h, std::vector<std::string>* log, tl_uint32 a, tl_uint32 b)
      : HGShaderContextEntity(s, h), log_(log), constants_{a, b} {}
  void Apply(HGShaderConstantSet*) override {
    log_->push_back("apply");
    for (tl_uint32 h : constants_) {
      // Handle 0 means no block. Other handles are looked up at bind time and cast without a
      // check, so they must name live constant entities.
      if (h) drawContext->AttachConstants(static_cast<HGShaderConstantEntity*>(GetOwner()->GetEntityManager()->FindLiveEntity(h)));
    }
  }
  // The text records whether drawContext is still set during the call, so the test can tell if
  // unbinding clears it before or after this event.
  void OnUnbind() override { log_->push_back(drawContext ? "unbind bound" : "unbind"); }
  void OnCommit() override { log_->push_back("commit"); }

 private:
  std::vector<std::string>* log_;
  tl_uint32 constants_[2];
};

class ProbeContextSeed : public HGEntitySeed {
 public:
  ProbeContextSeed(std::vector<std::string>* log, tl_uint32 a, tl_uint32 b) : log_(log), a_(a), b_(b) {}
  HGEntity* CreateEntity(HGSystem* s, tl_uint32 h) override { return MakeEntity<ProbeContext>(s, h, log_, a_, b_); }

 private:
  std::vector<std::string>* log_;
  tl_uint32 a_, b_;
};

class HGDrawContextFixture : public HGDrawFixture {
 protected:
  tl_uint32 Vs() { return Make<HGVertexShaderEntitySeed_TLVertexShader>(NewVertexShader()); }
  tl_uint32 Ps() { return Make<HGFragmentShaderEntitySeed_TLPixelShader>(NewPixelShader()); }
  tl_uint32 Decl() { return Make<HGVertexDeclarationEntitySeed>(NewDeclaration()); }
  // The probes append through a pointer to this vector, so events of different entities land in
  // one sequence. Tests clear it between steps.
  std::vector<std::string> log_;
};

// Stages 0, 4, 8, 16 and 24 have state columns here. Both the cached values and the order of the
// device calls are checked.
TEST_F(HGDrawContextFixture, BeginDrawStageSetsTheStatesOfItsStageInColumnOrder) {
  // Engine states 3 4 5 6 7 8 25 26 27 28 29 30 by Direct3D number, in column order.
  const tl_uint32 kD3DStates[12] = {D3DRS_ALPHATESTENABLE, D3DRS_ALPHAREF,          D3DRS_ALPHAFUNC,
                                    D3DRS_ZENABLE,         D3DRS_ZFUNC,             D3DRS_ZWRITEENABLE,
                                    D3DRS_ALPHABLENDENABLE, D3DRS_SEPARATEALPHABLENDENABLE, D3DRS_BLENDOP,
                                    D3DRS_BLENDFACTOR,     D3DRS_SRCBLEND,          D3DRS_DESTBLEND};
  const tl_uint32 kEngineStates[12] = {3, 4, 5, 6, 7, 8, 25, 26, 27, 28, 29, 30};
  struct Case {
    tl_int32 stage;
    tl_int32 values[12];  // -1: left alone
  };
  const Case cases[] = {
      {0, {0, 0, 7, 1, 3, 1, 0, 0, -1, -1, -1, -1}},  {8, {0, 0, 7, 1, 3, 1, 0, 0, -1, -1, -1, -1}},
      {4, {1, 0, 4, 1, 3, 1, 0, 0, -1, -1, -1, -1}},  {16, {1, 0, 4, 1, 3, 1, 1, 0, 0, 0, 4, 5}},
      {24, {1, 0, 4, 1, 3, 0, 1, 0, 0, 0, 4, 5}},
  };
  const tl_int32 untouched[] = {1, 2, 3, 5, 6, 7, 9, 12, 15, 17, 23, 25, 31, -1};
  ScopedDrawContext context(device_, &system_);
  auto prime = [&] {
    // The value 2 occurs in none of the columns, so each state a stage sets is a real change that
    // reaches the device. A state still at 2 was left alone.
    for (tl_uint32 s : kEngineStates) device_->SetRenderStateCached(s, 2);
    // Priming makes device calls of its own, which must not count as calls of the stage.
    ClearCalls();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    prime();
    context->stageIndex = c.stage;
    context->BeginDrawStage();
    std::vector<std::string> expected;
    for (int i = 0; i < 12; ++i) {
      const tl_uint32 want = c.values[i] < 0 ? 2u : static_cast<tl_uint32>(c.values[i]);
      EXPECT_EQ(want, device_->GetRenderStateCached(kEngineStates[i])) << "engine state " << kEngineStates[i];
      // The expected call stops before the value, which the cache check has already covered. A
      // logged "SetRenderState(15,1)" is cut to "SetRenderState(15" for the comparison.
      if (c.values[i] >= 0) expected.push_back("SetRenderState(" + std::to_string(kD3DStates[i]));
    }
    std::vector<std::string> got;
    for (const std::string& call : CallsStarting("SetRenderState(")) got.push_back(call.substr(0, call.find(',')));
    EXPECT_EQ(expected, got);
  }
  // Stages without a column, -1 for no stage among them, must make no device call whatsoever.
  for (tl_int32 stage : untouched) {
    prime();
    context->stageIndex = stage;
    context->BeginDrawStage();
    EXPECT_TRUE(D3D9LocalCalls(D3D()).empty()) << "stage " << stage;
  }
}

// Binding the same set twice must cost one call per object, and changing the stage must rebind
// just the parts that differ.
TEST_F(HGDrawContextFixture, ShaderSetsBindOnlyWhatChangedPerStage) {
  const tl_uint32 ctx = Make<HGShaderContextEntitySeed>();
  const tl_uint32 vs0 = Vs(), vs4 = Vs(), ps0 = Ps(), decl = Decl();
  const tl_uint32 set = [&] {
    const tl_uint32 h = M()->AllocHandle();
    // The passes are set on the seed before Replay() makes the entity from it. That is why the set
    // is built by hand here and its handle is added to handles_ separately.
    HGShaderSetEntitySeed* s = W()->CreateSeed<HGShaderSetEntitySeed>(h, ctx);
    s->SetPass(0, decl, vs0, ps0, 0.25f);
    // Pass 4 keeps the declaration but has another vertex shader and pixel shader 0, so the two
    // stages differ in exactly those parts.
    s->SetPass(4, decl, vs4, 0, 0.25f);
    Replay();
    handles_.push_back(h);
    return h;
  }();
  ScopedDrawContext context(device_, &system_);
  context->stageIndex = 0;
  ClearCalls();
  context->SetShaderSet(set);
  // The repeat must be dropped by the context; the counts below stay at 1 for both calls together.
  context->SetShaderSet(set);
  EXPECT_EQ(1u, CallsStarting("SetVertexShader(").size());
  EXPECT_EQ(1u, CallsStarting("SetPixelShader(").size());
  EXPECT_EQ(1u, CallsStarting("SetVertexDeclaration(").size());
  EXPECT_EQ(Get<HGShaderContextEntity>(ctx), context->GetShaderContext());
  EXPECT_EQ(context.get(), Get<HGShaderContextEntity>(ctx)->drawContext);
  EXPECT_EQ(Get<HGVertexShaderEntity>(vs0), Get<HGShaderContextEntity>(ctx)->vertexShader);
  EXPECT_EQ(Get<HGFragmentShaderEntity>(ps0), context->GetConstantSet()->pixelShader);

  // Stage 4 resolves the same set to another vertex shader and no pixel shader; the
  // context and the declaration stay.
  context->stageIndex = 4;
  ClearCalls();
  context->SetShaderSet(set);
  EXPECT_EQ(1u, CallsStarting("SetVertexShader(").size());
  // Having no pixel shader is a change as well: one call goes out to bind null in place of ps0.
  EXPECT_EQ(1u, CallsStarting("SetPixelShader(").size());
  EXPECT_EQ(0u, CallsStarting("SetVertexDeclaration(").size());
  // Starts as a non-null value, so the null found afterwards must have been written by
  // GetPixelShader.
  IDirect3DPixelShader9* ps = reinterpret_cast<IDirect3DPixelShader9*>(1);
  D3D()->GetPixelShader(&ps);
  EXPECT_EQ(nullptr, ps);
  IDirect3DVertexShader9* vs = nullptr;
  D3D()->GetVertexShader(&vs);
  EXPECT_EQ(static_cast<void*>(Get<HGVertexShaderEntity>(vs4)->GetShader()->GetObject()), static_cast<void*>(vs));
  // Direct3D getters add a reference, which has to be given back here.
  if (vs) vs->Release();
  EXPECT_EQ(nullptr, context->GetConstantSet()->pixelShader);

  // Handle 0 lets go of everything.
  context->SetShaderSet(0);
  EXPECT_EQ(nullptr, context->GetShaderContext());
  EXPECT_EQ(nullptr, Get<HGShaderContextEntity>(ctx)->drawContext);
  EXPECT_EQ(nullptr, context->GetConstantSet()->vertexShader);
}

// An entity binds the streams it has buffers for and leaves the others, while handle 0 clears a
// fixed range of four streams.
TEST_F(HGDrawContextFixture, VertexEntitiesBindTheirStreamsAndZeroUnbindsExactlyStreamsZeroToThree) {
  // The gap at stream 2 shows that a null buffer is skipped and does not end the loop: stream 3 is
  // still bound.
  TLGR::TLVertexBuffer* b[4] = {NewVertexBuffer(), NewVertexBuffer(), nullptr, NewVertexBuffer()};
  const tl_uint32 strides[4] = {12, 16, 0, 24};
  TLGR::TLIndexBuffer* indices = NewIndexBuffer();
  const tl_uint32 multi = Make<HGMultiStreamVertexEntitySeed>(b, strides, indices);
  const tl_uint32 single = Make<HGVertexEntitySeed>(NewVertexBuffer(), 20u, static_cast<TLGR::TLIndexBuffer*>(nullptr));
  TLGR::TLVertexBuffer* extra = NewVertexBuffer();
  // Stream 5 is bound behind the context's back and lies outside the range that handle 0 clears,
  // so it has to survive.
  device_->SetStreamSourceCached(5, extra, 0, 8);

  ScopedDrawContext context(device_, &system_);
  ClearCalls();
  context->SetVertexEntity(multi);
  EXPECT_EQ((std::vector<std::string>{"SetStreamSource(0", "SetStreamSource(1", "SetStreamSource(3"}),
            [&] {
              std::vector<std::string> s;
              for (const std::string& c : CallsStarting("SetStreamSource(")) s.push_back(c.substr(0, c.find(',')));
              return s;
            }());
  EXPECT_EQ(1u, CallsStarting("SetIndices(").size());
  ClearCalls();
  context->SetVertexEntity(multi);
  // Binding the entity that is already bound makes no device call.
  EXPECT_TRUE(D3D9LocalCalls(D3D()).empty());

  context->SetVertexEntity(single);
  TLGR::TLVertexBuffer* bound = nullptr;
  tl_uint32 offset = 9, stride = 0;
  device_->GetStreamSource(0, &bound, &offset, &stride);
  EXPECT_EQ(Get<HGVertexBaseEntity>(single)->GetVertexBuffer(0), bound);
  EXPECT_EQ(20u, stride);
  // The single stream entity names no buffer for stream 1: the previous one stays.
  device_->GetStreamSource(1, &bound, &offset, &stride);
  EXPECT_EQ(b[1], bound);

  ClearCalls();
  context->SetVertexEntity(0);
  // The four calls cover streams 0 to 3, including stream 2, where nothing was bound.
  EXPECT_EQ(4u, CallsStarting("SetStreamSource(").size());
  EXPECT_EQ(1u, CallsStarting("SetIndices(").size());
  for (tl_uint32 s = 0; s < 4; ++s) {
    device_->GetStreamSource(s, &bound, &offset, &stride);
    EXPECT_EQ(nullptr, bound) << s;
  }
  device_->GetStreamSource(5, &bound, &offset, &stride);
  EXPECT_EQ(extra, bound);
  // The slot is emptied and the stream unbound before the test gives up its own reference to the
  // buffer.
  TLGR::TLClearReferenceSlot(bound);
  device_->SetStreamSourceCached(5, nullptr, 0, 0);
  extra->ReleaseReference();
}

// Object d claims vertex registers 2 to 8. It meets a at 2 and 3 and b at 8, while c at 40 shares
// nothing with it.
TEST_F(HGDrawContextFixture, AttachingAnOverlappingObjectDetachesEveryObjectItMeets) {
  const tl_uint32 a = Make<ProbeConstantSeed>(&log_, "a", 0u, 4u);
  const tl_uint32 b = Make<ProbeConstantSeed>(&log_, "b", 8u, 2u);
  const tl_uint32 c = Make<ProbeConstantSeed>(&log_, "c", 40u, 1u, 3u, 1u);  // disjoint from both
  const tl_uint32 d = Make<ProbeConstantSeed>(&log_, "d", 2u, 7u);           // meets a and b
  ScopedDrawContext context(device_, &system_);
  HGShaderConstantSet* set = context->GetConstantSet();
  for (tl_uint32 h : {a, b, c}) context->AttachConstants(Get<HGShaderConstantEntity>(h));
  EXPECT_EQ((std::vector<std::string>{"a attach", "b attach", "c attach"}), log_);
  log_.clear();
  context->AttachConstants(Get<HGShaderConstantEntity>(d));
  // The list is walked from its head: the latest attached first.
  EXPECT_EQ((std::vector<std::string>{"b detach", "a detach", "d attach"}), log_);
  // New objects go to the head of the list, so d now stands before c, which stays attached because
  // its ranges are free of d.
  EXPECT_EQ(Get<HGShaderConstantEntity>(d), set->head);
  EXPECT_EQ(Get<HGShaderConstantEntity>(c), set->head->next);
  EXPECT_EQ(nullptr, set->head->next->next);
  EXPECT_EQ(nullptr, Get<HGShaderConstantEntity>(a)->owner);
  // Detached objects lose their links to the list as well as their owner.
  EXPECT_EQ(nullptr, Get<HGShaderConstantEntity>(b)->next);
  // Covered: everything attached since the context was bound.
  for (tl_uint32 r = 0; r < 12; ++r) EXPECT_EQ(r < 10, HGTestBit(set->vertex.covered, r)) << r;
  // Covered bits outlast a detach: 0 to 9 is the union of a, b and d. Vertex register 40 and pixel
  // register 3 come from c.
  EXPECT_TRUE(HGTestBit(set->vertex.covered, 40));
  EXPECT_TRUE(HGTestBit(set->pixel.covered, 3));

  // Attached again to the same set: only the masks again, no event.
  log_.clear();
  // Cleared by hand so that the next attach has to set the bits again to pass.
  std::fill(std::begin(set->vertex.covered), std::end(set->vertex.covered), 0u);
  context->AttachConstants(Get<HGShaderConstantEntity>(d));
  EXPECT_TRUE(log_.empty());
  EXPECT_TRUE(HGTestBit(set->vertex.covered, 2));

  // Another context takes it away from the first.
  ScopedDrawContext other(device_, &system_);
  // An object belongs to one set at a time, so the first set must detach it before the second
  // attaches it.
  other->AttachConstants(Get<HGShaderConstantEntity>(d));
  EXPECT_EQ((std::vector<std::string>{"d detach", "d attach"}), log_);
  EXPECT_EQ(Get<HGShaderConstantEntity>(c), set->head);
  log_.clear();
  // Destroying a context detaches what it still holds, which keeps the entity from pointing at a
  // dead owner.
  other.Destroy();
  EXPECT_EQ((std::vector<std::string>{"d detach"}), log_);
  EXPECT_EQ(nullptr, Get<HGShaderConstantEntity>(d)->owner);
}

// A register is uploaded when it is dirty, covered and its shader type is bound. Each condition is
// taken away in turn.
TEST_F(HGDrawContextFixture, CommitUploadsRunsThatAreDirtyAndCoveredForTheBoundShadersOnly) {
  // Vertex registers 30..33 and 36 covered; pixel register 5.
  const tl_uint32 k1 = Make<ProbeConstantSeed>(&log_, "k1", 30u, 4u, 5u, 1u);
  const tl_uint32 k2 = Make<ProbeConstantSeed>(&log_, "k2", 36u, 1u);
  const tl_uint32 ctx = Make<ProbeContextSeed>(&log_, k1, k2);
  const tl_uint32 ctx2 = Make<ProbeContextSeed>(&log_, 0u, 0u);
  const tl_uint32 vs = Vs(), ps = Ps();
  const tl_uint32 set = [&] {
    const tl_uint32 h = M()->AllocHandle();
    HGShaderSetEntitySeed* s = W()->CreateSeed<HGShaderSetEntitySeed>(h, ctx);
    s->SetPass(0, 0, vs, ps, 1.0f);
    // Pass 1 uses the same shader context as pass 0, so moving to it keeps the covered masks and
    // removes just the vertex shader.
    s->SetPass(1, 0, 0, ps, 1.0f);  // no vertex shader
    Replay();
    handles_.push_back(h);
    return h;
  }();
  const tl_uint32 set2 = Make<HGShaderSetEntitySeed>(ctx2);

  ScopedDrawContext context(device_, &system_);
  HGShaderConstantSet* cs = context->GetConstantSet();
  ProbeConstant::Write(cs, 100, true);  // dirty but covered by nothing
  context->stageIndex = 0;
  context->SetShaderSet(set);
  EXPECT_EQ((std::vector<std::string>{"apply", "k1 attach", "k2 attach"}), log_);
  ClearCalls();
  context->CommitShaderConstants();
  // Registers 34 and 35 lie between the two blocks, so the vertex upload splits into 30 to 33 and
  // 36. The vertex bank goes out before the pixel bank.
  EXPECT_EQ((std::vector<std::string>{"SetVertexShaderConstantF(30,4)", "SetVertexShaderConstantF(36,1)",
                                      "SetPixelShaderConstantF(5,1)"}),
            D3D9LocalCalls(D3D()));
  float got[4][4] = {};
  D3D()->GetVertexShaderConstantF(30, &got[0][0], 4);
  // Row 1 of a read that starts at register 30 is register 31, and row 3 is register 33.
  EXPECT_EQ(31.0f, got[1][0]);
  EXPECT_EQ(33.0f, got[3][3]);
  // Written but not covered, so it is neither uploaded nor marked clean. Register 30 was uploaded
  // and its dirty bit is gone.
  EXPECT_TRUE(HGTestBit(cs->vertex.dirty, 100));
  EXPECT_FALSE(HGTestBit(cs->vertex.dirty, 30));

  // A run across a word boundary goes out in one call; nothing clean goes out again.
  for (tl_uint32 r : {31u, 32u, 33u}) ProbeConstant::Write(cs, r, true);
  ClearCalls();
  context->CommitShaderConstants();
  // Register 31 is the last bit of mask word 0 and 32 the first of word 1. The run must carry over
  // and give one call for 31 to 33.
  EXPECT_EQ((std::vector<std::string>{"SetVertexShaderConstantF(31,3)"}), D3D9LocalCalls(D3D()));

  // Without a vertex shader the vertex bank stays as it is.
  context->stageIndex = 1;
  context->SetShaderSet(set);
  ProbeConstant::Write(cs, 30, true);
  ProbeConstant::Write(cs, 5, false);
  ClearCalls();
  context->CommitShaderConstants();
  EXPECT_EQ((std::vector<std::string>{"SetPixelShaderConstantF(5,1)"}), D3D9LocalCalls(D3D()));
  // The write stays pending instead of being lost while no vertex shader is bound.
  EXPECT_TRUE(HGTestBit(cs->vertex.dirty, 30));

  // Another shader context: covered masks start again.
  log_.clear();
  context->SetShaderSet(set2);
  // The old context still has its drawContext when it is told to unbind, and the new one is
  // applied after that. The new one attaches no blocks, so both covered masks stay empty.
  EXPECT_EQ((std::vector<std::string>{"unbind bound", "apply"}), log_);
  for (tl_uint32 w = 0; w < kHGMaskWords; ++w) {
    EXPECT_EQ(0u, cs->vertex.covered[w]);
    EXPECT_EQ(0u, cs->pixel.covered[w]);
  }
}

TEST(HGConstantUpload, RunsFollowTheMasksBitOrder) {
  struct Case {
    std::vector<tl_uint32> dirty, covered;
    std::vector<std::pair<tl_uint32, tl_uint32>> runs;
  };
  // The cases cover a run across a word boundary, one inside a word, gaps where a register is
  // clean or uncovered, the last register 255, and no coverage. In the third, register 1 is
  // covered but clean, so 0 and 2 go out as separate runs.
  const Case cases[] = {
      {{30, 31, 32, 33}, {30, 31, 32, 33}, {{30, 4}}},
      {{4, 5, 6, 7, 8, 9, 10}, {4, 5, 6, 7, 8, 9, 10}, {{4, 7}}},
      {{0, 2, 255}, {0, 1, 2, 255}, {{0, 1}, {2, 1}, {255, 1}}},
      {{63, 64}, {63}, {{63, 1}}},
      {{10}, {}, {}},
  };
  for (const Case& c : cases) {
    static HGShaderConstantBank bank;
    // The bank is static and shared by the cases, so it must be reset or the dirty bits left by
    // one case would show up in the next.
    bank = {};
    for (tl_uint32 r : c.dirty) HGSetBitRange(bank.dirty, r, 1);
    for (tl_uint32 r : c.covered) HGSetBitRange(bank.covered, r, 1);
    std::vector<std::pair<tl_uint32, tl_uint32>> runs;
    HGUploadDirtyRuns(&bank, [&](tl_uint32 start, const tl_float32* values, tl_uint32 count) {
      // The callback receives a pointer into the bank itself, at the first register of the run.
      EXPECT_EQ(bank.registers[start], values);
      runs.emplace_back(start, count);
    });
    EXPECT_EQ(c.runs, runs);
    for (tl_uint32 r : c.dirty) {
      const bool covered = std::find(c.covered.begin(), c.covered.end(), r) != c.covered.end();
      // A dirty bit is cleared exactly when its register was uploaded, so uncovered ones remain
      // set.
      EXPECT_EQ(!covered, HGTestBit(bank.dirty, r)) << r;
    }
  }
  // Register 0 is the top bit of word 0, register 33 the second bit of word 1.
  tl_uint32 mask[kHGMaskWords] = {};
  HGSetBitRange(mask, 0, 1);
  HGSetBitRange(mask, 33, 1);
  EXPECT_EQ(0x80000000u, mask[0]);
  // Register r sits in word r / 32 at bit 31 - r % 32. For 33 that is word 1, bit 30, or
  // 0x40000000.
  EXPECT_EQ(0x40000000u, mask[1]);
}

TEST_F(HGDrawContextFixture, TexturesStatesViewportAndUserPointerDraws) {
  const tl_uint32 tex = Make<HGTextureEntitySeed_2D>(4u, 4u, 45u, 1u);
  ScopedDrawContext context(device_, &system_);
  ClearCalls();
  context->SetTexture(tex, 17);
  context->SetTexture(tex, 17);
  // Sampler 17 is the second vertex texture sampler. Direct3D numbers those from 257, so 17
  // arrives as 258. The repeated call is dropped.
  EXPECT_EQ(1u, CallsStarting("SetTexture(258,").size());
  TLGR::TLTextureBase* bound = nullptr;
  device_->GetTexture(17, &bound);
  EXPECT_EQ(Get<HGTextureEntity>(tex)->GetTexture(), bound);
  TLGR::TLClearReferenceSlot(bound);

  context->SetSamplerState(2, 4, 2);
  EXPECT_EQ(2u, device_->GetSamplerStateCached(2, 4));
  context->SetRenderState(0, 1);
  EXPECT_EQ(1u, device_->GetRenderStateCached(0));

  const float colour[4] = {1.5f, 0.5f, -1.0f, 1.0f};
  ClearCalls();
  context->ClearWithColor(6, colour, 1.0f, 0);  // no bit 0: nothing
  EXPECT_TRUE(CallsStarting("Clear(").empty());
  context->ClearWithColor(1, colour, 0.5f, 3);
  // Flag 1 clears target, depth and stencil together (1 + 2 + 4 = 7). The colour is clamped per
  // channel: 1.5 gives FF, 0.5 gives 80, -1 gives 00 and alpha 1 gives FF, packed as ARGB.
  EXPECT_EQ((std::vector<std::string>{"Clear(0,7,0xFFFF8000,0.5,3)"}), CallsStarting("Clear("));

  HGViewportRect r = {};
  context->GetViewportRect(&r);
  EXPECT_EQ(64, r.right);
  EXPECT_EQ(32, r.bottom);
  // The rectangle holds edges, not a size: 4 to 20 is 16 wide and 2 to 12 is 10 high.
  context->SetViewportRect({4, 2, 20, 12, 0.25f, 0.75f});
  context->GetViewportRect(&r);
  EXPECT_EQ(4, r.left);
  EXPECT_EQ(2, r.top);
  EXPECT_EQ(20, r.right);
  EXPECT_EQ(12, r.bottom);
  EXPECT_EQ(0.75f, r.maxZ);

  const float vertices[6][4] = {};
  const tl_uint16 indices[6] = {0, 1, 2, 2, 1, 3};
  // Direct3D 9 accepts draws only between BeginScene and EndScene.
  ASSERT_GE(device_->BeginScene(), 0);
  ClearCalls();
  EXPECT_TRUE(context->DrawPrimitiveUP(4, 5, vertices, 16));  // a strip of 5: 3 triangles
  EXPECT_TRUE(context->DrawIndexedPrimitiveUP(3, 3, 6, indices, vertices, 16));
  device_->EndScene();
  const std::vector<std::string> draws = CallsStarting("Draw");
  ASSERT_EQ(2u, draws.size());
  EXPECT_EQ("DrawPrimitiveUP(5,3,16)", draws[0]);
  // Engine type 3 becomes triangle list 4. Indices 0 to 3 span 4 vertices, 6 indices make 2
  // triangles, and 101 is the 16-bit index format.
  EXPECT_EQ("DrawIndexedPrimitiveUP(4,0,4,2,101,16)", draws[1]);
}

// Lists divide and strips subtract: type 3 with 7 vertices gives 7 / 3 = 2, type 2 with 5 gives 4.
TEST(HGPrimitiveCount, ByType) {
  struct Case {
    tl_uint32 type, n, count;
  };
  // The short inputs matter most. For type 4 with 1 vertex, or type 2 with 0, a plain unsigned
  // subtraction would wrap to a huge count, but the result must be 0. Type 8 is not a known type
  // and also gives 0.
  const Case cases[] = {{0, 7, 7}, {1, 5, 2}, {2, 5, 4}, {3, 7, 2}, {4, 2, 0}, {4, 1, 0}, {5, 6, 4},
                        {6, 9, 3}, {7, 9, 2}, {8, 9, 0}, {2, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(c.count, TLGR::D3DPrimitiveCount(c.type, c.n)) << c.type << " " << c.n;
}

}  // namespace hg_draw_context_test
