// Effect images ("FXR" files): a header, an object block and a fix-up table. The table
// names the words of the block that link to other parts of it (pointer fix-ups, each
// holding a file offset) and the words that start a stored object (type fix-ups, each
// holding a type code of the type registry). An image is untrusted data: the loader
// checks the header, every fix-up and every stored field first, then translates each
// stored object into a native object of its class, resolving links through the map of
// stored offsets to objects. The objects belong to the image and go with it; they are
// never freed one by one. A bad image gives null and a trace.
//
// Header (little-endian): 0 "FXR\0"; 4 version word (high half 0 or 1); 8 body offset;
// 12 table offset (the block is table offset - 0x20 bytes from the body offset); 16
// pointer fix-up count; 20 type fix-up count; 24 format byte (1); 25-31 reserved.
// Pointer fix-up entry 0 is not a link.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLKR {
class TLAllocator;
}

namespace QFX {

class FXCreatableEffect;
class FXParam;
class FXParamSet;

constexpr tl_uint32 kFXImageHeaderSize = 0x20;

// True when the bytes start with "F", "X", "R", 0.
bool FXIsEffectFile(const void* data, tl_uint32 size);

class FXEffectImage {
 public:
  ~FXEffectImage();
  FXEffectImage(const FXEffectImage&) = delete;
  FXEffectImage& operator=(const FXEffectImage&) = delete;

  // The definition: the object at the start of the block when it is an FXObjectType or
  // an FXCreatableEffectInvalid, else the first FXObjectType; null when there is none.
  FXCreatableEffect* GetDefinition() const { return definition_; }
  tl_uint32 GetObjectCount() const { return objectCount_; }
  // The object made from the stored object at a file offset, with its type code; null
  // when no stored object starts there.
  void* FindObject(tl_uint32 fileOffset, tl_int32* code = nullptr) const;
  // The same when it is a parameter.
  FXParam* FindParam(tl_uint32 fileOffset) const;
  // Object i (0 to GetObjectCount() - 1, in the order of their offsets) with its type
  // code; null outside.
  void* GetObjectAt(tl_uint32 index, tl_int32* code = nullptr) const;
  TLKR::TLAllocator* GetAllocator() const { return allocator_; }

 private:
  friend class FXImageLoader;
  explicit FXEffectImage(TLKR::TLAllocator* allocator) : allocator_(allocator) {}

  struct Block;
  struct Entry {
    tl_uint32 offset;
    tl_int32 code;
    void* object;
  };
  // A 16-aligned block of the image; destroy (when given) runs on its object when the
  // image goes.
  void* AllocateBlock(tl_size bytes, void (*destroy)(void*));

  TLKR::TLAllocator* allocator_;
  Block* blocks_ = nullptr;   // newest first
  Entry* entries_ = nullptr;  // by offset
  tl_uint32 objectCount_ = 0;
  FXCreatableEffect* definition_ = nullptr;
};

// Loads an image of fileSize bytes; the second pointer must be non-null (it is not read).
// The objects and the image record come from the allocator.
FXEffectImage* FXLoadEffectImage(const void* fileData, tl_uint32 fileSize, const void* second,
                                 TLKR::TLAllocator* allocator);
// Destroys every object of the image and the image; null does nothing.
void FXReleaseEffectImage(FXEffectImage* image);

}  // namespace QFX
