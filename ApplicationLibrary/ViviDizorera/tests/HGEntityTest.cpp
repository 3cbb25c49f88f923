#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/System/TLTrace.h"

namespace hg_entity_test {

using namespace TLHG;

struct Probe {
  std::vector<std::string> calls;
  int destroyed = 0;
  tl_uint32 gameValue = 0;
};

class ProbeEntity : public HGEntity {
 public:
  ProbeEntity(HGSystem* system, tl_uint32 handle, Probe* probe) : HGEntity(system, handle), probe_(probe) {}
  ~ProbeEntity() override { ++probe_->destroyed; }
  bool ExecuteGameCommand(tl_uint32 code, HGCommandReader* reader) override {
    probe_->calls.push_back("game " + std::to_string(code));
    if (code == 0x8001) probe_->gameValue = reader->ReadU32();  // reads one of the words written
    return HGEntity::ExecuteGameCommand(code, reader);
  }
  bool ExecuteCommand(tl_uint32 code, HGCommandReader* reader) override {
    probe_->calls.push_back("5 " + std::to_string(code));
    return HGEntity::ExecuteCommand(code, reader);
  }
  bool ExecuteCommand2000(tl_uint32 code, HGCommandReader* reader) override {
    const bool handled = HGEntity::ExecuteCommand2000(code, reader);
    probe_->calls.push_back("6 " + std::to_string(code) + (handled ? " handled" : ""));
    return handled;
  }
  bool ExecuteCommand4000(tl_uint32 code, HGCommandReader* reader) override {
    const bool handled = HGEntity::ExecuteCommand4000(code, reader);
    probe_->calls.push_back("7 " + std::to_string(code) + (handled ? " handled" : ""));
    return handled;
  }

 private:
  Probe* probe_;
};

class ProbeSeed : public HGEntitySeed {
 public:
  ProbeSeed(Probe* probe, bool fail) : probe_(probe), fail_(fail) {}
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override {
    if (fail_) return nullptr;
    return MakeEntity<ProbeEntity>(system, handle, probe_);
  }

 private:
  Probe* probe_;
  bool fail_;
};

class HGEntityFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    HGSystemConfig config;
    config.heap = TLGetRuntimeHeap();
    config.entityCapacity = 16;
    config.commandBufferSize = 0x4000;
    ASSERT_TRUE(system_.CreateCore(config));
  }
  void TearDown() override { system_.DestroyCore(); }

  HGCommandWriter* W() { return system_.GetWriter(); }
  HGEntityManager* M() { return system_.GetEntityManager(); }
  tl_uint32 Create(bool fail = false) {
    const tl_uint32 handle = M()->AllocHandle();
    W()->CreateSeed<ProbeSeed>(handle, &probe_, fail);
    return handle;
  }
  // Closes the writer's stream and executes it, then starts a new one over the same buffer.
  HGStreamCounts Replay() {
    W()->WriteEndPacket();
    HGCommandReader reader;
    reader.Reset(W()->GetBase(), W()->GetSize());
    const HGStreamCounts counts = HGExecuteCommandStream(&system_, M(), &reader);
    W()->Reset(W()->GetBase(), W()->GetSize());
    return counts;
  }
  ProbeEntity* Live(tl_uint32 handle) { return static_cast<ProbeEntity*>(M()->FindLiveEntity(handle)); }
  void Command(tl_uint32 handle, tl_uint32 code) {
    W()->BeginPacket(code, handle);
    W()->EndPacket();
  }

  HGSystem system_;
  Probe probe_;
};

