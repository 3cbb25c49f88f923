// The written-message database (kind 6, table index 4): the messages this game knows,
// the player's own (at most six) and the peers', one handed at a time to every peer with
// send credit; received ones are merged, aged (300 s) and capped (128, trimmed to 96).
// The messages the player read recently (eight) can be rated. Two instance managers put
// the messages of the loaded blocks into the world: the own ones and the delivered ones
// (with the messages of the blocks' layouts), each with its effect, the action-button
// prompt at the nearest one and the reading window or the erase question.
#pragma once

#include <vector>

#include "Source/Net/ZarnNetDb.h"

namespace NS_ZARN {

class ZarnNetManImp;
class ZarnNetBloodMessageDb;

// The 52-byte transfer form of a message (packet kind 0, saved record kind 1).
struct BloodMessageRecord {
  static constexpr tl_uint16 kSize = 52;
  tl_uint8 author[16] = {};
  tl_uint32 serialHigh = 0;
  tl_uint32 serialLow = 0;
  tl_uint32 mapBlockId = 0;
  tl_float32 position[3] = {0.0f, 0.0f, 0.0f};
  tl_float32 angle = 0.0f;
  tl_int16 bodyId = 0;
  tl_int16 insertId = 0;
  tl_int16 good = 0;
  tl_int16 bad = 0;

  void Write(tl_uint8 out[kSize]) const;
  void Read(const tl_uint8 in[kSize]);
};

class ZarnNetBloodMessageDbItem : public ZarnNetDbItem {
 public:
  enum : tl_uint32 {
    kExempt = 0x01,
    kOwn = 0x02,
    kMarked = 0x04,
    kPlaced = 0x08,
    kRead = 0x10,
    kRated = 0x20,
  };
  BloodMessageRecord record;
  tl_int32 nameId = -1;
  tl_float32 lifetime = 300.0f;
  tl_uint32 flags = 0;
};

// One of the player's own messages.
struct MyBloodMessageRequest {
  static constexpr tl_uint32 kSavedSize = 56;
  BloodMessageRecord record;
  tl_int32 nameId = -1;
  ZarnNetBloodMessageDbItem* item = nullptr;
};

struct BloodMessageRatingEntry {
  tl_uint8 author[16] = {};
  tl_uint32 serialHigh = 0;
  tl_uint32 serialLow = 0;
  tl_uint32 mapBlockId = 0;
  tl_int16 bodyId = 0;
  tl_int16 insertId = 0;
  tl_int16 good = 0;
  // Bits 0-13 the bad count, bit 15 rated by this player.
  tl_uint16 badAndRated = 0;
};

struct MyBloodMessageEntry {
  tl_uint32 serialHigh = 0;
  tl_uint32 serialLow = 0;
  tl_uint32 mapBlockId = 0;
  tl_int32 nameId = -1;
  tl_int16 bodyId = 0;
  tl_int16 insertId = 0;
  tl_int16 good = 0;
  tl_int16 bad = 0;
};

// The message of the reading window opened last.
struct ShownBloodMessage {
  tl_int16 bodyId = 0;
  tl_int16 insertId = 0;
  // Bits 0-14 the good count, bit 15 the player's own.
  tl_uint16 goodAndOwn = 0;
  // Bits 0-13 the bad count, bit 14 no rating (a layout's message), bit 15 rated.
  tl_uint16 badAndRated = 0;
};

class BloodMessageIns {
 public:
  enum : tl_uint32 { kTypeMask = 7, kVisible = 0x08, kEnabled = 0x10 };
  enum : tl_uint32 { kTypeOwn = 0, kTypeNormal = 1, kTypeHint = 2 };
  // Null for a message of a block's layout.
  ZarnNetBloodMessageDbItem* item = nullptr;
  tl_uint32 mapBlockId = 0;
  tl_float32 position[3] = {0.0f, 0.0f, 0.0f};
  tl_float32 angle = 0.0f;
  tl_int16 bodyId = 0;
  tl_int16 insertId = 0;
  tl_uint8 author[16] = {};
  tl_uint32 serialHigh = 0;
  tl_uint32 serialLow = 0;
  tl_int32 eventEntityId = -1;
  tl_uint32 flags = 0;
  tl_uint32 effect = 0;
  BloodMessageIns* next = nullptr;

