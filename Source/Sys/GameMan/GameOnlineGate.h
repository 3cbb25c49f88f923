// The online manager as the game flow, the world and the save slots see it: the link-lost
// and sign-in-changed status, the database resets at the title and for a new character,
// the service status, the player's situation published by the world each frame, the
// in-world online step's attachment and the online section of a save slot. The online
// family installs the gate; without it the game is offline (no status, nothing published,
// the save section written empty).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLIO {
class TLInputStream;
class TLOutputStream;
}  // namespace TLIO

namespace NS_ZARN {

struct OnlinePlayerStatus {
  tl_float32 position[3] = {0.0f, 0.0f, 0.0f};
  tl_int32 nearMapUidCount = 0;
  tl_int32 nearMapUids[16] = {};
  tl_int32 mapUid = -1;
  tl_int32 regionId = -1;
  tl_float32 angle = 0.0f;
  tl_int32 chrType = -1;
  tl_int32 vowType = -1;
  tl_int32 level = -1;
};

class GameOnlineGate {
 public:
  virtual ~GameOnlineGate() {}
  // The network link was lost, or the user signed out, since the status was last reset.
  virtual bool IsLinkLost() = 0;
  virtual bool IsSignInChanged() = 0;
  virtual void ResetStatus() = 0;
  virtual void SetTitleByte(tl_uint8 value) = 0;
  virtual void ResetDatabasesForTitle() = 0;
  virtual void ResetDatabasesForCharacter() = 0;
  // 0 online, 1 to 4 failure reasons, 5 while not known yet.
  virtual tl_int32 GetServiceStatus() = 0;
  virtual tl_uint8 GetStatusDetail() = 0;
  // The network middleware as the title's network check reads it: the network connection
  // up, the user signed in to the online service, the second sign-in flag. All false
  // while no middleware runs.
  virtual bool IsNetworkConnected() { return false; }
  virtual bool IsSignedInOnline() { return false; }
  virtual bool GetSecondSignInFlag() { return false; }
  virtual void GetErrors(bool* lanCut, bool* signOut, bool* partyChat) = 0;
  virtual void PublishPlayerStatus(const OnlinePlayerStatus& status) = 0;
  virtual void AttachWorld() = 0;
  virtual void DetachWorld() = 0;
  virtual bool WriteSaveSection(TLIO::TLOutputStream& stream) = 0;
  virtual bool ReadSaveSection(tl_int32 saveVersion, TLIO::TLInputStream& stream) = 0;
};

// Null: offline.
GameOnlineGate* GetGameOnlineGate();
void SetGameOnlineGate(GameOnlineGate* gate);

}  // namespace NS_ZARN
