// Message banks and the message manager. A bank is one message file: id groups in
// ascending id order, a table of text offsets (one per id of every group) and the
// zero-terminated UTF-16 texts, all kept as loaded. MsgMan holds 512 numbered bank
// slots and answers texts by bank number and id, or by text kind, where a patch bank
// (when the kind has one) is asked before the base bank and a visible fallback text
// stands in when neither has the id.
//
// Bank file (little-endian, offsets from its start): 0x0C u32 group count, 0x14 u32
// offset of the text-offset table, 0x1C the groups of {u32 first entry index, u32 first
// id, u32 last id}. An entry of 0 in the offset table means the id has no text.
//
// Texts are read through MsgText views: the offsets in a bank need not be even, so the
// units are loaded one by one whatever their alignment.
//
// Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

// A zero-terminated UTF-16 text somewhere in memory, or none.
class MsgText {
 public:
  MsgText() {}
  explicit MsgText(const void* units) : bytes_(static_cast<const tl_uint8*>(units)) {}
  bool IsNull() const { return bytes_ == nullptr; }
  explicit operator bool() const { return bytes_ != nullptr; }
  // The unit at index i (no check against the length); 0 for no text.
  tl_wchar At(tl_size i) const;
  // Units before the terminator; 0 for no text.
  tl_size Length() const;
  // Copies at most capacity - 1 units and a terminator (nothing for capacity 0);
  // answers the units copied.
  tl_size CopyTo(tl_wchar* out, tl_size capacity) const;
  // True when both are texts with the same units.
  bool Equals(const tl_wchar* text) const;
  const void* GetBytes() const { return bytes_; }

 private:
  const tl_uint8* bytes_ = nullptr;
};

class MsgBank {
 public:
  // The text of an id (compared as an unsigned 32-bit number), or no text.
  MsgText FindText(tl_uint32 id) const;
  const tl_uint8* GetData() const { return data_; }
  tl_uint32 GetSize() const { return size_; }

  // Null when the bytes hold a bank whose groups, offset table and texts all lie inside
  // them; else what is wrong. Every lookup of a bank that passes stays inside it.
  static const char* Check(const void* bytes, tl_uint32 size);

 private:
  friend class MsgMan;
  MsgBank() {}
  const tl_uint8* data_ = nullptr;  // 16-byte aligned copy, right behind this record
  tl_uint32 size_ = 0;
};

// The text kinds, in this order; each has a patch bank (or none), a base bank and a
// fallback text.
enum MsgKind : tl_int32 {
  kMsgTalk,
  kMsgBlood,
  kMsgMovieSubtitle,
  kMsgGoodsName,
  kMsgWeaponName,
  kMsgProtectorName,
  kMsgAccessoryName,
  kMsgMagicName,
  kMsgNpcName,
  kMsgPlaceName,
  kMsgGoodsInfo,
  kMsgWeaponInfo,
  kMsgProtectorInfo,
  kMsgAccessoryInfo,
  kMsgGoodsCaption,
  kMsgWeaponCaption,
  kMsgProtectorCaption,
  kMsgAccessoryCaption,
  kMsgMagicCaption,
  kMsgActionEventInfo,
  kMsgInGameMenu,
  kMsgMenuCommon,
  kMsgMenuOther,
  kMsgDialog,
  kMsgKeyGuide,
  kMsgLineHelp,
  kMsgContentsHelp,
  kMsgTagText,
  kMsgSysMsg,
  kMsgPlatMsg,
  kMsgTest,
  kMsgKindCount
};

struct MsgKindBanks {
  tl_int32 patchBank;  // -1: none
  tl_int32 baseBank;
  const tl_wchar* fallback;
};
// The banks and fallback of a kind; null for a number outside the kinds.
const MsgKindBanks* MsgGetKindBanks(tl_int32 kind);

// Told before a bank's copy is freed: whoever keeps views into its texts lets go of them.
class MsgBankReleaseListener {
 public:
  virtual ~MsgBankReleaseListener() {}
  virtual void OnBankReleased(const tl_uint8* data, tl_uint32 size) = 0;
};

class MsgMan {
 public:
  enum : tl_int32 { kBankCount = 512 };

  // The one listener told of every bank released (null: none). The tag manager listens
  // while it exists: its slots without a buffer keep texts of banks by pointer.
  static void SetBankReleaseListener(MsgBankReleaseListener* listener) { releaseListener_ = listener; }

  MsgMan(const MsgMan&) = delete;
  MsgMan& operator=(const MsgMan&) = delete;

  static MsgMan* GetInstance() { return instance_; }
  // Makes the manager once, every slot empty; false when it cannot be made.
  static bool Create();
  // Frees every bank and deletes the manager.
  static void Shutdown();

  // Copies the bank into a block of its own (16-byte aligned) and fills the slot. False
  // (nothing copied, the slot as it was) for a number outside 0..511, an occupied slot
  // or bytes that do not hold a sound bank (that one with a trace naming the bank).
  bool SetBank(tl_int32 number, const void* data, tl_uint32 size, const tl_wchar* name);
  // Frees the copy and empties the slot, after telling the release listener; numbers
  // outside 0..511 and empty slots are ignored.
  void ReleaseBank(tl_int32 number);
  // The bank, or null (also for numbers outside 0..511).
  const MsgBank* GetBank(tl_int32 number) const;

