// The entry list of an object's action data: a count and the entries.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

template <class Entry>
struct ObjActEntryList {
  tl_int32 count = 0;
  Entry* entries = nullptr;
};

// Entry `index` when 0 <= index < count - 1, else null: the last counted entry is
// never handed out (the object code relies on that bound).
template <class Entry>
Entry* GetObjActEntry(const ObjActEntryList<Entry>& data, tl_int32 index) {
  if (index < 0 || index >= static_cast<tl_int64>(data.count) - 1 || !data.entries) return nullptr;
  return data.entries + index;
}

}  // namespace NS_ZARN
