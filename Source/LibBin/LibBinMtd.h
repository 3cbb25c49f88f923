// Material definitions (MTD): chunk documents that name a material's shader, carry a
// description and list named, typed shader parameters and texture-map slots. The
// chunk classes of the format live in ns_MtlDataBin; MTD::MTDFile loads a document
// from memory and hands out accessors that point into it (valid until the file
// object is released or loads again). Texts are 8-bit byte strings, copied unchanged.
#pragma once

#include "Source/LibBin/LibBinString.h"
#include "Source/LibBin/LibBinWrappers.h"

namespace ns_MtlDataBin {

using QVLibBin::CChunk;
using QVLibBin::CChunkExt;
using QVLibBin::CItemManager;

constexpr tl_uint32 kRootKind = 0;
constexpr tl_uint32 kHeaderKind = 1;
constexpr tl_uint32 kMaterialKind = 2;
constexpr tl_uint32 kDataSetKind = 3;
constexpr tl_uint32 kParamKind = 4;
constexpr tl_uint32 kValueU8Kind = 0x1000;
constexpr tl_uint32 kValueS32Kind = 0x1001;
constexpr tl_uint32 kValueF32Kind = 0x1002;
constexpr tl_uint32 kTexmapKind = 0x2000;

using CTextItem = QVLibBin::CManagerClient<QVLibBin::CL_ITEM_TEXT_VARIABLE>;
using CMoreChunksItem = QVLibBin::CAnyChunkItemWrapper<>;

// The MTD chunk factory: a new chunk of the format for its kind, null for any other
// kind (and without memory).
CChunk* CreateMtdChunk(tl_uint32 kind);

// What every chunk class of the format shares: a fixed schema, its own kind in
// little-endian order after a reset, the format's factory (a plain CChunkExt for an
// unknown kind) and a manager attached to every schema item.
class CMTDChunk : public CChunkExt {
 public:
  void Reset() override;
  CChunk* CreateChunk(tl_uint32 kind) override;
  void SetManager(CItemManager* manager) override;

 protected:
  explicit CMTDChunk(tl_uint32 kind);
  virtual void AttachItems(CItemManager* manager) = 0;

 private:
  tl_uint32 m_ownKind;
};

class CMTDHeaderChunk : public CMTDChunk {
 public:
  CMTDHeaderChunk();
  void ClearManager() override;
  QVLibBin::CManagerClient<QVLibBin::CL_ITEM_U8_ARRAY_FIXED> bytes;
  QVLibBin::CManagerClient<QVLibBin::CL_ITEM_U32> number;

 protected:
  void AttachItems(CItemManager* manager) override;
};

class CMTDValueU8Chunk : public CMTDChunk {
 public:
  CMTDValueU8Chunk();
  QVLibBin::CManagerClient<QVLibBin::CL_ITEM_U8_ARRAY_VARIABLE> values;

 protected:
  void AttachItems(CItemManager* manager) override;
};

class CMTDValueS32Chunk : public CMTDChunk {
 public:
  CMTDValueS32Chunk();
  QVLibBin::CManagerClient<QVLibBin::CL_ITEM_S32_ARRAY_VARIABLE> values;

 protected:
  void AttachItems(CItemManager* manager) override;
};

class CMTDValueF32Chunk : public CMTDChunk {
 public:
  CMTDValueF32Chunk();
  QVLibBin::CManagerClient<QVLibBin::CL_ITEM_F32_ARRAY_VARIABLE> values;

 protected:
  void AttachItems(CItemManager* manager) override;
};

class CMTDParamChunk : public CMTDChunk {
 public:
  CMTDParamChunk();
  CTextItem name;
  CTextItem typeName;
  CMoreChunksItem valueChunks;
  CMoreChunksItem more;

 protected:
  void AttachItems(CItemManager* manager) override;
};

class CMTDTexmapChunk : public CMTDChunk {
 public:
  CMTDTexmapChunk();
  CTextItem name;
  QVLibBin::CManagerClient<QVLibBin::CL_ITEM_S32> first;
  QVLibBin::CManagerClient<QVLibBin::CL_ITEM_S32> second;

 protected:
  void AttachItems(CItemManager* manager) override;
};

class CMTDDataSetChunk : public CMTDChunk {
 public:
  CMTDDataSetChunk();
  CTextItem text;
  QVLibBin::CL_ITEM_CHUNK_ARRAY_VARIABLE_WRAPPER<CMTDParamChunk> params;
  QVLibBin::CL_ITEM_CHUNK_ARRAY_VARIABLE_WRAPPER<CMTDTexmapChunk> texmaps;
  CMoreChunksItem more;

 protected:
  void AttachItems(CItemManager* manager) override;
};

class CMTDMaterialChunk : public CMTDChunk {
 public:
  CMTDMaterialChunk();
  CTextItem shaderName;
  CTextItem description;
  QVLibBin::CL_ITEM_CHUNK_ARRAY_VARIABLE_WRAPPER<CMTDDataSetChunk> dataSets;
  CMoreChunksItem more;

 protected:
  void AttachItems(CItemManager* manager) override;
};

class CMTDRootChunk : public CMTDChunk {
 public:
  CMTDRootChunk();
  // A fresh header and material chunk, as after construction.
  void Reset() override;
  void ClearManager() override;

