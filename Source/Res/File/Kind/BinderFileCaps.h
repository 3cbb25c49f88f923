// The binder file capsules: a binder (BND3) loads as one file; when its bytes are there
// the capsule walks its entries and hands each entry's bytes, in place, to the manager
// of the entry's kind under the entry's base name, keeping one reference to every
// resource it obtained until it is deleted. A file that is not a binder gives no entries
// and completes normally; an entry whose bytes leave the binder is skipped with a trace.
#pragma once

#include "Source/Res/File/FileCap.h"

namespace NS_ZARN {

class EsdResCap;
class NvmResCap;
class MtdResCap;
class ParamdefResCap;
class ParamResCap;
class VpoResCap;
class FpoResCap;
class LuaResCap;

// One receiver for every entry; resource i stays null when its load gave none.
#define GW_SINGLE_RECEIVER_BINDER_CAP(Kind, Res, Extra)                                \
  class Kind : public FileCap {                                                        \
    TL_DECLARE_RUNTIME_CLASS();                                                        \
                                                                                       \
   public:                                                                             \
    explicit Kind(FileCapWaitLink* link = nullptr) { SetPendingLink(link); }           \
    ~Kind() override;                                                                  \
    void OnLoaded() override;                                                          \
    Extra                                                                              \
    tl_int32 GetCount() const { return count_; }                                       \
    Res* GetResource(tl_int32 i) const { return i >= 0 && i < count_ ? resources_[i] : nullptr; } \
                                                                                       \
   private:                                                                            \
    tl_int32 count_ = 0;                                                               \
    Res** resources_ = nullptr;                                                        \
  };

GW_SINGLE_RECEIVER_BINDER_CAP(TalkesdbndFileCap, EsdResCap, )
GW_SINGLE_RECEIVER_BINDER_CAP(ChresdbndFileCap, EsdResCap, )
GW_SINGLE_RECEIVER_BINDER_CAP(MenuesdbndFileCap, EsdResCap, )
GW_SINGLE_RECEIVER_BINDER_CAP(NvmbndFileCap, NvmResCap, void ComposePath(TLString& path) override;)
GW_SINGLE_RECEIVER_BINDER_CAP(MtdbndFileCap, MtdResCap, )
GW_SINGLE_RECEIVER_BINDER_CAP(ParamdefbndFileCap, ParamdefResCap, )
// Each table also remembers the entry's whole name as its source path.
GW_SINGLE_RECEIVER_BINDER_CAP(ParambndFileCap, ParamResCap, )

#undef GW_SINGLE_RECEIVER_BINDER_CAP

// Message banks: entry id = bank number. A number outside 0-511, or one already taken,
// is refused (-1) and nothing is released for it later.
class MsgbndFileCap : public FileCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit MsgbndFileCap(FileCapWaitLink* link = nullptr) { SetPendingLink(link); }
  ~MsgbndFileCap() override;
  void OnLoaded() override;
  tl_int32 GetCount() const { return count_; }
  tl_int32 GetBankNumber(tl_int32 i) const { return i >= 0 && i < count_ ? numbers_[i] : -1; }

 private:
  tl_int32 count_ = 0;
  tl_int32* numbers_ = nullptr;
};

// Shader programs by extension: ".vpo" vertex programs (kind 1), ".fpo" fragment
// programs (kind 2), anything else kind 0.
class ShaderbndFileCap : public FileCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  enum : tl_int32 { kNone = 0, kVertex = 1, kFragment = 2 };
  struct Entry {
    tl_int32 kind;
    void* resource;
  };
  explicit ShaderbndFileCap(FileCapWaitLink* link = nullptr) { SetPendingLink(link); }
  ~ShaderbndFileCap() override;
  void OnLoaded() override;
  tl_int32 GetCount() const { return count_; }
  tl_int32 GetKind(tl_int32 i) const { return i >= 0 && i < count_ ? entries_[i].kind : kNone; }
  VpoResCap* GetVertexProgram(tl_int32 i) const;
  FpoResCap* GetFragmentProgram(tl_int32 i) const;

 private:
  tl_int32 count_ = 0;
  Entry* entries_ = nullptr;
};

// Scripts by id: ids below 1000 count low, 1000-999999 high, both load as scripts; id
// 1000000 is kept as the info copy, id 1000001 as the table copy whose records' offsets
// become pointers into the copy.
class LuabndFileCap : public FileCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  enum : tl_uint32 { kInfoId = 1000000, kTableId = 1000001, kTableHeader = 16, kTableRecord = 16 };
  explicit LuabndFileCap(FileCapWaitLink* link = nullptr) { SetPendingLink(link); }
  ~LuabndFileCap() override;
  void OnLoaded() override;
  tl_int32 GetCount() const { return count_; }
  tl_int32 GetLowIdCount() const { return lowIds_; }
  tl_int32 GetHighIdCount() const { return highIds_; }
  LuaResCap* GetScript(tl_int32 i) const { return i >= 0 && i < count_ ? scripts_[i] : nullptr; }
  const void* GetInfoCopy() const { return info_; }
  const void* GetTableCopy() const { return table_; }
  tl_uint32 GetTableRecordCount() const { return tableRecords_; }
  // Record i's word at offset 4 or 8 (which must be 4 or 8) as a pointer into the copy,
  // or null.
  const void* GetTablePointer(tl_uint32 record, tl_uint32 offset) const;

 private:
  void KeepTable(const tl_uint8* data, tl_uint32 size);

  tl_int32 count_ = 0;
  tl_int32 lowIds_ = 0;
  tl_int32 highIds_ = 0;
  LuaResCap** scripts_ = nullptr;
  void* info_ = nullptr;
  void* table_ = nullptr;
  tl_uint32 tableSize_ = 0;
  tl_uint32 tableRecords_ = 0;
};

}  // namespace NS_ZARN
