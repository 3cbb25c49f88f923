/*
 * Supplies the game's own appearance objects, which turn particles or clusters into vertices in
 * buffers the caller lends, and the creators that make them. A creator takes the object from the
 * given heap and, for all kinds but the radial blur, runs its Init, returning null when an input
 * is missing or a step fails. Draw receives its draw record as an untyped pointer; the kinds that
 * check their room clear the counts first, so a refused draw reads as empty. Models, distortion
 * and radial blur write no vertices; the particle model instead keeps bone matrices, set from a
 * bind pose and later through Query.
 */
#include "Source/Fx/ZarnFxParticleAppearances.h"

#include <cstring>

#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Builder/QfxLineBuilders.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_Billboard.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_Line.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_Model.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_MultiTextureBillboard.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Model.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Builder/QfxBillboardBuilders.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_PointSprite.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_QuadLine.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Tracer.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Distortion.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_RadialBlur.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGAppearanceObjects.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace NS_ZARN {

namespace {

// Serves both particle billboard ids. Draw passes no room to BuildVertices, so the caller's buffer
// must already be large enough for one billboard; the count is whatever BuildVertices reports.
class ZarnFxParticleAppearance_Billboard : public QFX::FXParticleAppearance_Billboard {
 public:
  using QFX::FXParticleAppearance_Billboard::FXParticleAppearance_Billboard;
  void Draw(void* arguments, const QFX::FXParticle& particle, const QFX::FXExternalValues* context) override {
    auto* draw = static_cast<ZarnFxBillboardDraw*>(arguments);
    if (!draw) return;
    draw->count = BuildVertices(draw->vertices, particle, context, draw->camera, draw->lightDir0, draw->lightColor0,
                                draw->lightColor1, draw->lightColor2);
  }
};

// Draws the whole cluster or nothing. The room is counted in vertices here, not in bytes as for
// the stream kinds that share this draw record.
class ZarnFxClusterAppearance_Billboard : public QFX::FXClusterAppearance_Billboard {
 public:
  using QFX::FXClusterAppearance_Billboard::FXClusterAppearance_Billboard;
  void Draw(void* arguments, const QFX::FXCluster& cluster, const QFX::FXExternalValues* context) override {
    auto* draw = static_cast<ZarnFxClusterBillboardDraw*>(arguments);
    if (!draw) return;
    // Cleared before the checks, so a cluster that does not fit leaves 0 and not the count of an
    // earlier draw.
    draw->count = 0;
    const tl_uint32 needed = VertexCapacity(cluster);
    if (!draw->vertices || needed > draw->room) return;
    BuildVertices(draw->vertices, cluster, context, draw->camera, draw->lightDir, draw->lighting);
    draw->count = needed;
  }
};

// Builds a strip with two vertices for each point of the trail, and for one facing mode a second
// strip across the same points.
class ZarnFxParticleAppearance_Tracer : public QFX::FXParticleAppearance_Tracer {
 public:
  using QFX::FXParticleAppearance_Tracer::FXParticleAppearance_Tracer;
  void Draw(void* arguments, const QFX::FXParticle& particle, const QFX::FXExternalValues* context) override {
    auto* draw = static_cast<ZarnFxTracerDraw*>(arguments);
    if (!draw) return;
    draw->count = draw->secondCount = 0;
    const tl_uint32 needed = 2 * GetPointCount();
    // One point spans no length, so at least two are needed. With 5 points, needed is 10, and a
    // room of 9 leaves both counts at 0.
    if (GetPointCount() < 2 || !draw->vertices || needed > draw->room) return;
    const tl_float32 alpha = DrawAlpha(particle, context);
    const tl_int32 mode = GetFacingMode();
    // Mode 4 is drawn as two strips, mode 3 into the first buffer and mode 2 into the second, with
    // the same alpha. Only the one room value is checked, so the second buffer must be as large as
    // the first. Without a second buffer the first strip is still built.
    if (mode == 4) {
      draw->count = BuildVertices(draw->vertices, particle, context, draw->camera, alpha, 3);
      if (draw->second) draw->secondCount = BuildVertices(draw->second, particle, context, draw->camera, alpha, 2);
      return;
    }
    draw->count = BuildVertices(draw->vertices, particle, context, draw->camera, alpha, mode);
  }
};

// Writes one vertex per drawn sprite, plus an index list when the block asks for sorting. The
// stream size is reported in bytes, the indices as a count.
class ZarnFxClusterAppearance_PointSprite : public QFX::FXClusterAppearance_PointSprite {
 public:
  using QFX::FXClusterAppearance_PointSprite::FXClusterAppearance_PointSprite;
  void Draw(void* arguments, const QFX::FXCluster& cluster, const QFX::FXExternalValues* context) override {
    auto* draw = static_cast<ZarnFxClusterBillboardDraw*>(arguments);
    if (!draw) return;
    draw->streamBytes = draw->indexCount = 0;
    const tl_uint32 n = DrawnCount(cluster);
    if (n == 0 || !draw->stream || n * QFX::kQfxPointSpriteVertexBytes > draw->streamRoom) return;
    BuildVertices(draw->stream, cluster, context);
    draw->streamBytes = n * QFX::kQfxPointSpriteVertexBytes;
    // Sorting is optional on top of the vertices: when the index buffer is missing or too small,
    // indexCount stays 0 while streamBytes still reports the sprites. The sort needs the record's
    // view and scratch memory.
    if (IsSorted() && draw->indices && n <= draw->indexRoom) {
      BuildSortedIndices(draw->indices, cluster, draw->view, draw->scratch);
      draw->indexCount = n;
    }
  }
};

// Writes two vertices per line and no indices. For 10 drawn lines the stream must have room for 20
// vertices of kQfxLineVertexBytes each.
class ZarnFxClusterAppearance_Line : public QFX::FXClusterAppearance_Line {
 public:
  using QFX::FXClusterAppearance_Line::FXClusterAppearance_Line;
  void Draw(void* arguments, const QFX::FXCluster& cluster, const QFX::FXExternalValues* context) override {
    auto* draw = static_cast<ZarnFxClusterBillboardDraw*>(arguments);
    if (!draw) return;
    draw->streamBytes = draw->indexCount = 0;
    const tl_uint32 n = DrawnCount(cluster);
    if (n > 0 && draw->stream && n * 2 * QFX::kQfxLineVertexBytes <= draw->streamRoom) {
      BuildVertices(draw->stream, cluster, context);
      draw->streamBytes = n * 2 * QFX::kQfxLineVertexBytes;
    }
    // Stands outside the room check, so the cluster's line vectors are stored even when nothing
    // was built. It comes after BuildVertices, which therefore runs before this draw's vectors are
    // stored.
    StoreLineVectors(cluster);
  }
};

// Widens a line into a quad of four vertices and six indices, which is two triangles. For 3 lines
// that is 12 vertices and 18 indices.
class ZarnFxClusterAppearance_QuadLine : public QFX::FXClusterAppearance_QuadLine {
 public:
  using QFX::FXClusterAppearance_QuadLine::FXClusterAppearance_QuadLine;
  void Draw(void* arguments, const QFX::FXCluster& cluster, const QFX::FXExternalValues* context) override {
    auto* draw = static_cast<ZarnFxClusterBillboardDraw*>(arguments);
    if (!draw) return;
    draw->streamBytes = draw->indexCount = 0;
    const tl_uint32 n = DrawnCount(cluster);
    // Stream and index buffer must both fit before either is written, so the two counts always
    // describe the same set of quads.
    if (n > 0 && draw->stream && n * 4 * QFX::kQfxLineVertexBytes <= draw->streamRoom && draw->indices &&
        6 * n <= draw->indexRoom) {
      BuildVertices(draw->stream, cluster, context, draw->camera);
      BuildIndices(draw->indices, cluster);
      draw->streamBytes = n * 4 * QFX::kQfxLineVertexBytes;
      draw->indexCount = 6 * n;
    }
    // As for the plain line, the vectors are stored whether or not the quads were built.
    StoreLineVectors(cluster);
  }
};

class ZarnFxClusterAppearance_MultiTextureBillboard : public QFX::FXClusterAppearance_MultiTextureBillboard {
 public:
  using QFX::FXClusterAppearance_MultiTextureBillboard::FXClusterAppearance_MultiTextureBillboard;
  // The CreateCluster template constructs its objects with a block and a heap. This overload
  // accepts that pair and drops the heap, which the base is not given here.
  ZarnFxClusterAppearance_MultiTextureBillboard(const void* block, TLKR::TLAllocator*)
      : QFX::FXClusterAppearance_MultiTextureBillboard(block) {}
  // The 48-byte vertices into the stream, the indices (depth-sorted by the block's flag,
  // in the order of `view`) into `indices`.
  void Draw(void* arguments, const QFX::FXCluster& cluster, const QFX::FXExternalValues* context) override {
    auto* draw = static_cast<ZarnFxClusterBillboardDraw*>(arguments);
    if (!draw) return;
    draw->streamBytes = draw->indexCount = 0;
    const tl_uint32 vertices = VertexCapacity(cluster), indices = IndexCapacity(cluster);
    // All or nothing, with the stream measured in bytes and the index buffer in entries: 100
    // vertices need a streamRoom of at least 4800.
    if (vertices == 0 || !draw->stream || !draw->indices ||
        vertices * sizeof(QFX::FXMultiTextureBillboardVertex) > draw->streamRoom || indices > draw->indexRoom) {
      return;
    }
    BuildVertices(static_cast<QFX::FXMultiTextureBillboardVertex*>(draw->stream), cluster, context, draw->camera);
    // Sorting changes only the order of the indices, not their number, so indexCount is the same
    // for both branches. Only the sorted one uses the view and the scratch memory.
    if (IsDepthSorted()) {
      BuildSortedIndexList(draw->indices, cluster, draw->view, draw->scratch);
    } else {
      BuildIndexList(draw->indices, cluster);
    }
    draw->streamBytes = static_cast<tl_uint32>(vertices * sizeof(QFX::FXMultiTextureBillboardVertex));
    draw->indexCount = indices;
  }
};

// The larger of three sizes, halved: how far a model of those sizes reaches from its
// place until the model drawing gives the model's own bounds.
tl_float32 HalfLargest(tl_float32 x, tl_float32 y, tl_float32 z) {
  tl_float32 m = x > y ? x : y;
  m = m > z ? m : z;
  // Sizes 2, 6 and 4 give 3. When no size is positive the reach is 0, so a negative size cannot
  // turn the box inside out.
  return m > 0.0f ? m * 0.5f : 0.0f;
}

// The model kinds: until the effects' model drawing exists they draw nothing and take
// as bounds their place widened by half their largest size.
class ZarnFxClusterAppearance_Model : public QFX::FXClusterAppearance_Model {
 public:
  // Takes the heap only to match the call in the CreateCluster template.
  ZarnFxClusterAppearance_Model(const void* block, TLKR::TLAllocator*) : QFX::FXClusterAppearance_Model(block) {}
  void Draw(void*, const QFX::FXCluster&, const QFX::FXExternalValues*) override {}
  void ComputeModelBounds(QFX::FXBounds* box, const Vec4& minimum, const Vec4& maximum, const Mtx34&, tl_float32 x,
                          tl_float32 y, tl_float32 z) override {
    // Widens the range of places the caller found and ignores the matrix. With x from -1 to 4 and
    // sizes 2, 6 and 4, r is 3 and the box runs from -4 to 7 in x. The w values pass through
    // unchanged.
    const tl_float32 r = HalfLargest(x, y, z);
    box->min = Vec4{minimum.x - r, minimum.y - r, minimum.z - r, minimum.w};
    box->max = Vec4{maximum.x + r, maximum.y + r, maximum.z + r, maximum.w};
  }
};

class ZarnFxParticleAppearance_Model : public QFX::FXParticleAppearance_Model {
 public:
  using QFX::FXParticleAppearance_Model::FXParticleAppearance_Model;
  void Draw(void*, const QFX::FXParticle&, const QFX::FXExternalValues*) override {}
  // The bones the animation host sent (word 0x8036).
  bool Query(tl_int32 request, void* data) override {
    const auto* block = static_cast<const QFX::FXParameterBytes*>(data);
    // ZarnFxSetBoneMatrices returns true on every path, so every request is answered true, and any
    // word but the bone word leaves the matrices as they are. Null data is passed on as null with
    // size 0, which also changes nothing.
    return ZarnFxSetBoneMatrices(&bones, static_cast<tl_uint32>(request), block ? block->bytes : nullptr,
                                 block ? block->size : 0);
  }
  // Set from the bind pose by ZarnFxCreateParticleModel when one is found, overwritten by Query,
  // and read through ZarnFxParticleModelBones.
  HgSysHeapMdlMtx bones;
  void ComputeModelBounds(QFX::FXBounds* box, const Mtx34& world, tl_float32 x, tl_float32 y,
                          tl_float32 z) override {
    const tl_float32 r = HalfLargest(x, y, z);
    // The fourth column of the matrix is the model's place; its rotation and scale do not enter
    // the box. At (10, 0, 5) with sizes 2, 6 and 4 the box runs from (7, -3, 2) to (13, 3, 8).
    const Vec4 at = {world.m[0][3], world.m[1][3], world.m[2][3], 1.0f};
    box->min = Vec4{at.x - r, at.y - r, at.z - r, 1.0f};
    box->max = Vec4{at.x + r, at.y + r, at.z + r, 1.0f};
  }
};

// The cluster creators: the object from the heap, its Init; null (and nothing kept) when
// either fails.
template <class A>
QFX::FXClusterPart* CreateCluster(const void* block, const void* cluster, TLKR::TLAllocator* heap) {
  // Shared by the cluster kinds whose class can be built from a block and a heap. The caller's
  // resources are not passed in, since these objects use none.
  if (!block || !cluster || !heap) return nullptr;
  auto* made = new (16, heap) A(block, heap);
  // The object already exists when Init fails, so it must be deleted here; the caller gets only
  // null and could not free it.
  if (made && !made->Init(*static_cast<const QFX::FXCluster*>(cluster), heap)) {
    TLDelete(made);
    made = nullptr;
  }
  return made;
}

// Draws nothing when the game steps it itself, but still goes through the base's construction and
// Init.
class ZarnFxParticleAppearance_Distortion : public QFX::FXParticleAppearance_Distortion {
 public:
  using QFX::FXParticleAppearance_Distortion::FXParticleAppearance_Distortion;
  void Draw(void*, const QFX::FXParticle&, const QFX::FXExternalValues*) override {}
};

// Like the distortion kind it overrides Draw with an empty body.
class ZarnFxParticleAppearance_RadialBlur : public QFX::FXParticleAppearance_RadialBlur {
 public:
  using QFX::FXParticleAppearance_RadialBlur::FXParticleAppearance_RadialBlur;
  void Draw(void*, const QFX::FXParticle&, const QFX::FXExternalValues*) override {}
};

// The creators: the object from the heap, its Init; null (and nothing kept) when either
// fails. The answer is the QFX::FXParticleAppearance.
void* CreateBillboard(const void* block, const void*, void* particle, TLKR::TLAllocator* heap) {
  if (!block || !particle || !heap) return nullptr;
  auto* made = new (16, heap) ZarnFxParticleAppearance_Billboard(block);
  if (made && !made->Init(*static_cast<QFX::FXParticle*>(particle), heap)) {
    TLDelete(made);
    made = nullptr;
  }
  // The caller sees only a void pointer and can turn it back only into the type it was made from.
  // Converting to the base first fixes that type, which matters if the base does not lie at the
  // start of the object. The other particle creators do the same.
  return static_cast<QFX::FXParticleAppearance*>(made);
}

}  // namespace

