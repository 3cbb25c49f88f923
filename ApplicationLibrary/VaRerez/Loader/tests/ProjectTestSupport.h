// Helpers of the VaRerez 2.3 model tests and its fuzz harness: a run that saves a project
// through a serializer of a kind into memory, and one that loads it back.
#pragma once

#include <functional>
#include <vector>

#include "ApplicationLibrary/VaRerez/Loader/VaRerez23Archive.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/IO/TLReaderWriter.h"

namespace projecttest {

using namespace VaRerez23Loader;

struct Saved {
  std::vector<tl_uint8> bytes;
  bool ok = false;
};

// Binary kinds run their counting pass first.
inline Saved SaveWith(tl_int32 kind, const std::function<void(TLSZ::TLOArchive&)>& walk) {
  // The stream, the serializer and the archive all allocate from this one heap, and the bytes are
  // copied out of it at the end.
  TLKR::TLAllocator* heap = TLGetDefaultHeap();
  Saved result;
  TLIO::TLMemoryOutputStream stream(heap, 256, true, 256);
  TLIO::TLEndianOutputStreamWriter writer(&stream, 1);
  TLSZ::TLSerializer* serializer = TLSZ::TLSerializer::Create(kind, nullptr, heap);
  serializer->SetOutput(&writer);
  TLSZ::TLOArchive* archive = static_cast<TLSZ::TLOArchive*>(serializer->CreateArchive());
  result.ok = serializer->Run([&] {
    TLSZ::TLArchiveSaver& saver = archive->Saver();
    // The walk runs twice for binary kinds, so it has to save the same things both times, or the
    // counts would not fit what is written. The object table is cleared in between, because
    // otherwise the writing pass would start with the objects the counting pass had entered.
    if (kind != TLSZ::kTLSerializerXml) {
      saver.SetCountingPass(true);
      walk(*archive);
      saver.SetCountingPass(false);
      archive->ClearObjectTable();
    }
    saver.BeginDocument(0, 4096);
    walk(*archive);
    saver.EndDocument();
  });
  const tl_uint8* data = stream.GetData();
  // The bytes are copied whether or not the run succeeded, so they can be an incomplete document
  // when ok is false. The copy has to happen here, since the stream ends with this function.
  if (data) result.bytes.assign(data, data + stream.Tell());
  // The archive goes back through the serializer that made it, so it must go first.
  serializer->DeleteArchive(archive);
  TLSZ::TLSerializer::Destroy(serializer);
  return result;
}

inline Saved Save(tl_int32 kind, VaRerezProject& project) {
  return SaveWith(kind, [&](TLSZ::TLOArchive& archive) { SaveProject(archive, project); });
}

// A failed load leaves project null, and status tells why. Load does not free the project.
struct Loaded {
  VaRerezProject* project = nullptr;
  tl_int32 status = 0;
};

inline Loaded Load(tl_int32 kind, const std::vector<tl_uint8>& bytes) {
  TLKR::TLAllocator* heap = TLGetDefaultHeap();
  Loaded result;
  TLIO::TLMemoryInputStream stream(bytes.data(), static_cast<tl_uint32>(bytes.size()));
  TLIO::TLEndianInputStreamReader reader(&stream, 1);
  TLSZ::TLSerializer* serializer = TLSZ::TLSerializer::Create(kind, &reader, heap);
  TLSZ::TLIArchive* archive = static_cast<TLSZ::TLIArchive*>(serializer->CreateArchive());
  // Stays false unless BeginDocument finishes and returns true, so a run that stops early skips
  // the project too.
  bool document = false;
  serializer->Run([&] { document = archive->BeginDocument(); });
  if (document) {
    result.project = LoadProject(*archive);
    if (result.project) serializer->Run([&] { archive->EndDocument(); });
  }
  // Read before the serializer is destroyed, and after every step that could have changed it.
  result.status = serializer->GetStatus();
  serializer->DeleteArchive(archive);
  TLSZ::TLSerializer::Destroy(serializer);
  return result;
}

}  // namespace projecttest
