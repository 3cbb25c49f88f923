#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXResourceSet.h"
#include "ApplicationLibrary/QFX/FXLibrary/tests/QfxTestSupport.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/IO/TLReaderWriter.h"
#include "ClassLibrary/Extended/Serialize/TLArchive.h"
#include "ClassLibrary/Extended/Serialize/TLSerializeTemplates.h"

namespace {

typedef qfxtest::StartedLibrary FXResourceSetTest;

// The set written through an XML serializer, as text.
std::string SaveXml(QFX::FXResourceSet& set, TLKR::TLAllocator* heap) {
  TLIO::TLMemoryOutputStream stream(heap, 256, true, 256);
  TLIO::TLEndianOutputStreamWriter writer(&stream, 1);
  TLSZ::TLSerializer* serializer = TLSZ::TLSerializer::Create(TLSZ::kTLSerializerXml, nullptr, heap);
  serializer->SetOutput(&writer);
  TLSZ::TLOArchive* archive = static_cast<TLSZ::TLOArchive*>(serializer->CreateArchive());
  const bool ok = serializer->Run([&] {
    archive->Saver().BeginDocument(0, 4);
    TLSZ::TLInvokeSerialize(*archive, QFX::FXResourceSet::GetRuntimeClassStatic(), &set, 1);
    archive->Saver().EndDocument();
  });
  EXPECT_TRUE(ok);
  std::string text;
  const tl_uint8* data = stream.GetData();
  // UTF-16 text: keep the low bytes.
  for (tl_uint32 i = 0; data && i + 1 < stream.Tell(); i += 2) text += static_cast<char>(data[i]);
  serializer->DeleteArchive(archive);
  TLSZ::TLSerializer::Destroy(serializer);
  return text;
}

TEST_F(FXResourceSetTest, KindsSelectTheirLists) {
  QFX::FXResourceSet set;
  const tl_int32 kinds[] = {1, 2, 6, 4, 3};
  for (tl_int32 k = 0; k < 5; ++k) {
    QFX::FXResourceSet::IdList* list = set.GetList(QFX::FXGetKindKey(kinds[k]));
    ASSERT_NE(nullptr, list);
    for (tl_int32 i = 0; i <= k; ++i) list->push_back(static_cast<tl_uint32>(100 * kinds[k] + i));
  }
  EXPECT_EQ(0u, set.GetCount(QFX::FXGetKindKey(5)));
  EXPECT_EQ(nullptr, set.GetIds(QFX::FXGetKindKey(5)));
  EXPECT_EQ(nullptr, set.GetList(QFX::FXGetKindKey(0)));
  EXPECT_EQ(3u, set.GetCount(QFX::FXGetKindKey(6)));  // the third list
  EXPECT_EQ(601u, set.GetIds(QFX::FXGetKindKey(6))[1]);
  EXPECT_EQ(4u, set.GetCount(QFX::FXGetKindKey(4)));
  EXPECT_EQ(5u, set.GetCount(QFX::FXGetKindKey(3)));
  EXPECT_TRUE(QFX::FXGetKindKey(3) == QFX::FXTypeBase(3));
  EXPECT_TRUE(QFX::FXGetKindKey(3) != QFX::FXTypeBase(4));
  // Written in the order of the kinds 1, 2, 6, 3, 4.
  const std::string xml = SaveXml(set, heap.Get());
  std::vector<size_t> at;
  for (const char* first : {"100", "200", "600", "300", "400"}) at.push_back(xml.find(first));
  for (size_t i = 0; i < at.size(); ++i) ASSERT_NE(std::string::npos, at[i]) << i << xml;
  for (size_t i = 1; i < at.size(); ++i) EXPECT_LT(at[i - 1], at[i]) << xml;
}

// Reads a set from XML text through an XML serializer; false when the load failed.
bool LoadXml(const std::string& text, QFX::FXResourceSet& set, TLKR::TLAllocator* heap) {
  std::vector<tl_uint8> bytes;
  for (char c : text) {
    bytes.push_back(static_cast<tl_uint8>(c));
    bytes.push_back(0);
  }
  TLIO::TLMemoryInputStream stream(bytes.data(), static_cast<tl_uint32>(bytes.size()));
  TLIO::TLEndianInputStreamReader reader(&stream, 1);
  TLSZ::TLSerializer* serializer = TLSZ::TLSerializer::Create(TLSZ::kTLSerializerXml, &reader, heap);
  TLSZ::TLIArchive* archive = static_cast<TLSZ::TLIArchive*>(serializer->CreateArchive());
  bool document = false;
  const bool ok = serializer->Run([&] {
    document = archive->BeginDocument();
    if (!document) return;
    TLSZ::TLInvokeSerialize(*archive, QFX::FXResourceSet::GetRuntimeClassStatic(), &set, 1);
    archive->EndDocument();
  });
  serializer->DeleteArchive(archive);
  TLSZ::TLSerializer::Destroy(serializer);
  return ok && document;
}

TEST_F(FXResourceSetTest, ListsReadBackAsWritten) {
  QFX::FXResourceSet set;
  for (tl_int32 kind : {1, 6, 3}) {
    for (tl_uint32 i = 0; i < 3; ++i) set.GetList(QFX::FXGetKindKey(kind))->push_back(10u * kind + i);
  }
  const std::string xml = SaveXml(set, heap.Get());
  QFX::FXResourceSet read;
  read.GetList(QFX::FXGetKindKey(2))->push_back(99);  // replaced by the read
  ASSERT_TRUE(LoadXml(xml, read, heap.Get()));
  for (tl_int32 kind : {1, 2, 3, 4, 6}) {
    const QFX::FXTypeBase& key = QFX::FXGetKindKey(kind);
    ASSERT_EQ(set.GetCount(key), read.GetCount(key)) << kind;
    for (tl_uint32 i = 0; i < set.GetCount(key); ++i) EXPECT_EQ(set.GetIds(key)[i], read.GetIds(key)[i]);
  }
}

TEST_F(FXResourceSetTest, ACountLargerThanItsValuesFailsTheLoad) {
  // The count is only a promise: nothing is sized by it up front, and the missing
  // values end the load with an error.
  const std::string xml =
      "<xml><document type=\"tl2_serialize\"><list size=\"2000000000\"><tl_uint32 value=\"5\" /></list>"
      "<list size=\"0\" /><list size=\"0\" /><list size=\"0\" /><list size=\"0\" /></document></xml>";
  QFX::FXResourceSet read;
  EXPECT_FALSE(LoadXml(xml, read, heap.Get()));
}

TEST_F(FXResourceSetTest, ReflectionRecords) {
  const TLRF::TLRuntimeClass* set = QFX::FXResourceSet::GetRuntimeClassStatic();
  EXPECT_STREQ("FXResourceSet", set->GetName());
  EXPECT_NE(nullptr, set->FindMethodByWideName(u"_Serialize"));
  EXPECT_NE(nullptr, QFX::FXTypeBase::GetRuntimeClassStatic()->FindMethodByWideName(u"_Serialize"));
  tl_uint32 version = 0;
  QFX::FXTypeBase(2).GetSerializeVersion(&version);
  EXPECT_EQ(1u, version);
}

}  // namespace
