// Fuzz harness: session messages from a peer. The first byte chooses the reader: a whole
// message as a receiver decodes it, a tagged-value list, or a player list. A value list
// read whole is written back and read again to the same values; a failed value list is
// empty; nothing crashes and nothing is read past the bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataBlocks.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ApplicationLibrary/Wickerline2/source/session/SessionMessages.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"

namespace {

void Start() {
  static bool started = [] {
    TLWLD::InstallLivePlayerData();
    TLWLD::StartPlayerDataManager();
    return true;
  }();
  (void)started;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 0x10000) return 0;
  Start();
  const std::uint8_t mode = data[0] % 3;
  TLIO::TLMemoryInputStream in(data + 1, static_cast<tl_uint32>(size - 1));
  if (mode == 0) {
    TLWLD::SessionMessage message;
    TLWLD::ReadSessionMessage(&in, message);
    if (message.players.size() > 255 || message.values.size() > 255) std::abort();
  } else if (mode == 1) {
    TLWL::WLVector<TLWL::WLValue> values;
    if (!TLWLD::ReadValueList(&in, values)) {
      if (!values.empty()) std::abort();
    } else {
      std::vector<tl_uint8> buffer(0x20000);
      TLIO::TLMemoryOutputStream out(buffer.data(), static_cast<tl_uint32>(buffer.size()));
      if (!TLWLD::WriteValueList(&out, values)) std::abort();
      TLIO::TLMemoryInputStream again(buffer.data(), static_cast<tl_uint32>(out.Tell()));
      TLWL::WLVector<TLWL::WLValue> back;
      if (!TLWLD::ReadValueList(&again, back) || back.size() != values.size()) std::abort();
      for (tl_size i = 0; i < back.size(); ++i) {
        if (back[i].GetKey() != values[i].GetKey() || back[i].GetKind() != values[i].GetKind() ||
            back[i].GetExtra() != values[i].GetExtra()) {
          std::abort();
        }
      }
    }
  } else {
    TLWL::WLVector<TLWL::WLRefHandle> players;
    TLWLD::ReadPlayerList(&in, players);
    for (const TLWL::WLRefHandle& h : players) {
      if (!h.IsValid()) std::abort();
    }
  }
  TLWLD::PrunePlayerData();
  return 0;
}