TEST_F(HGEntityFixture, ACreateFilesTheEntityAndTheSameTargetPacketReachesIt) {
  const tl_uint32 h = Create();
  W()->BeginPacket(0x8001, h);
  W()->PutU32(41);
  W()->PutU32(42);  // left unread by the handler
  W()->EndPacket();
  Command(h, 14);
  const HGStreamCounts counts = Replay();
  EXPECT_EQ(1u, counts.creates);
  EXPECT_EQ(2u, counts.commands);
  ProbeEntity* e = Live(h);
  ASSERT_NE(nullptr, e);
  EXPECT_EQ(h, e->GetHandle());
  EXPECT_EQ(1, e->GetReferenceCount());
  EXPECT_EQ(41u, probe_.gameValue);
  // The handler that read less did not disturb the next packet.
  EXPECT_EQ((std::vector<std::string>{"game 32769", "5 14"}), probe_.calls);
  EXPECT_STREQ("HGEntity", system_.GetEntityClassName(h));
  EXPECT_STREQ("INVALID", system_.GetEntityClassName(0));
  e->Release();
}

TEST_F(HGEntityFixture, AddThenReleaseKeepsTheEntityAndOneReleaseDestroysItAndFreesItsHandle) {
  const tl_uint32 h = Create();
  HGCommandWriter::AddRefEntity(W(), h);
  HGCommandWriter::ReleaseEntity(W(), h);
  Replay();
  ASSERT_NE(nullptr, Live(h));
  EXPECT_EQ(1, Live(h)->GetReferenceCount());
  EXPECT_EQ(0, probe_.destroyed);

  HGCommandWriter::ReleaseEntity(W(), h);
  HGCommandWriter::AddRefEntity(W(), h);  // after the death: skipped, not a use of freed memory
  Replay();
  EXPECT_EQ(1, probe_.destroyed);
  EXPECT_EQ(0x01000001u, M()->GetSlotWord(h & 0xFFFFFF));
  EXPECT_EQ(0u, M()->GetHandedOutCount());
  // The next create on that index carries the next generation.
  EXPECT_EQ(h + 0x01000000u, Create());
  Replay();
  Live(h + 0x01000000u)->Release();
}

TEST_F(HGEntityFixture, EngineCodeGroupsReachTheirSlotsAndAreNotHandled) {
  const tl_uint32 h = Create();
  Replay();
  ProbeEntity* e = Live(h);
  HGCommandReader reader;
  reader.Reset(W()->GetBase(), W()->GetSize());
  EXPECT_FALSE(e->DispatchCommand(0x2005, &reader));
  EXPECT_FALSE(e->DispatchCommand(0x4005, &reader));
  EXPECT_FALSE(e->DispatchCommand(0x6005, &reader));
  EXPECT_FALSE(e->DispatchCommand(0x8005, &reader));
  EXPECT_FALSE(e->DispatchCommand(37, &reader));
  EXPECT_EQ((std::vector<std::string>{"6 8197", "7 16389", "game 32773", "5 37"}), probe_.calls);
  EXPECT_EQ(W()->GetBase(), reader.cursor);  // nothing read
  e->Release();
}

