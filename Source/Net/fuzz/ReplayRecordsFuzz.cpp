// Fuzz harness: arbitrary packets for the bloodstain and wandering-ghost databases (a
// selector byte, a type byte, a two-byte length, the payload) through their packet
// handlers and updates, every handed stain's replay and every near recording inflated;
// then the rest of the input as the bloodstain database's saved record stream. What they
// keep stays within its bounds, no replay inflates past 1024 bytes; nothing may crash.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Source/Net/ZarnNetBloodStainDb.h"
#include "Source/Net/ZarnNetDataChunk.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnNetWanderingGhostDb.h"

using namespace NS_ZARN;

namespace {
class Quiet : public ZarnNetSurveillance {
 public:
  tl_int32 GetLinkState() override { return 0; }
  bool IsCableConnected() override { return true; }
  bool IsSignedIn() override { return true; }
  bool GetOnlineFlag() override { return true; }
  bool IsUserSignedIn() override { return true; }
};

bool InRange(const tl_float32 p[3]) {
  for (int i = 0; i < 3; ++i) {
    // The finite test is needed for NaN, which compares false against the limit. Exactly 5000
    // passes.
    if (!std::isfinite(p[i]) || std::fabs(p[i]) > 5000.0f) return false;
  }
  return true;
}

// Takes out all that the databases hand over, asking for the replay of each new stain before
// reading replays. It runs after every packet and once more after the saved records.
void Drain(ZarnNetBloodStainDb& stains, ZarnNetWanderingGhostDb& ghosts) {
  tl_uint8 buffer[kNetReplayMaxSize + 16];
  while (const BloodStainRequestRecord* r = stains.TakeNewStain()) stains.RequestReplay(r->stainId);
  for (;;) {
    // Zero ends the loop, while a negative or oversized count is a failure.
    const tl_int32 n = stains.ReadReplay(buffer, kNetReplayMaxSize);
    if (n < 0 || n > kNetReplayMaxSize) std::abort();
    if (n == 0) break;
  }
  while (stains.TakeRemovedStain() != -1) {
  }
  // A fixed number of picks, so the loop does not rely on PickGhost ever running out.
  for (int i = 0; i < 4; ++i) {
    const tl_int32 n = ghosts.PickGhost(buffer, kNetReplayMaxSize);
    if (n < 0 || n > kNetReplayMaxSize) std::abort();
  }
}

void Check(ZarnNetBloodStainDb& stains, ZarnNetWanderingGhostDb& ghosts) {
  for (tl_int32 i = 0; i < stains.GetItemCount(); ++i) {
    const ZarnNetBloodStainDbItem* item = stains.GetItem(i);
    if (!InRange(item->record.position) || item->record.uncompressedSize > kNetReplayMaxSize) std::abort();
  }
  for (tl_int32 i = 0; i < ghosts.GetItemCount(); ++i) {
    const ZarnNetWanderingGhostDbItem* item = ghosts.GetItem(i);
    if (!InRange(item->position) || item->lifetime > ghosts.ownInitialLifetime) std::abort();
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Quiet quiet;
  ZarnNetManImp* manager = ZarnNetManImp::Create(1, &quiet);
  manager->isActive = true;
  manager->current.mapUid = 0x0A010000;
  // The casts are unchecked, so indexes 5 and 3 must stay those of the bloodstain and ghost
  // databases.
  auto* stains = static_cast<ZarnNetBloodStainDb*>(manager->GetDbAt(5));
  auto* ghosts = static_cast<ZarnNetWanderingGhostDb*>(manager->GetDbAt(3));
  std::size_t at = 0;
  // A selector of 0xFF ends the packets and starts the saved records; any other odd value means
  // the ghosts, an even one the stains.
  while (at + 4 <= size && data[at] != 0xFF) {
    ZarnNetDb* db = (data[at] & 1) ? static_cast<ZarnNetDb*>(ghosts) : static_cast<ZarnNetDb*>(stains);
    const tl_uint8 type = data[at + 1] & 3;
    std::size_t n = static_cast<std::size_t>(data[at + 2]) | static_cast<std::size_t>(data[at + 3]) << 8;
    at += 4;
    // The length is cut to what is left: 2C 01 asks for 300 bytes, but with 50 remaining the
    // packet gets 50.
    if (n > size - at) n = size - at;
    DeleteDbPacket(db->ReceivePacket(nullptr, MakeDbPacket(type, data + at, static_cast<tl_uint16>(n))));
    at += n;
    db->Update(1.0f);
    Drain(*stains, *ghosts);
  }
  Check(*stains, *ghosts);
  // Steps over the 0xFF. If the loop ended for want of a full header instead, the first leftover
  // byte is dropped.
  if (at < size) ++at;
  std::size_t rest = size - at;
  // A heap copy of just the remaining bytes lets an address checker notice a read past the end,
  // and gives the chunk writable memory. At least one byte is asked for because malloc(0) may
  // return null.
  tl_uint8* copy = static_cast<tl_uint8*>(std::malloc(rest ? rest : 1));
  if (rest) std::memcpy(copy, data + at, rest);
  ZarnNetDataChunk chunk(copy, static_cast<tl_uint32>(rest), true);
  stains->ReadSaveData(chunk, 0, 0);
  stains->Update(1.0f);
  Drain(*stains, *ghosts);
  Check(*stains, *ghosts);
  // Freed only after the last update, drain and check, as the chunk was built on this memory.
  std::free(copy);
  ZarnNetManImp::Destroy();
  return 0;
}
