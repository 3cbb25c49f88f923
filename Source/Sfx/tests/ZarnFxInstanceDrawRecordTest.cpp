#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/tests/TestSupport.h"
#include "Math/Orientation.h"
#include "Source/Sfx/ZarnFxInstanceDrawRecord.h"

namespace zarn_fx_draw_record_test {

using NS_ZARN::FXHGDrawEntityHost;
using NS_ZARN::ZarnFxInstanceDrawRecord;

// A host that logs what is done to it into a shared log.
class FakeHost : public FXHGDrawEntityHost {
 public:
  FakeHost(std::string name, std::vector<std::string>* log, bool owned = false)
      : name_(std::move(name)), log_(log), owned_(owned) {}
  ~FakeHost() override {}
  void Destroy(tl_uint32 flags) override { log_->push_back(name_ + " destroy " + std::to_string(flags)); }
  void Update(const Mtx34&, const tl_float32*, TLHG::HGCommandWriter*, void*) override {}
  tl_uint32 GetHostKind() const override { return 1; }
  bool QueryA(tl_uint32 a, tl_uint32 b, tl_uint32 c) override {
    log_->push_back(name_ + " A");
    return a + b + c == 6;
  }
  bool QueryB(tl_uint32 a, tl_uint32, tl_uint32) override {
    log_->push_back(name_ + " B");
    return a == 9;
  }
  void SetTime(tl_float32 time) override { log_->push_back(name_ + " time " + std::to_string(time)); }
  bool OwnsMemory() const override { return owned_; }
  bool SetNext(FXHGDrawEntityHost* host) override {
    if (host && !adopts) return false;
    log_->push_back(name_ + " adopt " + (host ? static_cast<FakeHost*>(host)->name_ : "null"));
    next = static_cast<FakeHost*>(host);
    return true;
  }
  FXHGDrawEntityHost* GetNext() const override { return next; }
  // The last host of the chain from here.
  FXHGDrawEntityHost* GetSelf() override { return next ? next->GetSelf() : this; }

  FakeHost* next = nullptr;
  bool adopts = true;