TEST_F(HGEntityFixture, TheBaseSetPatchesMemoryByItsPayloadRule) {
  const tl_uint32 h = Create();
  alignas(16) tl_uint8 dst[16][16] = {};
  alignas(16) tl_uint8 src[16];
  for (int i = 0; i < 16; ++i) src[i] = static_cast<tl_uint8>(0xA0 + i);
  // 2 to 6: copies of 1, 2, 4, 8, 16 bytes; 7: n bytes.
  const int copies[] = {1, 2, 4, 8, 16};
  for (int i = 0; i < 5; ++i) {
    W()->BeginPacket(2 + i, h);
    W()->PutAddress(dst[i]);
    W()->PutAddress(src);
    W()->EndPacket();
  }
  W()->BeginPacket(7, h);
  W()->PutAddress(dst[5]);
  W()->PutAddress(src);
  W()->PutU32(5);
  W()->EndPacket();
  // 8 to 12: immediates.
  W()->BeginPacket(8, h);
  W()->PutAddress(dst[6]);
  W()->PutU8(0x5A);
  W()->EndPacket();
  W()->BeginPacket(9, h);
  W()->PutAddress(dst[7]);
  W()->PutU16(0xBEEF);
  W()->EndPacket();
  const tl_uint32 words[4] = {0x11111111, 0x22222222, 0x33333333, 0x44444444};
  for (int code = 10; code <= 12; ++code) {
    W()->BeginPacket(code, h);
    W()->PutAddress(dst[code - 2]);
    for (int i = 0; i < (code == 10 ? 1 : code == 11 ? 2 : 4); ++i) W()->PutU32(words[i]);
    W()->EndPacket();
  }
  // 13: inline bytes; 17: a 2-byte field.
  W()->BeginPacket(13, h);
  W()->PutAddress(dst[11]);
  W()->PutU32(3);
  W()->PutBytes("xyz", 3);
  W()->EndPacket();
  Replay();

  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(0, std::memcmp(dst[i], src, copies[i])) << i;
    if (copies[i] < 16) {
      EXPECT_EQ(0, dst[i][copies[i]]) << "copy " << i << " wrote past its size";
    }
  }
  EXPECT_EQ(0, std::memcmp(dst[5], src, 5));
  EXPECT_EQ(0, dst[5][5]);
  EXPECT_EQ(0x5A, dst[6][0]);
  EXPECT_EQ(0, dst[6][1]);
  tl_uint16 half;
  std::memcpy(&half, dst[7], 2);
  EXPECT_EQ(0xBEEF, half);
  EXPECT_EQ(0, std::memcmp(dst[8], words, 4));
  EXPECT_EQ(0, dst[8][4]);
  EXPECT_EQ(0, std::memcmp(dst[9], words, 8));
  EXPECT_EQ(0, std::memcmp(dst[10], words, 16));
  EXPECT_EQ(0, std::memcmp(dst[11], "xyz", 3));
  EXPECT_EQ(0, dst[11][3]);
  Live(h)->Release();
}

// Code 13 takes its length from the packet: a length that passes the packet's end skips
// the packet with a trace, copying nothing; the packets after it run.
TEST_F(HGEntityFixture, InlineBytesPastTheEndOfTheirPacketAreSkipped) {
  const tl_uint32 h = Create();
  alignas(16) tl_uint8 dst[2][1024] = {};
  W()->BeginPacket(13, h);
  W()->PutAddress(dst[0]);
  W()->PutU32(1000);  // only eight bytes follow
  W()->PutBytes("abcdefgh", 8);
  W()->EndPacket();
  for (int i = 0; i < 4; ++i) {  // bytes that a copy past the end would take
    W()->BeginPacket(13, h);
    W()->PutAddress(dst[1]);
    W()->PutU32(64);
    tl_uint8 filler[64];
    std::memset(filler, 0x5A, sizeof filler);
    W()->PutBytes(filler, sizeof filler);
    W()->EndPacket();
  }
  TLTraceSetEnabled(true);
  testing::internal::CaptureStderr();
  Replay();
  const std::string trace = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, trace.find("HG: command 13 for entity 80000000 skipped: its 1000 bytes pass the end of "
                                          "the packet"))
      << trace;
  for (tl_uint8 b : dst[0]) ASSERT_EQ(0, b);
  EXPECT_EQ(0x5A, dst[1][0]);
  EXPECT_EQ(0x5A, dst[1][63]);
  EXPECT_EQ(0, dst[1][64]);
  Live(h)->Release();
}

