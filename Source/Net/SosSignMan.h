// The summon-sign manager: turns the signs the summon-sign database offers into signs
// lying in the world (with their effects), shows only those the player's situation allows,
// runs the summon when the player uses one (the player hosts a session for the map and the
// database sends the summon data to the sign's owner), answers the summons that reach the
// player's own signs (joining the host's session), and keeps the pending summons, the
// invitation signs and the per-type rate limits. Owned and updated once per frame by the
// in-world online step. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Net/SosSignRules.h"
#include "Source/Net/ZarnNetSosDb.h"

namespace NS_ZARN {

class DbgMenuNode;
class ZarnNetDazuInvitationDbItem;

// The local player as the rules read it.
struct SosPlayerFacts {
  tl_int32 level = 0;
  tl_int32 chrType = 0;
  tl_int32 vowType = 0;
  tl_int32 regionId = -1;
  tl_int32 mapUid = -1;
  tl_float32 position[3] = {0.0f, 0.0f, 0.0f};
  bool hasGameData = false;
  bool signRefusal = false;
  tl_int32 bountyPoints = 0;
  bool states[kSosStateCount] = {};
  tl_uint8 appearance[64] = {};
};

// The party's members besides the local player.
struct SosPartyView {
  struct Member {
    tl_int32 summonKey = 0;
    tl_int32 chrType = 0;
    bool hasChr = true;
    tl_wchar name[17] = {};
  };
  tl_int32 count = 0;
  Member members[4];
};

// A character of this world that owns a sign (an NPC, or the local player for 10000): it
// exists, passes the summonable checks and has game data.
struct SosNpcFacts {
  tl_int32 regionId = -1;
  tl_int32 level = 0;
  tl_int32 vowType = 0;
  tl_wchar name[17] = {};
  tl_uint8 appearance[64] = {};
};

// The translucent figure of a sign's owner: where it stands, its equipment (8 equipment
// ids and 5 further ids), colour word, gender flag and body scales (factors).
struct SosPreviewLook {
  tl_float32 position[3] = {0.0f, 0.0f, 0.0f};
  tl_float32 yaw = 0.0f;
  tl_int32 equipIds[13] = {};
  tl_int32 colour = -1;
  tl_uint8 gender = 1;
  tl_float32 bodyScale[5] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
};

// What the manager asks of the game around it; the base answers as a game without a world,
// session or event manager would.
class SosSignLinks {
 public:
  virtual ~SosSignLinks() {}
  virtual bool GetPlayer(SosPlayerFacts& out) { return (void)out, false; }
  virtual bool HasEventManager() { return false; }
  // The event side's multiplayer region check and flag.
  // Default: no rule gives the event system's table of regions closed for multiplayer.
  virtual bool IsRegionOpen(tl_int32 regionId) { return (void)regionId, true; }
  // Default: no rule writes the event manager's multiplayer byte.
  virtual bool GetMultiplayerFlag() { return false; }
  virtual void GetParty(SosPartyView& out) { out.count = 0; }
  virtual bool HasSession() { return false; }
  virtual tl_int32 GetSessionState() { return 0; }
  virtual bool IsGuest() { return false; }
  virtual bool IsInMultiplay() { return false; }
  // The game manager's online flag.
  virtual bool GetOnlineFlag() { return false; }
  virtual tl_int32 GetMemberLimit() { return 4; }
  virtual bool IsAutoSummon() { return false; }
  virtual bool RequestHostSession(tl_int32 mapUid, tl_float32 roomTimeout) {
    return (void)mapUid, (void)roomTimeout, false;
  }
  virtual void RaiseRoomTimeout(tl_float32 atLeast) { (void)atLeast; }
  // The hosted session's description; its length (-1 when none fits the capacity).
  virtual tl_int32 WriteSessionDescription(tl_uint8* out, tl_int32 capacity) { return (void)out, (void)capacity, -1; }
  // Reads a description of exactly `size` bytes and joins it with the join code and key;
  // false when it does not read or the join is refused.
  virtual bool JoinSession(const tl_uint8* description, tl_int32 size, tl_int32 joinCode, tl_uint8 joinKey) {
    return (void)description, (void)size, (void)joinCode, (void)joinKey, false;
  }
  virtual void SetArrival(tl_int32 mapUid, const tl_float32 position[3], tl_float32 angle) {
    (void)mapUid, (void)position, (void)angle;
  }
  // The local player puts down a sign of the type (an invitation answered).
  virtual void PutOwnSign(tl_int32 signType) { (void)signType; }
  virtual tl_uint32 PlayEffect(tl_int32 effectId, const tl_float32 position[3], tl_float32 yaw) {
    return (void)effectId, (void)position, (void)yaw, 0;
  }
  virtual void MoveEffect(tl_uint32 handle, const tl_float32 position[3], tl_float32 yaw) {
    (void)handle, (void)position, (void)yaw;
  }
  virtual void StopEffect(tl_uint32 handle) { (void)handle; }
  // Message tag 318 holds the (escaped) name while the event-info message shows.
  virtual void ShowNotice(const tl_wchar* name, tl_int32 messageId) { (void)name, (void)messageId; }
  // ---- characters of this world (NPC signs)
  virtual bool GetSignCharacter(tl_int32 entityId, SosNpcFacts& out) { return (void)entityId, (void)out, false; }
  // The position and yaw of a map point by its entity id.
  virtual bool GetMapPoint(tl_int32 pointId, tl_float32 position[3], tl_float32& yaw) {
    return (void)pointId, (void)position, (void)yaw, false;
  }
  // The character's game data record takes the summon key.
  // Default: the characters' game-data records in this program keep no summon key.
  virtual void SetSummonKey(tl_int32 entityId, tl_int32 summonKey) { (void)entityId, (void)summonKey; }
  // The character enters the party member list (the summon began).
  // Default: the member joins once, at its arrival (ArriveCharacter) with its flags and
  // join value; joined here too, its arrival would be refused (a member joins once).
  virtual void AddPartyCharacter(tl_int32 entityId) { (void)entityId; }
  // The character arrives: it takes the chr type and summon key, joins the party member list
  // as an AI member with the flags and the join value, and is warped to the arrival point.
  // Its field-instance handle (0 when it does not exist).
  virtual tl_uint32 ArriveCharacter(tl_int32 entityId, tl_int32 chrType, tl_int32 summonKey, tl_int32 initFlag,
                                    tl_int32 endFlag, tl_int32 joinValue, const tl_float32 position[3],
                                    tl_float32 yaw) {
    return (void)entityId, (void)chrType, (void)summonKey, (void)initFlag, (void)endFlag, (void)joinValue,
           (void)position, (void)yaw, 0;
  }
  // A game packet to every session member.
  virtual void SendToAll(tl_int32 kind, const tl_uint8* data, tl_int32 size) { (void)kind, (void)data, (void)size; }
  // ---- the preview ghost (a ghost of the world's list, entered into the scene)
  // False while it cannot be made or its character is not ready.
  virtual bool PreparePreviewGhost() { return false; }
  // Shown at the look with the translucency (fade 0 hides it).
  virtual void ShowPreviewGhost(const SosPreviewLook& look, tl_float32 fade) { (void)look, (void)fade; }
  virtual void HidePreviewGhost() {}
  virtual void DeletePreviewGhost() {}
};
SosSignLinks& GetSosSignLinks();
void SetSosSignLinks(SosSignLinks* links);

class SosSignMan {
 public:
  enum Result : tl_int32 {
    kSuccess = 0, kProcessing = 1, kNoSign = 2, kAlreadySummoned = 3, kMoved = 4, kTimeout = 5,
    kNotConnected = 6, kNotYet = 7, kOtherError = 8
  };
  static constexpr tl_float32 kUnansweredTimeout = 55.0f;
  static constexpr tl_float32 kPendingTimeout = 180.0f;
  static constexpr tl_int32 kMaxSummonData = 512;