 private:
  std::string name_;
  std::vector<std::string>* log_;
  bool owned_;
};

// Three hosts linked a -> b -> c.
struct Chain {
  explicit Chain(std::vector<std::string>* log) : a("a", log, true), b("b", log), c("c", log, true) {
    a.next = &b;
    b.next = &c;
  }
  FakeHost a, b, c;
};

TEST(ZarnFxInstanceDrawRecord, StartsEmptyAndAnswersFalseWithoutHosts) {
  ZarnFxInstanceDrawRecord r;
  EXPECT_EQ(1, r.drawReleased);
  EXPECT_EQ(nullptr, r.hostChain);
  EXPECT_FALSE(r.ForwardHostQueryA(1, 2, 3));
  EXPECT_FALSE(r.ForwardHostQueryB(9, 0, 0));
  EXPECT_EQ(nullptr, r.GetAttachModel());
  r.ReleaseLastHost(0, nullptr);  // nothing to do
  r.UpdateTime();
}

TEST(ZarnFxInstanceDrawRecord, ReleaseLastHostTakesOnlyTheEnd) {
  std::vector<std::string> log;
  ZarnFxInstanceDrawRecord r;
  FakeHost alone("x", &log, true);
  r.hostChain = &alone;
  r.ReleaseLastHost(0, nullptr);  // its own last host: the host itself goes
  EXPECT_EQ(nullptr, r.hostChain);
  EXPECT_EQ((std::vector<std::string>{"x destroy 1"}), log);

  log.clear();
  Chain chain(&log);
  r.hostChain = &chain.b;  // the record's first host has c behind it
  r.ReleaseLastHost(0, nullptr);
  EXPECT_EQ(&chain.b, r.hostChain);
  EXPECT_EQ((std::vector<std::string>{"c destroy 1", "b adopt null"}), log);
  EXPECT_EQ(nullptr, chain.b.next);
}

TEST(ZarnFxInstanceDrawRecord, AttachHostAdoptsOrReleasesFromTheEnd) {
  std::vector<std::string> log;
  ZarnFxInstanceDrawRecord r;
  FakeHost first("f", &log), added("n", &log);
  r.AttachHost(&first, 0, nullptr);  // no hosts: it becomes the first
  EXPECT_EQ(&first, r.hostChain);
  r.AttachHost(&first, 0, nullptr);  // the first host again: stored again
  EXPECT_EQ(&first, r.hostChain);
  EXPECT_TRUE(log.empty());

  r.AttachHost(&added, 0, nullptr);  // the last host takes it; the first host stays
  EXPECT_EQ(&first, r.hostChain);
  EXPECT_EQ((std::vector<std::string>{"f adopt n"}), log);

  // Last hosts that refuse: the chain goes from its end, then the host is first.
  log.clear();
  Chain chain(&log);
  chain.b.adopts = chain.c.adopts = false;
  FakeHost newcomer("m", &log);
  r.hostChain = &chain.b;
  r.AttachHost(&newcomer, 0, nullptr);
  EXPECT_EQ(&newcomer, r.hostChain);
  EXPECT_EQ((std::vector<std::string>{"c destroy 1", "b adopt null", "b destroy 0"}), log);
}

TEST(ZarnFxInstanceDrawRecord, UpdateTimeKeepsTheLowestWhileDrawing) {
  std::vector<std::string> log;
  NS_ZARN::ZarnFxTransformBlock block;
  ZarnFxInstanceDrawRecord r;
  r.instanceBlock = &block;
  Chain chain(&log);
  r.hostChain = &chain.a;
  block.time = 2.0f;
  r.UpdateTime();  // no draw entity: only the first host's time
  EXPECT_EQ((std::vector<std::string>{"a time 2.000000"}), log);
  EXPECT_EQ(0.0f, r.lowestTime);

  r.drawEntity = 0x80000040u;
  r.drawFlagB = 1;
  r.timeOffset = 0.5f;
  r.UpdateTime();  // unset: takes 2.5
  EXPECT_EQ(2.5f, r.lowestTime);
  block.time = 3.0f;
  r.UpdateTime();  // 3.5 is higher: kept
  EXPECT_EQ(2.5f, r.lowestTime);
  block.time = 1.0f;
  r.UpdateTime();
  EXPECT_EQ(1.5f, r.lowestTime);
  r.drawFlagB = 0;
  block.time = 0.25f;
  r.UpdateTime();  // flag B clear: unchanged
  EXPECT_EQ(1.5f, r.lowestTime);
}

TEST(ZarnFxInstanceDrawRecord, QueriesGoToTheFirstHost) {
  std::vector<std::string> log;
  Chain chain(&log);
  ZarnFxInstanceDrawRecord r;
  r.hostChain = &chain.a;
  EXPECT_TRUE(r.ForwardHostQueryA(1, 2, 3));
  EXPECT_FALSE(r.ForwardHostQueryA(1, 2, 4));
  EXPECT_TRUE(r.ForwardHostQueryB(9, 0, 0));
  EXPECT_EQ((std::vector<std::string>{"a A", "a A", "a B"}), log);

  void* model = &log;
  NS_ZARN::ZarnFxAttachBlock attach;
  attach.model = model;
  NS_ZARN::ZarnFxTransformBlock block;
  r.instanceBlock = &block;
  EXPECT_EQ(nullptr, r.GetAttachModel());
  block.attach = &attach;
  EXPECT_EQ(model, r.GetAttachModel());
}

// A companion and an extra object on the default heap that log what happens to them.
class FakeCompanion : public NS_ZARN::ZarnFxCompanion {
 public:
  explicit FakeCompanion(std::vector<std::string>* log) : log_(log) {}
  ~FakeCompanion() override {}
  void Release(tl_uint32 flags) override { log_->push_back("companion release " + std::to_string(flags)); }
  void FollowMatrix(const Mtx44&) override { log_->push_back("companion follow"); }
  static FakeCompanion* Make(std::vector<std::string>* log) {
    return new (TLAllocate(sizeof(FakeCompanion), 16, TLGetDefaultHeap())) FakeCompanion(log);
  }

 private:
  std::vector<std::string>* log_;
};

class FakeExtra : public NS_ZARN::ZarnFxExtraObject {
 public:
  explicit FakeExtra(std::vector<std::string>* log) : log_(log) {}
  ~FakeExtra() override { log_->push_back("extra destroyed"); }

