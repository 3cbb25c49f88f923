// Saving and loading graphs of reflected objects. A serializer is made over a stream
// for one encoding (XML text or binary); it makes one archive, which the caller hands
// to the objects' "_Serialize" methods. The archive forwards every value to the
// encoding's saver or loader and keeps the tables that turn shared pointers into ids
// and back.
//
// Failures never come back as return codes: the saver, loader or serialize method
// stores a status in the serializer and unwinds to the recovery point, which the
// caller opens with TLSerializer::Run.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLKR {
class TLAllocator;
}
namespace TLIO {
class TLReader;
class TLWriter;
class TLInputStreamReader;
}  // namespace TLIO

namespace TLSZ {

// The status codes of a failed run.
enum : tl_int32 {
  kTLSerializeOk = 0,
  kTLSerializeNameMismatch = 1,   // an element, type or class name differs from the one expected
  kTLSerializeShortWrite = 4,     // the writer accepted fewer bytes than asked
  kTLSerializeReadError = 7,      // a serialize method refused the data
  kTLSerializeMissing = 8,        // a required attribute or value is missing, a read came back short
  kTLSerializeNoMemory = 9,       // out of memory, or skipping unread data failed
  kTLSerializeBadVersion = 10,    // unsupported format version
  kTLSerializeUnknownName = 11,   // an element name is null or missing from the name table
};

// What unwinds a failed run to its recovery point.
struct TLSerializeFailure {
  tl_int32 status;
};

// Serializer kinds.
enum : tl_int32 { kTLSerializerBinary = 0, kTLSerializerXml = 1, kTLSerializerBinaryLinearHeap = 2 };

class TLArchive;

class TLSerializer {
 public:
  // Makes the serializer of the kind on the heap over the input (null when saving:
  // set the output writer before CreateArchive). Null for an unknown kind or when the
  // heap is exhausted.
  static TLSerializer* Create(tl_int32 kind, TLIO::TLReader* input, TLKR::TLAllocator* heap);
  // Destroys a serializer made by Create and returns it to its heap; null is ignored.
  static void Destroy(TLSerializer* serializer);

  // Makes the loader (an input is set) or the saver and the archive around it; null
  // when memory runs out.
  virtual TLArchive* CreateArchive() = 0;
  // Destroys an archive of this serializer; null is ignored.
  virtual void DeleteArchive(TLArchive* archive) = 0;
  virtual ~TLSerializer();
  // XML: 1; binary: 2 with the linear heap, else 0.
  virtual tl_int32 GetKind() const = 0;

  TLIO::TLReader* GetInput() const { return input_; }
  TLIO::TLInputStreamReader* GetSecondInput() const { return secondInput_; }
  // The binary loader reads through the second input when set, and may rebuild a
  // reader of the other byte order over it.
  void SetSecondInput(TLIO::TLInputStreamReader* input) { secondInput_ = input; }
  TLIO::TLWriter* GetOutput() const { return output_; }
  void SetOutput(TLIO::TLWriter* output) { output_ = output; }
  TLKR::TLAllocator* GetHeap() const { return heap_; }
  tl_int32 GetStatus() const { return status_; }

  // Stores the status and unwinds to the recovery point.
  [[noreturn]] void Fail(tl_int32 status);

  // The recovery point: runs body(); true when it ran to its end, false when a
  // failure unwound it (GetStatus says why).
  template <class F>
  bool Run(F&& body) {
    return RunFunction(&Invoke<F>, &body);
  }
  bool RunFunction(void (*body)(void*), void* context);

 protected:
  TLSerializer(TLIO::TLReader* input, TLKR::TLAllocator* heap);

  TLIO::TLReader* input_;
  TLIO::TLInputStreamReader* secondInput_ = nullptr;
  TLIO::TLWriter* output_ = nullptr;
  TLKR::TLAllocator* heap_;
  tl_int32 status_ = kTLSerializeOk;

 private:
  template <class F>
  static void Invoke(void* context) {
    (*static_cast<F*>(context))();
  }
};

}  // namespace TLSZ
