// Views over the debug files of the events: the event names (EMELD) and the instruction
// definitions (EMEDF). Nothing in them is turned into a pointer; every lookup reads its
// table entry and its text through bounds-checked reads, so a damaged file only yields
// missing names. A table whose header offset is 0 is absent; a name offset of -1 is no
// name.
#pragma once

#include <string>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class EmeldView {
 public:
  static constexpr tl_uint32 kHeaderBytes = 0x30;
  EmeldView() {}
  EmeldView(const tl_uint8* bytes, tl_uint32 size) : bytes_(bytes), size_(size) {}
  bool IsValid() const { return bytes_ != nullptr; }
  // True when the header and its tables lie inside the file.
  static bool Check(const tl_uint8* bytes, tl_uint32 size);

  bool GetEventName(tl_uint32 eventId, std::u16string* name) const;
  // The layer-name entry of the first key and, when second is given, its sub-name.
  bool GetLayerName(tl_int32 first, std::u16string* name) const;
  bool GetLayerSubName(tl_int32 first, tl_int32 second, std::u16string* name) const;

 private:
  bool Entry(tl_uint32 countAt, tl_uint32 entryBytes, tl_int32 n, tl_uint64* at) const;
  bool Name(tl_int32 offset, std::u16string* name) const;
  const tl_uint8* bytes_ = nullptr;
  tl_uint32 size_ = 0;
};

class EmedfView {
 public:
  static constexpr tl_uint32 kHeaderBytes = 0x5C;
  EmedfView() {}
  EmedfView(const tl_uint8* bytes, tl_uint32 size) : bytes_(bytes), size_(size) {}
  bool IsValid() const { return bytes_ != nullptr; }
  static bool Check(const tl_uint8* bytes, tl_uint32 size);

  // The category (bank) name; the instruction's name within its category.
  bool GetCategoryName(tl_int32 bank, std::u16string* name) const;
  bool GetInstructionName(tl_int32 bank, tl_int32 index, std::u16string* name) const;
  // The layer group of the first key and its entry of the second.
  bool GetLayerGroupName(tl_int32 first, std::u16string* name) const;
  bool GetLayerEntryName(tl_int32 first, tl_int32 second, std::u16string* name) const;

 private:
  bool Entry(tl_uint32 countAt, tl_uint32 entryBytes, tl_int32 n, tl_uint64* at) const;
  bool FindKey(tl_uint32 countAt, tl_int32 key, tl_uint64* at) const;
  bool Child(tl_uint64 parent, tl_uint32 childCountAt, tl_int32 key, tl_uint64* at) const;
  bool Name(tl_int32 offset, std::u16string* name) const;
  const tl_uint8* bytes_ = nullptr;
  tl_uint32 size_ = 0;
};

}  // namespace NS_ZARN
