// Fuzz harness: arbitrary bytes from a session member on both channels. The first byte
// picks the multiplay phase and whether this machine hosts; the rest is split into reads
// (a length byte, then that many bytes, alternating the datagram and the stream channel).
// Every frame the receive pump queues what it can and the receivers take every kind with
// their own capacity (kind 1 read as the status record's two forms). Queues must stay bounded; nothing may crash.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "Source/GameData/GameDataMan.h"
#include "Source/Net/GwPlayerDataMan.h"
#include "Source/Net/NetCodes.h"
#include "Source/Net/PacketStorage.h"
#include "Source/Net/ZarnSessionManagerImp.h"
#include "Source/Net/tests/SessionFakes.h"

using namespace NS_ZARN;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const tl_int32 kCapacity[kPacketKinds] = {
      256, 36, 0,  96, 80,  4,  272, 1,  1,   4,   112, 4,  20, 4,  1024, 1024, 44, 8,  108, 12,
      4096, 4096, 0, 68, 0, 0, 0,   0,  0,   0,   0,   0,  4,  768, 12, 4,    4,  1,  0,   20,
      100, 32, 256, 8,  6,   4,  4,   256, 20, 256, 36,  4,  0,  8,  4,   4,    2,  8,  8,   2040};
  GameDataMan::CreateGameDataMan();
  nettest::NetFakeSession session;
  nettest::NetFakeMiddleware middleware;
  nettest::NetFakeWorld world;
  const TLWL::WLRefHandle local = nettest::NetMember(1);
  const TLWL::WLRefHandle peer = nettest::NetMember(2);
  middleware.session = &session;
  middleware.local = local;
  SetSessionMiddleware(&middleware);
  SetSessionWorldLinks(&world);
  {
    auto manager = std::make_unique<ZarnSessionManagerImp>();
    const bool host = data[0] & 1;
    session.members = {local};
    session.host = host ? local : peer;
    if (host) {
      manager->RequestHostSession(0x0A000000, 10.0f);
    } else {
      TLWL::WLVector<TLWL::WLValue> values;
      tl_uint8 info[60] = {1};
      manager->JoinSession(TLWL::WLSessionInfo(values, TLString(u"h"), TLWL::WLOnlineIdDataRef(), info, 60));
    }
    TLWL::WLEvent made(host ? 7 : 8, true, 0u);
    ZarnSessionManagerImp::OnMiddlewareEvent(&made, manager.get());
    manager->Update(0.0f);
    session.members = {local, peer};
    TLWL::WLEvent joined(14, 0, peer);
    ZarnSessionManagerImp::OnMiddlewareEvent(&joined, manager.get());
    manager->Update(0.0f);
    std::size_t at = 1;
    tl_int32 channel = 0;
    while (at < size) {
      std::size_t n = data[at++];
      if (n > size - at) n = size - at;
      session.in[{2, channel}].chunks.emplace_back(data + at, data + at + n);
      at += n;
      channel ^= 1;
    }
    for (int frame = 0; frame < 8 && manager->GetState() != kSessionNone; ++frame) {
      manager->SetPhase((data[0] >> 1) % 5);
      manager->Update(1.0f / 30.0f);
      if (PacketStorage* storage = manager->FindStorage(peer)) {
        for (tl_int32 kind = 0; kind < kPacketKinds; ++kind) {
          if (storage->GetCount(kind) > kStreamQueueLimit) std::abort();
        }
      }
      std::vector<tl_uint8> buffer(4096);
      // Kind 1 as the remote players take it: the short form first, then the long one,
      // each read as a status record.
      for (;;) {
        tl_int32 n = manager->ReceivePacket(peer, 1, buffer.data(), kPlayerInputShortSize);
        if (n <= 0) n = manager->ReceivePacket(peer, 1, buffer.data(), kPlayerInputLongSize);
        if (n <= 0) break;
        PlayerInputStatus status;
        const bool read = ReadPlayerInputRecord(buffer.data(), n, &status);
        // Only the two forms read, the long one with its target point.
        if (read != (n == kPlayerInputShortSize || n == kPlayerInputLongSize)) std::abort();
        if (read && status.hasTarget != (n == kPlayerInputLongSize)) std::abort();
      }
      for (tl_int32 kind = 0; kind < kPacketKinds; ++kind) {
        while (manager->ReceivePacket(peer, kind, buffer.data(), kCapacity[kind]) > 0) {
        }
      }
    }
  }
  SetSessionMiddleware(nullptr);
  SetSessionWorldLinks(nullptr);
  GameDataMan::DeleteGameDataMan();
  return 0;
}
