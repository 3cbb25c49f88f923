// Rumble binders: camera-shake tracks (entries below id 10000, the rumble id being the
// entry id) and the pad-rumble curve table (entry 10000), looked up by rumble id.
//
// Curve table: u16 record count at 0, offset of the records at 4 (0: none); a record of
// 16 bytes holds the key counts of its two curves (u16 at 0 and 2) and the offsets of
// their keys (at 8 and 12; 0: none); a key is 8 bytes, its s16 time first. Offsets are
// from the table's start. The table is copied and read through its offsets; records or
// keys that leave the copy read as none.
#pragma once

#include "Source/Res/ResKindMan.h"

namespace NS_ZARN {

class SibcamDat;

struct RumbleEntry {
  tl_int32 id = 0;
  tl_float32 length = 0.0f;         // seconds
  SibcamDat* animation = nullptr;   // owned; null when none
  tl_int32 record = -1;             // the curve record of this id, -1 when none
};

class RumblebndResCap : public ResCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_uint32 kCurveTableId = 10000;

  ~RumblebndResCap() override;
  void LoadImage(const void* bytes, tl_uint32 size);

  tl_int32 GetEntryCount() const { return entryCount_; }
  const RumbleEntry* GetEntry(tl_int32 index) const;
  // The first entry of the id (in ascending id order), or null.
  const RumbleEntry* FindEntry(tl_int32 id) const;

  bool HasCurveTable() const { return table_ != nullptr; }
  tl_int32 GetRecordCount() const { return recordCount_; }
  // Keys of curve 0 or 1 of a record: their count (0 when the curve or record is none)
  // and the time of key k (0 outside).
  tl_int32 GetKeyCount(tl_int32 record, tl_int32 curve) const;
  tl_int16 GetKeyTime(tl_int32 record, tl_int32 curve, tl_int32 key) const;
  // The rest of key k: its length in frames and its start and end values (all 0 outside).
  tl_int16 GetKeyLength(tl_int32 record, tl_int32 curve, tl_int32 key) const;
  tl_uint8 GetKeyStartValue(tl_int32 record, tl_int32 curve, tl_int32 key) const;
  tl_uint8 GetKeyEndValue(tl_int32 record, tl_int32 curve, tl_int32 key) const;

 private:
  void ReadCurveTable(const tl_uint8* bytes, tl_uint32 size);
  tl_uint32 KeysOffset(tl_int32 record, tl_int32 curve) const;
  // The key's 8 bytes in the table, or null outside.
  const tl_uint8* KeyBytes(tl_int32 record, tl_int32 curve, tl_int32 key) const;

  tl_int32 entryCount_ = 0;
  RumbleEntry* entries_ = nullptr;
  tl_uint8* table_ = nullptr;
  tl_uint32 tableSize_ = 0;
  tl_uint32 records_ = 0;  // offset of the records in the table, 0 when none
  tl_int32 recordCount_ = 0;
};

class RumblebndMan : public ResKindMan<RumblebndMan, RumblebndResCap> {
 public:
  static bool Create() { return CreateInstance(31); }
  static void Destroy() { DestroyInstance(); }

  RumblebndResCap* LoadRumblebnd(const tl_wchar* name, const void* bytes, tl_uint32 size);
  RumblebndResCap* FindRumblebnd(const tl_wchar* name) const { return FindCap(name); }
  void ReleaseRumblebnd(RumblebndResCap* capsule) { ReleaseCap(capsule); }

 private:
  friend class ResKindMan<RumblebndMan, RumblebndResCap>;
  RumblebndMan() {}
};

}  // namespace NS_ZARN