QFX::FXClusterPart* ZarnFxCreateClusterBillboard(const void* block, const void* cluster, const void*,
                                                 TLKR::TLAllocator* heap) {
  if (!block || !cluster || !heap) return nullptr;
  // Built from the block alone, where the CreateCluster template would also pass the heap; the
  // steps are otherwise those of the template.
  auto* made = new (16, heap) ZarnFxClusterAppearance_Billboard(block);
  if (made && !made->Init(*static_cast<const QFX::FXCluster*>(cluster), heap)) {
    TLDelete(made);
    made = nullptr;
  }
  return made;
}

QFX::FXClusterPart* ZarnFxCreateClusterPointSprite(const void* block, const void* cluster, const void*,
                                                   TLKR::TLAllocator* heap) {
  return CreateCluster<ZarnFxClusterAppearance_PointSprite>(block, cluster, heap);
}

QFX::FXClusterPart* ZarnFxCreateClusterMultiTextureBillboard(const void* block, const void* cluster, const void*,
                                                             TLKR::TLAllocator* heap) {
  return CreateCluster<ZarnFxClusterAppearance_MultiTextureBillboard>(block, cluster, heap);
}

QFX::FXClusterPart* ZarnFxCreateClusterModel(const void* block, const void* cluster, const void*,
                                             TLKR::TLAllocator* heap) {
  return CreateCluster<ZarnFxClusterAppearance_Model>(block, cluster, heap);
}