 private:
  std::vector<std::string>* log_;
};

TEST(ZarnFxInstanceDrawRecord, ResetForInstanceFreesItsPartsAndTakesTheInstance) {
  std::vector<std::string> log;
  ZarnFxInstanceDrawRecord r;
  r.ReplaceOwnedObject(FakeCompanion::Make(&log));
  r.ReplaceOwnedObject(FakeCompanion::Make(&log));  // the first one is released and freed
  EXPECT_EQ((std::vector<std::string>{"companion release 0"}), log);
  log.clear();
  FakeHost host("h", &log);
  r.hostChain = &host;
  r.drawEntity = 0x80000050u;  // no stream source: dropped without commands
  r.extraObject = new (TLAllocate(sizeof(FakeExtra), 16, TLGetDefaultHeap())) FakeExtra(&log);
  r.reserved = 77;
  NS_ZARN::ZarnFxTransformBlock block;
  NS_ZARN::ZarnFxInstanceHeader header;
  header.block = &block;
  header.placed = 1;
  r.ResetForInstance(header);
  EXPECT_EQ((std::vector<std::string>{"extra destroyed", "companion release 0", "h destroy 1"}), log);
  EXPECT_EQ(nullptr, r.companion);
  EXPECT_EQ(nullptr, r.extraObject);
  EXPECT_EQ(nullptr, r.hostChain);
  EXPECT_EQ(0u, r.drawEntity);
  EXPECT_EQ(0u, r.reserved);
  EXPECT_EQ(&block, r.instanceBlock);
  EXPECT_EQ(1, r.placed);
  r.ReplaceOwnedObject(nullptr);  // nothing held: nothing to free
}

void ExpectMatrixNear(const Mtx34& want, const Mtx34& got) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(want.m[i][j], got.m[i][j], 1e-5f) << i << "," << j;
  }
}

TEST(ZarnFxInstanceDrawRecord, PlacementAndWorldMatrix) {
  // A quarter turn about y and a translation.
  NS_ZARN::ZarnFxPosRot turn;
  turn.rotation = Quat{0.0f, 0.70710677f, 0.0f, 0.70710677f};
  turn.position = Vec4{1.0f, 2.0f, 3.0f, 0.0f};
  Mtx34 placement;
  Mtx34FromQuat(&placement, &turn.rotation);
  placement.m[0][3] = 10.0f;
  placement.m[1][3] = 0.0f;
  placement.m[2][3] = -4.0f;

  NS_ZARN::ZarnFxDrawBlock draw;
  NS_ZARN::ZarnFxTransformBlock block;
  block.draw = &draw;
  block.matrix = turn;
  ZarnFxInstanceDrawRecord r;
  r.instanceBlock = &block;

  // Not placed: the world matrix is the local transform itself.
  r.UpdateWorldMatrix(turn);
  Mtx34 local;
  Mtx34FromQuat(&local, &turn.rotation);
  local.m[0][3] = 1.0f;
  local.m[1][3] = 2.0f;
  local.m[2][3] = 3.0f;
  ExpectMatrixNear(local, block.worldMatrix);

  r.SetPlacement(placement);
  EXPECT_EQ(1, r.placed);
  ExpectMatrixNear(placement, draw.placement);
  ExpectMatrixNear(placement, block.worldMatrix);
  EXPECT_EQ(0.0f, block.matrix.position.x);
  EXPECT_EQ(1.0f, block.matrix.rotation.w);
  Mtx34 product;
  draw.placementInverse.Mtx34MultiplyTo(&product, &draw.placement);
  ExpectMatrixNear(Mtx34Identity, product);

  // Placed: the local transform under the stored placement.
  r.UpdateWorldMatrix(turn);
  Mtx34 expected;
  local.Mtx34MultiplyTo(&expected, &placement);
  ExpectMatrixNear(expected, block.worldMatrix);
  EXPECT_NEAR(10.0f + 3.0f, block.worldMatrix.m[0][3], 1e-5f);  // (1, 2, 3) turned: (3, 2, -1)
  EXPECT_NEAR(-5.0f, block.worldMatrix.m[2][3], 1e-5f);

  // An attach block's matrix is the parent while one exists; SetPlacement does nothing
  // while it has a model.
  NS_ZARN::ZarnFxAttachBlock attach;
  attach.matrix.m[1][3] = 100.0f;
  attach.model = &attach;
  block.attach = &attach;
  r.UpdateWorldMatrix(NS_ZARN::ZarnFxPosRot());
  EXPECT_EQ(100.0f, block.worldMatrix.m[1][3]);
  Mtx34 other = Mtx34Identity;
  other.m[0][3] = 55.0f;
  r.SetPlacement(other);
  EXPECT_EQ(10.0f, draw.placement.m[0][3]);
}

alignas(16) tl_uint8 g_streamBlock[1024];
TLHG::HGCommandWriter g_stream;
TLHG::HGCommandWriter* Stream() { return &g_stream; }

