// The settings file "Gloamward.ini" in the settings folder: the display settings and
// the key configuration, 51 integer keys in 10 sections. Made once when the window is
// created: every key is read (a missing file, section or key gives its default) and
// the whole file is written back at once, one section after the other, each section
// replaced whole ("key = value" lines).
#pragma once

#include <string>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Text/TLString.h"
#include "Source/GameData/OptionData.h"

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

  // Builds the file name, reads the file and writes it. A file that exists but cannot be
  // opened is told on the standard error (its name and why), read as the defaults and
  // never written. A file that is no settings text (see Win32Profile.h) is renamed aside
  // ("<name>.unreadable-<UTC time>", never over another file) and told on the standard
  // error with both names; the defaults then make a new file (when it cannot be renamed,
  // it is left as it is and never written).
  ZarnIniFileImp();
  virtual ~ZarnIniFileImp() {}

  // Every key, in key order, into the current entries.
  void Read();
  // Every section, in order, from the current entries. A file that cannot be written
  // leaves the values in memory; nothing is written over a file that could not be read.
  void Write();
  bool IsReadable() const { return readable_; }
  // The host path the unreadable file was kept under at start-up; empty when none was.
  const std::string& GetKeptAside() const { return keptAside_; }

  const TLString& GetFileName() const { return fileName_; }
  // The default or the current value of setting 0 to 50; 0 for any other index.
  tl_int32 GetValue(tl_int32 index, bool wantDefault = false) const;
  // Changes the current value in memory only; other indices are ignored.
  void SetValue(tl_int32 index, tl_int32 value);
  tl_int32 GetDefault(tl_int32 index) const { return GetValue(index, true); }
  // Whether the instance's setting 12 ("ForceDisableAA") is not 0 (false without one).
  static bool IsForceDisableAA();
  // One integer of the settings file; the default when the file, section or key is missing.
  tl_int32 ReadInt(const tl_wchar* section, const tl_wchar* key, tl_int32 defaultValue) const;

  static const tl_wchar* GetSectionName(tl_int32 section);
  static ZarnIniFileImp* GetInstance();
  static ZarnIniFileImp* CreateInstance();
  // For tests: deletes the instance and forgets the key table.
  static void DestroyForTesting();

 private:
  TLString fileName_;
  ZarnIniEntry defaults_[kKeyCount];
  ZarnIniEntry current_[kKeyCount];
  bool readable_ = true;
  std::string keptAside_;
};

// The settings file as the store the PC option block mirrors: the instance's keys,
// re-read and written whole. Without an instance the values are 0 and nothing is saved.
class ZarnIniPcOptionSettings : public PcOptionSettings {
 public:
  void Reload() override;
  tl_int32 GetValue(tl_int32 key, bool wantDefault) const override;
  void SetValue(tl_int32 key, tl_int32 value) override;
  // False when there is no instance or its file could not be read (it is then never
  // written).
  bool Save() override;
};

}  // namespace NS_ZARN