  struct LocalSign {
    ZarnNetSosSignInfo info;
    bool visible = false;
    tl_uint32 effect = 0;
  };
  struct Pending {
    tl_int32 handle = -1;
    tl_float32 elapsed = 0.0f;
    tl_int32 signType = 0;
    bool stateFlag = false;
    tl_wchar ownerName[17] = {};
    tl_int32 ownerEntityId = -1;
    tl_int32 initFlag = -1;
    tl_int32 endFlag = -1;
    tl_float32 arrival[3] = {0.0f, 0.0f, 0.0f};
    tl_float32 arrivalYaw = 0.0f;
  };

  // The database the manager works with (null: the online manager's).
  explicit SosSignMan(ZarnNetSosDb* db = nullptr);
  ~SosSignMan();
  SosSignMan(const SosSignMan&) = delete;
  SosSignMan& operator=(const SosSignMan&) = delete;

  void Update(tl_float32 dt);

  // The rules on the player's situation.
  static bool CheckLevel(tl_int32 type, tl_int32 myLevel, tl_int32 signLevel, bool byDefault) {
    return SosCheckLevel(type, myLevel, signLevel, byDefault);
  }
  SosSlotTable BuildSlotTable() const;
  bool IsKindVisible(tl_int32 type) const { return IsSosKindVisible(BuildSlotTable(), type); }
  tl_uint32 KindMask() const { return SosKindMask(BuildSlotTable()); }
  // Pending summons of the type plus party members with the key not named by one.
  tl_int32 CountKind(tl_int32 type, tl_int32 summonKey) const;
  // The accept filter; false refuses (the caller drops a refused database sign).
  bool AcceptSign(const ZarnNetSosSignInfo& sign, bool own) const;
  void RaiseLimit(tl_int32 summonKey) { limits_.Raise(summonKey); }
  void RaiseTypeLimit(tl_int32 type) { limits_.RaiseType(type); }
  void ClearLimits() { limits_.Clear(); }
  const SosRateLimits& GetLimits() const { return limits_; }

