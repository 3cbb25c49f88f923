// Fuzz harness: player-data blocks from a peer, read one after another from the bytes.
// A registered player's block written back has its type's exact size; a read that fails
// registers nothing; the registry stays within its cap; nothing crashes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ApplicationLibrary/Wickerline2/source/playerdata/OnlineIDData.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataBlocks.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"

namespace {

TLWLD::PlayerDataManager* Manager() {
  static TLWLD::PlayerDataManager* manager = [] {
    TLWLD::InstallLivePlayerData();
    TLWLD::StartPlayerDataManager();
    return TLWLD::GetPlayerDataManager();
  }();
  return manager;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0x10000) return 0;
  TLWLD::PlayerDataManager* manager = Manager();
  TLIO::TLMemoryInputStream in(data, static_cast<tl_uint32>(size));
  std::vector<TLWL::WLRefHandle> held;
  while (in.GetRemaining() > 0) {
    const tl_uint32 before = in.GetRemaining();
    const tl_uint8 type = data[size - before];
    const tl_size players = manager->GetEntryCount();
    TLWL::WLRefHandle handle = TLWLD::ReadPlayerDataBlock(&in);
    if (!handle.IsValid()) {
      if (manager->GetEntryCount() > players) std::abort();  // a failed block registered a player
      if (in.GetRemaining() == before) break;
      continue;
    }
    if (type != 2 && type != 3) std::abort();
    if (before - in.GetRemaining() != (type == 2 ? 69u : 61u)) std::abort();
    tl_uint8 out[128];
    TLIO::TLMemoryOutputStream writer(out, sizeof out);
    if (handle.WriteTo(&writer, 0)) {
      if (writer.Tell() != (type == 2 ? 69 : 61)) std::abort();
      if (out[0] != type) std::abort();
    } else if (type == 2) {
      std::abort();  // a registered platform player always has an online id
    }
    held.push_back(handle);
  }
  if (manager->GetEntryCount() > TLWLD::PlayerDataManager::kRegistryLimit) std::abort();
  held.clear();
  TLWLD::PrunePlayerData();
  return 0;
}
