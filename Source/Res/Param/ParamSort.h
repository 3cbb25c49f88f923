// The stable ordering of 32-bit keys used by the id index of a parameter table and by
// the sort ids of a definition's fields.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

struct ParamIndexEntry {
  tl_uint32 id;   // the key, compared as an unsigned 32-bit number
  tl_uint32 row;  // what the key belongs to (a row's position in the row table)
};

// Orders the entries by key, ascending; entries with equal keys keep their order.
// scratch holds room for count entries (a byte-wise radix sort runs through it); without
// one the entries are sorted in place by insertion.
void ParamStableSortById(ParamIndexEntry* entries, tl_uint32 count, ParamIndexEntry* scratch);

}  // namespace NS_ZARN
