// Fuzz harness: arbitrary 32-byte node records through the decoder and the receiver's
// acceptance rule, and what it decoded packed again; then the whole input as node
// database packets (a type byte, a length byte, the payload) through its packet handler
// and its update. Whatever is accepted lies within its bounds; nothing may crash.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnNetNodeDb.h"
#include "Source/Net/ZarnNetNodeRecord.h"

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
class Connector : public ZarnNetNodeConnector {
 public:
  bool RequestNodeConnection(const ZarnNetNodeRecord&) override { return true; }
  tl_int32 GetConnectionTickets() override { return 3; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (std::size_t at = 0; at + ZarnNetNodeRecord::kPackedSize <= size; at += ZarnNetNodeRecord::kPackedSize) {
    ZarnNetNodeRecord record;
    const bool named = UnpackNodeRecord(data + at, record);
    const tl_int32 area = record.mapId >> 24;
    if (record.mapId != -1 && (!named || area < 10 || area > 19)) std::abort();  // only maps the game has
    if (named && IsAcceptableNodeRecord(record, 30.0f)) {
      for (tl_float32 p : record.position) {
        if (!std::isfinite(p) || std::fabs(p) > 5000.0f) std::abort();
      }
      if (record.lifetime > 30.0f || record.tickets > ZarnNetNodeRecord::kMaxTickets) std::abort();
    }
    tl_uint8 again[ZarnNetNodeRecord::kPackedSize];
    PackNodeRecord(record, record.tickets, again);
    ZarnNetNodeRecord back;
    UnpackNodeRecord(again, back);
    if (back.mapId != record.mapId || back.tickets != record.tickets) std::abort();
  }
  static Quiet quiet;
  static Connector connector;
  ZarnNetManImp* manager = ZarnNetManImp::Create(1, &quiet);
  ZarnNetNodeDb* db = static_cast<ZarnNetNodeDb*>(manager->GetDb(1));
  db->SetConnector(&connector);
  std::size_t at = 0;
  while (at + 2 <= size) {
    const tl_uint8 type = data[at] & 3;
    std::size_t n = data[at + 1];
    at += 2;
    if (n > size - at) n = size - at;
    DeleteDbPacket(db->ReceivePacket(nullptr, MakeDbPacket(type, data + at, static_cast<tl_uint16>(n))));
    at += n;
    db->Update(1.0f / 30);
    for (tl_int32 i = 0; i < db->GetItemCount(); ++i) {
      const ZarnNetNodeRecord& r = db->GetItem(i)->record;
      if (r.lifetime > 30.0f) std::abort();
    }
    if (db->GetItemCount() > ZarnNetNodeDb::kMaxItems) std::abort();
    if (!(db->bomb.elapsed >= 0.0f) || !std::isfinite(db->bomb.threshold)) std::abort();
  }
  ZarnNetManImp::Destroy();
  return 0;
}
