// What the online menus ask of the online layer: the written messages in reach, the
// message being read, the player's own messages, ratings, erasing, and the registration
// of the condition that writes a composed message. The program installs the link over
// its online databases; without one (or offline) nothing is in reach and nothing is
// written. Records are copies handed out by the online layer, never views into its
// buffers. Main thread only.
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Text/TLString.h"

namespace NS_ZARN {

// A received message in reach (36 bytes as the online layer keeps it).
struct ReceivedMessageRecord {
  tl_uint8 messageId[16] = {};
  tl_uint32 serialHigh = 0;
  tl_uint32 serialLow = 0;
  tl_uint32 mapBlockId = 0;
  tl_uint16 templateId = 0;
  tl_uint16 wordId = 0;
  tl_uint16 plus = 0;
  // Bit 15 rated by this player, bits 0-13 the minus count.
  tl_uint16 minusAndRated = 0;
  bool IsRated() const { return (minusAndRated & 0x8000) != 0; }
};

// One row of a ranking board as the online layer hands it out (a copy taken under the
// board's lock).
struct RankingMenuRow {
  tl_int32 rank = 0;
  tl_int32 serialRank = 0;
  tl_int32 score = 0;
  // Bit 0 the row is loaded, bit 1 it holds a player.
  tl_uint16 flags = 0;
  tl_uint8 onlineId[16] = {};
  tl_wchar name[17] = {};
  bool IsLoaded() const { return (flags & 1) != 0; }
  bool HoldsPlayer() const { return (flags & 2) != 0; }
};

// What the ranking screen's status page reads of a loaded detail record.
struct RankingDetailValues {
  tl_int32 level = 0;
  tl_int32 points = 0;
  // At most 16 characters and the terminator, shown as it stands.
  tl_wchar name[17] = {};
};

// The message being read (8 bytes).
struct DisplayedMessageRecord {
  tl_uint16 templateId = 0;
  tl_uint16 wordId = 0;
  // Bit 15 not rateable, bits 0-14 the plus count.
  tl_uint16 plusWord = 0;
  // Bit 14 a tutorial message, bits 0-13 the minus count.
  tl_uint16 minusWord = 0;
};

// One of the player's own messages (24 bytes).
struct OwnMessageRecord {
  tl_uint32 serialHigh = 0;
  tl_uint32 serialLow = 0;
  tl_uint32 mapBlockId = 0;
  // The place-name message id.
  tl_int32 nameId = -1;
  tl_uint16 templateId = 0;
  tl_uint16 wordId = 0;
  tl_uint16 plus = 0;
  tl_uint16 minus = 0;
};

// What the kick and revenge dialogs read of a party member's character.
struct PartyCharacterInfo {
  bool isPlayer = false;
  // The character's exclusion test (a character on its way out of the world).
  bool excluded = false;
  bool alive = false;
  // Its network test.
  bool ready = true;
  // 1 the members the kick menu offers (the host's AI phantoms), 2 remote players.
  tl_int32 networkType = 0;
  // The player kind (its character type): 3, 8 and 10 are invaders.
  tl_int32 playerKind = 0;
  // The player data's id (-1 without data), name (at most 16 characters) and play count.
  tl_int32 playerId = -1;
  tl_wchar name[17] = {};
  tl_int32 playCount = 0;
  // An NPC's character shows its NPC name text instead.
  bool npc = false;
  tl_int32 npcNameId = -1;
  // The slot of the member in the network session (-1: none) and its 16-byte online id.
  tl_int32 remoteSlot = -1;
  tl_uint8 onlineId[16] = {};
};

class OnlineMenuLink {
 public:
  virtual ~OnlineMenuLink() {}
  // The composition opened: online and with an event observer, the condition that
  // writes the committed message is registered; false when it was not.
  virtual bool RegisterBloodMessageWriter() { return false; }
  // The received messages in reach, the one in reach first; empty offline.
  virtual void GetMessagesInReach(std::vector<ReceivedMessageRecord>& out) { out.clear(); }
  // The message read last; false when there is none.
  virtual bool GetDisplayedMessage(DisplayedMessageRecord& out) { return (void)out, false; }
  // Rates the received message of that id and serial (good or bad) unless it is rated.
  virtual void RateMessage(const tl_uint8 (&messageId)[16], tl_uint32 high, tl_uint32 low, bool good) {
    (void)messageId, (void)high, (void)low, (void)good;
  }
  virtual void GetOwnMessages(std::vector<OwnMessageRecord>& out) { out.clear(); }
  virtual void EraseOwnMessage(tl_uint32 high, tl_uint32 low) { (void)high, (void)low; }
  // Whether the local player has an active special effect of that state kind.
  virtual bool HasPlayerSpecialState(tl_int32 kind) { return (void)kind, false; }
  // ---- player assessment
  // The names of the players the session kept for review (at most 16 characters each).
  virtual void GetAssessReviewNames(std::vector<TLString>& out) { out.clear(); }
  // Sends the value (game packet kind 32) to the session member of that key; nothing
  // when there is none.
  virtual void SendPlayerAssessment(tl_int32 value, tl_int32 key) { (void)value, (void)key; }
  virtual void ClearReviewList() {}
  // ---- ranking boards (kind 0 revenge, 1 Zuvaze, 2 coliseum of the type and level)
  // `count` rows from rank index `first` (-1: the player's own row); rows not yet fetched
  // come back unloaded. Empty offline.
  virtual void GetRankingRows(tl_int32 kind, tl_int32 type, tl_int32 level, tl_int32 first, tl_int32 count,
                              std::vector<RankingMenuRow>& out) {
    (void)kind, (void)type, (void)level, (void)first, (void)count;
    out.clear();
  }
  // Asks for the detail record of a rank index; `loaded` once it came, `exists` when the
  // player has one.
  virtual void LoadRankingDetail(tl_int32 kind, tl_int32 type, tl_int32 level, tl_int32 rankIndex, bool& loaded,
                                 bool& exists) {
    (void)kind, (void)type, (void)level, (void)rankIndex;
    loaded = true;
    exists = false;
  }
  // The detail record loaded last for the board kind; false when none is loaded or the
  // record is not a whole one.
  virtual bool ReadRankingDetail(tl_int32 kind, RankingDetailValues& out) { return (void)kind, (void)out, false; }
  // ---- kick and revenge
  // The party's four member handles in party order (-1 empty); all -1 without a party.
  virtual void GetPartyHandles(tl_int32 (&out)[4]) {
    for (tl_int32& h : out) h = -1;
  }
  // The character of the handle; false when it does not exist.
  virtual bool DescribeCharacter(tl_int32 handle, PartyCharacterInfo& out) { return (void)handle, (void)out, false; }
  // The party member sent away (variant 0 dismissed, else kicked); whether it was.
  virtual bool KickPartyMember(tl_int32 variant, tl_int32 handle) { return (void)variant, (void)handle, false; }
  // The decision for the invader of that online id stored in the revenge list.
  virtual void RecordRevenge(const tl_uint8 (&onlineId)[16], tl_int32 value) { (void)onlineId, (void)value; }
  // The online layer's revenge query: whether a player this one invaded asked for revenge
  // on it (entries with a requested flag).
  // Default: nothing to start: the session's revenge list holds only this player's own
  // decisions on its invaders (RecordRevenge), and no packet or online store in this
  // program brings another player's request to this one (the bounty ranking's owner and
  // target records are the bounty game's, not this list).
  virtual void StartRevengeQuery() {}
  // The revenge query: -1 still running, 0 no result, 1 its first entry asks for revenge
  // on the player, 2 its first entry does not.
  // Default: no result: no query runs (see StartRevengeQuery).
  virtual tl_int32 ReadRevengeQuery() { return 0; }
};

// The installed link (a link that answers nothing when none is installed).
OnlineMenuLink& GetOnlineMenuLink();
void SetOnlineMenuLink(OnlineMenuLink* link);

// The first record when it is not rated yet; null for an empty list or a rated first one.
const ReceivedMessageRecord* FindRateableMessage(const std::vector<ReceivedMessageRecord>& records);
// Whether a message in reach can be rated.
bool HasRateableMessage();
// 0 up to a total of 100, 1 to 200, 2 to 300, 3 to 500, 4 above.
tl_int32 BloodMsgMedalRank(tl_int32 total);

}  // namespace NS_ZARN