namespace {
// Asked at each creation of a particle model, so a source set later affects only models made after
// it. Without one the bones stay as constructed.
ZarnFxModelBindPoseSource g_bindPoses = nullptr;
}  // namespace

void ZarnFxSetModelBindPoseSource(ZarnFxModelBindPoseSource source) { g_bindPoses = source; }

void* ZarnFxCreateParticleModel(const void* block, const void* resources, void* particle, TLKR::TLAllocator* heap) {
  if (!block || !particle || !heap) return nullptr;
  auto* made = new (16, heap) ZarnFxParticleAppearance_Model(block);
  // This Init takes the particle only, unlike the other particle kinds, which also receive the
  // heap.
  if (made && !made->Init(*static_cast<QFX::FXParticle*>(particle))) {
    TLDelete(made);
    made = nullptr;
  }
  // The bind pose of the model the record names (its words: draw environment, model
  // number or -1, blend kind).
  const auto* r = static_cast<const ZE4VA::FXHGAppearanceResources*>(resources);
  // The model number is the second 4-byte word, so the record must hold at least 8 bytes. A
  // missing or shorter record is no failure: the model is still returned, only without a bind
  // pose.
  if (made && r && r->record && r->recordSize >= 8 && g_bindPoses) {
    tl_int32 model = -1;
    // Copied byte by byte because the record is untyped memory that need not be aligned for an
    // integer. For the words 2, 17, 0 the source is asked for model 17.
    std::memcpy(&model, static_cast<const tl_uint8*>(r->record) + 4, 4);
    // A negative number means no model and is never passed to the source. A null pose leaves the
    // bones untouched.
    if (const MdlMtx* pose = model >= 0 ? g_bindPoses(model) : nullptr) made->bones.CopyFrom(*pose);
  }
  return static_cast<QFX::FXParticleAppearance*>(made);
}

