// Arbitrary session packets of the player kinds (10, 11, 17, 18, 35, 36, 58, 59) queued
// from two members and taken by a player's polls and its remote special-effect list, and
// arbitrary saved assemblies read back: damaged packets change nothing, nothing crashes
// and nothing allocates without bound.
//
// Input: records of {kind selector, length (one byte), bytes}; selector 8 is a saved
// assembly, 9 runs the polls and the list.
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ChrAsm.h"
#include "Source/Chr/ChrHitRecord.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/PlayerInsLinks.h"
#include "Source/Chr/PlayerPackets.h"
#include "Source/GameData/PlayerGameData.h"

namespace {

using namespace NS_ZARN;

const int kMembers[2] = {};

struct Packet {
  const void* peer;
  tl_int32 kind;
  std::vector<tl_uint8> bytes;
};

class FuzzLinks : public PlayerInsLinks {
 public:
  bool IsPeerValid(const void* peer) override { return peer != nullptr; }
  bool HasMembers() override { return true; }
  tl_int32 GetMemberCount() override { return 2; }
  const void* GetMember(tl_int32 i) override { return &kMembers[i & 1]; }
  tl_int32 Receive(const void* peer, tl_int32 kind, void* out, tl_uint32 capacity) override {
    for (auto it = queue.begin(); it != queue.end(); ++it) {
      if (it->peer != peer || it->kind != kind) continue;
      const tl_uint32 n = static_cast<tl_uint32>(it->bytes.size());
      if (n) std::memcpy(out, it->bytes.data(), n < capacity ? n : capacity);
      queue.erase(it);
      return static_cast<tl_int32>(n);
    }
    return -1;
  }
  std::deque<Packet> queue;
};

class ReadStream : public GameDataStream {
 public:
  ReadStream(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  tl_uint32 Transfer(void* buffer, tl_uint32 size) override {
    const std::size_t n = size < size_ - at_ ? size : size_ - at_;
    std::memcpy(buffer, data_ + at_, n);
    at_ += n;
    return static_cast<tl_uint32>(n);
  }
  bool IsReading() const override { return true; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

const tl_int32 kKinds[8] = {10, 11, 17, 18, 35, 36, 58, 59};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzLinks links;
  SetPlayerInsLinks(&links);
  static PlayerGameData dataRecord;
  PlayerGameData* gameData = &dataRecord;
  PlayerIns* player = new (16, TLGetDefaultHeap())
      PlayerIns(nullptr, nullptr, -1, 3, 4, 0, gameData, &kMembers[0], nullptr, -1, -1);
  player->hitPollEnable = player->effectPollEnable = player->soulPollEnable = 1;
  PlayerIns* sender = new (16, TLGetDefaultHeap())
      PlayerIns(nullptr, nullptr, -1, 4, 4, 1, gameData, &kMembers[1], nullptr, -1, -1);
  while (size >= 2) {
    const std::uint8_t op = data[0] % 10;
    const std::uint8_t member = data[0] >> 7;
    std::size_t len = data[1];
    data += 2, size -= 2;
    // Long lists come from repeating a short pattern.
    if (len > size) len = size;
    if (op < 8) {
      links.queue.push_back({&kMembers[member], kKinds[op], std::vector<tl_uint8>(data, data + len)});
      if (kKinds[op] == 59 && len > 0 && data[0] == 0xFF) {
        // A full chunk of 510 entries made of the record's bytes.
        std::vector<tl_uint8> full(4 * kRemoteEffectsPerPacket);
        for (std::size_t i = 0; i < full.size(); ++i) full[i] = data[i % len];
        links.queue.push_back({&kMembers[member], 59, full});
      }
    } else if (op == 8) {
      ChrAsm before = *player->chrAsm;
      ReadStream stream(data, len);
      const bool whole = ChrAsm::Serialize(*player->chrAsm, stream);
      if (!whole && std::memcmp(before.equipIds, player->chrAsm->equipIds, sizeof(before.equipIds)) != 0) __builtin_trap();
      PlayerHitPacket hit;
      if (DecodeHitPacket(data, static_cast<tl_int32>(len), hit)) {
        // The receiver's checks of a peer's hit: a refused packet writes nothing.
        ChrHitRecord record;
        record.hpDamage = -12345;
        if (RebuildPeerHit(*player, *sender, hit, record) != PeerHitCheck::kAccepted && record.hpDamage != -12345) {
          __builtin_trap();
        }
      }
    } else {
      player->PollPeer();
      player->PollHit();
      player->PollEffect();
      player->PollSoul();
      player->ReceiveRemoteEffects();
      player->ApplyKeptRemoteEffects();
    }
    data += len, size -= len;
  }
  player->ReceiveRemoteEffects();
  TLDelete(sender);
  TLDelete(player);
  SetPlayerInsLinks(nullptr);
  return 0;
}