  // The text of an id in one bank, or no text; bank 92 asks bank 103 first and bank 76
  // asks bank 124 first.
  MsgText GetText(tl_int32 number, tl_int32 id) const;
  // The text of a kind: the patch bank, then the base bank, then the fallback. Never
  // null; a number outside the kinds answers the test kind's fallback.
  MsgText GetKindText(tl_int32 kind, tl_int32 id) const;

  MsgText GetTalkMsg(tl_int32 id) const { return GetKindText(kMsgTalk, id); }
  MsgText GetBloodMsg(tl_int32 id) const { return GetKindText(kMsgBlood, id); }
  MsgText GetMovieSubtitle(tl_int32 id) const { return GetKindText(kMsgMovieSubtitle, id); }
  MsgText GetGoodsName(tl_int32 id) const { return GetKindText(kMsgGoodsName, id); }
  MsgText GetWeaponName(tl_int32 id) const { return GetKindText(kMsgWeaponName, id); }
  MsgText GetProtectorName(tl_int32 id) const { return GetKindText(kMsgProtectorName, id); }
  MsgText GetAccessoryName(tl_int32 id) const { return GetKindText(kMsgAccessoryName, id); }
  MsgText GetMagicName(tl_int32 id) const { return GetKindText(kMsgMagicName, id); }
  MsgText GetNpcName(tl_int32 id) const { return GetKindText(kMsgNpcName, id); }
  MsgText GetPlaceName(tl_int32 id) const { return GetKindText(kMsgPlaceName, id); }
  MsgText GetGoodsInfo(tl_int32 id) const { return GetKindText(kMsgGoodsInfo, id); }
  MsgText GetWeaponInfo(tl_int32 id) const { return GetKindText(kMsgWeaponInfo, id); }
  MsgText GetProtectorInfo(tl_int32 id) const { return GetKindText(kMsgProtectorInfo, id); }
  MsgText GetAccessoryInfo(tl_int32 id) const { return GetKindText(kMsgAccessoryInfo, id); }
  MsgText GetGoodsCaption(tl_int32 id) const { return GetKindText(kMsgGoodsCaption, id); }
  MsgText GetWeaponCaption(tl_int32 id) const { return GetKindText(kMsgWeaponCaption, id); }
  MsgText GetProtectorCaption(tl_int32 id) const { return GetKindText(kMsgProtectorCaption, id); }
  MsgText GetAccessoryCaption(tl_int32 id) const { return GetKindText(kMsgAccessoryCaption, id); }
  MsgText GetMagicCaption(tl_int32 id) const { return GetKindText(kMsgMagicCaption, id); }
  MsgText GetActionEventInfo(tl_int32 id) const { return GetKindText(kMsgActionEventInfo, id); }
  MsgText GetInGameMenu(tl_int32 id) const { return GetKindText(kMsgInGameMenu, id); }
  MsgText GetMenuCommon(tl_int32 id) const { return GetKindText(kMsgMenuCommon, id); }
  MsgText GetMenuOther(tl_int32 id) const { return GetKindText(kMsgMenuOther, id); }
  MsgText GetDialog(tl_int32 id) const { return GetKindText(kMsgDialog, id); }
  MsgText GetKeyGuide(tl_int32 id) const { return GetKindText(kMsgKeyGuide, id); }
  MsgText GetLineHelp(tl_int32 id) const { return GetKindText(kMsgLineHelp, id); }
  MsgText GetContentsHelp(tl_int32 id) const { return GetKindText(kMsgContentsHelp, id); }
  MsgText GetTagText(tl_int32 id) const { return GetKindText(kMsgTagText, id); }
  MsgText GetSysMsg(tl_int32 id) const { return GetKindText(kMsgSysMsg, id); }
  MsgText GetPlatMsg(tl_int32 id) const { return GetKindText(kMsgPlatMsg, id); }
  MsgText GetTestText(tl_int32 id) const { return GetKindText(kMsgTest, id); }

  // Item ids: the top four bits are the category (0 weapon, 1 protector, 2 accessory,
  // 4 goods), the low 28 the number (all ones: -1). Category 3 and ids of 0x50000000 or
  // more (-1 among them) answer "?ItemName?", "?ItemInfo?" or "?ItemCaption?".
  MsgText GetItemName(tl_int32 id) const;
  MsgText GetItemInfo(tl_int32 id) const;
  MsgText GetItemCaption(tl_int32 id) const;

 private:
  MsgMan() {}
  ~MsgMan();
  MsgText GetItemText(tl_int32 id, const MsgKind (&kinds)[5], const tl_wchar* fallback) const;

  MsgBank* banks_[kBankCount] = {};
  static MsgMan* instance_;
  static MsgBankReleaseListener* releaseListener_;
};

}  // namespace NS_ZARN