  tl_uint32 Type() const { return flags & kTypeMask; }
  // The squared distance to the player while visible, else -1; the effect follows the
  // visibility (113 for delivered and layout messages, 93 for the player's own).
  tl_float32 UpdateVisibility(const tl_float32 player[3], tl_float32 startSquared, tl_float32 endSquared);
};

class BloodMessageInsMan {
 public:
  // The ranges of hint messages (with and without the hint state) and the reading range
  // (squared), shared by the process.
  struct Ranges {
    tl_float32 hintStart = 5.0f;
    tl_float32 hintEnd = 6.0f;
    tl_float32 plainStart = 0.0f;
    tl_float32 plainEnd = 1.0f;
    tl_float32 readingSquared = 1.44f;
  };
  static Ranges& GetRanges();

  BloodMessageInsMan(ZarnNetBloodMessageDb& db, tl_int32 kind) : db_(db), kind_(kind) {}
  ~BloodMessageInsMan();
  BloodMessageInsMan(const BloodMessageInsMan&) = delete;
  BloodMessageInsMan& operator=(const BloodMessageInsMan&) = delete;

  // On the delivered manager: an own item goes to the own manager, others by crowding.
  void PlaceItem(ZarnNetBloodMessageDbItem* item, BloodMessageInsMan* own);
  BloodMessageIns* AddInstance(ZarnNetBloodMessageDbItem* item, const BloodMessageRecord& record,
                               tl_int32 eventEntityId, tl_uint32 type);
  void PlaceMapMessages(tl_int32 mapBlockId);
  void RemoveBySerial(tl_uint32 high, tl_uint32 low);
  void RemoveByMapBlock(tl_uint32 mapBlockId);
  // Every instance of a database item (before the items go); the layouts' messages stay.
  void RemoveItemInstances();
  void SetEnabledByEntityId(bool enabled, tl_int32 entityId);
  void UpdateOwn();
  void UpdateDelivered();

  tl_int32 GetKind() const { return kind_; }
  tl_int32 GetCount() const;
  BloodMessageIns* First() const { return head_; }
  BloodMessageIns* GetTarget() const { return target_; }
  tl_int32 GetWindowState() const { return windowState_; }

  tl_int32 upperMax = 128;
  tl_int32 lowerMax = 112;
  tl_int32 currentMax = 128;

 private:
  void Destroy(BloodMessageIns* ins);
  // The visible instance nearest to the player within the reading range; null for none.
  BloodMessageIns* Nearest(const tl_float32 player[3], tl_float32 startSquared, tl_float32 endSquared,
                           tl_int32* withItem);
  void FollowCandidate(BloodMessageIns* candidate);
  void OpenWindow(BloodMessageIns* target, tl_int32 mode);
  void TrimToLimit(tl_int32 counted);

  ZarnNetBloodMessageDb& db_;
  tl_int32 kind_;
  BloodMessageIns* head_ = nullptr;
  BloodMessageIns* target_ = nullptr;
  tl_int32 windowState_ = 0;
};

class ZarnNetBloodMessageDb : public ZarnNetDb {
 public:
  void BuildDebugPage(DbgMenuNode* root) override;
  static constexpr tl_uint8 kMessagePacket = 0;
  static constexpr tl_int16 kOwnRecord = 0;
  static constexpr tl_int16 kItemRecord = 1;
  static constexpr tl_int32 kMaxItems = 128;
  static constexpr tl_int32 kTrimmedItems = 96;
  static constexpr tl_int32 kMaxOwn = 6;
  static constexpr tl_int32 kMaxRead = 8;
  static constexpr tl_float32 kLifetime = 300.0f;

