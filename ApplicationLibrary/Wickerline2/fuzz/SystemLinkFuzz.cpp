// Fuzz harness: local-network discovery datagrams from a peer. The first byte chooses the
// reader: the host's reading of a search request, or the searcher's reading of a host's
// reply. A request read whole has the system-link version; a reply read whole carries at
// most 255 values; nothing crashes and nothing is read past the bytes.
#include <cstdint>
#include <cstdlib>

#include "ApplicationLibrary/Wickerline2/source/matching/SystemLinkHostService.h"
#include "ApplicationLibrary/Wickerline2/source/matching/SystemLinkSessionSearchService.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"

namespace {

struct Discovery {
  Discovery() {
    TLWLD::StartPlayerDataManager();
    host = new TLWLD::SystemLinkHostService();
    search = new TLWLD::SystemLinkSessionSearchService();
    peer = search->MakeAddressHandle(0x7F000002u);
  }
  TLWLD::SystemLinkHostService* host;
  TLWLD::SystemLinkSessionSearchService* search;
  TLWL::WLRefHandle peer;
};

Discovery& Get() {
  static Discovery* discovery = new Discovery();
  return *discovery;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 0x10000) return 0;
  Discovery& discovery = Get();
  TLIO::TLMemoryInputStream in(data + 1, static_cast<tl_uint32>(size - 1));
  if (data[0] % 2 == 0) {
    TLWL::WLVector<TLWL::WLValue> filter;
    tl_uint16 version = 0xFFFF;
    if (discovery.host->ReadSearchRequest(&in, filter, discovery.peer, &version)) {
      if (version != TLWLD::GetConfiguration()->GetSystemLinkPort() || filter.size() > 255) std::abort();
    }
  } else {
    TLWL::WLSessionInfo info;
    if (discovery.search->ReadSearchReply(&in, discovery.peer, info)) {
      if (info.GetValues().size() > 255 || info.GetPlatformDataSize() != 4) std::abort();
    }
  }
  if (in.Tell() > static_cast<tl_int64>(size - 1)) std::abort();
  return 0;
}