TEST_F(HGEntityFixture, ReadPositionsOfTheShortCodes) {
  const tl_uint32 h = Create();
  Replay();
  ProbeEntity* e = Live(h);
  alignas(16) tl_uint8 payload[64] = {};
  int dummy = 0;
  void* address = &dummy;
  std::memcpy(payload, &address, 8);  // code 13: destination, then n = 0
  HGCommandReader reader;
  reader.Reset(payload, sizeof payload);
  struct Case {
    tl_uint32 code;
    tl_size start;
    tl_size end;
  };
  const Case cases[] = {
      {13, 0, 12},  // n = 0: nothing copied, position after the count
      {14, 4, 4},   // reads nothing
      {18, 4, 4},
      {15, 4, 4},
      {17, 1, 6},   // a 2-byte field at a multiple of 4
      {8, 0, 9},    // the byte directly after the destination
      {9, 0, 10},   // the 16-bit value at the next even address
  };
  for (const Case& c : cases) {
    reader.cursor = payload + c.start;
    EXPECT_TRUE(e->DispatchCommand(c.code, &reader)) << c.code;
    EXPECT_EQ(payload + c.end, reader.cursor) << c.code;
  }
  EXPECT_EQ(0, dummy);
  EXPECT_EQ(2, e->GetReferenceCount());
  e->Release();
  e->Release();
}

TEST_F(HGEntityFixture, CommandsToANullCreateOrAnotherGenerationAreSkipped) {
  const tl_uint32 failed = Create(true);
  Command(failed, 14);
  const tl_uint32 h = Create();
  HGCommandWriter::ReleaseEntity(W(), h);
  Replay();
  EXPECT_EQ(nullptr, M()->GetEntity(failed));
  EXPECT_EQ((std::vector<std::string>{"5 16"}), probe_.calls);  // only the live one's release
  // The slot of h now holds a new generation; a stale handle does not reach it.
  const tl_uint32 again = Create();
  ASSERT_EQ(h + 0x01000000u, again);
  Command(h, 14);
  Command(again, 18);
  Replay();
  EXPECT_EQ((std::vector<std::string>{"5 16", "5 18"}), probe_.calls);
  Live(again)->Release();
  // A create under a handle beyond the table files nothing: the entity goes at once and
  // the commands that follow it reach nothing.
  for (const tl_uint32 stray : {0x80000010u, 0x00000003u}) {
    W()->CreateSeed<ProbeSeed>(stray, &probe_, false);
    Command(stray, 14);
  }
  Replay();
  EXPECT_EQ(4, probe_.destroyed);  // h, again and the two strays
  EXPECT_EQ(2u, probe_.calls.size());
}

// Classes that override one routing slot each, beside one that overrides none: the
// stream's executor routes commands itself only for classes whose slots are the base
// ones, so every override below must still see its commands, in stream order.
class PlainEntity : public HGEntity {
 public:
  PlainEntity(HGSystem* system, tl_uint32 handle, Probe* probe) : HGEntity(system, handle), probe_(probe) {}
  ~PlainEntity() override { ++probe_->destroyed; }

 private:
  Probe* probe_;
};

// Takes code 10 for itself (the base store does not happen) and passes the rest on.
class DispatchingEntity : public PlainEntity {
 public:
  using PlainEntity::PlainEntity;
  bool DispatchCommand(tl_uint32 code, HGCommandReader* reader) override {
    calls_->push_back("dispatch " + std::to_string(code));
    if (code == 10) return true;
    return HGEntity::DispatchCommand(code, reader);
  }
  std::vector<std::string>* calls_ = nullptr;
};

// Sees every engine code, then lets the base route it.
class EngineRoutingEntity : public PlainEntity {
 public:
  using PlainEntity::PlainEntity;
  bool DispatchEngineCommand(tl_uint32 code, HGCommandReader* reader) override {
    calls_->push_back("engine " + std::to_string(code));
    return HGEntity::DispatchEngineCommand(code, reader);
  }
  std::vector<std::string>* calls_ = nullptr;
};

// Reads a game command's word; engine codes keep the base routing and set.
class GameEntity : public PlainEntity {
 public:
  using PlainEntity::PlainEntity;
  bool ExecuteGameCommand(tl_uint32 code, HGCommandReader* reader) override {
    calls_->push_back("game " + std::to_string(code) + " " + std::to_string(reader->ReadU32()));
    return true;
  }
  std::vector<std::string>* calls_ = nullptr;
};

