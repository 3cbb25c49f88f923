// Paramtdf lists: a text of named values of one type, the names an enumerated field may
// take. Tokens are runs of characters between the separators newline, carriage return,
// comma and double quote; empty runs are skipped and a token keeps at most 127
// characters (the rest of a longer run is dropped). Token 1 is the list name, token 2
// the value type (a display type of Paramdef.h), then pairs of name and value; a
// trailing name without a value is not an entry. Values are decimal or 0x hexadecimal
// integers with an optional sign for the integer types, decimal numbers for "f32" and
// "angle32".
#pragma once

#include "Source/Res/ResCap.h"

namespace NS_ZARN {

union ParamtdfValue {
  tl_int32 i;    // s8, s16, s32 (and dummy8)
  tl_uint32 u;   // u8, u16, u32, b32
  tl_float32 f;  // f32, angle32
};

struct ParamtdfEntry {
  const tl_wchar* name;  // in the list's text block
  ParamtdfValue value;
};

class ParamtdfResCap : public ResCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ParamtdfResCap() {}
  // Frees the entries and the text block and leaves the manager's list.
  ~ParamtdfResCap() override;

  // Reads the list and registers it. A list whose value does not read as a number of
  // its type, or that holds no list name, is refused with a trace: no entries, not
  // registered.
  void LoadText(const void* bytes, tl_uint32 size);

  bool IsLoaded() const { return text_ != nullptr; }
  // Null while nothing is loaded.
  const tl_wchar* GetListName() const { return text_; }
  const tl_wchar* GetTypeName() const { return typeName_; }
  tl_int32 GetValueKind() const { return kind_; }
  tl_int32 GetEntryCount() const { return entryCount_; }
  const ParamtdfEntry* GetEntry(tl_int32 index) const;

 private:
  void Free();

  tl_int32 kind_ = 4;
  tl_int32 entryCount_ = 0;
  ParamtdfEntry* entries_ = nullptr;
  tl_wchar* text_ = nullptr;  // list name, type name, entry names
  const tl_wchar* typeName_ = nullptr;
};

class ParamtdfMan {
 public:
  ParamtdfMan(const ParamtdfMan&) = delete;
  ParamtdfMan& operator=(const ParamtdfMan&) = delete;
  virtual ~ParamtdfMan();

  static ParamtdfMan* GetInstance() { return instance_; }

  ParamtdfResCap* LoadParamtdf(const tl_wchar* name, const void* bytes, tl_uint32 size);
  ParamtdfResCap* FindParamtdf(const tl_wchar* name) const;
  void ReleaseParamtdf(ParamtdfResCap* capsule);
  // The list of loaded lists, keyed by the hash of the list name, in registration order.
  void RegisterList(ParamtdfResCap* capsule);
  void UnregisterList(ParamtdfResCap* capsule);
  tl_int32 GetListCount() const { return static_cast<tl_int32>(lists_.size()); }
  const ResNameHashTable& GetTable() const { return table_; }

 private:
  friend bool CreateParamManagers();
  friend void DestroyParamManagers();
  ParamtdfMan();

  struct ListEntry {
    tl_uint32 hash;
    ParamtdfResCap* capsule;
  };

  ResNameHashTable table_;
  TLUT::TLVector<ListEntry> lists_;
  static ParamtdfMan* instance_;
};

}  // namespace NS_ZARN
