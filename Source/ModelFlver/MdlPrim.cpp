/*
 * Turns a FLVER image into one primitive record per mesh and a vertex bank written into the
 * frame's command stream. Build makes the GPU buffers first and keeps them in temporary tables,
 * then opens the bank's packet, fills entries mesh by mesh, closes the packet and lastly copies
 * fallback records. The tables drop their references when Build ends, so from then on the bank's
 * own references hold the buffers. Without a live writer, a device or enough command room, the
 * records still get materials and bones, but draw nothing.
 */
#include "Source/ModelFlver/MdlPrim.h"

#include <algorithm>
#include <cstring>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Graphics/TLGPUResource.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/ModelFlver/ZarnFlverVertexBankEntity.h"
#include "Source/Model/FlverImage.h"
#include "Source/Res/Tex/TexMan.h"

namespace NS_ZARN {

namespace {

constexpr tl_uint32 kFlagNoOffset = 0x10000000u;  // vertex buffer: the data word is not a data offset
constexpr tl_uint32 kFlagHint29 = 0x20000000u;
constexpr tl_uint32 kFlagHint30 = 0x40000000u;    // face set: not plain 16- or 32-bit indices
constexpr tl_uint32 kFlagThirdGroup = 0x80000000u;
// Room kept besides the bank for the seed packet, the size word and the packet headers.
constexpr tl_size kBankSlack = 256;

// The temporary buffer tables of one build; whatever they still hold goes with them
// (also when a failed index buffer stops the program).
struct BufferTables {
  tl_uint32 indexCount = 0;
  tl_uint32 vertexCount = 0;
  TLGR::TLIndexBuffer** indices = nullptr;
  TLGR::TLVertexBuffer** vertices = nullptr;