// Sees the engine codes in its own base-set slot, then lets the base set run them.
class OwnSetEntity : public PlainEntity {
 public:
  using PlainEntity::PlainEntity;
  bool ExecuteCommand(tl_uint32 code, HGCommandReader* reader) override {
    calls_->push_back("own " + std::to_string(code));
    return HGEntity::ExecuteCommand(code, reader);
  }
  std::vector<std::string>* calls_ = nullptr;
};

enum class RouteKind { kPlain, kDispatch, kEngine, kGame, kExecute, kOwnSet };

class RouteSeed : public HGEntitySeed {
 public:
  RouteSeed(Probe* probe, RouteKind kind) : probe_(probe), kind_(kind) {}
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override {
    switch (kind_) {
      case RouteKind::kPlain:
        return MakeEntity<PlainEntity>(system, handle, probe_);
      case RouteKind::kDispatch:
        return With(MakeEntity<DispatchingEntity>(system, handle, probe_));
      case RouteKind::kEngine:
        return With(MakeEntity<EngineRoutingEntity>(system, handle, probe_));
      case RouteKind::kGame:
        return With(MakeEntity<GameEntity>(system, handle, probe_));
      case RouteKind::kExecute:
        return MakeEntity<ProbeEntity>(system, handle, probe_);
      case RouteKind::kOwnSet:
        return With(MakeEntity<OwnSetEntity>(system, handle, probe_));
    }
    return nullptr;
  }

 private:
  template <class E>
  E* With(E* e) {
    if (e) e->calls_ = &probe_->calls;
    return e;
  }
  Probe* probe_;
  RouteKind kind_;
};

TEST_F(HGEntityFixture, ClassesThatOverrideARoutingSlotKeepTheirRoutingInTheStream) {
  struct Case {
    RouteKind kind;
    bool stored;  // whether code 10 reached the base set
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {RouteKind::kPlain, true, {}},
      {RouteKind::kDispatch, false, {"dispatch 10", "dispatch 32769", "dispatch 8197", "dispatch 15", "dispatch 16", "dispatch 16"}},
      {RouteKind::kEngine, true, {"engine 10", "engine 8197", "engine 15", "engine 16", "engine 16"}},
      {RouteKind::kGame, true, {"game 32769 7"}},
      {RouteKind::kExecute, true, {"5 10", "game 32769", "6 8197", "5 15", "5 16", "5 16"}},
      {RouteKind::kOwnSet, true, {"own 10", "own 15", "own 16", "own 16"}},
  };
  // Each case alone, then all of them interleaved packet by packet (each entity's
  // packet between two of other classes), so that one class's routing never stands in
  // for another's. Each entity reports to a probe of its own.
  for (const bool interleaved : {false, true}) {
    SCOPED_TRACE(interleaved ? "interleaved" : "alone");
    std::vector<Probe> probes(cases.size());
    std::vector<tl_uint32> words(cases.size(), 0);
    std::vector<tl_uint32> handles(cases.size(), 0);
    const std::vector<std::function<void(size_t)>> steps = {
        [&](size_t i) {
          handles[i] = M()->AllocHandle();
          W()->CreateSeed<RouteSeed>(handles[i], &probes[i], cases[i].kind);
        },
        [&](size_t i) {
          W()->BeginPacket(10, handles[i]);
          W()->PutAddress(&words[i]);
          W()->PutU32(static_cast<tl_uint32>(100 + i));
          W()->EndPacket();
        },
        [&](size_t i) {
          W()->BeginPacket(0x8001, handles[i]);
          W()->PutU32(7);
          W()->EndPacket();
        },
        [&](size_t i) { Command(handles[i], 0x2005); },
        [&](size_t i) { HGCommandWriter::AddRefEntity(W(), handles[i]); },
        [&](size_t i) { HGCommandWriter::ReleaseEntity(W(), handles[i]); },
        [&](size_t i) { HGCommandWriter::ReleaseEntity(W(), handles[i]); },
    };
    if (interleaved) {
      for (const auto& step : steps) {
        for (size_t i = 0; i < cases.size(); ++i) step(i);
      }
      Replay();
    } else {
      for (size_t i = 0; i < cases.size(); ++i) {
        for (const auto& step : steps) step(i);
        Replay();
      }
    }
    for (size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(cases[i].calls, probes[i].calls);
      EXPECT_EQ(cases[i].stored ? 100 + i : 0u, words[i]);
      EXPECT_EQ(1, probes[i].destroyed);  // by the second release
      EXPECT_EQ(nullptr, M()->GetEntity(handles[i]));
    }
    EXPECT_EQ(0u, M()->GetHandedOutCount());
  }
}

