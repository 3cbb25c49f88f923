// The appearance draw objects: what an instance keeps of its appearance in its own block
// (the adapter's draw region) from one frame to the next. The adapter makes them when an
// appearance asks for one and destroys them in place when the instance ends, when its host
// is reset or when another takes the place. Each frame the host hands the object its
// instance and the world of its parent; when the host stops or starts following its
// parent, the object gets the matrix it is measured from.
//
// Kinds: the particle draw object in five forms, chosen from its appearance record (1: the
// particle trails its parent's frame, 2: it has a target pair, 3: still, 4: keyed by a
// list or a rate, 5: driven by its curve), the model draw object, the forwarder that holds
// a model and a particle draw object made on a heap, the model-matrix object (a matrix in
// the view's frame), and two objects that keep a record's values.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace TLKR {
class TLAllocator;
}

namespace QFX {

class FXInstance;
class FXParam;

// The list an appearance record holds (its allocator, first entry, end and capacity end;
// empty when first and end are equal). The objects only read it; the record owns it.
struct FXDrawKeyList {
  void* allocator = nullptr;
  const tl_uint8* first = nullptr;
  const tl_uint8* end = nullptr;
  const tl_uint8* capacityEnd = nullptr;
  bool IsEmpty() const { return first == end; }
};

// The part of a particle appearance record that its draw object reads, in record order.
struct FXParticleDrawRecord {
  tl_float32 offset[3] = {0.0f, 0.0f, 0.0f};  // float words 12 to 14
  tl_int32 word20 = 0;
  tl_int32 word21 = 0;
  const FXParam* curve = nullptr;  // word 22 (none: constantly 0)
  tl_float32 float23 = 0.0f;
  FXDrawKeyList list;  // words 24 to 27
  tl_uint8 byte28 = 0;
  tl_float32 rate = 0.0f;  // float word 29
  tl_int32 target[2] = {0, 0};  // words 30 and 31
  tl_float32 trail = 0.0f;  // float word 32
  const FXParam* trailCurve = nullptr;  // word 33
};

// The record of the plain record object: its words 1 and 5, floats 6 and 7 and byte 8.
struct FXDrawObjectRecord {
  tl_int32 word1 = 0;
  tl_int32 word5 = 0;
  tl_float32 float6 = 0.0f;
  tl_float32 float7 = 0.0f;
  tl_uint8 byte8 = 0;
};

enum FXDrawObjectKind : tl_int32 {
  kFXDrawObjectTrailing = 1,
  kFXDrawObjectTargeted = 2,
  kFXDrawObjectStill = 3,
  kFXDrawObjectKeyed = 4,
  kFXDrawObjectCurved = 5,
  kFXDrawObjectModel = 6,
  kFXDrawObjectForwarder = 7,
  kFXDrawObjectModelMatrix = 8,
  kFXDrawObjectRecord = 9,
  kFXDrawObjectData = 10,
};

// Whether a curve is absent or 0 at every time.
bool FXIsConstantlyZero(const FXParam* curve);
// The form a particle appearance record takes (1 to 5).
tl_int32 FXChooseParticleDrawForm(const FXParticleDrawRecord& record);

class alignas(16) FXAppearanceDrawObject {
 public:
  explicit FXAppearanceDrawObject(tl_int32 kind) : kind_(kind) {}
  virtual ~FXAppearanceDrawObject();
  FXAppearanceDrawObject(const FXAppearanceDrawObject&) = delete;
  FXAppearanceDrawObject& operator=(const FXAppearanceDrawObject&) = delete;

  tl_int32 GetKind() const { return kind_; }
  // The frame: the instance and its parent's world. The base counts the frames and keeps
  // where the instance stands in the world.
  virtual void Update(FXInstance* instance, const Mtx34& parentWorld);
  // The matrix the instance is measured from changed.
  virtual void SetReference(const Mtx34& reference);
  tl_int32 GetUpdates() const { return updates_; }
  tl_int32 GetReferences() const { return references_; }
  const tl_float32* GetLastPosition() const { return position_; }

