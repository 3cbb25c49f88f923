// Helpers of the culling tests: a system core on the run-time heap, packets written and
// replayed on one thread, and a draw entity with a box that logs what is done to it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntitySelector.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGRegion.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "Math/Matrix.h"

namespace hg_culling {

using namespace TLHG;

// What the logging entities saw, in order: "offer <name>", "draw <name> <value>".
typedef std::vector<std::string> EventLog;

// A draw entity with a box (moved by its world matrix when offered). Offered, it tests
// its box with the selector and offers itself with its value.
class LoggingDrawEntity : public HGDrawEntity {
 public:
  LoggingDrawEntity(HGSystem* owner, tl_uint32 handle, tl_uint32 stage, tl_uint32 group, const Vec4& lo,
                    const Vec4& hi, tl_uint32 value, const char* name, EventLog* log)
      : HGDrawEntity(owner, handle, stage, group), box_(lo, hi), value_(value), name_(name), log_(log) {}
  HGRegion* GetBounds() override { return &box_; }
  void OfferTo(HGDrawEntitySelector* selector) override {
    log_->push_back("offer " + name_);
    selector->TestBounds(&box_, &Mtx44Identity);
    lastMatch = selector->MatchCollectors(this, value_);
  }
  void Draw(HGDrawContext*, tl_uint32 value) override {
    log_->push_back("draw " + name_ + " " + std::to_string(value));
  }

  tl_uint32 lastMatch = 0;

 private:
  HGAabb box_;
  tl_uint32 value_;
  std::string name_;
  EventLog* log_;
};

class LoggingDrawSeed : public HGEntitySeed {
 public:
  LoggingDrawSeed(tl_uint32 stage, tl_uint32 group, Vec4 lo, Vec4 hi, tl_uint32 value, const char* name,
                  EventLog* log)
      : stage_(stage), group_(group), lo_(lo), hi_(hi), value_(value), name_(name), log_(log) {}
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override {
    return MakeEntity<LoggingDrawEntity>(system, handle, stage_, group_, lo_, hi_, value_, name_, log_);
  }

 private:
  tl_uint32 stage_, group_;
  Vec4 lo_, hi_;
  tl_uint32 value_;
  const char* name_;
  EventLog* log_;
};

inline Vec4 Point(float x, float y, float z) { return Vec4{x, y, z, 1.0f}; }

// A small system core whose entities come from the given heap.
inline bool CreateCoreOn(HGSystem* system, TLKR::TLAllocator* heap) {
  HGSystemConfig config;
  config.heap = heap;
  config.entityCapacity = 8;
  config.commandBufferSize = 0x1000;
  return system->CreateCore(config);
}

class CullingFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    HGSystemConfig config;
    config.heap = TLGetRuntimeHeap();
    config.entityCapacity = 64;
    config.commandBufferSize = 0x8000;
    ASSERT_TRUE(system_.CreateCore(config));
  }
  // Every entity still alive goes, the latest first (scenes before what they hold).
  void TearDown() override {
    for (auto h = created_.rbegin(); h != created_.rend(); ++h) {
      while (HGEntity* e = M()->FindLiveEntity(*h)) e->Release();
    }
    system_.DestroyCore();
  }

  HGCommandWriter* W() { return system_.GetWriter(); }
  HGEntityManager* M() { return system_.GetEntityManager(); }

  template <class Seed, class... Args>
  tl_uint32 Create(Args... args) {
    const tl_uint32 handle = M()->AllocHandle();
    W()->CreateSeed<Seed>(handle, args...);
    created_.push_back(handle);
    return handle;
  }
  // A logging draw entity whose box spans lo..hi.
  tl_uint32 CreateDrawn(const char* name, tl_uint32 stage, tl_uint32 group, Vec4 lo, Vec4 hi, tl_uint32 value = 0) {
    return Create<LoggingDrawSeed>(stage, group, lo, hi, value, name, &log_);
  }
  template <class E>
  E* Live(tl_uint32 handle) {
    return dynamic_cast<E*>(M()->FindLiveEntity(handle));
  }
  void Command(tl_uint32 handle, tl_uint32 code) {
    W()->BeginPacket(code, handle);
    W()->EndPacket();
  }
  void CommandU32(tl_uint32 handle, tl_uint32 code, tl_uint32 value) {
    W()->BeginPacket(code, handle);
    W()->PutU32(value);
    W()->EndPacket();
  }
  void PutVector(const Vec4& v) { *static_cast<Vec4*>(W()->Reserve(sizeof(Vec4), 16)) = v; }
  void PutMatrix(const Mtx44& m) { *static_cast<Mtx44*>(W()->Reserve(sizeof(Mtx44), 16)) = m; }
  // Closes the stream and executes it, then starts a new one over the same buffer.
  HGStreamCounts Replay() {
    W()->WriteEndPacket();
    HGCommandReader reader;
    reader.Reset(W()->GetBase(), W()->GetSize());
    const HGStreamCounts counts = HGExecuteCommandStream(&system_, M(), &reader);
    W()->Reset(W()->GetBase(), W()->GetSize());
    return counts;
  }

  HGSystem system_;
  EventLog log_;
  std::vector<tl_uint32> created_;
};

}  // namespace hg_culling
