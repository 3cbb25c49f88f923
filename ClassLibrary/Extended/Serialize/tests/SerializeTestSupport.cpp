#include "ClassLibrary/Extended/Serialize/tests/SerializeTestSupport.h"

#include "ClassLibrary/Core/Reflection/TLReflection.h"

TL_IMPLEMENT_RUNTIME_CLASS(sztest::Node, "sztest::Node");
TL_RUNTIME_CONSTRUCTOR(sztest::Node, "sztest::Node");
TL_IMPLEMENT_RUNTIME_CLASS(sztest::WideNode, "sztest::WideNode");
TL_RUNTIME_BASE_CLASS(sztest::WideNode, sztest::Node);
TL_RUNTIME_CONSTRUCTOR(sztest::WideNode, "sztest::WideNode");
TL_REGISTER_RUNTIME_CLASS(sztest::Item, "sztest::Item");
TL_RUNTIME_CONSTRUCTOR(sztest::Item, "sztest::Item");
TL_RUNTIME_METHOD(sztest::Item, "_Serialize", &sztest::Item::SerializeIn);
TL_RUNTIME_METHOD(sztest::Item, "_Serialize", &sztest::Item::SerializeOut);

namespace sztest {

void Node::Save(TLSZ::TLOArchive& archive, tl_uint32) {
  archive.Saver().BeginElement(u"value");
  archive.Saver().WriteInt32(value);
  archive.Saver().EndNamedElement(u"value");
  TLSZ::TLSavePointer(archive, next);
}

void Node::Load(TLSZ::TLIArchive& archive, tl_uint32 version) {
  loadedVersion = version;
  archive.Loader().BeginElement(u"value");
  archive.Loader().ReadInt32(value);
  archive.Loader().EndNamedElement(u"value");
  TLSZ::TLLoadPointer(archive, next);
}

void WideNode::Save(TLSZ::TLOArchive& archive, tl_uint32 version) {
  Node::Save(archive, version);
  archive.Saver().BeginElement(u"extra");
  archive.Saver().WriteInt32(extra);
  archive.Saver().WriteFloat64(2.5);
  archive.Saver().EndNamedElement(u"extra");
}

void Item::SerializeIn(TLSZ::TLIArchive& archive, tl_uint32) {
  archive.Loader().ReadInt32(number);
  archive.Loader().ReadFloat64(ratio);
}

void Item::SerializeOut(TLSZ::TLOArchive& archive, tl_uint32) {
  archive.Saver().WriteInt32(number);
  archive.Saver().WriteFloat64(ratio);
}

SaveResult Save(tl_int32 kind, const SaveWalk& walk, tl_int32 byteOrder, tl_uint32 objectCount) {
  CountingHeap heap;
  SaveResult result;
  TLIO::TLMemoryOutputStream stream(&heap, 256, true, 256);
  TLIO::TLEndianOutputStreamWriter writer(&stream, byteOrder);
  TLSZ::TLSerializer* serializer = TLSZ::TLSerializer::Create(kind, nullptr, &heap);
  serializer->SetOutput(&writer);
  TLSZ::TLOArchive* archive = static_cast<TLSZ::TLOArchive*>(serializer->CreateArchive());
  result.ok = serializer->Run([&] {
    TLSZ::TLArchiveSaver& saver = archive->Saver();
    if (kind != TLSZ::kTLSerializerXml) {
      saver.SetCountingPass(true);
      walk(*archive);
      saver.SetCountingPass(false);
      archive->ClearObjectTable();
    }
    saver.BeginDocument(0, objectCount);
    walk(*archive);
    saver.EndDocument();
  });
  result.status = serializer->GetStatus();
  const tl_uint8* data = stream.GetData();
  if (data) result.bytes.assign(data, data + stream.Tell());
  serializer->DeleteArchive(archive);
  TLSZ::TLSerializer::Destroy(serializer);
  return result;
}

LoadResult Load(tl_int32 kind, const std::vector<tl_uint8>& bytes, const LoadWalk& walk, TLKR::TLAllocator* heap,
                bool secondInput, tl_int32 byteOrder) {
  LoadResult result;
  TLIO::TLMemoryInputStream stream(bytes.data(), static_cast<tl_uint32>(bytes.size()));
  TLIO::TLEndianInputStreamReader reader(&stream, byteOrder);
  TLSZ::TLSerializer* serializer = TLSZ::TLSerializer::Create(kind, &reader, heap);
  if (!secondInput) serializer->SetSecondInput(nullptr);
  TLSZ::TLIArchive* archive = static_cast<TLSZ::TLIArchive*>(serializer->CreateArchive());
  result.ok = serializer->Run([&] {
    result.document = archive->BeginDocument();
    if (!result.document) return;
    walk(*archive);
    archive->EndDocument();
  });
  result.status = serializer->GetStatus();
  serializer->DeleteArchive(archive);
  TLSZ::TLSerializer::Destroy(serializer);
  return result;
}

std::string Narrow(const std::vector<tl_uint8>& utf16) {
  std::string text;
  for (size_t i = 0; i + 1 < utf16.size(); i += 2) text.push_back(static_cast<char>(utf16[i] | utf16[i + 1] << 8));
  return text;
}

std::vector<tl_uint8> Utf16(const std::string& text) {
  std::vector<tl_uint8> bytes;
  for (char c : text) {
    bytes.push_back(static_cast<tl_uint8>(c));
    bytes.push_back(0);
  }
  return bytes;
}

}  // namespace sztest
