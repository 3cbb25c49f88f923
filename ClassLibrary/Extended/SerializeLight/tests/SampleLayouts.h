// A small record graph registered and written the same way by the tests and the fuzz
// harness: a root with an inline array of children, a pointer list of children and a
// UTF-16 name; children with 2-, 4- and 8-byte values, a pointer to the next child and
// an embedded tag. The root is 28 bytes in data version 1 and 32 in version 2.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "ClassLibrary/Extended/SerializeLight/TLSerializeLightLoader.h"
#include "tools/lightimage/LightImageWriter.h"

namespace tlsltest {

inline const char kRootKey = 'R';
inline const char kChildKey = 'C';
inline const char kTagKey = 'T';
constexpr std::uint32_t kRootSizeV1 = 28;
constexpr std::uint32_t kRootSizeV2 = 32;
constexpr std::uint32_t kChildSize = 20;
constexpr std::uint32_t kChildCount = 3;

inline void RegisterSampleLayouts(TLSL::TLSerializeLightArchiver& archiver, std::uint32_t rootSize) {
  TLSL::TLSerializeLightTypeInfo* root = archiver.RegisterType(rootSize, 4, &kRootKey);
  root->AddPrimitiveField(0, 4, 1);
  root->AddPointerField(4, kChildSize, -1, 8, &kChildKey, TLSL::kTLSLTargetIsRecord);
  root->AddPointerField(12, kChildSize, -1, 16, &kChildKey, TLSL::kTLSLTargetIsRecord | TLSL::kTLSLPointerArray);
  root->AddPointerField(20, 2, -1, 24, nullptr, 0);
  if (rootSize >= kRootSizeV2) root->AddPrimitiveField(28, 4, 1);
  TLSL::TLSerializeLightTypeInfo* child = archiver.RegisterType(kChildSize, 4, &kChildKey);
  child->AddPrimitiveField(0, 2, 2);
  child->AddPrimitiveField(4, 4, 1);
  child->AddPointerField(8, 8, 1, -1, nullptr, 0);
  child->AddPointerField(12, kChildSize, 1, -1, &kChildKey, TLSL::kTLSLTargetIsRecord | TLSL::kTLSLPointerArray);
  child->AddEmbeddedField(16, 4, 1, &kTagKey);
  TLSL::TLSerializeLightTypeInfo* tag = archiver.RegisterType(4, 4, &kTagKey);
  tag->AddPrimitiveField(0, 2, 2);
}

// The sample graph with a root of the given size, in the given data version.
inline gwtools::LightImageWriter SampleWriter(std::uint32_t rootSize, std::uint32_t version) {
  using W = gwtools::LightImageWriter;
  W w;
  w.GetHeader().dataVersion = version;
  w.GetHeader().minReaderVersion = 1;
  const std::uint32_t rootType = w.AddType(rootSize);
  const std::uint32_t childType = w.AddType(kChildSize);
  w.AddType(4);
  const W::Record root = w.AddRecord(rootType);
  W::Record children[kChildCount];
  for (std::uint32_t i = 0; i < kChildCount; ++i) children[i] = w.AddRecord(childType);
  w.SetU32(root, 0, 0x11223344u);
  w.SetPointer(root, 4, W::RecordTarget(children[0]));
  w.SetU32(root, 8, kChildCount);
  w.SetPointer(root, 12, w.PointerList({W::RecordTarget(children[2]), W::None(), W::RecordTarget(children[0])}));
  w.SetU32(root, 16, 3);
  w.SetPointer(root, 20, w.Values16({u'A', u'b'}));
  w.SetU32(root, 24, 2);
  if (rootSize >= kRootSizeV2) w.SetU32(root, 28, 0x55u);
  for (std::uint32_t i = 0; i < kChildCount; ++i) {
    w.SetU16(children[i], 0, static_cast<std::uint16_t>(0x0100 + i));
    w.SetU16(children[i], 2, static_cast<std::uint16_t>(0x0200 + i));
    w.SetU32(children[i], 4, 0x03000000u + i);
    w.SetPointer(children[i], 8, w.Values64({0x0102030405060708ull + i}));
    w.SetPointer(children[i], 12, i + 1 < kChildCount ? W::RecordTarget(children[i + 1]) : W::None());
    w.SetU16(children[i], 16, static_cast<std::uint16_t>(0x0A00 + i));
    w.SetU16(children[i], 18, static_cast<std::uint16_t>(0x0B00 + i));
  }
  return w;
}

inline std::uint32_t Word(const void* image, std::uint32_t offset) {
  std::uint32_t v;
  std::memcpy(&v, static_cast<const std::uint8_t*>(image) + offset, 4);
  return v;
}

}  // namespace tlsltest
