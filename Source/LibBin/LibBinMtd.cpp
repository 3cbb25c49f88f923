/*
 * Builds the chunk tree of a material document and reads names and typed values out of it. Each
 * chunk class registers its member items in its constructor and passes them a manager in
 * AttachItems. MTDFile::LoadFromMemory creates a root, parses the bytes into it and keeps the tree
 * only if the expected chunk classes are found. The getters then go from the root through the
 * material to its first data set, and the accessors hold bare pointers into that tree. A text or
 * value array has to be made present with Require before it is read.
 */
#include "Source/LibBin/LibBinMtd.h"

#include <cstring>

#include "Source/LibBin/LibBinStream.h"

namespace ns_MtlDataBin {

using QVLibBin::New;

CChunk* CreateMtdChunk(tl_uint32 kind) {
  switch (kind) {
    case kRootKind: return New<CMTDRootChunk>();
    case kHeaderKind: return New<CMTDHeaderChunk>();
    case kMaterialKind: return New<CMTDMaterialChunk>();
    case kDataSetKind: return New<CMTDDataSetChunk>();
    case kParamKind: return New<CMTDParamChunk>();
    case kValueU8Kind: return New<CMTDValueU8Chunk>();
    case kValueS32Kind: return New<CMTDValueS32Chunk>();
    case kValueF32Kind: return New<CMTDValueF32Chunk>();
    case kTexmapKind: return New<CMTDTexmapChunk>();
    default: return nullptr;
  }
}

// ---- shared ----

CMTDChunk::CMTDChunk(tl_uint32 kind) : CChunkExt(kind), m_ownKind(kind) { SetFixedSchema(true); }

void CMTDChunk::Reset() {
  CChunk::Reset();
  // Restored after the base reset, so that the kind and byte order set here are the ones that
  // remain.
  SetKind(m_ownKind);
  SetBigEndian(false);
}

CChunk* CMTDChunk::CreateChunk(tl_uint32 kind) {
  // Null means an unknown kind or no memory. Both lead to a generic chunk that is given the
  // requested kind, so an unknown kind does not by itself end the parse here.
  CChunk* chunk = CreateMtdChunk(kind);
  if (chunk != nullptr) return chunk;
  return New<CChunkExt>(kind);
}

void CMTDChunk::SetManager(CItemManager* manager) {
  CChunkExt::SetManager(manager);
  // Values are unloaded after the base class has the new manager and before the items are attached
  // to it.
  UnloadAll(false);
  AttachItems(manager);
}

// ---- header ----

CMTDHeaderChunk::CMTDHeaderChunk() : CMTDChunk(kHeaderKind) {
  // The registered items are members, so their addresses last as long as the chunk. An item added
  // here also needs a line in AttachItems, or SetManager will not pass it the manager.
  AddItem(&bytes);
  AddItem(&number);
}

void CMTDHeaderChunk::ClearManager() {
  CChunkExt::ClearManager();
  // Four bytes, zero until set.
  const tl_uint8 zeros[4] = {0, 0, 0, 0};
  // The length is set before the zeros are copied in, so the header has a defined value even if no
  // document is read afterwards.
  bytes.Resize(4);
  bytes.Assign(zeros, 4);
}

void CMTDHeaderChunk::AttachItems(CItemManager* manager) {
  bytes.Attach(this, manager);
  number.Attach(this, manager);
}

// ---- values ----

CMTDValueU8Chunk::CMTDValueU8Chunk() : CMTDChunk(kValueU8Kind) { AddItem(&values); }
// All three value chunks call their array "values"; the ValueChunk, ReadFour and ReadWords
// templates depend on that name.
void CMTDValueU8Chunk::AttachItems(CItemManager* manager) { values.Attach(this, manager); }

CMTDValueS32Chunk::CMTDValueS32Chunk() : CMTDChunk(kValueS32Kind) { AddItem(&values); }
void CMTDValueS32Chunk::AttachItems(CItemManager* manager) { values.Attach(this, manager); }

CMTDValueF32Chunk::CMTDValueF32Chunk() : CMTDChunk(kValueF32Kind) { AddItem(&values); }
void CMTDValueF32Chunk::AttachItems(CItemManager* manager) { values.Attach(this, manager); }

// ---- parameter, texture map, data set, material ----

CMTDParamChunk::CMTDParamChunk() : CMTDChunk(kParamKind) {
  AddItem(&name);
  AddItem(&typeName);
  // Takes chunks of any class, so ValueChunk tests the class when a value is read.
  AddItem(&valueChunks);
  AddItem(&more);
}

void CMTDParamChunk::AttachItems(CItemManager* manager) {
  name.Attach(this, manager);
  typeName.Attach(this, manager);
  valueChunks.Attach(this, manager);
  more.Attach(this, manager);
}

CMTDTexmapChunk::CMTDTexmapChunk() : CMTDChunk(kTexmapKind) {
  AddItem(&name);
  AddItem(&first);
  AddItem(&second);
}

void CMTDTexmapChunk::AttachItems(CItemManager* manager) {
  name.Attach(this, manager);
  first.Attach(this, manager);
  second.Attach(this, manager);
}

CMTDDataSetChunk::CMTDDataSetChunk() : CMTDChunk(kDataSetKind) {
  AddItem(&text);
  AddItem(&params);
  AddItem(&texmaps);
  AddItem(&more);
}

void CMTDDataSetChunk::AttachItems(CItemManager* manager) {
  text.Attach(this, manager);
  params.Attach(this, manager);
  texmaps.Attach(this, manager);
  more.Attach(this, manager);
}

CMTDMaterialChunk::CMTDMaterialChunk() : CMTDChunk(kMaterialKind) {
  AddItem(&shaderName);
  AddItem(&description);
  AddItem(&dataSets);
  AddItem(&more);
}

void CMTDMaterialChunk::AttachItems(CItemManager* manager) {
  shaderName.Attach(this, manager);
  description.Attach(this, manager);
  dataSets.Attach(this, manager);
  more.Attach(this, manager);
}

// ---- root ----

CMTDRootChunk::CMTDRootChunk() : CMTDChunk(kRootKind), headerItem(&m_header), materialItem(&m_material) {
  // headerItem and materialItem were constructed with the addresses of m_header and m_material,
  // the fields GetHeader and GetMaterial return. Those fields are declared first in the class, so
  // their null initializers run before the items exist.
  AddItem(&headerItem);
  AddItem(&materialItem);
  AddItem(&more);
  MakeChildren();
}

void CMTDRootChunk::MakeChildren() {
  // Either allocation may give null, which is why users of m_header and m_material test them
  // first.
  headerItem.SetChunk(New<CMTDHeaderChunk>());
  materialItem.SetChunk(New<CMTDMaterialChunk>());
}

void CMTDRootChunk::Reset() {
  CMTDChunk::Reset();
  // Made after the base reset, so the reset cannot affect the new children.
  MakeChildren();
}

void CMTDRootChunk::ClearManager() {
  // The children are replaced here too: header and material pointers fetched before this call no
  // longer name the current ones. The new ones then get their own ClearManager, which gives the
  // header its four bytes.
  MakeChildren();
  CChunkExt::ClearManager();
  if (m_header != nullptr) m_header->ClearManager();
  if (m_material != nullptr) m_material->ClearManager();
}

void CMTDRootChunk::AttachItems(CItemManager* manager) {
  headerItem.Attach(this, manager);
  materialItem.Attach(this, manager);
  more.Attach(this, manager);
}

}  // namespace ns_MtlDataBin