 protected:
  tl_int32 kind_;
  tl_int32 updates_ = 0;
  tl_int32 references_ = 0;
  tl_float32 position_[3] = {0.0f, 0.0f, 0.0f};
};

// A particle draw object of one of the five forms.
class FXParticleDrawObject : public FXAppearanceDrawObject {
 public:
  // `parentWorld` is what a trailing form measures from (identity without a parent).
  FXParticleDrawObject(tl_int32 form, const FXParticleDrawRecord& record, const Mtx34& parentWorld);
  void Update(FXInstance* instance, const Mtx34& parentWorld) override;
  void SetReference(const Mtx34& reference) override;
  const FXParticleDrawRecord& GetRecord() const { return record_; }
  // The trailing form's point: where its frame stands, moving towards the parent's by its
  // trail rate (times its curve at the instance's time, at most 1) each frame.
  const tl_float32* GetTrailPoint() const { return trail_; }

 private:
  FXParticleDrawRecord record_;
  tl_float32 trail_[3];
};

// The model draw object: over the instance, a heap and the model appearance's object.
class FXModelDrawObject : public FXAppearanceDrawObject {
 public:
  FXModelDrawObject(FXInstance* instance, TLKR::TLAllocator* heap, void* object)
      : FXAppearanceDrawObject(kFXDrawObjectModel), instance_(instance), heap_(heap), object_(object) {}
  FXInstance* GetInstance() const { return instance_; }
  TLKR::TLAllocator* GetHeap() const { return heap_; }
  void* GetObject() const { return object_; }

 private:
  FXInstance* instance_;
  TLKR::TLAllocator* heap_;
  void* object_;
};

// A model and a particle draw object made on a heap, held in the draw region: the frames
// and references go to both; destroying it destroys both and gives their memory back.
class FXDrawObjectForwarder : public FXAppearanceDrawObject {
 public:
  FXDrawObjectForwarder(TLKR::TLAllocator* heap, FXModelDrawObject* model, FXParticleDrawObject* particle)
      : FXAppearanceDrawObject(kFXDrawObjectForwarder), heap_(heap), model_(model), particle_(particle) {}
  ~FXDrawObjectForwarder() override;
  void Update(FXInstance* instance, const Mtx34& parentWorld) override;
  void SetReference(const Mtx34& reference) override;
  FXModelDrawObject* GetModel() const { return model_; }
  FXParticleDrawObject* GetParticle() const { return particle_; }

 private:
  TLKR::TLAllocator* heap_;
  FXModelDrawObject* model_;
  FXParticleDrawObject* particle_;
};

// A matrix in the view's frame: the view, the base it was made from and the two
// arguments of its request.
class FXModelMatrixDrawObject : public FXAppearanceDrawObject {
 public:
  FXModelMatrixDrawObject(const Mtx44& view, const Mtx34& base, bool fullProduct, tl_int32 flag)
      : FXAppearanceDrawObject(kFXDrawObjectModelMatrix),
        view_(view),
        base_(base),
        fullProduct_(fullProduct ? 1 : 0),
        flag_(flag) {}
  const Mtx44& GetView() const { return view_; }
  const Mtx34& GetBase() const { return base_; }
  bool IsFullProduct() const { return fullProduct_ != 0; }
  tl_int32 GetFlag() const { return flag_; }

 private:
  Mtx44 view_;
  Mtx34 base_;
  tl_uint8 fullProduct_;
  tl_int32 flag_;
};

// The plain record object (its record's values as given).
class FXRecordDrawObject : public FXAppearanceDrawObject {
 public:
  explicit FXRecordDrawObject(const FXDrawObjectRecord& record)
      : FXAppearanceDrawObject(kFXDrawObjectRecord), record_(record) {}
  const FXDrawObjectRecord& GetRecord() const { return record_; }

 private:
  FXDrawObjectRecord record_;
};

// A word and the data that follows it in the caller's record (read, not owned).
class FXDataDrawObject : public FXAppearanceDrawObject {
 public:
  FXDataDrawObject(tl_int32 word, const void* data)
      : FXAppearanceDrawObject(kFXDrawObjectData), word_(word), data_(data) {}
  tl_int32 GetWord() const { return word_; }
  const void* GetData() const { return data_; }

 private:
  tl_int32 word_;
  const void* data_;
};

// The largest of them: what a draw region must hold.
constexpr tl_size kFXMostDrawObjectBytes = 160;

}  // namespace QFX
