#include "Source/Cutscene/RemoPartsIns.h"

#include <cstdio>
#include <cstring>

namespace NS_ZARN {

namespace {
bool Digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

RemoPartName RemoSplitPartName(const char* boneName) {
  RemoPartName r;
  r.proper = boneName ? boneName : "";
  const char* n = r.proper;
  if ((n[0] == 'a' || n[0] == 'A') && std::strlen(n) >= 8 && Digit(n[1]) && Digit(n[2]) && Digit(n[4]) &&
      Digit(n[5])) {
    r.areaNo = (n[1] - '0') * 10 + (n[2] - '0');
    r.blockNo = (n[4] - '0') * 10 + (n[5] - '0');
    r.proper = n + 7;
  }
  return r;
}

bool RemoReadTarget(const tl_uint8* bytes, tl_uint32 size, RemoTarget* out) {
  if (!bytes || size < kRemoTargetSize) return false;
  std::memcpy(&out->kind, bytes, 2);
  std::memcpy(&out->model, bytes + 2, 2);
  std::memcpy(&out->instance, bytes + 4, 2);
  out->block = static_cast<tl_int8>(bytes[6]);
  out->area = static_cast<tl_int8>(bytes[7]);
  return true;
}

bool RemoTargetName(const RemoTarget& t, char* out, tl_uint32 capacity) {
  static const char kLetters[] = "comhd";
  if (t.kind < 0 || t.kind > 4 || capacity == 0) return false;
  int n = std::snprintf(out, capacity, "%c%04d", kLetters[t.kind], static_cast<int>(t.model));
  if (n < 0 || static_cast<tl_uint32>(n) >= capacity) return false;
  if (t.kind == 2 || t.kind == 3) {
    const int m = std::snprintf(out + n, capacity - n, "b%d", static_cast<int>(t.block));
    if (m < 0 || static_cast<tl_uint32>(n + m) >= capacity) return false;
    n += m;
  }
  if (t.instance >= 0) {
    const int m = std::snprintf(out + n, capacity - n, "_%04d", static_cast<int>(t.instance));
    if (m < 0 || static_cast<tl_uint32>(n + m) >= capacity) return false;
  }
  return true;
}

void RemoTargetPlace(const RemoTarget& t, tl_int32 cutAreaNo, tl_int32 cutBlockNo, tl_int32* areaNo,
                     tl_int32* blockNo) {
  *areaNo = t.area <= 0 ? cutAreaNo : t.area;
  *blockNo = t.block < 0 ? cutBlockNo : t.block;
}

}  // namespace NS_ZARN