// The cast is unchecked, so the appearance must be one made by ZarnFxCreateParticleModel; another
// kind would be read as the wrong class. The reference lives no longer than the appearance.
const MdlMtx& ZarnFxParticleModelBones(const QFX::FXParticleAppearance& appearance) {
  return static_cast<const ZarnFxParticleAppearance_Model&>(appearance).bones;
}

bool ZarnFxSetBoneMatrices(MdlMtx* set, tl_uint32 word, const void* data, tl_uint32 size) {
  // True here means only that the call was handled, not that matrices were copied. The count is
  // tested before it becomes unsigned, since a negative one would turn into a huge size.
  if (!set || word != kZarnFxBoneMatricesWord || !data || set->matrixCount <= 0) return true;
  static_assert(sizeof(Mtx34) == 48, "a bone matrix is 48 bytes");
  // The set decides how much is copied. With 20 matrices that is 960 bytes: a block of 1000 gives
  // its first 960, while one of 900 is ignored whole, so a pose is never half replaced.
  const tl_uint32 bytes = static_cast<tl_uint32>(set->matrixCount) * 48u;
  if (size < bytes) return true;
  std::memcpy(set->matrices, data, bytes);
  return true;
}

QFX::FXClusterPart* ZarnFxCreateClusterLine(const void* block, const void* cluster, const void*,
                                            TLKR::TLAllocator* heap) {
  return CreateCluster<ZarnFxClusterAppearance_Line>(block, cluster, heap);
}

