/*
 * Builds a face texture on the processor and copies it into a texture owned by a draw system
 * entity. Generate has Synthesize fill three float planes of colour differences, adds them to the
 * mean image and leaves the clamped bytes in image; Upload then copies image into the texture the
 * constructor created. The state word decides who may touch image: Generate starts only from 0 and
 * ends at 2 on success, and Upload starts only from 2. A failed generation goes back to 0 and
 * keeps the earlier colour offset.
 */
#include "Source/FaceGen/ZarnFgTextureIns.h"

#include <cmath>
#include <cstring>
#include <new>

#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSurfaceEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/TLGPUResource.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "Platform/FaceKit/FaceKit.h"
#include "Platform/Window/Win32Window.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/FaceGen/FaceGenManImp.h"
#include "Source/Res/Tex/TexMan.h"

namespace NS_ZARN {

namespace {

constexpr tl_uint32 kTextureFormatDefault = 46;

// Copies row by row because the locked texture's pitch may be larger than width × 4, while the
// image has no gaps between rows. The image is held by reference, so it must outlive the copier
// and keep its size during the copy.
class RowCopier : public TLHG::HGTextureLockFunctor {
 public:
  explicit RowCopier(const ZarnFgImageARGB& image) : image_(image) {}
  bool Run(const void* bits, tl_int32 pitch, void*) override {
    tl_uint8* out = static_cast<tl_uint8*>(const_cast<void*>(bits));
    for (tl_uint32 y = 0; y < image_.height; ++y) {
      std::memcpy(out + static_cast<tl_size>(y) * pitch, image_.pixels + static_cast<tl_size>(y) * image_.width * 4,
                  static_cast<tl_size>(image_.width) * 4);
    }
    return true;
  }

