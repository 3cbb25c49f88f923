// The settings file "Gloamward.ini" in the settings folder: the display settings and
// the key configuration, 51 integer keys in 10 sections. Made once when the window is
// created: every key is read (a missing file, section or key gives its default) and
// the whole file is written back at once, one section after the other, each section
// replaced whole ("key = value" lines).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Text/TLString.h"

namespace NS_ZARN {

struct ZarnIniEntry {
  tl_int32 section;
  const tl_wchar* key;
  tl_int32 value;
};

class ZarnIniFileImp {
 public:
  static constexpr tl_int32 kSectionCount = 10;
  static constexpr tl_int32 kKeyCount = 51;

  // Builds the file name, reads the file and writes it.
  ZarnIniFileImp();
  virtual ~ZarnIniFileImp() {}

  // Every key, in key order, into the current entries.
  void Read();
  // Every section, in order, from the current entries. A file that cannot be written
  // leaves the values in memory.
  void Write();

  const TLString& GetFileName() const { return fileName_; }
  tl_int32 GetValue(tl_int32 index) const { return current_[index].value; }
  void SetValue(tl_int32 index, tl_int32 value) { current_[index].value = value; }
  tl_int32 GetDefault(tl_int32 index) const { return defaults_[index].value; }

  static const tl_wchar* GetSectionName(tl_int32 section);
  static ZarnIniFileImp* GetInstance();
  static ZarnIniFileImp* CreateInstance();
  // For tests: deletes the instance and forgets the key table.
  static void DestroyForTesting();

 private:
  TLString fileName_;
  ZarnIniEntry defaults_[kKeyCount];
  ZarnIniEntry current_[kKeyCount];
};

}  // namespace NS_ZARN
