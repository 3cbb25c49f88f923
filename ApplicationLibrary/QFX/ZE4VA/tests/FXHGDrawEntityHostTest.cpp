/*
 * Tests the default answers of a draw entity host, and how visibility and release travel along a
 * chain of hosts joined by SetNext(). Link stores its successor and logs its own end, while Plain
 * overrides only what it must, so the base's answers come through. Commands go into a writer over
 * a local block, and Packets() closes that stream and reads it back as lists of words. Release()
 * leaves the head object alive but destroys the hosts behind it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawEntityHost.h"
#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

namespace ze4va_draw_entity_host_test {

using ZE4VA::FXHGDrawEntityHost;

std::vector<std::string>* g_log = nullptr;

// A chain link; "light" overrides SetVisible as a host without a draw entity does.
class Link : public FXHGDrawEntityHost {
 public:
  // The owns flag is what OwnsMemory() answers, and it decides whether Release() frees the link's
  // memory after destroying it.
  Link(std::string name, bool owns, bool light = false) : name_(std::move(name)), owns_(owns), light_(light) {}
  void Update(const Mtx34&, const tl_float32*, TLHG::HGCommandWriter*, void*) override {}
  tl_uint32 GetHostKind() const override { return light_ ? 9 : 10; }
  bool OwnsMemory() const override { return owns_; }
  bool SetNext(FXHGDrawEntityHost* host) override {
    next_ = host;
    return true;
  }
  FXHGDrawEntityHost* GetNext() const override { return next_; }
  // A light link takes the flag itself and writes no command, even when its drawEntity is set.
  // Other links fall through to the base.
  void SetVisible(tl_uint32 flag, TLHG::HGCommandWriter* writer) override {
    if (light_) {
      g_log->push_back(name_ + " shown " + std::to_string(flag));
      return;
    }
    FXHGDrawEntityHost::SetVisible(flag, writer);
  }
  ~Link() override {
    // The check lets a link be destroyed after the test has cleared the log pointer.
    if (g_log) g_log->push_back(name_ + " gone");
  }

 private:
  std::string name_;
  bool owns_, light_;
  FXHGDrawEntityHost* next_ = nullptr;
};

// A host with only the base's answers.
class Plain : public FXHGDrawEntityHost {
 public:
  void Update(const Mtx34&, const tl_float32*, TLHG::HGCommandWriter*, void*) override {}
  tl_uint32 GetHostKind() const override { return 0; }
};

// Ends the stream first, so that the reading loop has a place to stop. Each entry is the code, the
// target and, if the payload has one, its first word: a scene removal gives three words, a release
// only two.
std::vector<std::vector<tl_uint32>> Packets(tl_uint8* block, tl_uint32 size, TLHG::HGCommandWriter& writer) {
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

TEST(FXHGDrawEntityHost, BaseAnswersAndTheInternalMovementPanics) {
  Plain host;
  EXPECT_FALSE(host.QueryA(1, 2, 3));
  EXPECT_FALSE(host.QueryB(1, 2, 3));
  EXPECT_FALSE(host.HostEvent4(0, 0, 0, 0, 0, 0, 0, 0));
  EXPECT_FALSE(host.HostQuery7());
  EXPECT_FALSE(host.HostQuery10());
  EXPECT_EQ(0u, host.HostQuery12());
  EXPECT_FALSE(host.OwnsMemory());
  // The base refuses a successor and stores nothing, so GetNext() stays null.
  EXPECT_FALSE(host.SetNext(&host));
  EXPECT_EQ(nullptr, host.GetNext());
  EXPECT_EQ(&host, host.GetSelf());
  // Covers both overloads, with three and with four arguments; each has to panic with the same
  // message.
  for (int arguments : {3, 4}) {
    const std::string text = gwtest::PanicText([&] {
      if (arguments == 3) {
        host.AttachInternalMovement(nullptr, nullptr, nullptr);
      } else {
        host.AttachInternalMovement(nullptr, nullptr, nullptr, nullptr);
      }
    });
    EXPECT_NE(std::string::npos, text.find("集合じゃないDrawEntityに中身動き(InternalMovement)を付けようとした")) << text;
  }
}

TEST(FXHGDrawEntityHost, VisibilityReachesEveryHostsOwnFormAndReleaseGoesFromTheEnd) {
  std::vector<std::string> log;
  g_log = &log;
  // head (entity 1) -> middle (none) -> tail (entity 3, a light host with its own SetVisible).
  Link head("head", false);
  // Comes from the runtime heap because it says it owns its memory, and Release() will free it.
  Link* middle = ::new (TLAllocate(sizeof(Link), alignof(Link), TLGetRuntimeHeap())) Link("middle", true);
  Link* tail = ::new (TLAllocate(sizeof(Link), alignof(Link), TLGetRuntimeHeap())) Link("tail", false, true);
  head.drawEntity = 0x81000001u;
  tail->drawEntity = 0x81000003u;
  head.SetNext(middle);
  middle->SetNext(tail);
  alignas(16) static tl_uint8 block[1024];
  TLHG::HGCommandWriter writer;
  writer.Reset(block, sizeof block);
  head.SetVisible(256, &writer);  // head commands its entity; middle has none; the light takes the flag itself
  EXPECT_EQ((std::vector<std::string>{"tail shown 256"}), log);
  // For each host with an entity, the removal from the scene is written before the release of the
  // handle. The commands run from head to tail, but the links are destroyed from the tail back,
  // and middle adds no packet because it has no entity.
  head.Release(0x81000009u, &writer);
  const std::vector<std::vector<tl_uint32>> expected = {
      {ZE4VA::kFXHGCmdSetVisible, 0x81000001u, 256},
      {TLHG::kHGCmdSceneRemove, 0x81000009u, 0x81000001u},
      {TLHG::kHGCmdRelease, 0x81000001u},
      {TLHG::kHGCmdSceneRemove, 0x81000009u, 0x81000003u},
      {TLHG::kHGCmdRelease, 0x81000003u},
  };
  EXPECT_EQ(expected, Packets(block, sizeof block, writer));
  // The tail does not own its memory: destroyed, not freed (freed here); the middle is freed.
  EXPECT_EQ((std::vector<std::string>{"tail shown 256", "tail gone", "middle gone"}), log);
  // The head is only reset: its handle is cleared and its successor dropped, so it no longer
  // points at destroyed links.
  EXPECT_EQ(0u, head.drawEntity);
  EXPECT_EQ(nullptr, head.GetNext());
  // Frees the memory only, as the destructor has already run inside Release().
  TLDeallocate(tail);
  // The head is destroyed at the end of the scope, and with the pointer cleared it logs nothing.
  g_log = nullptr;
}

}  // namespace ze4va_draw_entity_host_test