  // A sign of a character of this world (the event command); false when it is not placed.
  bool PlaceNpcSign(tl_int32 signType, tl_int32 entityId, const tl_float32 position[3], tl_float32 yaw,
                    tl_int32 initFlag, tl_int32 endFlag, tl_int32 mapUid);
  bool PlaceNpcSignAtPoint(tl_int32 signType, tl_int32 entityId, tl_int32 pointId, tl_int32 initFlag,
                           tl_int32 endFlag, tl_int32 mapUid);
  void RemoveNpcSignsOfMap(tl_int32 mapUid);
  // The preview figure takes the sign's owner's look.
  void SetPreview(const ZarnNetSosSignInfo& sign);
  void ClearPreview() { previewShown_ = false; }
  bool IsPreviewShown() const { return previewShown_; }
  tl_float32 GetPreviewFade() const { return previewFade_; }
  bool IsPreviewFading() const { return previewFading_; }
  const SosPreviewLook& GetPreviewLook() const { return preview_; }
  // Delay before a summoned character of this world arrives.
  static constexpr tl_float32 kNpcArrival = 10.0f;
  static constexpr tl_int32 kPartyMemberPacket = 48;

  // The debug page "SosSignMan": its lines, in order; the page under the root (the
  // forced-intrusion setting and each keyed type's limit reset by its line).
  void DescribeDebugPage(std::vector<std::u16string>& lines) const;
  void BuildDebugPage(DbgMenuNode* root);
  DbgMenuNode* GetDebugPage() const { return debugPage_; }
  static const char16_t* ResultText(tl_int32 result);

