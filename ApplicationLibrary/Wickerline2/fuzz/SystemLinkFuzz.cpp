// Fuzz harness: local-network discovery datagrams from a peer. The first byte chooses the
// reader: the host's reading of a search request or the searcher's reading of a host's
// reply, each in the plain and the platform form. A request read whole has the system-link version; a reply read whole carries at
// most 255 values; nothing crashes and nothing is read past the bytes.
#include <cstdint>
#include <cstdlib>

#include "ApplicationLibrary/Wickerline2/source/matching/SystemLinkHostService.h"
#include "ApplicationLibrary/Wickerline2/source/matching/SystemLinkSessionSearchService.h"
#include "ApplicationLibrary/Wickerline2/source/matching/xbox360/Xbox360SystemLinkHostService.h"
#include "ApplicationLibrary/Wickerline2/source/matching/xbox360/Xbox360SystemLinkSessionSearchService.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"

namespace {

struct Discovery {
  Discovery() {
    TLWLD::StartPlayerDataManager();
    host = new TLWLD::SystemLinkHostService();
    search = new TLWLD::SystemLinkSessionSearchService();
    liveHost = new TLWLD::Xbox360SystemLinkHostService();
    liveSearch = new TLWLD::Xbox360SystemLinkSessionSearchService();
    peer = search->MakeAddressHandle(0x7F000002u);
    livePeer = liveHost->MakeAddressHandle(0x7F000003u);
  }
  TLWLD::SystemLinkHostService* host;
  TLWLD::SystemLinkSessionSearchService* search;
  TLWLD::SystemLinkHostService* liveHost;
  TLWLD::SystemLinkSessionSearchService* liveSearch;
  TLWL::WLRefHandle peer;
  TLWL::WLRefHandle livePeer;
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
  const bool live = (data[0] & 2) != 0;
  TLWLD::SystemLinkHostService* host = live ? discovery.liveHost : discovery.host;
  TLWLD::SystemLinkSessionSearchService* search = live ? discovery.liveSearch : discovery.search;
  const TLWL::WLRefHandle& peer = live ? discovery.livePeer : discovery.peer;
  if (data[0] % 2 == 0) {
    TLWL::WLVector<TLWL::WLValue> filter;
    tl_uint16 version = 0xFFFF;
    if (host->ReadSearchRequest(&in, filter, peer, &version)) {
      if (version != TLWLD::GetConfiguration()->GetSystemLinkPort() || filter.size() > 255) std::abort();
    }
  } else {
    TLWL::WLSessionInfo info;
    if (search->ReadSearchReply(&in, peer, info)) {
      if (info.GetValues().size() > 255 || info.GetPlatformDataSize() != (live ? 60u : 4u)) std::abort();
    }
  }
  if (in.Tell() > static_cast<tl_int64>(size - 1)) std::abort();
  return 0;
}
