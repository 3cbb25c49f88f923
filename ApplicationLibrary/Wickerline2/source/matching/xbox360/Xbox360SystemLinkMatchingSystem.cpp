// Not in a unity build: its file-local helpers share names with those of the session files.
#include "ApplicationLibrary/Wickerline2/source/matching/xbox360/Xbox360SystemLinkMatchingSystem.h"

#include <cstring>

#include "ApplicationLibrary/Wickerline2/source/matching/xbox360/Xbox360SystemLinkSession.h"
#include "ApplicationLibrary/Wickerline2/source/matching/xbox360/Xbox360SystemLinkSessionSearchService.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/OnlineIDData.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataBlocks.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ApplicationLibrary/Wickerline2/source/surveillance/Surveillance.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Platform/Live/XLiveNet.h"
#include "Platform/Live/XLiveSession.h"

tl_uint32 TLWLD::Xbox360SystemLinkMatchingSystem::TranslateSocketKind(tl_int32 kind) {
  // The kind's own value is returned without asking the base, so what the base makes of this kind
  // does not matter here. Other kinds go through the base unchanged.
  if (kind == WLSocketDescriptor::kKindVoiceData) return static_cast<tl_uint32>(kind);
  return SystemLinkMatchingSystem::TranslateSocketKind(kind);
}

// The platform's network clean-up is the engine network service's, which the base's stop
// runs next: cleaning up here as well would leave the service's own clean-up without a
// started network (a panic).
void TLWLD::Xbox360SystemLinkMatchingSystem::StopHook() {}

TLWLD::MatchingSessionBase* TLWLD::Xbox360SystemLinkMatchingSystem::CreateSystemLinkSession() {
  auto* session = new (alignof(Xbox360SystemLinkSession), GetMiddlewareHeap())
      Xbox360SystemLinkSession(this, voice_, sockets_);
  // The session hands these addresses on to the search services it creates itself, so they are set
  // before the caller gets the session.
  if (session) session->SetSearchAddresses(GetSearchAddresses());
  return session;
}

TLWLD::SystemLinkSessionSearchService* TLWLD::Xbox360SystemLinkMatchingSystem::CreateSearchService() {
  return new (alignof(Xbox360SystemLinkSessionSearchService), GetMiddlewareHeap())
      Xbox360SystemLinkSessionSearchService(sockets_);
}

bool TLWLD::Xbox360SystemLinkMatchingSystem::UpdateLocalPlayer(tl_uint32) {
  tl_uint64 id = 0;
  TLString name;
  // The started check has to come before MakeLocalOnlineId, which uses the player-data manager
  // without a check of its own. An id of 0 is refused here, as the id registry refuses it as well.
  if (!GetUserXuidAndName(&id, &name, true) || id == 0 || !IsPlayerDataManagerStarted()) return false;
  XNADDR title{};
  XNetGetTitleXnAddr(&title);
  TLWL::WLOnlineIdDataRef onlineId;
  MakeLocalOnlineId(onlineId, id, name);
  // The id can still be null, for example when the registry is full. Leaving here keeps the
  // present local player as it was.
  if (onlineId.IsNull()) return false;
  TLWL::WLRefHandle own;
  GetPlayerDataManager()->GetLocalPlayerData(own);
  Xbox360SystemLinkPlayerDataHelper existing(own);
  // An existing local player is changed in place, so handles to it held elsewhere see the new id
  // and address. Only the first call that finds none goes on to register a new one.
  if (existing.IsValid()) {
    existing.SetOnlineId(onlineId);
    existing.SetXnAddr(&title);
    return true;
  }
  Xbox360SystemLinkPlayerData data;
  data.MarkLocal();
  data.SetOnlineId(onlineId);
  data.SetXnAddr(&title);
  // The IPv4 address comes from the platform address, so it is resolved after SetXnAddr and before
  // the manager gets the data.
  data.ResolveAddress();
  GetPlayerDataManager()->SetLocalPlayer(data);
  return true;
}
