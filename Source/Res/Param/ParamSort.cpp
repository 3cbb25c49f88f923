/*
 * Sorts index entries by unsigned id and keeps entries of equal id in their old order. Short
 * lists, or calls without scratch, use insertion sort; the others are moved byte by byte between
 * the two arrays, so scratch must hold count entries.
 */
#include "Source/Res/Param/ParamSort.h"

#include <cstring>

namespace NS_ZARN {

namespace {

void InsertionSort(ParamIndexEntry* e, tl_uint32 count) {
  for (tl_uint32 i = 1; i < count; ++i) {
    const ParamIndexEntry v = e[i];
    tl_uint32 j = i;
    // Strictly greater, so equal ids never pass each other.
    for (; j > 0 && e[j - 1].id > v.id; --j) e[j] = e[j - 1];
    e[j] = v;
  }
}

}  // namespace

void ParamStableSortById(ParamIndexEntry* entries, tl_uint32 count, ParamIndexEntry* scratch) {
  if (count < 2) return;
  if (!scratch || count < 48) {
    InsertionSort(entries, count);
    return;
  }
  // Least significant byte first; a byte that all keys share moves nothing and is skipped.
  tl_uint32 counts[4][256];
  std::memset(counts, 0, sizeof counts);
  for (tl_uint32 i = 0; i < count; ++i) {
    const tl_uint32 id = entries[i].id;
    ++counts[0][id & 0xFF];
    ++counts[1][(id >> 8) & 0xFF];
    ++counts[2][(id >> 16) & 0xFF];
    ++counts[3][id >> 24];
  }
  ParamIndexEntry* from = entries;
  ParamIndexEntry* to = scratch;
  for (int pass = 0; pass < 4; ++pass) {
    const int shift = pass * 8;
    // Any key serves for this test, as entries holds all the keys throughout.
    if (counts[pass][(entries[0].id >> shift) & 0xFF] == count) continue;
    tl_uint32 start[256];
    tl_uint32 sum = 0;
    for (int b = 0; b < 256; ++b) {
      // Counts of 2, 3 and 1 give the starts 0, 2 and 5.
      start[b] = sum;
      sum += counts[pass][b];
    }
    // Walking forward keeps the order made by the earlier passes.
    for (tl_uint32 i = 0; i < count; ++i) to[start[(from[i].id >> shift) & 0xFF]++] = from[i];
    ParamIndexEntry* t = from;
    from = to;
    to = t;
  }
  // After an odd number of passes the result lies in scratch.
  if (from != entries) std::memcpy(entries, from, count * sizeof(ParamIndexEntry));
}

}  // namespace NS_ZARN