QFX::FXClusterPart* ZarnFxCreateClusterQuadLine(const void* block, const void* cluster, const void*,
                                                TLKR::TLAllocator* heap) {
  return CreateCluster<ZarnFxClusterAppearance_QuadLine>(block, cluster, heap);
}

namespace {

// Follows the billboard creator's pattern; the resources argument is ignored, because this object
// writes into the draw record handed to Draw.
void* CreateTracer(const void* block, const void*, void* particle, TLKR::TLAllocator* heap) {
  if (!block || !particle || !heap) return nullptr;
  auto* made = new (16, heap) ZarnFxParticleAppearance_Tracer(block);
  if (made && !made->Init(*static_cast<QFX::FXParticle*>(particle), heap)) {
    TLDelete(made);
    made = nullptr;
  }
  return static_cast<QFX::FXParticleAppearance*>(made);
}

void* CreateDistortion(const void* block, const void*, void* particle, TLKR::TLAllocator* heap) {
  if (!block || !particle || !heap) return nullptr;
  auto* made = new (16, heap) ZarnFxParticleAppearance_Distortion(block);
  // Init runs even though this kind draws nothing, and its failure still means no appearance.
  if (made && !made->Init(*static_cast<QFX::FXParticle*>(particle), heap)) {
    TLDelete(made);
    made = nullptr;
  }
  return static_cast<QFX::FXParticleAppearance*>(made);
}

void* CreateRadialBlur(const void* block, const void*, void* particle, TLKR::TLAllocator* heap) {
  if (!block || !particle || !heap) return nullptr;
  // No Init is called for this kind, so the particle is only tested for null. A failed allocation
  // passes through the cast as null.
  return static_cast<QFX::FXParticleAppearance*>(new (16, heap) ZarnFxParticleAppearance_RadialBlur(block));
}

}  // namespace

