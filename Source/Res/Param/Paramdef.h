// Parameter definitions. A paramdef file describes one row structure: its type name (the
// name that tables of that structure carry) and every field with its display name,
// value type, display format, byte size, bit width and description. The loader keeps
// the file as it came and lays the fields out into byte offsets, bit positions and a row
// size. A paramtdf text is a list of named values of one type (see Paramtdf.h).
//
// Paramdef file (little-endian): 0x04 u16 first descriptor offset, 0x08 u16 field count,
// 0x0A u16 descriptor size (64 less than the distance in a version-103 file), 0x0C type
// name, 0x2E s16 version (103 corrects the size; 104 and above carry sort ids).
// Descriptor: 0x00 display name, 0x40 display type, 0x48 display format, 0x54 three f32
// editor values, 0x60 u32 edit flags, 0x64 s32 byte size, 0x68 u32 description offset
// (0: none), 0x8C internal name (":n" makes a bit field of n bits), 0xAC s32 sort id.
#pragma once

#include "Source/Res/ResCap.h"

namespace NS_ZARN {

// Value kinds by display type.
enum ParamValueKind : tl_int32 {
  kParamS8 = 0,
  kParamU8 = 1,
  kParamS16 = 2,
  kParamU16 = 3,
  kParamS32 = 4,
  kParamU32 = 5,
  kParamF32 = 6,
  kParamB32 = 7,
  kParamAngle32 = 8,
  kParamDummy8 = 9,  // filler: placed, but no item
};

// "s8" 0 ... "dummy8" 9, compared exactly; anything else (or null) is kind 4.
tl_int32 ParamValueKindOf(const char* displayType);

// One laid-out field.
struct ParamdefItem {
  tl_uint32 descriptor;  // offset of the field's descriptor in the image
  tl_int32 kind;
  tl_uint16 offset;      // byte offset in the row
  tl_uint8 bitPosition;  // first bit in the unit
  tl_uint8 bitCount;     // 0 for a plain field
};

// A view of one field descriptor of a loaded definition.
class ParamdefField {
 public:
  ParamdefField(const tl_uint8* image, tl_uint32 descriptor) : d_(image + descriptor), image_(image) {}
  const char* GetDisplayName() const { return Text(0x00); }
  const char* GetDisplayType() const { return Text(0x40); }
  const char* GetDisplayFormat() const { return Text(0x48); }
  tl_float32 GetEditorValue(int which) const;  // 0..2
  tl_uint32 GetEditFlags() const { return U32(0x60); }
  tl_int32 GetByteSize() const { return static_cast<tl_int32>(U32(0x64)); }
  // Null when the field has none.
  const char* GetDescription() const;
  const char* GetInternalName() const { return Text(0x8C); }
  tl_int32 GetSortId() const { return static_cast<tl_int32>(U32(0xAC)); }

 private:
  const char* Text(tl_uint32 at) const { return reinterpret_cast<const char*>(d_ + at); }
  tl_uint32 U32(tl_uint32 at) const;
  const tl_uint8* d_;
  const tl_uint8* image_;
};

class ParamdefResCap : public ResCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ParamdefResCap() {}
  // Frees the items and the image, leaves the type list and drops the definition from
  // the tables that found it.
  ~ParamdefResCap() override;

  // Copies the file and lays its fields out, then registers the type. A definition whose
  // counts, offsets, descriptors or texts lie outside its bytes (or whose layout does
  // not fit its item records) is refused with a trace: it keeps no image and is not
  // registered.
  void LoadImage(const void* bytes, tl_uint32 size);

  bool IsLoaded() const { return image_ != nullptr; }
  tl_uint32 GetFileSize() const { return fileSize_; }
  const tl_uint8* GetImage() const { return image_; }
  tl_int32 GetRowSize() const { return rowSize_; }
  tl_int32 GetItemCount() const { return itemCount_; }
  const ParamdefItem* GetItem(tl_int32 index) const;
  ParamdefField GetItemField(const ParamdefItem& item) const { return ParamdefField(image_, item.descriptor); }
  // The type name as stored (narrow) and as wide text; null while nothing is loaded.
  const char* GetTypeName() const;
  const tl_wchar* GetWideTypeName() const { return wideTypeName_; }
  tl_int16 GetVersion() const;
  // Fields in file order, filler included; the index must be below GetFieldCount().
  tl_int32 GetFieldCount() const;
  ParamdefField GetField(tl_int32 index) const;
  tl_uint32 GetDescriptorDistance() const { return distance_; }

 private:
  void Free();

  tl_uint32 fileSize_ = 0;
  tl_uint8* image_ = nullptr;
  tl_int32 rowSize_ = 0;
  tl_int32 itemCount_ = 0;
  ParamdefItem* items_ = nullptr;
  tl_wchar* wideTypeName_ = nullptr;
  tl_uint32 distance_ = 0;
};

class ParamdefMan {
 public:
  ParamdefMan(const ParamdefMan&) = delete;
  ParamdefMan& operator=(const ParamdefMan&) = delete;
  virtual ~ParamdefMan();

  static ParamdefMan* GetInstance() { return instance_; }

  // Get-or-create by name; the bytes are read only for a new capsule.
  ParamdefResCap* LoadParamdef(const tl_wchar* name, const void* bytes, tl_uint32 size);
  ParamdefResCap* FindParamdef(const tl_wchar* name) const;
  void ReleaseParamdef(ParamdefResCap* capsule);
  // The first registered definition whose type name equals name, ignoring the case of
  // A-Z; null when none.
  ParamdefResCap* FindByTypeName(const tl_wchar* name) const;
  void RegisterType(ParamdefResCap* capsule);
  void UnregisterType(ParamdefResCap* capsule);
  tl_int32 GetTypeCount() const { return static_cast<tl_int32>(types_.size()); }
  const ResNameHashTable& GetTable() const { return table_; }

 private:
  friend bool CreateParamManagers();
  friend void DestroyParamManagers();
  ParamdefMan();

  struct TypeEntry {
    tl_uint32 hash;
    ParamdefResCap* capsule;
  };

  ResNameHashTable table_;
  TLUT::TLVector<TypeEntry> types_;
  static ParamdefMan* instance_;
};

}  // namespace NS_ZARN
