/*
 * Loads the head model used for generated faces, swaps its face and eye textures, and writes
 * generated positions and normals into its vertex buffers. A single shared table says, for each
 * primitive, which generated mesh feeds it (the mode), which generated vertex each of its vertices
 * takes, and which vertex layout it has. The table is sized and filled from the mapping first,
 * then DetectVertexFormats adds the layouts, and WriteGeneratedVertices uses all three. Texture
 * entries that show the generated face are marked at construction, bound later to the texture
 * entity, and left out of texture swaps.
 */
#include "Source/FaceGen/FgFlverModel.h"

#include <cstring>
#include <new>

#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/TLGPUResource.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Platform/D3D9/D3D9.h"
#include "Source/FaceGen/FgModel.h"
#include "Source/Model/FlverImage.h"
#include "Source/ModelFlver/ZarnFlverVertexBankEntity.h"
#include "ClassLibrary/Core/Text/TLWideCString.h"
#include "Source/Res/Tex/TexMan.h"
#include "Source/Shader/MtdMan.h"
#include "Source/Shader/MtdParam.h"
#include "Source/Shader/ShaderMan.h"
#include "Source/Shader/ZarnShaderSet.h"

namespace NS_ZARN {

namespace {

// The static functions all work on this one table. While it is null or an index is out of range,
// the getters answer with neutral values: mode 2, mapping -1, length 0 and format index 0.
FgFlverModelInfo* g_info = nullptr;

// The row is chosen by the two flags, as (t ? 2 : 0) + (v ? 1 : 0), and the column through kSlot
// in FaceTextureName. The last two rows are equal, so v makes no difference once t is set.
const tl_wchar* const kFaceSets[4][5] = {
    {u"FG_f_face_org_d", u"FG_face_s", u"FG_face_org_s", u"FG_f_face_n", u"FG_face_org_n"},
    {u"FG_m_face_org_d", u"FG_face_s", u"FG_face_org_s", u"FG_m_face_n", u"FG_face_org_n"},
    {u"FG_m_face_org_m_d", u"FG_face_m_s", u"FG_m_face_org_m_s", u"FG_m_face_m_n", u"FG_m_face_org_m_n"},
    {u"FG_m_face_org_m_d", u"FG_face_m_s", u"FG_m_face_org_m_s", u"FG_m_face_m_n", u"FG_m_face_org_m_n"},
};
// The row follows the t flag, the column the texture type, 0 or 1.
const tl_wchar* const kEyeSets[2][2] = {{u"FG_eye", u"FG_eye_s"}, {u"FG_eye_M", u"FG_eye_M_s"}};

// The pass whose vertex declaration names a head primitive's vertex format.
constexpr tl_uint32 kFormatPass = 8;

// Tries the part at every position of the text; a null text contains nothing.
bool ContainsText(const tl_wchar* text, const tl_wchar* part) {
  if (!text) return false;
  const tl_size n = TLWcslen(part);
  for (; *text; ++text) {
    if (TLWcsncmp(text, part, n) == 0) return true;
  }
  return false;
}

// Returns null for a count of 0 as well as for failed memory. The zero fill matters for the
// mapping rows: SetPrimitive frees a row's old pointer before it sets a new one, so that pointer
// must not be garbage.
template <class T>
T* NewArray(tl_uint32 n) {
  if (!n) return nullptr;
  T* p = static_cast<T*>(TLAllocate(sizeof(T) * n, alignof(T), TLGetDefaultHeap()));
  if (p) std::memset(p, 0, sizeof(T) * n);
  return p;
}

}  // namespace

// ---- the head-model information

FgFlverModelInfo::~FgFlverModelInfo() { FreeArrays(); }

// The rows go before the array that holds them, and count is still needed to walk them, so it is
// reset last. Afterwards the table is empty and can be resized again.
void FgFlverModelInfo::FreeArrays() {
  for (tl_uint32 i = 0; mapping && i < count; ++i) TLDeallocate(mapping[i]);
  TLDeallocate(formatIndex);
  TLDeallocate(mappingLength);
  TLDeallocate(mapping);
  TLDeallocate(mode);
  formatIndex = nullptr;
  mappingLength = nullptr;
  mapping = nullptr;
  mode = nullptr;
  count = 0;
}

FgFlverModelInfo* FgFlverModelInfo::Get() { return g_info; }

// An existing table is returned with its contents; Resize is what empties it.
FgFlverModelInfo* FgFlverModelInfo::Create() {
  if (!g_info) g_info = new (16, TLGetDefaultHeap()) FgFlverModelInfo();
  return g_info;
}

void FgFlverModelInfo::Destroy() {
  FgFlverModelInfo* info = g_info;
  // Cleared before the delete, so the getters already answer with their neutral values while the
  // table is destroyed.
  g_info = nullptr;
  TLDelete(info);
}

// Discards the old contents, then allocates all four arrays or none. The count is set last, so a
// failed resize leaves an empty table that every accessor refuses to index.
void FgFlverModelInfo::Resize(tl_uint32 n) {
  FgFlverModelInfo* info = g_info;
  if (!info) return;
  info->FreeArrays();
  if (!n) return;
  info->formatIndex = NewArray<tl_int32>(n);
  info->mappingLength = NewArray<tl_uint32>(n);
  info->mapping = NewArray<tl_int32*>(n);
  info->mode = NewArray<tl_int32>(n);
  if (!info->formatIndex || !info->mappingLength || !info->mapping || !info->mode) {
    info->FreeArrays();
    return;
  }
  // Mode 2 marks a primitive without a detected format or face textures: DetectVertexFormats skips
  // it, and SelectFaceTextures handles only modes 0 and 1.
  for (tl_uint32 i = 0; i < n; ++i) info->mode[i] = 2;
  info->count = n;
}

// Replaces the primitive's row with one of the given length, filled with -1, which WriteVertexData
// reads as "leave this vertex alone". A length of 0 or failed memory gives a row of length 0; the
// mode is set in either case.
void FgFlverModelInfo::SetPrimitive(tl_uint32 primitive, tl_uint32 length, tl_int32 m) {
  FgFlverModelInfo* info = g_info;
  if (!info || primitive >= info->count) return;
  TLDeallocate(info->mapping[primitive]);
  info->mapping[primitive] = NewArray<tl_int32>(length);
  info->mappingLength[primitive] = info->mapping[primitive] ? length : 0;
  for (tl_uint32 k = 0; k < info->mappingLength[primitive]; ++k) info->mapping[primitive][k] = -1;
  info->mode[primitive] = m;
}

tl_int32 FgFlverModelInfo::GetMode(tl_uint32 primitive) {
  return g_info && primitive < g_info->count ? g_info->mode[primitive] : 2;
}

tl_int32 FgFlverModelInfo::GetMapping(tl_uint32 primitive, tl_uint32 k) {
  if (!g_info || primitive >= g_info->count || k >= g_info->mappingLength[primitive]) return -1;
  return g_info->mapping[primitive][k];
}

// Values outside the row are dropped, so SetPrimitive has to give the row its length first.
void FgFlverModelInfo::SetMapping(tl_uint32 primitive, tl_uint32 k, tl_int32 value) {
  if (!g_info || primitive >= g_info->count || k >= g_info->mappingLength[primitive]) return;
  g_info->mapping[primitive][k] = value;
}

tl_uint32 FgFlverModelInfo::GetMappingLength(tl_uint32 primitive) {
  return g_info && primitive < g_info->count ? g_info->mappingLength[primitive] : 0;
}

tl_int32 FgFlverModelInfo::GetFormatIndex(tl_uint32 primitive) {
  return g_info && primitive < g_info->count ? g_info->formatIndex[primitive] : 0;
}

void FgFlverModelInfo::SetFormatIndex(tl_uint32 primitive, tl_int32 value) {
  if (g_info && primitive < g_info->count) g_info->formatIndex[primitive] = value;
}

// ---- the head model

FgFlverModel::FgFlverModel(const void* image, tl_size size) : FlverModel() { Load(image, size, nullptr); }

// The order matters: the texture entries that UseGeneratedFaceTexture searches exist only after
// the load.
FgFlverModel::FgFlverModel(const void* image, tl_size size, FgModel* model) : FlverModel(), owner(model) {
  Load(image, size, nullptr);
  UseGeneratedFaceTexture();
}

// Parses a private copy aligned to 16 bytes, so the caller's bytes may have any alignment and may
// be freed afterwards. The copy is freed at the end, so nothing that Parse keeps may point into
// it.
void FgFlverModel::Load(const void* image, tl_size size, void* parseArgument) {
  if (!image || !size) return;
  void* copy = TLAllocate(size, 16, TLGetDefaultHeap());
  if (!copy) {
    TLTrace("FgFlverModel: no memory for a copy of the head model\n");
    return;
  }
  std::memcpy(copy, image, size);
  const FlverImage view(copy, size);
  // A head model from the data set is outside bytes: a refused one leaves the model empty.
  if (!view.IsVersionSupported()) {
    TLTrace("FgFlverModel: the head model is not of a supported version; it has no data\n");
  } else {
    Parse(copy, size, parseArgument);
  }
  TLDeallocate(copy);
}

FgFlverModel::~FgFlverModel() {
  // The update entity holds the references of the bound entries and gives them back on
  // the graphics thread; the entries are only forgotten here.
  for (tl_uint32 k = 0; k < generatedCount_ && k < textures.count; ++k) {
    if (!generatedEntries_[k]) continue;
    MdlTexEntry& e = textures.entries[k];
    // The pointer is dropped only while bit 0 is clear, the state UseGeneratedFaceTexture left it
    // in; an entry that has the bit again is not touched here.
    if (!(e.flags & 1)) e.entity = nullptr;
  }
  TLDeallocate(generatedEntries_);
  generatedEntries_ = nullptr;
  generatedCount_ = 0;
}

// Picks the entries of type 0 that hold a capsule whose name contains "face", gives the capsules
// back and marks the entries for BindGeneratedFaceTexture. Without an owner, a face texture entity
// or any texture entries, the model keeps its own textures.
void FgFlverModel::UseGeneratedFaceTexture() {
  if (!owner || !owner->GetFaceTextureEntity() || !textures.count) return;
  // The entity behind the handle lives on the graphics thread; the capsules belong to
  // this one. So the capsules go here and the entries wait for the update entity, which
  // puts the texture entity in on the graphics thread when it is made.
  TexMan* man = TexMan::GetInstance();
  for (tl_uint32 k = 0; k < textures.count; ++k) {
    MdlTexEntry& e = textures.entries[k];
    if (e.type != 0 || !(e.flags & 1) || !e.capsule || !ContainsText(e.capsule->GetName(), u"face")) continue;
    // Allocated at the first match, so a model without one keeps a count of 0 and the loops over
    // marked entries end at once.
    if (!generatedEntries_) {
      generatedEntries_ = NewArray<tl_uint8>(textures.count);
      if (!generatedEntries_) return;
      generatedCount_ = textures.count;
    }
    // Must stay below the name test, which reads the capsule being given back here.
    if (man) man->UnholdTexture(e.capsule);
    e.capsule = nullptr;
    e.entity = nullptr;
    // With bit 0 cleared the entry no longer counts as holding a capsule; the destructor tests the
    // same bit.
    e.flags &= static_cast<tl_uint16>(~1u);
    generatedEntries_[k] = 1;
  }
}

bool FgFlverModel::IsGeneratedFaceEntry(tl_uint32 entry) const {
  return entry < generatedCount_ && generatedEntries_[entry] != 0;
}

// Puts the entity into every marked entry and returns how many were bound: 0 when there is no
// entity or nothing was marked.
tl_uint32 FgFlverModel::BindGeneratedFaceTexture(TLHG::HGEntity* faceTexture) {
  if (!faceTexture) return 0;
  tl_uint32 bound = 0;
  for (tl_uint32 k = 0; k < generatedCount_ && k < textures.count; ++k) {
    if (!generatedEntries_[k]) continue;
    textures.SetTextureEntity(k, faceTexture);
    ++bound;
  }
  return bound;
}

// Lighting type 3 selects the hemisphere environment mode and other types the normal one. A forced
// mode replaces either, but only within 0 to kModes - 1, so a negative value means no forcing.
// Returns 0 without a material parameter.
tl_uint32 FgFlverModel::FormatShaderSet(const MtdParam* param) {
  if (!param) return 0;
  tl_int32 mode = param->LightingType == 3 ? kMtdModeHemEnv : kMtdModeNormal;
  const tl_int32 forced = MtdMan::ForceShaderChangeMode.load(std::memory_order_relaxed);
  if (forced >= 0 && forced < MtdParam::kModes) mode = forced;
  return param->ShaderSetTable[mode][0][0][0];
}

// Finds each primitive's layout by going from its material to a shader set, to that set's vertex
// declaration, and to the declaration's index in the shader manager. It has to run after the table
// is filled and before WriteGeneratedVertices, which takes its offsets from the result.
void FgFlverModel::DetectVertexFormats(TLHG::HGSystem* system) {
  const FgFlverModelInfo* info = FgFlverModelInfo::Get();
  if (!info || !system) return;
  const ShaderMan* shaders = ShaderMan::GetInstance();
  for (tl_uint32 i = 0; i < primitives.count && i < info->count; ++i) {
    if (FgFlverModelInfo::GetMode(i) == 2) continue;
    tl_int32 format = 0;
    const tl_int32 material = primitives.records[i].material;
    const MtdParam* param =
        material >= 0 && static_cast<tl_uint32>(material) < materials.count ? materials.entries[material].param : nullptr;
    if (const tl_uint32 handle = FormatShaderSet(param)) {
      TLHG::HGEntity* entity = system->GetEntityManager()->FindLiveEntity(handle);
      if (ZarnShaderSetEntity* set = dynamic_cast<ZarnShaderSetEntity*>(entity)) {
        set->SetMultiStreamEdge(0);
        const tl_uint32 declaration = set->GetVertexDeclaration(kFormatPass);
        if (declaration && shaders) format = static_cast<tl_int32>(shaders->FindVertexDeclaration(declaration));
      }
    }
    // Stored even when a step of the lookup failed; the primitive then gets index 0.
    FgFlverModelInfo::SetFormatIndex(i, format);
  }
}

// Null means the texture stays as it is. In mode 0, type 3 with t = 0 and v = 1 gives row 1 and
// slot 0, so "FG_m_face_org_d"; type 2 with both flags 0 gives row 0 and slot 3, "FG_f_face_n".
const tl_wchar* FgFlverModel::FaceTextureName(tl_int32 mode, tl_int16 type, tl_uint8 t, tl_uint8 v) {
  if (mode == 1) {
    const tl_int32 set = t ? 1 : 0;
    if (type == 0) return kEyeSets[set][0];
    if (type == 1) return kEyeSets[set][1];
    return nullptr;
  }
  if (mode == 0) {
    const tl_int32 set = (t ? 2 : 0) + (v ? 1 : 0);
    static const tl_int32 kSlot[6] = {-1, 1, 3, 0, 2, 4};
    // Checked before kSlot is indexed: the table has six places, and place 0 holds -1, which must
    // never reach kFaceSets.
    if (type < 1 || type > 5) return nullptr;
    return kFaceSets[set][kSlot[type]];
  }
  return nullptr;
}

void FgFlverModel::SelectFaceTextures(tl_uint8 t, tl_uint8 v) {
  // Any non-zero value becomes 1, so 1 and 5 compare as the same choice and do not trigger a
  // second replacement.
  t = t ? 1 : 0;
  v = v ? 1 : 0;
  if (t == textureSetFlag && v == variantFlag) return;
  textureSetFlag = t;
  variantFlag = v;
  for (tl_uint32 i = 0; i < primitives.count; ++i) {
    const tl_int32 m = FgFlverModelInfo::GetMode(i);
    if (m != 0 && m != 1) continue;
    const tl_int32 material = primitives.records[i].material;
    if (material < 0 || static_cast<tl_uint32>(material) >= materials.count) continue;
    const tl_uint32 first = materials.entries[material].firstTexture;
    const tl_uint32 n = materials.GetTextureCount(material);
    // Bounded by the material's own range and by the model's entry count, so a range that runs
    // past the end is cut short.
    for (tl_uint32 k = first; k < first + n && k < textures.count; ++k) {
      if (IsGeneratedFaceEntry(k)) continue;  // the generated face texture stays
      if (const tl_wchar* name = FaceTextureName(m, textures.entries[k].type, t, v)) ReplaceTexture(k, name);
    }
  }
}

// Copies generated vertices over those the mapping names and leaves the rest of each vertex
// untouched. With mapping[5] = 2, vertex 5 receives floats 6 to 8 of the positions and bytes 8 to
// 11 of the packed normals. Several vertices may name the same generated one.
void FgFlverModel::WriteVertexData(tl_uint8* bytes, tl_uint32 stride, tl_uint32 vertexCount, const StreamLayout& layout,
                                   const tl_int32* mapping, tl_uint32 mappingLength, const FgGeneratedOutput& output) {
  if (!bytes || !output.positions || !output.packed) return;
  // An element is written only if it ends within the stride: 12 bytes for three floats, 4 for the
  // normal, 1 for the colour byte. With a stride of 16, a normal at offset 12 fits and one at 13
  // does not.
  const bool positionFits = layout.positionOffset + 12u <= stride;
  const bool normalFits = layout.normalOffset + 4u <= stride;
  const bool colourFits = layout.colourOffset < stride;
  for (tl_uint32 k = 0; k < vertexCount && k < mappingLength; ++k) {
    const tl_int32 m = mapping[k];
    if (m < 0 || m >= output.count) continue;
    tl_uint8* vertex = bytes + static_cast<tl_size>(k) * stride;
    if (positionFits) std::memcpy(vertex + layout.positionOffset, output.positions + 3 * static_cast<tl_size>(m), 12);
    // The packed normal is a 32-bit value written from its top byte down (127, then z, y
    // and x); the vertex holds it as the layout's four normal bytes x, y, z, w.
    if (normalFits && !(colourFits && vertex[layout.colourOffset] == 0xFF)) {
      const tl_uint8* packed = output.packed + 4 * static_cast<tl_size>(m);
      tl_uint8* normal = vertex + layout.normalOffset;
      for (int b = 0; b < 4; ++b) normal[b] = packed[3 - b];
    }
  }
}

// Needs an owner, since the generated output comes from it; a model built without one writes
// nothing. Primitives lacking a bank entry, a buffer or generated output are skipped one by one,
// and the others are still written.
void FgFlverModel::WriteGeneratedVertices(TLHG::HGSystem* system) {
  if (!owner || !system || !primitives.bankEntity) return;
  ZarnFlverVertexBankEntity* bank =
      static_cast<ZarnFlverVertexBankEntity*>(system->GetEntityManager()->FindLiveEntity(primitives.bankEntity));
  ShaderMan* shaders = ShaderMan::GetInstance();
  if (!bank || !shaders) return;
  for (tl_uint32 i = 0; i < primitives.count; ++i) {
    const tl_int32 entryIndex = primitives.records[i].records[0].entry;
    if (entryIndex < 0) continue;
    const VertexBankEntry* entry = bank->GetEntry(static_cast<tl_uint32>(entryIndex));
    if (!entry || !entry->streamCount || !entry->streams[0].buffer) continue;
    const VertexBankStream& s = entry->streams[0];
    const FgGeneratedOutput output = owner->GetGeneratedOutput(FgFlverModelInfo::GetMode(i));
    if (!output.positions || !output.packed) continue;
    IDirect3DVertexBuffer9* buffer = s.buffer->GetD3DBuffer();
    void* data = nullptr;
    // Lock flags of 0 keep the buffer's contents, which WriteVertexData depends on: it reads the
    // colour byte and rewrites only positions and normals. Past this line nothing may leave the
    // loop body before Unlock.
    if (!buffer || buffer->Lock(0, s.dataSize, &data, 0) < 0 || !data) continue;
    // Takes the smaller of the stated vertex count and what the data can hold: 1000 bytes at a
    // stride of 32 hold 31 vertices, so a stated 40 becomes 31. A stride of 0 gives 0 and avoids
    // the division.
    const tl_uint32 vertices = s.stride ? (s.vertexCount < s.dataSize / s.stride ? s.vertexCount : s.dataSize / s.stride) : 0;
    const StreamLayout& layout = shaders->GetStreamLayout(static_cast<tl_uint32>(FgFlverModelInfo::GetFormatIndex(i)));
    const FgFlverModelInfo* info = FgFlverModelInfo::Get();
    if (info && i < info->count) {
      WriteVertexData(static_cast<tl_uint8*>(data), s.stride, vertices, layout, info->mapping[i], info->mappingLength[i],
                      output);
    }
    buffer->Unlock();
  }
}

}  // namespace NS_ZARN