 private:
  const ZarnFgImageARGB& image_;
};

// dst[x] += row[x] · m for x below w, wrapping. Blocks of 16 have a fixed trip count, so
// the compiler turns them into vector operations; where the processor has SSE4.1 a copy
// built for it multiplies 32-bit lanes directly.
void AccumulateRowPlain(tl_uint32* __restrict dst, const tl_int8* __restrict row, tl_uint32 w, tl_uint32 m) {
  tl_uint32 x = 0;
  for (; x + 16 <= w; x += 16) {
    for (tl_uint32 j = 0; j < 16; ++j) dst[x + j] += static_cast<tl_uint32>(static_cast<tl_int32>(row[x + j])) * m;
  }
  for (; x < w; ++x) dst[x] += static_cast<tl_uint32>(static_cast<tl_int32>(row[x])) * m;
}

// The body must stay the same as AccumulateRowPlain, or faces would differ between processors.
// Call it only after the processor check, since its instructions may not exist elsewhere.
__attribute__((target("sse4.1"))) void AccumulateRowSse41(tl_uint32* __restrict dst, const tl_int8* __restrict row,
                                                            tl_uint32 w, tl_uint32 m) {
  tl_uint32 x = 0;
  for (; x + 16 <= w; x += 16) {
    for (tl_uint32 j = 0; j < 16; ++j) dst[x + j] += static_cast<tl_uint32>(static_cast<tl_int32>(row[x + j])) * m;
  }
  for (; x < w; ++x) dst[x] += static_cast<tl_uint32>(static_cast<tl_int32>(row[x])) * m;
}

void AccumulateRow(tl_uint32* dst, const tl_int8* row, tl_uint32 w, tl_uint32 m) {
  // The processor is asked once, on the first call; later rows only test the stored flag.
  static const bool sse41 = __builtin_cpu_supports("sse4.1");
  if (sse41) {
    AccumulateRowSse41(dst, row, w, m);
  } else {
    AccumulateRowPlain(dst, row, w, m);
  }
}

}  // namespace

// The limits are tested before the cast because converting an out-of-range double to an integer is
// undefined in C++. In range, 3.9 gives 3 and -3.9 gives -3.
tl_int32 FaceTruncToInt32(double value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  return static_cast<tl_int32>(value);
}

const ZarnFgMeanImageIns* ZarnFgTextureIns::ChooseMeanImage() const {
  FaceGenManImp* man = FaceGenManImp::GetInstance();
  if (!man) return nullptr;
  // The main thread may change the flag while the worker generates: read it as one byte.
  const bool alternate = faceInstance && __atomic_load_n(&faceInstance->alternateSet, __ATOMIC_RELAXED);
  const ZarnFgMeanImageIns* chosen = alternate ? man->meanImage[1] : man->meanImage[0];
  return chosen ? chosen : man->meanImage[0];
}

ZarnFgTextureIns::ZarnFgTextureIns(ZarnFgFgIns* face) : faceInstance(face) {
  // The texture below takes its size from this image, so without a mean image no texture or entity
  // is made and both members stay empty.
  if (const ZarnFgMeanImageIns* mean = ChooseMeanImage()) image.Resize(mean->image.width, mean->image.height);
  if (!image.width || !image.height) return;
  DrawEnvMan* env = DrawEnvMan::GetInstance();
  TLHG::HGSystem* system = env ? env->GetSystem() : nullptr;
  TLHG::HGCommandWriter* writer = ResLiveWriter(system);
  TLGR::TLDrawDevice* device = writer ? system->GetDrawDevice() : nullptr;
  if (!device) return;
  TLGR::TLTexture2D* t = TLGR::TLTexture2D::Create(device, nullptr);
  if (!t) return;
  if (!t->CreateTexture(image.width, image.height, kTextureFormatDefault, 1, nullptr, nullptr)) {
    t->ReleaseReference();
    return;
  }
  textureEntity = system->GetEntityManager()->AllocHandle();
  t->AddReference();  // the seed's own reference
  writer->CreateSeed<TLHG::HGTextureEntitySeed_TLTexture2D>(textureEntity, t);
  t->ReleaseReference();  // the creation reference: the entity keeps the texture alive
  // A borrowed pointer: no reference is held for it, so it is good only while the entity lives,
  // and the destructor clears it without releasing it.
  texture = t;
}

ZarnFgTextureIns::~ZarnFgTextureIns() {
  if (textureEntity) {
    DrawEnvMan* env = DrawEnvMan::GetInstance();
    if (TLHG::HGCommandWriter* w = ResLiveWriter(env ? env->GetSystem() : nullptr))
      TLHG::HGCommandWriter::ReleaseEntity(w, textureEntity);
  }
  textureEntity = 0;
  texture = nullptr;
}

// Copying under the lock makes the four values come from one generation, not a mix of two.
void ZarnFgTextureIns::GetColourOffset(tl_float32 out[4]) {
  lock_.Lock(-1);
  for (int i = 0; i < 4; ++i) out[i] = colourOffset[i];
  lock_.Unlock();
}

bool ZarnFgTextureIns::Synthesize(const FG::FgTextureModel* model, ZarnFgImageFloatCh3* planes) {
  if (!model || !faceInstance || !faceInstance->coords || !planes) return false;
  const FG::FgColumn& s = faceInstance->coords->arrays[FG::FgFaceCoordC::kSymTexture];
  const FG::FgColumn& a = faceInstance->coords->arrays[FG::FgFaceCoordC::kAsymTexture];
  if (model->symmetric.size() != static_cast<tl_size>(s.rows) || model->asymmetric.size() != static_cast<tl_size>(a.rows))
    return false;
  // The caller must have sized planes already: the sums are made at that size, and modes of
  // another size are skipped.
  const tl_uint32 w = planes->width, h = planes->height;
  const tl_size n = static_cast<tl_size>(w) * h;
  TLSleep();
  // 32-bit accumulators that wrap (unsigned arithmetic, so a sum past the range is defined
  // and reads back as the two's-complement value).
  tl_uint32* acc[3];
  for (int ch = 0; ch < 3; ++ch) {
    acc[ch] = n ? static_cast<tl_uint32*>(TLAllocate(n * sizeof(tl_uint32), 16, TLGetDefaultHeap())) : nullptr;
  }
  // An empty size leaves the pointers null too, so it ends here as a failure, just like a failed
  // allocation.
  if (!acc[0] || !acc[1] || !acc[2]) {
    for (tl_uint32* p : acc) TLDeallocate(p);
    return false;
  }
  for (tl_uint32* p : acc) std::memset(p, 0, n * sizeof(tl_uint32));
  const std::vector<FG::FgTextureModel::Mode>* lists[2] = {&model->symmetric, &model->asymmetric};
  const FG::FgColumn* coordinates[2] = {&s, &a};
  for (int l = 0; l < 2; ++l) {
    for (tl_size i = 0; i < lists[l]->size(); ++i) {
      const FG::FgTextureModel::Mode& mode = (*lists[l])[i];
      // The coordinate becomes a whole number of 1/256 steps, so one smaller than that in
      // magnitude truncates to 0 and its mode is skipped.
      const tl_int32 k = FaceTruncToInt32(static_cast<double>(coordinates[l]->data[i * coordinates[l]->columns]) * 256.0);
      if (k == 0) continue;
      // Every mode has the first mode's size (the kit's reader refuses others).
      if (mode.width != w || mode.height != h) continue;
      // Two factors with 8 fraction bits each give a product with 16. Coordinate 1.5 becomes 384
      // and scale 0.25 becomes 64, so m is 24576; a delta of 10 then adds 245760, which the final
      // scaling turns into 3.75, the same as 1.5 × 0.25 × 10.
      const tl_uint32 m = static_cast<tl_uint32>(k) *
                          static_cast<tl_uint32>(FaceTruncToInt32(static_cast<double>(mode.scale) * 256.0));
      // Delta rows carry padding at their end, which the stride steps over; the accumulators are
      // packed at w values per row.
      const tl_size stride = static_cast<tl_size>(mode.width) + mode.padding;
      for (int ch = 0; ch < 3; ++ch) {
        TLSleep();
        const tl_int8* deltas = mode.deltas[ch].data();
        tl_uint32* out = acc[ch];
        for (tl_uint32 y = 0; y < h; ++y) {
          const tl_int8* row = deltas + y * stride;
          tl_uint32* dst = out + static_cast<tl_size>(y) * w;
          AccumulateRow(dst, row, w, m);
        }
      }
    }
  }
  TLSleep();
  for (int ch = 0; ch < 3; ++ch) {
    // The sum rounded to float, then scaled by 2^-16 (exact): the same float as the
    // product formed in double and rounded.
    const tl_uint32* in = acc[ch];
    tl_float32* out = planes->planes[ch];
    for (tl_size p = 0; p < n; ++p) out[p] = static_cast<tl_float32>(static_cast<tl_int32>(in[p])) * 0.0000152587890625f;
    TLDeallocate(acc[ch]);
  }
  return true;
}

void ZarnFgTextureIns::Generate() {
  if (!requested.load(std::memory_order_acquire)) return;
  // A request that arrives while the job isn't idle, for example with a result still waiting for
  // upload, is dropped and not queued.
  if (GetState() != 0) {
    requested.store(0, std::memory_order_release);
    return;
  }
  SetState(1);
  FaceGenManImp* man = FaceGenManImp::GetInstance();
  // Taken once and used to the end, so a change of the flag during the run can't mix two mean
  // images.
  const ZarnFgMeanImageIns* mean = ChooseMeanImage();
  const FG::FgTextureModel* model = man && man->egt ? man->egt->model : nullptr;
  // The plane size comes from the first symmetric mode, so a model without any can't be used, even
  // if it has asymmetric ones.
  if (!model || model->symmetric.empty() || !faceInstance) {
    SetState(0);
    requested.store(0, std::memory_order_release);
    return;
  }
  TLSleep();
  const tl_uint32 w = model->symmetric[0].width, h = model->symmetric[0].height;
  ZarnFgImageFloatCh3* planes = new (16, TLGetDefaultHeap()) ZarnFgImageFloatCh3();
  bool ok = planes && planes->Resize(w, h);
  if (ok) planes->Clear();
  TLSleep();
  ok = ok && Synthesize(model, planes) && mean && mean->image.width && mean->image.height;
  if (ok) {
    // Neither w nor h can be zero here, since Synthesize fails for an empty size. A mean image 512
    // wide with modes 256 wide gives factor 2 and is refused.
    const tl_float32 fx = static_cast<tl_float32>(static_cast<double>(mean->image.width) / w);
    const tl_float32 fy = static_cast<tl_float32>(static_cast<double>(mean->image.height) / h);
    // Only factor 1 keeps the combine inside the planes.
    ok = fx == fy && fx == std::floor(fx) && fx == 1.0f;
  }
  if (ok) ok = image.Resize(mean->image.width, mean->image.height) && image.pixels;
  if (!ok) {
    TLDelete(planes);
    SetState(0);
    requested.store(0, std::memory_order_release);
    return;
  }
  const tl_uint32 mw = mean->image.width;
  // The three colour channels are stored in reverse: channel 0 of the mean image goes to byte 2
  // and channel 2 to byte 0, with alpha in byte 3.
  static const int kDestination[3] = {2, 1, 0};
  for (int ch = 0; ch < 3; ++ch) {
    TLSleep();
    for (tl_uint32 y = 0; y < image.height; ++y) {
      for (tl_uint32 x = 0; x < image.width; ++x) {
        tl_float32 v = static_cast<tl_float32>(static_cast<double>(mean->image.pixels[(static_cast<tl_size>(y) * mw + x) * 3 + ch]) +
                                               planes->planes[ch][static_cast<tl_size>(y) * image.width + x]);
        // The clamp must come before the cast, because a float outside the byte's range has no
        // defined conversion. The cast truncates, so 127.9 becomes 127.
        if (v < 0.0f) v = 0.0f;
        if (v > 255.0f) v = 255.0f;
        tl_uint8* pixel = image.pixels + (static_cast<tl_size>(y) * image.width + x) * 4;
        pixel[3] = 255;
        pixel[kDestination[ch]] = static_cast<tl_uint8>(v);
      }
    }
  }
  TLDelete(planes);
  // The offset is the change at this pixel from the mean image to the clamped result, divided by
  // 255, so it lies between -1 and 1. A mean value of 100 that became 151 gives 51 / 255 = 0.2.
  const tl_size t = mw - 1;
  const tl_uint8* px = image.pixels + t * 4;
  const tl_uint8* mp = mean->image.pixels + t * 3;
  tl_float32 offset[4];
  for (int ch = 0; ch < 3; ++ch) {
    const tl_float32 diff = static_cast<tl_float32>(static_cast<double>(px[kDestination[ch]]) - mp[ch]);
    offset[ch] = static_cast<tl_float32>(diff / 255.0);
  }
  offset[3] = 0.0f;
  lock_.Lock(-1);
  for (int i = 0; i < 4; ++i) colourOffset[i] = offset[i];
  lock_.Unlock();
  // Set only once image and offset are complete: this release store pairs with the acquire load in
  // Upload, so the graphics thread sees the finished pixels.
  SetState(2);
  requested.store(0, std::memory_order_release);
}

bool ZarnFgTextureIns::Upload() {
  if (GetState() != 2) return false;
  // State 3 keeps the worker out of image during the copy, as Generate turns down any state but 0.
  SetState(3);
  if (!texture) return false;
  const RECT rect = {0, 0, static_cast<LONG>(image.width), static_cast<LONG>(image.height)};
  RowCopier copier(image);
  TLHG::LockTextureAndRunFunctor(texture, 0, rect, &copier, nullptr);
  // From here on the worker may resize and rewrite image, so this has to stay after the copy.
  SetState(0);
  uploadedOnce = 1;
  return true;
}

}  // namespace NS_ZARN
