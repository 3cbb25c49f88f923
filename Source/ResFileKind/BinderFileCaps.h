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
class TpfResCap;
class FlverResCap;
class HkxResCap;
class HkxPwvResCap;
class QfxResCap;
class AnibndResCap;
class HkxFileCap;
class ChrtpfbhdFileCap;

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
  tl_uint32 GetInfoSize() const { return info_ ? infoSize_ : 0; }
  const void* GetTableCopy() const { return table_; }
  tl_uint32 GetTableSize() const { return table_ ? tableSize_ : 0; }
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
  tl_uint32 infoSize_ = 0;
  void* table_ = nullptr;
  tl_uint32 tableSize_ = 0;
  tl_uint32 tableRecords_ = 0;
};

// A character binder: its parts by entry id (100 texture pack, 200 model, 300 physics,
// 400 state machine, 500 cloth, 600 mesh settings, 700 second physics, 800 texture
// archive, 900 second cloth). The state machine is the one registered under the binder's
// own base name, else "enemycommon". A texture archive is parsed from the entry at once
// and the binder completes only after the hold-list poll of the same update.
class ChrbndFileCap : public FileCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  enum : tl_uint32 {
    kTexturePackId = 100, kModelId = 200, kPhysicsId = 300, kStateMachineId = 400, kClothId = 500,
    kMeshSettingsId = 600, kSecondPhysicsId = 700, kTextureArchiveId = 800, kSecondClothId = 900,
  };
  // The mesh-settings record: mesh count (u16) at 6, then from 16 one 4-byte record per mesh.
  enum : tl_uint32 { kMeshCountOffset = 6, kMeshRecordsOffset = 16, kMeshRecordSize = 4 };

  explicit ChrbndFileCap(FileCapWaitLink* link = nullptr) { SetPendingLink(link); }
  ~ChrbndFileCap() override;
  void OnLoaded() override;

  // Complete, and so is its texture archive with every texture pack it requested.
  static bool IsLoaded(const ChrbndFileCap* capsule);
  // The mesh count of a mesh-settings record whose meshes all lie inside it; -1 for a
  // record too short for its header or its meshes.
  static tl_int32 MeshSettingsCount(const void* record, tl_uint32 size);

  TpfResCap* GetTexturePack() const { return texturePack_; }
  FlverResCap* GetModel() const { return model_; }
  HkxResCap* GetPhysics() const { return physics_; }
  EsdResCap* GetStateMachine() const { return stateMachine_; }
  HkxPwvResCap* GetCloth() const { return cloth_; }
  HkxResCap* GetSecondPhysics() const { return secondPhysics_; }
  ChrtpfbhdFileCap* GetTextureArchive() const { return textureArchive_; }
  HkxPwvResCap* GetSecondCloth() const { return secondCloth_; }
  // The mesh count of the entry-600 record seen in the last parse (-1: none or damaged).
  tl_int32 GetMeshSettingsCount() const { return meshSettingsCount_; }

 private:
  TpfResCap* texturePack_ = nullptr;
  FlverResCap* model_ = nullptr;
  HkxResCap* physics_ = nullptr;
  EsdResCap* stateMachine_ = nullptr;
  HkxPwvResCap* cloth_ = nullptr;
  HkxResCap* secondPhysics_ = nullptr;
  ChrtpfbhdFileCap* textureArchive_ = nullptr;
  HkxPwvResCap* secondCloth_ = nullptr;
  tl_int32 meshSettingsCount_ = -1;
};

// A physics binder: every entry becomes an HKX file capsule beside the binder ("<binder
// folder>/<entry base name>.hkx"), made from the entry's bytes at once, in the binder's
// queue, without the container flag.
class HkxfilebndFileCap : public FileCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit HkxfilebndFileCap(FileCapWaitLink* link = nullptr) { SetPendingLink(link); }
  ~HkxfilebndFileCap() override;
  void OnLoaded() override;
  tl_int32 GetCount() const { return count_; }
  HkxFileCap* GetInner(tl_int32 i) const { return i >= 0 && i < count_ ? inner_[i] : nullptr; }

 private:
  tl_int32 count_ = 0;
  HkxFileCap** inner_ = nullptr;
};

// An effect binder: entries by extension ("qfx", "lua", "tpf", "flver", "anibnd") into five
// lists (a null result is appended too); other entries are skipped. A list grows by 50.
class QfxbndFileCap : public FileCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  enum List : tl_int32 { kTextures = 0, kModels, kScripts, kEffects, kAnimations, kListCount };
  enum : tl_uint32 { kGrowth = 50 };
  explicit QfxbndFileCap(FileCapWaitLink* link = nullptr) { SetPendingLink(link); }
  ~QfxbndFileCap() override;
  void OnLoaded() override;
  tl_uint32 GetLength(List list) const { return lists_[list].length; }
  tl_uint32 GetCapacity(List list) const { return lists_[list].capacity; }
  void* Get(List list, tl_uint32 i) const { return i < lists_[list].length ? lists_[list].items[i] : nullptr; }
  TpfResCap* GetTexturePack(tl_uint32 i) const { return static_cast<TpfResCap*>(Get(kTextures, i)); }
  FlverResCap* GetModel(tl_uint32 i) const { return static_cast<FlverResCap*>(Get(kModels, i)); }
  LuaResCap* GetScript(tl_uint32 i) const { return static_cast<LuaResCap*>(Get(kScripts, i)); }
  QfxResCap* GetEffect(tl_uint32 i) const { return static_cast<QfxResCap*>(Get(kEffects, i)); }
  AnibndResCap* GetAnimations(tl_uint32 i) const { return static_cast<AnibndResCap*>(Get(kAnimations, i)); }

 private:
  struct PointerList {
    void** items = nullptr;
    tl_uint32 length = 0;
    tl_uint32 capacity = 0;
  };
  void Append(List list, void* item);

  PointerList lists_[kListCount];
};

}  // namespace NS_ZARN
