/*
 * Answers the navigation records' questions about the field by passing them on to the world
 * information, a map layout, the world's file source or the mesh manager. The area and block
 * queries go through world_ and give 0, -1 or null when there is no world or no such entry. Files
 * and meshes are reference counted, so a request or acquire needs its matching release here. The
 * data pointers handed out point into a capsule's holder, not into a fresh copy, and last no
 * longer than that holder's data.
 */
#include "Source/NaviWorld/FieldNvmSource.h"

#include "ClassLibrary/Core/Text/TLString.h"
#include "Source/Field/WorldRes.h"
#include "Source/Map/MapName.h"
#include "Source/ResFileKind/BinderFileCaps.h"
#include "Source/ResFileKind/FileKindCaps.h"
#include "Source/Res/Map/MsbResCap.h"
#include "Source/Res/Script/NvmResCap.h"

namespace NS_ZARN {

namespace {

// Part record fields.
constexpr tl_uint32 kPartModelIndex = 0x0C;
// Position, rotation and scale are three packed floats each, so the offsets step by 12 bytes:
// 0x14, 0x20, 0x2C.
constexpr tl_uint32 kPartPosition = 0x14;
constexpr tl_uint32 kPartRotation = 0x20;
constexpr tl_uint32 kPartScale = 0x2C;
// Model record: the file path.
constexpr tl_uint32 kModelPath = 0x0C;

Point3 ReadPoint(const MsbView& layout, tl_uint32 at) {
  return {layout.ReadF32(at), layout.ReadF32(at + 4), layout.ReadF32(at + 8)};
}

// The kind picks the class to cast to, and dynamic_cast gives null for a null file or a capsule of
// another class. A kind other than kMcg and kMcp has no holder here, so GetFileData answers false
// for it.
const NvmHolder* HolderOf(const FileCap* file, NvmWorldSource::FileKind kind) {
  if (kind == NvmWorldSource::kMcg) {
    const McgFileCap* cap = dynamic_cast<const McgFileCap*>(file);
    return cap && cap->GetResource() ? cap->GetResource()->GetHolder() : nullptr;
  }
  if (kind == NvmWorldSource::kMcp) {
    const McpFileCap* cap = dynamic_cast<const McpFileCap*>(file);
    return cap && cap->GetResource() ? cap->GetResource()->GetHolder() : nullptr;
  }
  return nullptr;
}

}  // namespace

tl_int32 FieldNvmSource::GetAreaCount() const { return world_ ? world_->GetAreaCount() : 0; }

tl_int32 FieldNvmSource::GetAreaNumber(tl_int32 area) const {
  const WorldAreaInfo* a = world_ ? world_->GetAreaInfo(area) : nullptr;
  return a ? a->GetAreaNo() : 0;
}

// -1 stands for none, because 0 is a usable block index.
tl_int32 FieldNvmSource::GetAreaFirstBlock(tl_int32 area) const {
  const WorldAreaInfo* a = world_ ? world_->GetAreaInfo(area) : nullptr;
  return a ? a->GetWorldBlockIndexTop() : -1;
}

tl_int32 FieldNvmSource::GetAreaBlockCount(tl_int32 area) const {
  const WorldAreaInfo* a = world_ ? world_->GetAreaInfo(area) : nullptr;
  return a ? a->GetBlockCount() : 0;
}

tl_int32 FieldNvmSource::GetBlockCount() const { return world_ ? world_->GetBlockCount() : 0; }

tl_int32 FieldNvmSource::GetBlockArea(tl_int32 block) const {
  const WorldBlockInfo* b = world_ ? world_->GetBlockInfo(block) : nullptr;
  return b && b->GetArea() ? b->GetArea()->GetWorldAreaIndex() : -1;
}

tl_int32 FieldNvmSource::GetBlockNumber(tl_int32 block) const {
  const WorldBlockInfo* b = world_ ? world_->GetBlockInfo(block) : nullptr;
  return b ? b->GetBlockNo() : 0;
}

// The layout held by the block information wins; the block's loaded resource is asked only when
// the information has none.
const MsbView* FieldNvmSource::GetBlockLayout(tl_int32 block) const {
  const WorldBlockInfo* b = world_ ? world_->GetBlockInfo(block) : nullptr;
  if (b && b->GetLayout()) return b->GetLayout();
  WorldBlockRes* res = world_ ? world_->GetBlockRes(block) : nullptr;
  return res ? res->GetLayout() : nullptr;
}

tl_int32 FieldNvmSource::FindBlockIndexByMapId(tl_uint32 mapId) const {
  return world_ ? world_->FindBlockIndexByMapId(mapId) : -1;
}

tl_int32 FieldNvmSource::GetNavPartCount(const MsbView* layout) const {
  return layout ? layout->GetPartCount(kMsbNavmeshPartType) : 0;
}

// The index counts only the parts of the navigation-mesh type, from 0 up to GetNavPartCount. The
// part and its model are both found before the first write, so a false result leaves *out as it
// was.
bool FieldNvmSource::GetNavPart(const MsbView* layout, tl_int32 index, NvmLayoutPart* out) const {
  if (!layout) return false;
  const MsbEntry part = layout->GetPartByIndex(kMsbNavmeshPartType, index);
  if (!part) return false;
  // The part does not name its model: it holds an index into the layout's model table.
  const MsbEntry model =
      layout->GetEntry(kMsbModels, static_cast<tl_int32>(layout->GetEntryField(part, kPartModelIndex)));
  if (!model) return false;
  const char* name = layout->GetEntryName(part);
  out->name = name ? name : "";
  // Offset 0 means no path. The text test comes before the cast because the bytes are then read as
  // a terminated string. Without a usable path the model's own name takes its place.
  const tl_uint32 path = layout->ResolveEntryOffset(model, kModelPath, 1);
  out->modelPath = path && layout->IsTextInImage(path) ? reinterpret_cast<const char*>(layout->GetImage() + path) : "";
  if (out->modelPath.empty()) {
    const char* modelName = layout->GetEntryName(model);
    out->modelPath = modelName ? modelName : "";
  }
  out->placement.position = ReadPoint(*layout, part.offset + kPartPosition);
  out->placement.rotation = ReadPoint(*layout, part.offset + kPartRotation);
  out->placement.scale = ReadPoint(*layout, part.offset + kPartScale);
  // Sixteen bytes are read as four words and unpacked low byte first: 0x04030201 at k = 0 gives
  // layoutValue[0] to [3] = 1, 2, 3, 4. A part without data gets zeros. BackReadNavi::Sync packs a
  // node's layoutValue in the same order.
  const tl_uint32 data = layout->GetPartData(part);
  for (tl_uint32 k = 0; k < 16; k += 4) {
    const tl_uint32 word = data ? static_cast<tl_uint32>(layout->ReadS32(data + k)) : 0;
    for (tl_uint32 b = 0; b < 4; ++b) out->layoutValue[k + b] = static_cast<tl_uint8>(word >> (8 * b));
  }
  return true;
}

tl_uint32 FieldNvmSource::GetLayoutMapId(const MsbView* layout) const { return layout ? layout->GetMapId() : 0; }

std::u16string FieldNvmSource::GetLayoutMapName(const MsbView* layout) const {
  TLString s;
  FormatMapName(GetLayoutMapId(layout), s);
  return std::u16string(s.c_str());
}

FileCap* FieldNvmSource::RequestFile(FileKind kind, const std::u16string& path) {
  if (!world_) return nullptr;
  // Kinds other than kMcg and kMcp fall through to kNvmbnd, so a new FileKind needs its own branch
  // here.
  const WorldFileSource::Kind k = kind == kMcg   ? WorldFileSource::kMcg
                                  : kind == kMcp ? WorldFileSource::kMcp
                                                 : WorldFileSource::kNvmbnd;
  return world_->GetFileSource().Request(k, path.c_str(), 0, kind == kNvmbnd);
}

void FieldNvmSource::AddFileRef(FileCap* file) {
  if (file) file->AddRef();
}

// The reference goes back through the file source that made the request, not directly on the
// capsule; without a world nothing is released.
void FieldNvmSource::ReleaseFile(FileCap* file) {
  if (file && world_) world_->GetFileSource().Release(file);
}

bool FieldNvmSource::IsFileLoaded(const FileCap* file) const { return file && file->IsComplete(); }

// Null until the capsule is complete. WorldBlockNvmPrepare::Link leaves the map layout out of its
// file loop and relies on this null to go on waiting.
const MsbView* FieldNvmSource::GetLoadedLayout(const FileCap* msb) const {
  const MsbFileCap* cap = dynamic_cast<const MsbFileCap*>(msb);
  return cap && cap->IsComplete() ? cap->GetResource() : nullptr;
}

// The outputs are written only when the result is true.
bool FieldNvmSource::GetFileData(const FileCap* file, FileKind kind, const tl_uint8** bytes, tl_uint32* size) const {
  const NvmHolder* holder = HolderOf(file, kind);
  if (!holder || !holder->copy) return false;
  *bytes = holder->copy;
  *size = holder->size;
  return true;
}

// Takes a reference on a mesh the manager already has and loads nothing. Null means no manager or
// no mesh of that name; any other result must go back through ReleaseNvm.
NvmResCap* FieldNvmSource::AcquireNvm(const std::u16string& name) {
  NvmMan* man = NvmMan::GetInstance();
  NvmResCap* cap = man ? man->FindNvm(name.c_str()) : nullptr;
  if (cap) cap->AddRef();
  return cap;
}

void FieldNvmSource::ReleaseNvm(NvmResCap* resource) {
  if (NvmMan* man = NvmMan::GetInstance()) man->ReleaseNvm(resource);
}

// The pointer is writable and leads to the holder's own data, so a change through it is seen by
// all who use this resource. Size and version stay untouched when the result is null.
tl_uint8* FieldNvmSource::GetNvmData(NvmResCap* resource, tl_uint32* size, tl_uint32* version) const {
  const NvmHolder* holder = resource ? resource->GetHolder() : nullptr;
  if (!holder || !holder->copy) return nullptr;
  *size = holder->size;
  *version = holder->GetVersion();
  return holder->copy;
}

}  // namespace NS_ZARN
