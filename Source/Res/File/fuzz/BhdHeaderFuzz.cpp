// Fuzz harness: a split-archive header from outside, parsed from memory by the texture
// pack group's header capsule (mount and join), by the character texture-pack header
// (mount, one texture request per entry, hold) and by the floor-entry rename of the
// "m10_" archives; every capsule is released again, so that a leak shows too.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Res/File/BhdFileCap.h"

using namespace NS_ZARN;

namespace {

// A pipeline that refuses every request: the texture requests stay queued.
class RefusingPort : public FileLoadPort {
 public:
  void Request(TLResourceFileHandle&, const TLResourceFileRequest&) override {}
  void Update() override {}
  bool PeekEvent(void**, tl_int32*) override { return false; }
  void PopEvent() override {}
};

RefusingPort g_port;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TLTraceSetEnabled(false);
  if (!FileMan::CreateWithPort(&g_port)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 0xFFFFFFFFu) return 0;
  FileMan* manager = FileMan::GetInstance();
  const tl_uint32 length = static_cast<tl_uint32>(size);

  FileCap* group = manager->RegisterFileCapWithData(u"map:/m10_00_00_00/m10_00_00_00.tpfbhd",
                                                    new (ResGetHeap()) TpfbhdMultiMountFileCap(), data, length);
  if (!group || !group->IsComplete()) std::abort();
  FileCap* chr = manager->LoadChrtpfbhdFileWithData(u"chr:/c2300.chrtpfbhd", data, length);
  if (!chr) std::abort();
  std::vector<std::uint8_t> copy(data, data + size);
  TpfbhdMultiMountFileCap::HideFloorEntry(u"map:/m10_01_00_00.tpfbhd", copy.data(), length);

  manager->ReleaseFileCap(chr);
  manager->ReleaseFileCap(group);
  // The texture requests left queued go with the drain of the next run's update.
  manager->Update();
  return 0;
}