  // Releases only the tables' own references. A buffer placed in a bank entry was referenced again
  // by VertexBankSetEntry and survives this; one that no entry took goes here.
  ~BufferTables() {
    for (tl_uint32 i = 0; indices && i < indexCount; ++i)
      if (indices[i]) indices[i]->ReleaseReference();
    for (tl_uint32 i = 0; vertices && i < vertexCount; ++i)
      if (vertices[i]) vertices[i]->ReleaseReference();
    if (indices) TLDeallocate(indices);
    if (vertices) TLDeallocate(vertices);
  }
  template <class T>
  static T** Table(tl_uint32 n) {
    if (!n) return nullptr;
    T** t = static_cast<T**>(TLAllocate(sizeof(T*) * n, alignof(T*), TLGetDefaultHeap()));
    // Null marks a buffer that was skipped or not made; the destructor and the mesh loop both test
    // for it.
    if (t) std::memset(t, 0, sizeof(T*) * n);
    return t;
  }
};

tl_int32 EngineKind(tl_uint8 primitive) {
  // Face-set kinds 0 to 3 become 3 to 6; a larger value gives -1, which Build skips with a trace.
  static const tl_int32 kKinds[] = {3, 4, 5, 6};
  return primitive < 4 ? kKinds[primitive] : -1;
}

// Measures from the aligned cursor up to four bytes past the header's address. The order of the
// two tests matters: with p above limit, the difference would turn into a huge unsigned number and
// seem to be plenty of room. The sum is 64-bit, so the slack cannot wrap it.
bool HasRoom(const TLHG::HGCommandWriter* w, tl_uint64 bytes) {
  const tl_uint8* p = TLHG::HGAlignUp(w->cursor, 8);
  const tl_uint8* limit = reinterpret_cast<const tl_uint8*>(w->header) + 4;
  return p <= limit && bytes + kBankSlack <= static_cast<tl_uint64>(limit - p);
}

}  // namespace

void MdlPrim::Clear() {
  if (records) TLDeallocate(records);
  records = nullptr;
  count = 0;
  if (bankEntity) {
    // The release has to be recorded through the system that the bank was built on, so system_ is
    // reset only after this.
    if (TLHG::HGCommandWriter* w = ResLiveWriter(system_)) TLHG::HGCommandWriter::ReleaseEntity(w, bankEntity);
  }
  bankEntity = 0;
  system_ = nullptr;
  hintedBytes = retriedBytes = plainBytes = 0;
  hasDynamic = 0;
}

void MdlPrim::Build(const FlverImage& image) {
  DrawEnvMan* env = DrawEnvMan::GetInstance();
  Build(image, env ? env->GetSystem() : nullptr);
}

void MdlPrim::Build(const FlverImage& image, TLHG::HGSystem* system) {
  // Must come before system_ is overwritten below, since a former bank is released through the
  // former system.
  Clear();
  const tl_uint32 meshes = image.GetMeshCount();
  if (!meshes) return;
  records = static_cast<MdlPrimRecord*>(TLAllocate(sizeof(MdlPrimRecord) * meshes, alignof(MdlPrimRecord),
                                                   TLGetDefaultHeap()));
  if (!records) {
    TLTrace("MdlPrim: no memory for %u primitive records; the model has no primitives", meshes);
    return;
  }
  std::memset(records, 0, sizeof(MdlPrimRecord) * meshes);
  count = meshes;
  for (tl_uint32 i = 0; i < meshes; ++i) {
    // Zero is a valid bank entry (mesh 0, record 0), so the zeroed records need -1 to mean that
    // nothing is drawn.
    for (MdlDrawRecord& r : records[i].records) r.entry = -1;
  }

  TLHG::HGCommandWriter* writer = ResLiveWriter(system);
  TLGR::TLDrawDevice* device = writer ? system->GetDrawDevice() : nullptr;
  TLGR::TLSDObjectFactory* factory = device ? device->GetFactory() : nullptr;
  const tl_uint64 bankBytes = VertexBankBytes(static_cast<tl_uint64>(meshes) * kMdlPrimRecords);
  // Tested before any buffer is made or packet opened, because the bank is later reserved and
  // initialised without another check. The upper bound also keeps the size within the 32-bit size
  // word of the command.
  if (factory && (bankBytes > 0x7FFFFFFFu || !HasRoom(writer, bankBytes))) {
    TLTrace("MdlPrim: no room in this frame's commands for a %u-mesh vertex bank; the model is not drawn", meshes);
    factory = nullptr;
  }
  // From here a non-null system means that writer, device and factory all exist and the bank fits;
  // the bank code below relies on that.
  if (system && !factory) system = nullptr;
  system_ = system;

  const bool wide = image.HasWideFaceSets();
  BufferTables tables;
  if (factory) {
    // Index buffers, one per face set; 32-byte face sets with the same index data share
    // the buffer of the lowest of them.
    const tl_uint32 faceSets = image.GetFaceSetCount();
    tables.indices = BufferTables::Table<TLGR::TLIndexBuffer>(faceSets);
    // A failed table leaves the count at 0, so the loop below makes no buffers and every mesh
    // finds its index buffer missing.
    tables.indexCount = tables.indices ? faceSets : 0;
    tl_uint32* order = nullptr;
    if (wide && tables.indexCount) {
      order = static_cast<tl_uint32*>(TLAllocate(sizeof(tl_uint32) * faceSets, alignof(tl_uint32), TLGetDefaultHeap()));
      // If this allocation failed, order stays null and the loop runs in plain index order, giving
      // each face set its own buffer instead of a shared one.
      if (order) {
        for (tl_uint32 j = 0; j < faceSets; ++j) order[j] = j;
        // By index data, then by index: each run of equal data starts with its lowest face set.
        std::sort(order, order + faceSets, [&](tl_uint32 a, tl_uint32 b) {
          // Example: index data 800, 400, 800 for face sets 0, 1, 2 sorts to 1, 0, 2; face set 0
          // then starts the run and face set 2 takes its buffer.
          const tl_uint32 da = image.GetFaceSet(a).indexData, db = image.GetFaceSet(b).indexData;
          return da < db || (da == db && a < b);
        });
      }
    }
    tl_uint32 groupFirst = 0;
    for (tl_uint32 n = 0; n < tables.indexCount; ++n) {
      const tl_uint32 j = order ? order[n] : n;
      const FlverFaceSetRecord f = image.GetFaceSet(j);
      if (order) {
        if (n == 0 || image.GetFaceSet(order[n - 1]).indexData != f.indexData) groupFirst = j;
        if (groupFirst != j) {
          // Sharing needs a buffer at the start of the run. If that face set was empty or skipped,
          // this one goes on to make its own, and later ones in the run still look only at the
          // first.
          if (TLGR::TLIndexBuffer* shared = tables.indices[groupFirst]) {
            // Each table slot owns one reference, as the destructor releases slot by slot, shared
            // or not.
            shared->AddReference();
            tables.indices[j] = shared;
            continue;
          }
        }
      }
      if (f.indexCount == 0) continue;
      if (f.flags & kFlagHint30) {
        TLTrace("MdlPrim: face set %u asks for an index format this device cannot make; it is not drawn", j);
        continue;
      }
      const tl_uint32 format = image.GetIndexSize() == 16 ? 0 : 1;
      TLGR::TLIndexBuffer* b = factory->CreateIndexBuffer(device);
      const void* data = image.GetData(f.indexData);
      bool made = b && b->CreateWithData(data, f.indexBytes, format);
      bool retried = false;
      if (b && !made) made = retried = b->CreateWithData(data, f.indexBytes, format);
      if (!made) {
        if (b) b->ReleaseReference();
        // The tables do not own order or the failed buffer, so both are let go by hand before the
        // panic.
        if (order) TLDeallocate(order);
        TLPanic(kMdlPrimSource, wide ? kMdlPrimPanicLineWide : kMdlPrimPanicLineNarrow, "");
      }
      (retried ? retriedBytes : plainBytes) += f.indexBytes;
      tables.indices[j] = b;
    }
    if (order) TLDeallocate(order);

    // Vertex buffers, one per record.
    const tl_uint32 buffers = image.GetVertexBufferCount();
    tables.vertices = BufferTables::Table<TLGR::TLVertexBuffer>(buffers);
    tables.vertexCount = tables.vertices ? buffers : 0;
    for (tl_uint32 v = 0; v < tables.vertexCount; ++v) {
      const FlverVertexBufferRecord r = image.GetVertexBuffer(v);
      if (r.flags & kFlagNoOffset) {
        TLTrace("MdlPrim: vertex buffer %u holds no data offset; the meshes that use it are not drawn", v);
        continue;
      }
      TLGR::TLVertexBuffer* b = factory->CreateVertexBuffer(device);
      const void* data = image.GetData(r.data);
      bool made = b && b->CreateWithData(data, r.dataSize);
      const bool hinted = (r.flags & (kFlagHint30 | kFlagHint29)) == (kFlagHint30 | kFlagHint29);
      // Bit 30 without bit 29 rules out the second attempt: flags 0x40000000 get one try,
      // 0x60000000 and 0 get two. A hinted buffer that succeeds only at the second try counts as
      // retried, not hinted.
      const bool oneAttempt = (r.flags & kFlagHint30) && !(r.flags & kFlagHint29);
      bool retried = false;
      if (b && !made && !oneAttempt) made = retried = b->CreateWithData(data, r.dataSize);
      if (!made) {
        TLTrace("MdlPrim: vertex buffer %u (%u bytes) could not be made; the meshes that use it are not drawn", v,
                r.dataSize);
        if (b) b->ReleaseReference();
        continue;
      }
      (retried ? retriedBytes : hinted ? hintedBytes : plainBytes) += r.dataSize;
      tables.vertices[v] = b;
    }
  }

  // The bank entity and the bank, filled in place inside its command.
  void* bank = nullptr;
  if (system) {
    // Records the entity's seed, so it has to precede BeginPacket; the bank command then follows
    // the create command in the stream.
    bankEntity = CreateFlverVertexBank(system);
    writer->BeginPacket(kCmdVertexBankSet, bankEntity);
    writer->PutU32(static_cast<tl_uint32>(bankBytes));
    // The 8-byte alignment matches the reader, which aligns to 8 after the size word before it
    // takes the block.
    bank = writer->Reserve(static_cast<tl_size>(bankBytes), 8);
    VertexBankInit(bank, meshes * kMdlPrimRecords);
  }

  // Collected over all meshes: one mesh drawing record r is enough to turn off the fallback for r
  // in the whole model.
  bool filled[kMdlPrimRecords] = {};
  for (tl_uint32 i = 0; i < meshes; ++i) {
    const FlverMeshRecord mesh = image.GetMesh(i);
    MdlPrimRecord& p = records[i];
    p.material = static_cast<tl_int32>(mesh.material);
    if (mesh.dynamic == 1) {
      p.flags |= kMdlPrimDynamic;
      hasDynamic = 1;
    }
    // The clamp keeps the bone list within the record's fixed array.
    p.boneCount = static_cast<tl_uint8>(std::min(mesh.boneCount, kMdlPrimMaxBones));
    image.GetMeshBones(mesh, p.boneCount, p.bones);
    if (!bank) continue;

    // First row for ordinary face sets, second for the third group, indexed by level of detail; -1
    // is empty. If two face sets claim the same slot, the later one wins.
    tl_int64 faceSlot[2][3] = {{-1, -1, -1}, {-1, -1, -1}};
    for (tl_uint32 k = 0; k < mesh.faceSetCount; ++k) {
      const tl_uint32 j = image.GetMeshFaceSet(mesh, k);
      const tl_uint32 flags = image.GetFaceSet(j).flags;
      // The level is bits 24 to 27. Flags 0x81000000 give level 1 in the third group, so that face
      // set lands in faceSlot[1][1] and is drawn by record 7.
      const tl_uint32 level = flags >> 24 & 0xF;
      if (level <= 2) faceSlot[(flags & kFlagThirdGroup) ? 1 : 0][level] = j;
    }
    tl_int64 streamSlot[4] = {-1, -1, -1, -1};
    for (tl_uint32 k = 0; k < mesh.vertexBufferCount; ++k) {
      const tl_uint32 v = image.GetMeshVertexBuffer(mesh, k);
      const tl_uint32 slot = image.GetVertexBuffer(v).flags & 0xFF;
      if (slot <= 3) streamSlot[slot] = v;
    }
    tl_uint32 used[3];
    tl_uint32 streamCount = 0;
    // Stream 0 is used alone whenever it exists, and streams 1 to 3 are then ignored. Otherwise 1
    // and 2 are required and 3 is optional, so used never needs more than three places.
    const bool split = streamSlot[0] < 0;
    if (!split) {
      used[streamCount++] = static_cast<tl_uint32>(streamSlot[0]);
    } else if (streamSlot[1] >= 0 && streamSlot[2] >= 0) {
      for (tl_uint32 s = 1; s <= 3; ++s)
        if (streamSlot[s] >= 0) used[streamCount++] = static_cast<tl_uint32>(streamSlot[s]);
    } else {
      TLTrace("MdlPrim: mesh %u has neither stream 0 nor streams 1 and 2; it is not drawn", i);
      continue;
    }
    VertexBankStream streams[3] = {};
    bool hintedStream = false, missing = false;
    for (tl_uint32 s = 0; s < streamCount; ++s) {
      const FlverVertexBufferRecord r = image.GetVertexBuffer(used[s]);
      streams[s] = {tables.vertices ? tables.vertices[used[s]] : nullptr, r.stride, r.count, r.dataSize};
      if (!streams[s].buffer) missing = true;
      if (r.flags & kFlagHint29) hintedStream = true;
    }
    if (missing) {
      TLTrace("MdlPrim: mesh %u draws from a vertex buffer that was not made; it is not drawn", i);
      continue;
    }
    for (tl_uint32 r = 0; r < kMdlPrimRecords; ++r) {
      // Records 0 to 5 read the first row twice, so 1 and 4 draw the same face set; records 6 to 8
      // read the second row.
      const tl_int64 j = r < 6 ? faceSlot[0][r % 3] : faceSlot[1][r - 6];
      TLGR::TLIndexBuffer* indices = j >= 0 && tables.indices ? tables.indices[j] : nullptr;
      if (!indices) continue;
      const FlverFaceSetRecord f = image.GetFaceSet(static_cast<tl_uint32>(j));
      const tl_int32 kind = EngineKind(f.primitive);
      if (kind < 0) {
        TLTrace("MdlPrim: face set %u has the unknown primitive kind %u; it is not drawn",
                static_cast<tl_uint32>(j), static_cast<tl_uint32>(f.primitive));
        continue;
      }
      filled[r] = true;
      if (split) p.flags |= kMdlPrimSplitStreams;
      p.flags = static_cast<tl_uint8>((p.flags & ~(kMdlPrimSpecialIndices | kMdlPrimHintedStream)) |
                                      ((f.flags & kFlagHint30) ? kMdlPrimSpecialIndices : 0) |
                                      (hintedStream ? kMdlPrimHintedStream : 0));
      // Mesh 2, record 4 gives entry 22.
      const tl_uint32 entry = i * kMdlPrimRecords + r;
      // Takes the bank's own references, which is what lets the tables release theirs at the end
      // of Build.
      VertexBankSetEntry(bank, entry, streams, streamCount, indices);
      MdlDrawRecord& d = p.records[r];
      d.entry = static_cast<tl_int32>(entry);
      d.primitiveKind = kind;
      d.cullKind = f.cull;
      d.baseVertex = 0;
      d.minIndex = 0;
      // The highest index is inclusive: 100 vertices give 99. The first stream in use sets it for
      // all of them.
      d.maxIndex = static_cast<tl_int32>(streams[0].vertexCount) - 1;
      // Only the wide layout supplies a start offset, which lets face sets sharing one buffer draw
      // different ranges of it.
      d.firstIndex = wide ? static_cast<tl_int32>(f.firstIndex) : 0;
      d.indexCount = static_cast<tl_int32>(f.indexCount);
    }
  }
  // Closed only after the last mesh, because the entries are written straight into the open
  // packet.
  if (bank) writer->EndPacket();

  // Record indices that no mesh filled take their fallback. A fallback that no mesh filled
  // either (nor took from a filled one) is still the empty record in every mesh, as is the
  // record it would replace: there is nothing to copy.
  static const tl_uint32 kFallback[][2] = {{1, 0}, {2, 1}, {3, 0}, {4, 1}, {5, 2}, {7, 6}, {8, 7}};
  bool holds[kMdlPrimRecords];
  for (tl_uint32 r = 0; r < kMdlPrimRecords; ++r) holds[r] = filled[r];
  for (const auto& f : kFallback) {
    // The pair order makes the fallbacks chain: if only record 0 was filled, 1 copies 0, then 2
    // copies 1, and 3 to 5 follow, all pointing at record 0's bank entry. An index that some mesh
    // filled is left alone, so a mesh lacking it draws nothing there.
    if (filled[f[0]] || !holds[f[1]]) continue;
    for (tl_uint32 i = 0; i < meshes; ++i) records[i].records[f[0]] = records[i].records[f[1]];
    holds[f[0]] = true;
  }
}

}  // namespace NS_ZARN
