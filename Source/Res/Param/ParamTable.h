// Parameter tables: binary files of fixed-size rows, each keyed by a 32-bit id. ParamMan
// keeps one ParamResCap per table name; the capsule copies the file into a block, puts a
// sorted id index right behind the image, finds the table's definition and routes the
// table by the type name in its header (see ParamRouting.h and GameBankMan.h).
//
// Table file (little-endian): 0x00 8 bytes kept as they are, 0x08 u16 data version,
// 0x0A u16 row count n, 0x0C type name (ends before 0x30), 0x30 n row entries of {u32 id,
// u32 data offset, u32 name offset} (offsets from the start of the file), then the rows
// and their names (code page 932), reached only through the offsets.
//
// Table block: 16 bytes of prefix (u32 file size first), the image, filler up to A bytes
// (the file size rounded up to 16), then n index entries {id, row index} ascending by
// unsigned id, equal ids in file order. A table's data pointer is its image; the lookups
// below reach the index from that pointer alone.
#pragma once

#include "ClassLibrary/Core/Text/TLString.h"
#include "Source/Res/ResCap.h"

namespace NS_ZARN {

class ParamdefResCap;

// Routing kinds.
enum ParamKind : tl_int32 {
  kParamLightBank = 0,
  kParamFogBank = 1,
  kParamLightScatteringBank = 2,
  kParamPointLightBank = 3,
  kParamLensFlareBank = 4,
  kParamDofBank = 5,
  kParamToneMapBank = 6,
  kParamToneCorrectBank = 7,
  kParamShadowBank = 8,
  kParamLensFlareExBank = 9,
  kParamEnvLightTexBank = 10,
  kParamLodBank = 11,
  kParamEnemyStandardInfoBank = 12,
  kParamAiStandardInfoBank = 13,
  kParamThrowInfoBank = 14,
  kParamMissile = 15,
  kParamSolo = 16,      // held by the solo parameter manager
  kParamUnrouted = 17,  // reachable only through ParamMan
};

// The kind of a type name (compared byte for byte): 0-15, or 17 for any other name.
tl_int32 ParamKindOfTypeName(const char* typeName);
// The draw-parameter bank slot a table of kind 1-11 leaves at its destruction; a light
// bank (kind 0) leaves slot 6 when its name begins with 's', else slot 5. -1 otherwise.
tl_int32 ParamDetachSlot(tl_int32 kind, const tl_wchar* tableName);

class ParamResCap : public ResCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ParamResCap() {}
  // Undoes the routing (detach from the draw bank, clear the bank manager's or the
  // missile slot, leave the solo manager), then frees the table block.
  ~ParamResCap() override;

  // Copies the file, builds the index, binds the definition and routes the table. Null
  // bytes or size 0 leave the table unrouted with no data. A table whose counts,
  // offsets or texts lie outside its bytes (rows are checked against the definition's
  // row size when there is one) is refused the same way, with a trace.
  void LoadImage(const void* bytes, tl_uint32 size);

  tl_int32 GetKind() const { return kind_; }
  tl_uint32 GetFileSize() const { return fileSize_; }
  // The image, or null while nothing is loaded.
  const tl_uint8* GetData() const { return data_; }
  // The same image for the few owners that patch rows in place (the solo manager's
  // fixes and editors); null while nothing is loaded.
  tl_uint8* GetWritableData() { return data_; }
  ParamdefResCap* GetDefinition() const { return definition_; }
  tl_int32 GetRowCount() const;
  const char* GetTypeName() const;

  // Reads the file at path over the image when it has the image's size and holds a
  // table of the same row count whose offsets and texts lie inside it; the file is read
  // into a separate block first, so a failed or short read changes nothing. The index is
  // built again for the new ids.
  bool ReloadFromFile(const tl_wchar* path);
  // Writes the image to "cap_param:/<name>_<suffix>.param" ("cap_param:/<name>.param"
  // without a suffix). A failed write leaves no file behind. Names holding a separator
  // or a colon are refused.
  bool SaveCapture(const tl_wchar* suffix) const;
  bool ReloadCapture(const tl_wchar* suffix);

  // Forgets the stored path; keeps a copy of the new one only while the capsule has a
  // debug item (the reload action reads it). The file capsules call it after LoadParam.
  void SetSourcePath(const tl_wchar* path);
  // The stored path, or null.
  const tl_wchar* GetSourcePath() const { return sourcePath_.empty() ? nullptr : sourcePath_.c_str(); }

 private:
  friend void ParamDropDefinition(const ParamdefResCap* definition);
  void Route();

  tl_int32 kind_ = kParamUnrouted;
  tl_uint32 fileSize_ = 0;
  tl_uint8* data_ = nullptr;
  ParamdefResCap* definition_ = nullptr;
  TLString sourcePath_;
};

// Reloads the table named by the path's base name from the file at the path, when the
// parameter manager exists and holds that table (see ReloadFromFile); false otherwise.
bool ParamReloadByPath(const tl_wchar* path);

// A definition is going away: the tables that found it forget it.
void ParamDropDefinition(const ParamdefResCap* definition);

// Lookups on a table's data pointer. A null pointer has no rows.
// The row index (position in the row table) of a row with that id, or -1. With equal
// ids, whichever the binary search meets first.
tl_int32 ParamFindRowIndexById(const tl_uint8* data, tl_uint32 id);
// The bytes of the row with that id, or null.
const tl_uint8* ParamGetRowById(const tl_uint8* data, tl_uint32 id);
tl_int32 ParamGetRowCount(const tl_uint8* data);
// The table's data version (header 0x08); 0 for a null pointer.
tl_int32 ParamGetDataVersion(const tl_uint8* data);
// The bytes from a row (a pointer into the image) to the end of the image.
tl_uint32 ParamGetRowSpan(const tl_uint8* data, const tl_uint8* row);
// By position in the row table: the id (-1 for an index out of range), the bytes and
// the name (null out of range).
tl_int32 ParamGetRowIdAt(const tl_uint8* data, tl_int32 index);
const tl_uint8* ParamGetRowAt(const tl_uint8* data, tl_int32 index);
const char* ParamGetRowNameAt(const tl_uint8* data, tl_int32 index);

class ParamMan {
 public:
  ParamMan(const ParamMan&) = delete;
  ParamMan& operator=(const ParamMan&) = delete;
  // Frees the bucket array; capsules still in the table are left alone.
  virtual ~ParamMan();

  static ParamMan* GetInstance() { return instance_; }

  // Get-or-create by name (the file's base name); the bytes are read only for a new
  // capsule.
  ParamResCap* LoadParam(const tl_wchar* name, const void* bytes, tl_uint32 size);
  ParamResCap* FindParam(const tl_wchar* name) const;
  void ReleaseParam(ParamResCap* capsule);
  const ResNameHashTable& GetTable() const { return table_; }

 private:
  friend bool CreateParamManagers();
  friend void DestroyParamManagers();
  ParamMan() {}

  ResNameHashTable table_;
  static ParamMan* instance_;
};

// Creates ParamtdfMan, ParamdefMan, ParamMan and SoloParamMan, in this order, and makes
// the solo manager the table's solo link; false (and none of them) when one cannot be
// made. DestroyParamManagers deletes SoloParamMan (dropping the link when it is the
// one in force), ParamMan, ParamdefMan and ParamtdfMan, in this order.
bool CreateParamManagers();
void DestroyParamManagers();

}  // namespace NS_ZARN