TEST_F(HGEntityFixture, APlainEntitysLastReleaseInARunEndsItsCommandsThere) {
  // A class with the base routing and set, whose commands the executor runs itself: a
  // release that leaves a reference keeps the entity for the packets after it, the last
  // one ends it, and every later packet under its handle is skipped (counted, not run),
  // whether the packets follow one another under the same target or alternate with
  // another entity's.
  for (const bool alternate : {false, true}) {
    SCOPED_TRACE(alternate ? "alternating" : "same target");
    Probe probe, other;
    const tl_uint32 h = M()->AllocHandle();
    W()->CreateSeed<RouteSeed>(h, &probe, RouteKind::kPlain);
    const tl_uint32 o = M()->AllocHandle();
    W()->CreateSeed<RouteSeed>(o, &other, RouteKind::kPlain);
    tl_uint32 words[4] = {};
    tl_uint32 otherWord = 0;
    tl_uint32 commands = 0;
    const auto between = [&] {
      if (!alternate) return;
      W()->BeginPacket(10, o);
      W()->PutAddress(&otherWord);
      W()->PutU32(1000);
      W()->EndPacket();
      ++commands;
    };
    const auto store = [&](int i) {
      W()->BeginPacket(10, h);
      W()->PutAddress(&words[i]);
      W()->PutU32(static_cast<tl_uint32>(i + 1));
      W()->EndPacket();
      ++commands;
      between();
    };
    const auto empty = [&](void (*write)(HGCommandWriter*, tl_uint32)) {
      write(W(), h);
      ++commands;
      between();
    };
    empty(&HGCommandWriter::AddRefEntity);
    store(0);
    empty(&HGCommandWriter::ReleaseEntity);  // one reference left
    store(1);
    Command(h, 19);  // past the base set: nothing, and the entity stays
    ++commands;
    store(2);
    empty(&HGCommandWriter::ReleaseEntity);  // the last one
    store(3);
    empty(&HGCommandWriter::AddRefEntity);
    empty(&HGCommandWriter::ReleaseEntity);
    const HGStreamCounts counts = Replay();
    EXPECT_EQ(2u, counts.creates);
    EXPECT_EQ(commands, counts.commands);
    EXPECT_EQ(1u, words[0]);
    EXPECT_EQ(2u, words[1]);
    EXPECT_EQ(3u, words[2]);
    EXPECT_EQ(0u, words[3]);
    EXPECT_EQ(1, probe.destroyed);
    EXPECT_EQ(((h + 0x01000000u) & 0x7F000000u) | 1u, M()->GetSlotWord(h & 0xFFFFFF));
    EXPECT_EQ(alternate ? 1000u : 0u, otherWord);
    ASSERT_NE(nullptr, Live(o));
    EXPECT_EQ(0, other.destroyed);
    Live(o)->Release();
    EXPECT_EQ(0u, M()->GetHandedOutCount());
  }
}

