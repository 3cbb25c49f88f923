// For the draw-layer tests: the HG framework's draw fixture (a system core over a headless
// memory device, entities made by running their seeds at once and released at the end),
// with room for more entities, packets read back from the writer before they run, and
// single packets dispatched to an entity directly.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntitySelector.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ApplicationLibrary/ViviDizorera/tests/HGDrawTestSupport.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLGlobalAllocatorSlots.h"
#include "Platform/D3D9/D3D9Local.h"
#include "Platform/Window/Win32Window.h"
#include "Source/Draw/ZarnDisplayMode.h"
#include "Source/Draw/ZarnDrawEntity.h"

namespace drawtest {

using namespace TLHG;

// One recorded packet: code (without the same-target flag), target, payload bytes.
struct Packet {
  tl_uint32 code;
  tl_uint32 target;
  std::vector<tl_uint8> payload;
};

class DrawFixture : public hgdrawtest::HGDrawFixture {
 protected:
  DrawFixture() { entityCapacity_ = 256; }

  // The packets recorded so far, in order (the writer goes on afterwards).
  std::vector<Packet> Recorded() {
    std::vector<Packet> out;
    HGCommandReader reader;
    reader.Reset(W()->GetBase(), W()->GetSize());
    reader.header = reinterpret_cast<tl_uint32*>(
        (reinterpret_cast<tl_size>(W()->GetBase()) + W()->GetSize() - 4) & ~tl_size{3});
    tl_uint32* end = W()->header;
    while (reader.header > end) {
      const tl_uint32 word = *reader.header;
      const tl_uint8* start = reader.packetStart;
      reader.NextPacket();
      Packet p{reader.code, reader.target, {}};
      p.payload.assign(start, start + (word >> 17) * 4);
      out.push_back(p);
    }
    return out;
  }
  void Track(tl_uint32 handle) { handles_.push_back(handle); }
  // Runs one packet of that code, written by the lambda, on the entity directly; the
  // handler's answer and how far it read.
  struct Dispatched {
    bool handled;
    tl_size consumed;
  };
  Dispatched Dispatch(HGEntity* entity, tl_uint32 code, const std::function<void(HGCommandWriter*)>& payload) {
    alignas(16) static tl_uint8 buffer[1024];
    HGCommandWriter w;
    w.Reset(buffer, sizeof buffer);
    w.BeginPacket(code, 0x80000001u);
    if (payload) payload(&w);
    w.EndPacket();
    w.WriteEndPacket();
    HGCommandReader r;
    r.Reset(buffer, sizeof buffer);
    r.NextPacket();
    const tl_uint8* start = r.cursor;
    const bool handled = entity->DispatchCommand(r.code, &r);
    return {handled, static_cast<tl_size>(r.cursor - start)};
  }

};

// A game window that notes the display-mode switches it is asked for and offers the
// modes a test gives it.
class FakeWindow : public NS_ZARN::ZarnDisplayModeTarget {
 public:
  struct Switch {
    NS_ZARN::ZarnDisplayMode mode;
    TLGR::TLDrawDevice* device;
    bool windowed;
  };
  void SetDisplayMode(const NS_ZARN::ZarnDisplayMode& mode, TLGR::TLDrawDevice* device, bool windowed) override {
    switches.push_back({mode, device, windowed});
  }
  const NS_ZARN::ZarnDisplayMode* GetCurrentDisplayMode() const override { return hasCurrent ? &current : nullptr; }
  tl_int32 GetDisplayModeCount(bool windowed) const override {
    return static_cast<tl_int32>((windowed ? windowedModes : fullScreenModes).size());
  }
  const NS_ZARN::ZarnDisplayMode* GetDisplayModes(bool windowed) const override {
    return (windowed ? windowedModes : fullScreenModes).data();
  }

  std::vector<Switch> switches;
  bool hasCurrent = false;
  NS_ZARN::ZarnDisplayMode current = {};
  std::vector<NS_ZARN::ZarnDisplayMode> windowedModes;
  std::vector<NS_ZARN::ZarnDisplayMode> fullScreenModes;
};

// A draw entity that notes every offer it receives in a shared log.
class NotingDrawEntity : public NS_ZARN::ZarnDrawEntity {
 public:
  NotingDrawEntity(HGSystem* owner, tl_uint32 handle, tl_uint32 stage, tl_uint32 group, tl_uint32 scene,
                   const NS_ZARN::ZarnDrawFlags& flags, tl_int32 id, std::vector<tl_int32>* log)
      : ZarnDrawEntity(owner, handle, stage, group, scene, flags), id_(id), log_(log) {}
  void OfferTo(HGDrawEntitySelector*) override { log_->push_back(id_); }

 private:
  tl_int32 id_;
  std::vector<tl_int32>* log_;
};

class NotingDrawEntitySeed : public HGEntitySeed {
 public:
  NotingDrawEntitySeed(tl_int32 id, std::vector<tl_int32>* log) : id_(id), log_(log) {}
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override {
    return MakeEntity<NotingDrawEntity>(system, handle, 0u, 0xFFFFFFFFu, 0u, NS_ZARN::ZarnDrawFlags{}, id_, log_);
  }

 private:
  tl_int32 id_;
  std::vector<tl_int32>* log_;
};

}  // namespace drawtest