ZarnFxParticleCallbacks ZarnFxGetParticleCallbacks(ZarnFxAppearanceCreator appearance) {
  switch (appearance) {
    // Both billboard ids create the same object and differ only in the block builder: the first
    // takes the legacy parameter list, the second the current one.
    case ZarnFxAppearanceCreator::kParticleBillboardFirst:
      return {&QFX::FXParticleAppearance_Billboard::CreateLegacyParameterBlock, &CreateBillboard, nullptr, nullptr};
    case ZarnFxAppearanceCreator::kParticleBillboardSecond:
      return {&QFX::FXParticleAppearance_Billboard::CreateParameterBlock, &CreateBillboard, nullptr, nullptr};
    case ZarnFxAppearanceCreator::kParticleTracer:
      return {&QFX::FXParticleAppearance_Tracer::CreateParameterBlock, &CreateTracer, nullptr, nullptr};
    case ZarnFxAppearanceCreator::kParticleDistortion:
      return {&QFX::FXParticleAppearance_Distortion::CreateParameterBlock, &CreateDistortion, nullptr, nullptr};
    case ZarnFxAppearanceCreator::kParticleRadialBlur:
      return {&QFX::FXParticleAppearance_RadialBlur::CreateParameterBlock, &CreateRadialBlur, nullptr, nullptr};
    // Cluster kinds have no particle callbacks. CreateParticle tests the creator for null before
    // it calls it.
    default:
      return {nullptr, nullptr, nullptr, nullptr};
  }
}

}  // namespace NS_ZARN