TEST_F(HGEntityFixture, EachPacketTakesTheRoutingOfItsOwnEntitysClass) {
  // A class that keeps the base routing and set but has a game handler, beside one whose
  // game handler is the base one but whose base-set slot is its own: a packet for either
  // must not be routed by what was found for the other, in whatever order they come.
  Probe game, own;
  const tl_uint32 g = M()->AllocHandle();
  W()->CreateSeed<RouteSeed>(g, &game, RouteKind::kGame);
  const tl_uint32 o = M()->AllocHandle();
  W()->CreateSeed<RouteSeed>(o, &own, RouteKind::kOwnSet);
  tl_uint32 words[2] = {};
  const tl_uint32 order[] = {g, o, g, o, o, g, g, o};
  for (const tl_uint32 h : order) {
    W()->BeginPacket(0x8001, h);
    W()->PutU32(h == g ? 1 : 2);
    W()->EndPacket();
    W()->BeginPacket(10, h);
    W()->PutAddress(&words[h == g ? 0 : 1]);
    W()->PutU32(h == g ? 10 : 20);
    W()->EndPacket();
  }
  HGCommandWriter::ReleaseEntity(W(), g);
  HGCommandWriter::ReleaseEntity(W(), o);
  Replay();
  EXPECT_EQ(std::vector<std::string>(4, "game 32769 1"), game.calls);
  std::vector<std::string> ownCalls(4, "own 10");
  ownCalls.push_back("own 16");
  EXPECT_EQ(ownCalls, own.calls);
  EXPECT_EQ(10u, words[0]);
  EXPECT_EQ(20u, words[1]);
  EXPECT_EQ(1, game.destroyed);
  EXPECT_EQ(1, own.destroyed);
}

namespace hg_entity_cast {

// Classes of entity for the remembered casts: a chain, a side base laid out before the
// entity part, and more classes than the casts remember.
struct Side {
  virtual ~Side() {}
  tl_uint32 side = 7;
};
class Plain : public HGEntity {
 public:
  Plain() : HGEntity(nullptr, 0) {}
};
class Derived : public Plain {};
class WithSide : public Side, public Plain {};
template <int N>
class Other : public HGEntity {
 public:
  Other() : HGEntity(nullptr, 0) {}
};

// Twenty classes of their own, more than the casts remember.
template <int... N>
struct Others {
  std::tuple<Other<N>...> entities;
  template <std::size_t... I>
  void Into(std::vector<HGEntity*>& out, std::index_sequence<I...>) {
    (out.push_back(&std::get<I>(entities)), ...);
  }
};

// Every cast answers as dynamic_cast does, asked in turns that both find and push out
// remembered answers.
TEST(HGEntityCast, AnswersAsDynamicCastWhateverTheClassesAskedBefore) {
  Plain plain;
  Derived derived;
  WithSide withSide;
  Others<1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20> others;
  std::vector<HGEntity*> entities = {&plain, &derived, &withSide};
  others.Into(entities, std::make_index_sequence<20>());
  const int count = static_cast<int>(entities.size());
  EXPECT_EQ(nullptr, HGEntityCast<Plain>(nullptr));
  for (int round = 0; round < 3; ++round) {
    for (int step = 0; step < 2 * count; ++step) {
      // Rounds 0 and 2 walk the classes in order (each answer pushed out before it is
      // asked again); round 1 asks each class twice running (the second found).
      HGEntity* e = entities[round == 1 ? (step / 2) % count : step % count];
      SCOPED_TRACE(testing::Message() << "round " << round << " step " << step);
      EXPECT_EQ(dynamic_cast<Plain*>(e), HGEntityCast<Plain>(e));
      EXPECT_EQ(dynamic_cast<Derived*>(e), HGEntityCast<Derived>(e));
      EXPECT_EQ(dynamic_cast<Side*>(e), HGEntityCast<Side>(e));
      EXPECT_EQ(dynamic_cast<Other<3>*>(e), HGEntityCast<Other<3>>(e));
    }
  }
  // The side part lies before the entity part: the remembered place is found again.
  Side* side = HGEntityCast<Side>(static_cast<HGEntity*>(&withSide));
  ASSERT_EQ(static_cast<Side*>(&withSide), side);
  EXPECT_EQ(7u, side->side);
}

}  // namespace hg_entity_cast

}  // namespace hg_entity_test
