// Fuzz harness: the face data binder's own formats and the whole binder. The bytes are
// read as an "F2TR" mapping (every accessor stays inside the mapping), as a mean face
// image (an accepted image's rows lie inside the bytes), and as a face data binder loaded
// by the manager, whose jobs then run one texture and one geometry pass on this thread
// for a face whose owner's face bytes are the input's first 176 bytes (so the face
// instance reads them into its coordinates and stores them back): a damaged entry leaves
// its part null and the jobs stay idle, never a crash.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Source/FaceGen/FaceGenFiles.h"
#include "Source/FaceGen/FaceGenManImp.h"
#include "Source/FaceGen/FgFlverModel.h"
#include "Source/FaceGen/ZarnFgGeoIns.h"
#include "Source/FaceGen/ZarnFgTextureIns.h"
#include "Source/GameData/PlayerGameData.h"

namespace {

NS_ZARN::FaceGenManImp* Manager() {
  static NS_ZARN::FaceGenManImp* man = [] {
    auto* m = new NS_ZARN::FaceGenManImp();
    NS_ZARN::FaceGenManImp::SetInstance(m);
    return m;
  }();
  return man;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> copy(data, data + size);
  const std::uint32_t n = static_cast<std::uint32_t>(size);
  NS_ZARN::TriFlverMappingIns mapping;
  mapping.Parse(copy.data(), n);
  std::uint64_t sum = 0;
  for (std::uint32_t i = 0; i < mapping.GetEntryCount(); ++i) {
    sum += mapping.GetKind(i);
    for (std::uint32_t k = 0; k < mapping.GetIndexCount(i); ++k) sum += mapping.GetIndex(i, k);
  }
  NS_ZARN::ZarnFgMeanImageIns image(copy.data(), n);
  if (image.image.width && 54 + static_cast<std::uint64_t>(NS_ZARN::ZarnFgMeanImageIns::RowStride(image.image.width)) *
                                   image.image.height > size)
    std::abort();

  NS_ZARN::FaceGenManImp* man = Manager();
  man->LoadDataSet(copy.data(), n);
  {
    NS_ZARN::PlayerGameData owner;
    if (size) std::memcpy(owner.faceData.bytes, copy.data(), size < NS_ZARN::FaceData::kSize ? size : NS_ZARN::FaceData::kSize);
    NS_ZARN::ZarnFgFgIns face(man->ctl, &owner);
    NS_ZARN::ZarnFgTextureIns* texture = man->AddTextureJob(&face);
    NS_ZARN::ZarnFgGeoIns* geometry = man->AddGeometryJob(&face, 1);
    if (texture) texture->requested.store(1);
    if (geometry) geometry->requested.store(1);
    man->TexturePass();
    man->GeometryPass();
    face.SetAge(face.GetAge() + 1.0f);
    face.StoreFaceData();
    man->RemoveTextureJob(texture);
    man->RemoveGeometryJob(geometry);
    man->Step();
  }
  man->ReleaseDataSet();
  NS_ZARN::FgFlverModelInfo::Destroy();
  return static_cast<int>(sum & 0);
}