namespace MTD {
namespace {

using namespace ns_MtlDataBin;

// Seven F digits, that is 268435455: a positive number, so a test for a negative result does not
// catch it.
constexpr tl_int32 kNoTexmapValue = 0xFFFFFFF;

// The index in this table is the value type code. GetValue4 relies on the groups of four, and
// ValueTypeOfName on the count of twelve.
const char* const kValueTypeNames[] = {"bool", "bool2", "bool3", "bool4", "int", "int2",
                                       "int3", "int4",  "float", "float2", "float3", "float4"};

// The text of a managed text item, made present and noted as used.
const char* ReadText(CTextItem& item, tl_int32* length) {
  item.Require();
  item.NoteModified();
  // An absent value (its store could not be read) reads as empty.
  if (item.GetState() != 1 || item.GetUsedLength() <= item.GetCount()) {
    *length = 0;
    return "";
  }
  *length = item.GetCount();
  // Reached only when the used length exceeds the count: a text of 5 needs at least 6 in use,
  // otherwise it reads as empty. The pointer leads into the item's own storage, so callers use it
  // at once and do not keep it.
  return item.GetText();
}

bool CopyText(CTextItem& item, CFString* out) {
  tl_int32 length = 0;
  const char* text = ReadText(item, &length);
  return out->Assign(text, length);
}

// The first value chunk of a parameter as the class the reader expects (null when
// there is none or it is another class), and the count of elements it holds.
template <class Chunk>
Chunk* ValueChunk(CMTDParamChunk* param, tl_int32* count) {
  if (param == nullptr || param->valueChunks.GetCount() < 1) return nullptr;
  // The cast selects by actual class: a float reader that meets an S32 value chunk gets null and
  // reports false.
  Chunk* chunk = dynamic_cast<Chunk*>(param->valueChunks.GetChunk(0));
  if (chunk == nullptr) return nullptr;
  auto& values = chunk->values;
  if (!values.Require() || values.GetState() != 1) return nullptr;
  // The smallest of the count, the used length and 4 wins: a count of 6 with 3 in use gives 3, and
  // with 6 in use gives 4.
  tl_int32 n = values.GetCount();
  if (values.GetUsedLength() < n) n = values.GetUsedLength();
  *count = n < 4 ? n : 4;
  return chunk;
}

// Outputs k < count that are given take element k, converted by convert.
template <class Chunk, class Out, class Convert>
bool ReadFour(CMTDParamChunk* param, Out* const (&outputs)[4], Convert convert) {
  tl_int32 n = 0;
  Chunk* chunk = ValueChunk<Chunk>(param, &n);
  if (chunk == nullptr) return false;
  // With two elements only the first two outputs can be written. An empty array writes nothing and
  // still returns true.
  for (tl_int32 k = 0; k < n; ++k) {
    if (outputs[k] != nullptr) *outputs[k] = convert(chunk->values.GetElement(k));
  }
  return true;
}

template <class Chunk, class Convert>
bool ReadWords(CMTDParamChunk* param, tl_uint32 words[4], Convert convert) {
  tl_int32 n = 0;
  Chunk* chunk = ValueChunk<Chunk>(param, &n);
  if (chunk == nullptr) return false;
  // Words past the last element keep the caller's contents: three elements fill words 0 to 2 and
  // leave words[3] as it was.
  for (tl_int32 k = 0; k < n; ++k) words[k] = convert(chunk->values.GetElement(k));
  return true;
}

// Every chunk where the schema expects one of the format's classes is of that class.
bool SchemaKindsHold(CMTDRootChunk* root) {
  CMTDMaterialChunk* material = root->GetMaterial();
  if (root->GetHeader() == nullptr || material == nullptr) return false;
  for (tl_int32 i = 0; i < material->dataSets.GetCount(); ++i) {
    CMTDDataSetChunk* set = material->dataSets.GetTypedChunk(i);
    // CreateChunk can put a generic chunk in this place, for which there is no typed pointer. One
    // such chunk rejects the whole document.
    if (set == nullptr) return false;
    for (tl_int32 p = 0; p < set->params.GetCount(); ++p) {
      if (set->params.GetTypedChunk(p) == nullptr) return false;
    }
    for (tl_int32 t = 0; t < set->texmaps.GetCount(); ++t) {
      if (set->texmaps.GetTypedChunk(t) == nullptr) return false;
    }
  }
  return true;
}

}  // namespace

tl_int32 ValueTypeOfName(const char* name, tl_int32 length) {
  for (tl_int32 i = 0; i < 12; ++i) {
    const char* candidate = kValueTypeNames[i];
    // Comparing lengths first keeps memcmp inside both strings, lets name go without a terminator
    // and stops "int" from matching "int2". "float3" gives 10.
    if (static_cast<tl_int32>(std::strlen(candidate)) == length && std::memcmp(candidate, name, length) == 0) return i;
  }
  return -1;
}

// ---- parameter accessors ----

MTDParamAccessorConst::~MTDParamAccessorConst() {
  m_chunk = nullptr;
  m_type = -1;
}

MTDParamAccessor::~MTDParamAccessor() = default;

bool MTDParamAccessorConst::GetName(CFString* out) const {
  if (m_chunk == nullptr) return false;
  return CopyText(m_chunk->name, out);
}

tl_int32 MTDParamAccessorConst::GetValueType() const {
  if (m_chunk == nullptr) return -1;
  // The code is cached after the first lookup. Since -1 also marks "not looked up", an
  // unrecognised type name is looked up again on each call.
  if (m_type != -1) return m_type;
  tl_int32 length = 0;
  const char* text = ReadText(m_chunk->typeName, &length);
  m_type = ValueTypeOfName(text, length);
  return m_type;
}

bool MTDParamAccessorConst::GetBool4(tl_uint8* x, tl_uint8* y, tl_uint8* z, tl_uint8* w) const {
  // Only fills the cached type. Whether the read succeeds depends on the class of the value chunk,
  // not on the type name.
  GetValueType();
  tl_uint8* const outputs[4] = {x, y, z, w};
  // Any nonzero byte becomes 1, so 255 reads as 1 here, while GetValue4 returns it as 255.
  return ReadFour<CMTDValueU8Chunk>(m_chunk, outputs, [](tl_uint8 v) { return static_cast<tl_uint8>(v != 0 ? 1 : 0); });
}

bool MTDParamAccessorConst::GetInt4(tl_int32* x, tl_int32* y, tl_int32* z, tl_int32* w) const {
  GetValueType();
  tl_int32* const outputs[4] = {x, y, z, w};
  return ReadFour<CMTDValueS32Chunk>(m_chunk, outputs, [](tl_int32 v) { return v; });
}

bool MTDParamAccessorConst::GetFloat4(float* x, float* y, float* z, float* w) const {
  GetValueType();
  float* const outputs[4] = {x, y, z, w};
  return ReadFour<CMTDValueF32Chunk>(m_chunk, outputs, [](float v) { return v; });
}

bool MTDParamAccessorConst::GetValue4(tl_uint32 words[4]) const {
  if (m_chunk == nullptr) return false;
  const tl_int32 type = GetValueType();
  // An unrecognised type name leaves the words untouched.
  if (type < 0) return false;
  if (type <= 3) return ReadWords<CMTDValueU8Chunk>(m_chunk, words, [](tl_uint8 v) { return tl_uint32{v}; });
  if (type <= 7) {
    // Negative integers keep their bit pattern: -1 becomes 0xFFFFFFFF.
    return ReadWords<CMTDValueS32Chunk>(m_chunk, words, [](tl_int32 v) { return static_cast<tl_uint32>(v); });
  }
  return ReadWords<CMTDValueF32Chunk>(m_chunk, words, [](float v) {
    tl_uint32 bits;
    // Copies the bits instead of converting the number: 1.0f gives 0x3F800000, not 1.
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
  });
}

// ---- texture-map accessors ----

MTDTexmapAccessorConst::~MTDTexmapAccessorConst() { m_chunk = nullptr; }
MTDTexmapAccessor::~MTDTexmapAccessor() = default;

tl_int32 MTDTexmapAccessorConst::GetFirstInt() const {
  return m_chunk == nullptr ? kNoTexmapValue : m_chunk->first.GetValue();
}

tl_int32 MTDTexmapAccessorConst::GetSecondInt() const {
  return m_chunk == nullptr ? kNoTexmapValue : m_chunk->second.GetValue();
}

// ---- file ----

MTDFile::~MTDFile() { Release(); }

void MTDFile::Release() {
  QVLibBin::Delete(m_root);
  // With a null root the getters take their nothing-loaded path instead of following the deleted
  // tree.
  m_root = nullptr;
  m_status = kStatusNone;
}

bool MTDFile::LoadFromMemory(const void* data, tl_size size) {
  // The old document goes before the new one is parsed, so a failed load does not bring it back.
  QVLibBin::Delete(m_root);
  m_root = New<CMTDRootChunk>();
  if (m_root == nullptr) {
    m_status = kStatusCreateFailed;
    return false;
  }
  m_root->ClearManager();
  bool ok = false;
  // The stream takes its size as a signed 32-bit number; 0x7FFFFFFF is the largest that fits.
  if (data != nullptr && size <= 0x7FFFFFFF) {
    QVLibBin::CMemoryStream stream;
    // The stream only reads: it never writes to or grows the caller's block.
    stream.Open(const_cast<void*>(data), static_cast<tl_int32>(size));
    // The class check runs only on a tree that was read successfully.
    ok = m_root->Read(&stream) && SchemaKindsHold(m_root);
    stream.Close();
  }
  if (!ok) {
    m_status = kStatusParseFailed;
    QVLibBin::Delete(m_root);
    m_root = nullptr;
  }
  return ok;
}

CMTDDataSetChunk* MTDFile::FirstDataSet() const {
  if (m_root == nullptr || m_root->GetMaterial() == nullptr) return nullptr;
  CMTDMaterialChunk* material = m_root->GetMaterial();
  if (material->dataSets.GetCount() < 1) return nullptr;
  // The parameter and texture-map getters all work on data set 0; further sets are loaded and
  // checked but not reached through them.
  return material->dataSets.GetTypedChunk(0);
}

CMTDParamChunk* MTDFile::Param(tl_int32 index) const {
  CMTDDataSetChunk* set = FirstDataSet();
  // The unsigned comparison covers both ends of the range: -1 turns into 4294967295 and fails like
  // any index that is too large.
  if (set == nullptr || static_cast<tl_uint32>(index) >= static_cast<tl_uint32>(set->params.GetCount())) return nullptr;
  return set->params.GetTypedChunk(index);
}

bool MTDFile::GetShaderName(CFString* out) {
  if (m_root == nullptr || m_root->GetMaterial() == nullptr) {
    m_status = kStatusNothingLoaded;
    return false;
  }
  // A failed copy also returns false but leaves the status alone, so the status tells the two
  // cases apart only if it was different before.
  return CopyText(m_root->GetMaterial()->shaderName, out);
}

bool MTDFile::GetDescription(CFString* out) {
  if (m_root == nullptr || m_root->GetMaterial() == nullptr) {
    m_status = kStatusNothingLoaded;
    return false;
  }
  return CopyText(m_root->GetMaterial()->description, out);
}

tl_int32 MTDFile::GetTexmapCount() const {
  CMTDDataSetChunk* set = FirstDataSet();
  return set == nullptr ? 0 : set->texmaps.GetCount();
}

// An index out of range yields an empty accessor, whose getters return false or -1.
MTDParamAccessor MTDFile::GetParamAccessor(tl_int32 index) { return MTDParamAccessor(Param(index)); }

MTDParamAccessorConst MTDFile::GetParamAccessor(tl_int32 index) const { return MTDParamAccessorConst(Param(index)); }

MTDTexmapAccessor MTDFile::GetTexmapAccessor(tl_int32 index) {
  CMTDDataSetChunk* set = FirstDataSet();
  if (set == nullptr || static_cast<tl_uint32>(index) >= static_cast<tl_uint32>(set->texmaps.GetCount())) {
    return MTDTexmapAccessor();
  }
  return MTDTexmapAccessor(set->texmaps.GetTypedChunk(index));
}

tl_int32 MTDFile::FindParam(const char* name, tl_int32 length) const {
  CMTDDataSetChunk* set = FirstDataSet();
  if (set == nullptr) return -1;
  for (tl_int32 i = 0; i < set->params.GetCount(); ++i) {
    CMTDParamChunk* param = set->params.GetTypedChunk(i);
    if (param == nullptr) continue;
    tl_int32 have = 0;
    const char* text = ReadText(param->name, &have);
    // Lengths are compared first, so memcmp never reads past the stored text. The scan goes
    // upward, so the first of several equal names wins.
    if (have == length && std::memcmp(text, name, static_cast<tl_size>(length)) == 0) return i;
  }
  return -1;
}

tl_int32 MTDFile::FindParamIndex(const char* name) const {
  if (name == nullptr) return -1;
  return FindParam(name, static_cast<tl_int32>(std::strlen(name)));
}

tl_int32 MTDFile::FindParamIndex(const char16_t* name) const {
  if (name == nullptr) return -1;
  tl_int32 length = 0;
  while (name[length] != 0) ++length;
  // The extra element keeps the request above zero for an empty name; the sum is done in 64 bits.
  // No terminator is written because FindParam takes the length.
  char* bytes = QVLibBin::AllocateArray<char>(static_cast<tl_int64>(length) + 1);
  if (bytes == nullptr) return -1;
  // Different characters can become the same byte: U+0141 narrows to 0x41 and so matches "A".
  for (tl_int32 i = 0; i < length; ++i) bytes[i] = static_cast<char>(name[i] & 0xFF);
  const tl_int32 found = FindParam(bytes, length);
  QVLibBin::FreeBlock(bytes);
  return found;
}

}  // namespace MTD
