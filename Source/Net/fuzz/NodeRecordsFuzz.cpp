// Fuzz harness: arbitrary 32-byte node records through the decoder and the receiver's
// acceptance rule, and what it decoded packed again. Whatever is accepted lies within
// its bounds; nothing may crash.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Source/Net/ZarnNetNodeRecord.h"

using namespace NS_ZARN;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (std::size_t at = 0; at + ZarnNetNodeRecord::kPackedSize <= size; at += ZarnNetNodeRecord::kPackedSize) {
    ZarnNetNodeRecord record;
    UnpackNodeRecord(data + at, record);
    if (IsAcceptableNodeRecord(record, 30.0f)) {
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
  return 0;
}