  // Invitation signs (sign type 7) made for the invitation database; their handles.
  tl_int32 PlaceInvitationSign(const ZarnNetDazuInvitationDbItem& invitation);
  void RemoveInvitationSign(tl_int32 handle);
  void ClearSigns();
  // The signs whose owner has the name (at most 16 characters, compared with its end) go
  // with their effects; how many went.
  tl_int32 RemoveSignsOfOwner(const tl_wchar* name);
  // The player uses a sign: false when nothing began.
  bool BeginSummon(tl_int32 handle);
  // The nearest visible local sign with an effect within the distance (null: none).
  const LocalSign* FindNearestSign(tl_float32 distance) const;
  bool IsNearSign(tl_int32 handle, const tl_float32 position[3], tl_float32 distance) const;
  // The shown sign (the one the player stands at): a copy of its record and the shown
  // flag, and its owner's figure as the preview (SetPreview); false for a handle the
  // manager does not hold. Clearing it clears the preview's show flag too.
  bool ShowSign(tl_int32 handle);
  void ClearShownSign();
  bool IsSignShown() const { return signShown_; }
  const ZarnNetSosSignInfo& GetShownSign() const { return shownSign_; }

  void RemovePendingByName(const tl_wchar* name);
  void RemovePending(tl_int32 handle);
  void MarkPendingByName(const tl_wchar* name);
  void ClearRequests();

  tl_int32 GetWhiteCap() const { return whiteCap_; }
  tl_int32 GetBlackCap() const { return blackCap_; }
  void SetAnswerSummons(bool on) { answerSummons_ = on; }
  tl_int32 GetPendingCount() const { return static_cast<tl_int32>(pending_.size()); }
  bool HasPending(tl_int32 handle) const;
  const Pending* GetPendingAt(tl_int32 index) const;
  tl_int32 GetSignCount() const { return static_cast<tl_int32>(signs_.size()); }
  const LocalSign* GetSignAt(tl_int32 index) const;
  const LocalSign* FindSign(tl_int32 handle) const;
  tl_int32 GetVisibleCount() const;
  tl_int32 GetNormalResult() const { return normalResult_; }
  tl_int32 GetForcedResult() const { return forcedResult_; }
  tl_int32 GetSummonUnderWay() const { return summonUnderWay_; }
  // Summons answered (own signs joined) and summon data sent, for the report.
  tl_int32 GetAnsweredCount() const { return answered_; }
  tl_int32 GetRequestedCount() const { return requested_; }
  static bool& AcceptForcedIntrusion();

 private:
  ZarnNetSosDb* Db() const;
  void Insert(const ZarnNetSosSignInfo& sign, bool own);
  void RemoveSign(tl_int32 handle);
  void UpdateEffect(LocalSign& sign);
  void AddPending(const LocalSign& sign);
  void EndPending(size_t index, bool notice);
  void UpdatePending(tl_float32 dt);
  void UpdatePreview(tl_float32 dt);
  bool ArriveNpc(const Pending& p);
  void Handshake();
  void AnswerOwnSign();
  bool SubKindOk(tl_int32 subKind, const SosPlayerFacts* player) const;
  void ThinOut(tl_int32 chrType);
  tl_int32 PendingOfChrType(tl_int32 chrType) const;

  ZarnNetSosDb* db_;
  std::vector<LocalSign> signs_;
  std::vector<Pending> pending_;
  std::vector<tl_int32> requested_queue_;
  SosRateLimits limits_;
  tl_int32 normalResult_ = kNotYet;
  tl_int32 forcedResult_ = kNotYet;
  tl_int32 summonUnderWay_ = -1;
  tl_int32 forcedTarget_ = -1;
  tl_int32 forcedValue_ = -1;
  tl_int32 nextOwnHandle_ = -1000;
  bool answerSummons_ = true;
  tl_int32 whiteCap_ = 2;
  tl_int32 blackCap_ = 3;
  tl_int32 answered_ = 0;
  tl_int32 requested_ = 0;
  ZarnNetSosSignInfo shownSign_;
  bool signShown_ = false;
  SosPreviewLook preview_;
  bool previewShown_ = false;
  bool previewFading_ = false;
  bool previewMade_ = false;
  tl_float32 previewFade_ = 0.0f;
  DbgMenuNode* debugPage_ = nullptr;
  friend struct SosSignManDebugPage;
};

}  // namespace NS_ZARN