TEST(ZarnFxInstanceDrawRecord, ReleaseDropsTheDrawEntityThenTheChain) {
  g_stream.Reset(g_streamBlock, sizeof g_streamBlock);
  NS_ZARN::ZarnFxSetCommandStreamSource(&Stream);
  std::vector<std::string> log;
  NS_ZARN::ZarnFxDrawBlock draw;
  draw.sceneEntity = 0x80000011u;
  NS_ZARN::ZarnFxTransformBlock block;
  block.draw = &draw;
  ZarnFxInstanceDrawRecord r;
  r.instanceBlock = &block;
  r.drawEntity = 0x80000022u;
  r.drawFlagA = r.drawFlagB = 1;
  r.drawReleased = 0;
  r.lowestTime = 4.0f;
  r.timeOffset = 1.0f;
  Chain chain(&log);
  r.hostChain = &chain.a;
  r.Release(0, nullptr);
  EXPECT_EQ(0u, r.drawEntity);
  EXPECT_EQ(0, r.drawFlagA);
  EXPECT_EQ(0, r.drawFlagB);
  EXPECT_EQ(1, r.drawReleased);
  EXPECT_EQ(0.0f, r.lowestTime);
  EXPECT_EQ(0.0f, r.timeOffset);
  EXPECT_EQ(nullptr, r.hostChain);
  // The chain goes from its end; each host is freed only when it owns its memory.
  EXPECT_EQ((std::vector<std::string>{"c destroy 1", "b adopt null", "b destroy 0", "a adopt null", "a destroy 1"}),
            log);

  // The stream holds scene removal 57 (the draw entity as payload), then release 16.
  TLHG::HGCommandReader read;
  read.Reset(g_streamBlock, sizeof g_streamBlock);
  ASSERT_TRUE(read.NextPacket());
  EXPECT_EQ(57u, read.code);
  EXPECT_EQ(0x80000011u, read.target);
  EXPECT_EQ(0x80000022u, read.ReadU32());
  ASSERT_TRUE(read.NextPacket());
  EXPECT_EQ(16u, read.code);
  EXPECT_EQ(0x80000022u, read.target);

  // Without a draw entity nothing more is recorded.
  const tl_uint32* header = g_stream.header;
  r.DropDrawEntity();
  EXPECT_EQ(header, g_stream.header);
  NS_ZARN::ZarnFxSetCommandStreamSource(nullptr);
}

// The packets a writer over the block holds: code, target and first payload word.
std::vector<std::vector<tl_uint32>> HostPackets(tl_uint8* block, tl_uint32 size, TLHG::HGCommandWriter& writer) {
  writer.WriteEndPacket();
  std::vector<std::vector<tl_uint32>> out;
  TLHG::HGCommandReader reader;
  reader.Reset(block, size);
  while (reader.NextPacket()) {
    std::vector<tl_uint32> p = {reader.code, reader.target};
    if (reader.Fits(4, 4)) p.push_back(reader.ReadU32());
    out.push_back(p);
  }
  return out;
}

TEST(ZarnFxDrawEntityHost, VisibilityGoesDownTheChainAndReleaseDetachesTheOwnEntity) {
  std::vector<std::string> log;
  Chain chain(&log);
  chain.a.drawEntity = 0x81000001u;
  chain.c.drawEntity = 0x81000003u;  // b has no draw entity: nothing for it, c still gets it
  alignas(16) static tl_uint8 block[1024];
  TLHG::HGCommandWriter writer;
  writer.Reset(block, sizeof block);
  chain.a.SetVisible(256, &writer);
  chain.b.SetOwnVisible(1, &writer);
  chain.c.ReleaseOwnDrawEntity(0x81000009u, &writer);
  const std::vector<std::vector<tl_uint32>> expected = {
      {NS_ZARN::kZarnFxCmdSetVisible, 0x81000001u, 256},
      {NS_ZARN::kZarnFxCmdSetVisible, 0x81000003u, 256},
      {TLHG::kHGCmdSceneRemove, 0x81000009u, 0x81000003u},
      {TLHG::kHGCmdRelease, 0x81000003u},
  };
  EXPECT_EQ(expected, HostPackets(block, sizeof block, writer));
  EXPECT_EQ(0u, chain.c.drawEntity);
  const std::string text = gwtest::PanicText([&] { chain.b.AttachInternalMovement(nullptr, nullptr, nullptr); });
  EXPECT_NE(std::string::npos, text.find("集合じゃないDrawEntityに中身動き(InternalMovement)を付けようとした")) << text;
  EXPECT_FALSE(chain.a.HostEvent4(0, 0, 0, 0, 0, 0, 0, 0));
}

}  // namespace zarn_fx_draw_record_test
