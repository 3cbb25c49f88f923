// The game banks: direct access to the parameter tables that the solo parameter manager
// does not hold. A table routes itself here by its type name: "THROW_INFO_BANK" to
// ThrowBankMan, "ENEMY_STANDARD_INFO_BANK" to EnemyBankMan, "AI_STANDARD_INFO_BANK" to
// AIBankMan (a later table of the same type replaces the earlier; a throw table whose
// rows are shorter than a throw row is refused); GameBankMan is a
// one-slot holder for the missile table. A table that dies clears the pointer that
// still names it.
#pragma once

#include "ClassLibrary/Core/Util/TLFixedVector.h"
#include "Source/Res/Param/ParamRow.h"
#include "Source/Res/ResCap.h"

namespace NS_ZARN {

class ParamResCap;

// One table pointer, null until a table of the bank's type is loaded.
class ParamTableBank {
 public:
  ParamTableBank(const ParamTableBank&) = delete;
  ParamTableBank& operator=(const ParamTableBank&) = delete;
  // Leaves the table alone.
  virtual ~ParamTableBank() {}
  ParamResCap* GetTable() const { return table_; }
  void SetTable(ParamResCap* table) { table_ = table; }

 protected:
  ParamTableBank() {}

 private:
  ParamResCap* table_ = nullptr;
};

class ThrowBankMan : public ParamTableBank {
 public:
  static ThrowBankMan* GetInstance() { return instance_; }
  // Made once (false when it cannot be), deleted once.
  static bool Create();
  static void Destroy();

  enum : tl_uint32 { kRowSize = 192 };

  // The all-zero default row while no throw table is loaded; no row when the table has
  // no row of that id; else the row, with the number of its bytes inside the image.
  SoloRow FindThrowParam(tl_int32 id) const;
  // The same, answering the default row also when the manager does not exist.
  static SoloRow FindThrowParamSafe(tl_int32 id);
  // The throw table's rows by position: 0 rows, -1 and no row without a table; -1 and
  // no row for an index not below the count.
  tl_int32 GetRowCount() const;
  tl_int32 GetRowIdAt(tl_int32 index) const;
  SoloRow GetRowAt(tl_int32 index) const;
  // The default row: 192 zero bytes.
  static const tl_uint8* GetDefaultRow();
  // True when every row of the image holds the 192 bytes its readers read: a throw
  // table whose rows do not fit is not taken.
  static bool RowsFit(const tl_uint8* data);

 private:
  static ThrowBankMan* instance_;
};

class EnemyBankMan : public ParamTableBank {
 public:
  static EnemyBankMan* GetInstance() { return instance_; }
  static bool Create();
  static void Destroy();

 private:
  static EnemyBankMan* instance_;
};

class AIBankMan : public ParamTableBank {
 public:
  static AIBankMan* GetInstance() { return instance_; }
  static bool Create();
  static void Destroy();

 private:
  static AIBankMan* instance_;
};

class GameBankMan {
 public:
  GameBankMan() { slots_.push_back(nullptr); }
  GameBankMan(const GameBankMan&) = delete;
  GameBankMan& operator=(const GameBankMan&) = delete;
  virtual ~GameBankMan() {}
  static GameBankMan* GetInstance() { return instance_; }
  static bool Create();
  static void Destroy();

  // The missile slot: one element, null after construction.
  TLUT::TLFixedVector<ParamResCap*, 1>& GetSlots() { return slots_; }
  // Called when a missile table dies: element 0 becomes null when there is one.
  void ClearSlot();

 private:
  TLUT::TLFixedVector<ParamResCap*, 1> slots_;
  static GameBankMan* instance_;
};

}  // namespace NS_ZARN