  CMTDHeaderChunk* GetHeader() const { return m_header; }
  CMTDMaterialChunk* GetMaterial() const { return m_material; }

  CMTDHeaderChunk* m_header = nullptr;
  CMTDMaterialChunk* m_material = nullptr;
  QVLibBin::CL_ITEM_CHUNK_WRAPPER<CMTDHeaderChunk> headerItem;
  QVLibBin::CL_ITEM_CHUNK_WRAPPER<CMTDMaterialChunk> materialItem;
  CMoreChunksItem more;

 protected:
  void AttachItems(CItemManager* manager) override;

 private:
  void MakeChildren();
};

}  // namespace ns_MtlDataBin

namespace MTD {

using QVLibBin::CFString;

// Value type codes, in the order of their names: "bool" .. "bool4" 0-3, "int" ..
// "int4" 4-7, "float" .. "float4" 8-11; -1 for any other name.
tl_int32 ValueTypeOfName(const char* name, tl_int32 length);

class MTDParamAccessorConst {
 public:
  MTDParamAccessorConst() = default;
  explicit MTDParamAccessorConst(ns_MtlDataBin::CMTDParamChunk* chunk) : m_chunk(chunk) {}
  MTDParamAccessorConst(const MTDParamAccessorConst& other) = default;
  MTDParamAccessorConst& operator=(const MTDParamAccessorConst& other) = default;
  virtual ~MTDParamAccessorConst();

  bool IsEmpty() const { return m_chunk == nullptr; }
  bool GetName(CFString* out) const;
  tl_int32 GetValueType() const;
  // Each output that is given (not null) and has an element takes it; the others stay.
  // False for an empty accessor, a parameter without a value chunk and a value chunk
  // that does not hold the reader's type.
  bool GetBool4(tl_uint8* x, tl_uint8* y, tl_uint8* z, tl_uint8* w) const;
  bool GetInt4(tl_int32* x, tl_int32* y, tl_int32* z, tl_int32* w) const;
  bool GetFloat4(float* x, float* y, float* z, float* w) const;
  // The stored values as words, by the value type: bytes zero-extended, integers,
  // float bit patterns.
  bool GetValue4(tl_uint32 words[4]) const;

 protected:
  ns_MtlDataBin::CMTDParamChunk* m_chunk = nullptr;
  mutable tl_int32 m_type = -1;
};

class MTDParamAccessor : public MTDParamAccessorConst {
 public:
  using MTDParamAccessorConst::MTDParamAccessorConst;
  ~MTDParamAccessor() override;
};

class MTDTexmapAccessorConst {
 public:
  MTDTexmapAccessorConst() = default;
  explicit MTDTexmapAccessorConst(ns_MtlDataBin::CMTDTexmapChunk* chunk) : m_chunk(chunk) {}
  MTDTexmapAccessorConst(const MTDTexmapAccessorConst& other) = default;
  MTDTexmapAccessorConst& operator=(const MTDTexmapAccessorConst& other) = default;
  virtual ~MTDTexmapAccessorConst();

  bool IsEmpty() const { return m_chunk == nullptr; }
  // 0xFFFFFFF for an empty accessor.
  tl_int32 GetFirstInt() const;
  tl_int32 GetSecondInt() const;

 protected:
  ns_MtlDataBin::CMTDTexmapChunk* m_chunk = nullptr;
};

class MTDTexmapAccessor : public MTDTexmapAccessorConst {
 public:
  using MTDTexmapAccessorConst::MTDTexmapAccessorConst;
  ~MTDTexmapAccessor() override;
};

class MTDFile {
 public:
  // Status codes.
  static constexpr tl_int32 kStatusNone = 0;
  static constexpr tl_int32 kStatusCreateFailed = 2;
  static constexpr tl_int32 kStatusNothingLoaded = 3;
  static constexpr tl_int32 kStatusParseFailed = 4;

  MTDFile() = default;
  MTDFile(const MTDFile&) = delete;
  MTDFile& operator=(const MTDFile&) = delete;
  ~MTDFile();

  // Replaces the document with the one in the caller's bytes (copied; they need to
  // live only for the call). False with nothing loaded when they hold none.
  bool LoadFromMemory(const void* data, tl_size size);
  void Release();

  bool GetShaderName(CFString* out);
  bool GetDescription(CFString* out);
  tl_int32 GetTexmapCount() const;
  MTDParamAccessor GetParamAccessor(tl_int32 index);
  MTDParamAccessorConst GetParamAccessor(tl_int32 index) const;
  MTDTexmapAccessor GetTexmapAccessor(tl_int32 index);
  // Exact, case-sensitive; the lowest index of that name, or -1.
  tl_int32 FindParamIndex(const char* name) const;
  // Each code unit narrowed to its low 8 bits.
  tl_int32 FindParamIndex(const char16_t* name) const;

  tl_int32 GetStatus() const { return m_status; }
  ns_MtlDataBin::CMTDRootChunk* GetRoot() const { return m_root; }

 private:
  ns_MtlDataBin::CMTDDataSetChunk* FirstDataSet() const;
  ns_MtlDataBin::CMTDParamChunk* Param(tl_int32 index) const;
  tl_int32 FindParam(const char* name, tl_int32 length) const;

  ns_MtlDataBin::CMTDRootChunk* m_root = nullptr;
  tl_int32 m_status = kStatusNone;
};

}  // namespace MTD
