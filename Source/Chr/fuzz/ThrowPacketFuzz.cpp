// Arbitrary throw packets (start 16, escape state 46, cancel 54) handed to the throw
// manager's three receivers between frames of a running throw. The input is a list of
// records [kind selector][length][payload]; nothing crashes, a received start never sets
// a non-finite move target, and no node is left in a state outside 0..6.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Chr/ThrowMan.h"
#include "Source/Chr/ThrowNode.h"

namespace {

using namespace NS_ZARN;

constexpr int kChrs = 3;

class FuzzLinks : public ThrowManLinks {
 public:
  tl_uint32 ReceivePacket(tl_int32 kind, tl_uint8* buffer, tl_uint32 capacity) override {
    for (auto it = inbox.begin(); it != inbox.end(); ++it) {
      if (it->kind != kind) continue;
      const tl_uint32 size = static_cast<tl_uint32>(it->bytes.size());
      if (size == 0 || size > capacity) {
        inbox.erase(it);
        return 0;
      }
      std::memcpy(buffer, it->bytes.data(), size);
      inbox.erase(it);
      return size;
    }
    return 0;
  }
  tl_int32 GetSessionIdOfChr(const ChrIns& chr) override {
    for (int i = 0; i < kChrs; ++i)
      if (chrs[i] == &chr) return 0x0801 + i;
    return -1;
  }
  ChrIns* GetChrBySessionId(tl_int32 id) override {
    const int i = id - 0x0801;
    return i >= 0 && i < kChrs ? chrs[i] : nullptr;
  }
  ChrIns* GetChrByHandle(tl_int32 handle) override {
    for (ChrIns* c : chrs)
      if (c && c->GetHandle() == handle) return c;
    return nullptr;
  }
  void SetMoveTarget(ChrIns&, const tl_float32 p[4], const tl_float32 r[4]) override {
    for (int i = 0; i < 4; ++i) {
      if (!std::isfinite(p[i]) || !std::isfinite(r[i])) std::abort();
    }
  }
  struct Packet {
    tl_int32 kind;
    std::vector<tl_uint8> bytes;
  };
  std::deque<Packet> inbox;
  ChrIns* chrs[kChrs] = {};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const tl_int32 kKinds[3] = {kThrowStartPacketKind, kThrowEscapePacketKind, kThrowCancelPacketKind};
  FuzzLinks links;
  SetThrowManLinks(&links);
  ThrowManImpl* man = ThrowManImpl::Create();
  if (!man) std::abort();
  for (int i = 0; i < kChrs; ++i) {
    links.chrs[i] = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000001 + i, u"c2300", 7, nullptr, -1, -1);
    links.chrs[i]->hp = 10;
  }
  // Without a throw bank every id has the zero-filled row.
  man->StartThrow(links.chrs[0]->throwNode, links.chrs[1]->throwNode, 1);
  while (size >= 2) {
    const tl_int32 kind = kKinds[data[0] % 3];
    std::size_t n = data[1];
    data += 2, size -= 2;
    if (n > size) n = size;
    links.inbox.push_back({kind, std::vector<tl_uint8>(data, data + n)});
    data += n, size -= n;
    if (links.inbox.size() >= 4 || size < 2) {
      man->ReceiveNetworkThrows();
      for (ChrIns* c : links.chrs) {
        if (c->throwNode) c->throwNode->Update(1.0f / 30.0f);
      }
      man->UpdatePairs(1.0f / 30.0f);
      man->SendStartNotifications();
      for (ChrIns* c : links.chrs) {
        if (c->throwNode && c->throwNode->state > 6) std::abort();
      }
    }
  }
  for (ChrIns*& c : links.chrs) {
    TLDelete(c);
    c = nullptr;
  }
  ThrowManImpl::Destroy();
  SetThrowManLinks(nullptr);
  return 0;
}