  explicit ZarnNetBloodMessageDb(ZarnNetManImp& manager);
  ~ZarnNetBloodMessageDb() override;
  ZarnNetDbPacket* ReceivePacket(ZarnNetDbIf* from, ZarnNetDbPacket* packet) override { return HandlePacket(from, packet); }
  ZarnNetDbPacket* HandlePacket(ZarnNetDbIf* from, ZarnNetDbPacket* packet);
  void NotifyTitle() override { Clear(); }
  void Reset() override { Clear(); }
  void NotifyReload() override { Clear(); }
  bool WriteSaveData(ZarnNetDataChunk& chunk) override { return SaveRecords(chunk); }
  bool ReadSaveData(ZarnNetDataChunk& chunk, tl_uint16 version, tl_int32 saveVersion) override {
    return LoadRecords(chunk, version, saveVersion);
  }
  bool SaveRecords(ZarnNetDataChunk& chunk);
  bool LoadRecords(ZarnNetDataChunk& chunk, tl_uint16 version, tl_int32 saveVersion);
  void Update(tl_float32 dt) override;
  void Clear();

  // False when not online; else the message is written (WriteMessage).
  bool WriteBloodMessage(const tl_float32 position[3], tl_int32 nameId, tl_uint32 mapBlockId, tl_float32 angle,
                         tl_int16 bodyId, tl_int16 insertId);
  // Serial 0 (both words) retires every own message.
  void EraseMyMessage(tl_uint32 high, tl_uint32 low);
  void RateBloodMessage(const tl_uint8 author[16], tl_uint32 high, tl_uint32 low, bool good, bool bad);
  void CollectRatingEntries(std::vector<BloodMessageRatingEntry>& out) const;
  void CollectShownMessage(std::vector<ShownBloodMessage>& out) const;
  void CollectMyMessageEntries(std::vector<MyBloodMessageEntry>& out) const;
  void CreateInstanceManagers();
  void DestroyInstanceManagers();
  void PlaceBlockMessages(tl_uint32 mapBlockId);
  void RemoveBlockMessages(tl_uint32 mapBlockId);
  void SetEnabledByEntityId(bool enabled, tl_int32 entityId);

  // Takes the item; answers it when kept, else null (refused, or merged into a copy).
  ZarnNetBloodMessageDbItem* AddItem(ZarnNetBloodMessageDbItem* item, bool rejectOwnAuthor);
  void RememberRead(ZarnNetBloodMessageDbItem* item);
  static ShownBloodMessage& Shown();

  bool IsOnline() const;
  tl_int32 GetItemCount() const { return items_.Count(); }
  ZarnNetBloodMessageDbItem* GetItem(tl_int32 index) const;
  tl_int32 GetOwnCount() const { return own_.Count(); }
  const MyBloodMessageRequest* GetOwn(tl_int32 index) const;
  tl_int32 GetReadCount() const { return read_.Count(); }
  BloodMessageInsMan* GetOwnInsMan() const { return ownMan_; }
  BloodMessageInsMan* GetDeliveredInsMan() const { return deliveredMan_; }
  // Messages kept, received and merged since start (the program's report).
  tl_int32 receivedCount = 0;
  tl_int32 placedCount = 0;

 private:
  void ReceiveRecord(const ZarnNetDbPacket& packet);
  // A new own request (a fresh serial, counts 0) with its item placed; a seventh retires
  // the oldest.
  void WriteMessage(tl_int32 nameId, tl_uint32 mapBlockId, const tl_float32 position[3], tl_float32 angle,
                    tl_int16 bodyId, tl_int16 insertId);
  void RegisterMyRequest(MyBloodMessageRequest* request);
  void Dismantle(MyBloodMessageRequest* request);
  void Retire(MyBloodMessageRequest* request);
  void SendItem(const ZarnNetBloodMessageDbItem& item, ZarnNetDbIf* face);
  void Forget(ZarnNetBloodMessageDbItem* item);

  ZarnNetManImp& manager_;
  ZarnNetPtrList items_;
  ZarnNetPtrList own_;
  ZarnNetPtrList retired_;
  ZarnNetPtrList read_;
  BloodMessageInsMan* ownMan_ = nullptr;
  BloodMessageInsMan* deliveredMan_ = nullptr;
};

}  // namespace NS_ZARN
