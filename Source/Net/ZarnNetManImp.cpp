/*
 * Runs the single online manager from Create to Destroy: a table of databases, the frame's network
 * state and the save section they share. Create builds the databases first and then the network
 * step through the installed hooks; Finalize undoes this in reverse. Update latches network
 * events, publishes the player state gathered since the last frame, steers the network step and
 * then updates the databases, so they see values from the same frame. The save methods walk the
 * same table and tag the records with the database kind, which is how reading finds the owner
 * again.
 */
#include "Source/Net/ZarnNetManImp.h"

#include <cstring>
#include <new>

#include "ApplicationLibrary/Wickerline2/source/WLMiddleware.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Stream/TLStream.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "ClassLibrary/Extended/Network/Source/TLNetworkService.h"
#include "Source/Net/NetHeap.h"
#include "Source/Net/ZarnNetConnectDb.h"
#include "Source/Net/ZarnNetDataChunk.h"
#include "Source/Net/ZarnNetDb.h"
#include "Source/Net/ZarnNetBloodMessageDb.h"
#include "Source/Net/ZarnNetBloodStainDb.h"
#include "Source/Net/ZarnNetBonfireDb.h"
#include "Source/Net/ZarnNetItemVagrantDb.h"
#include "Source/Net/ZarnNetNodeDb.h"
#include "Source/Net/ZarnNetRankingDb.h"
#include "Source/Net/ZarnNetSosDb.h"
#include "Source/Net/ZarnNetInvitationDbs.h"
#include "Source/Net/ZarnNetResonanceMagicDb.h"
#include "Source/Net/ZarnNetSpiritualStatueDb.h"
#include "Source/Net/ZarnNetWanderingGhostDb.h"

namespace NS_ZARN {

// Defined in ZarnNetManDebug.cpp; the two signatures have to stay the same.
void RemoveDebugPage(DbgMenuNode*& page);

namespace {

ZarnNetManImp* g_instance = nullptr;
// Only the pointer is kept, so the hooks must outlive the manager. They have to be set before
// Create, since Initialize is where the step is made.
const ZarnNetSysStepHooks* g_sysStepHooks = nullptr;
ZarnNetSurveillance g_middlewareSurveillance;

// The kind of the database at each table index. Kinds 3 and 4 do not occur, so from index 3 on the
// kind is the index plus 2. The kinds are also the record tags in the save data: changing one
// makes existing records miss their database.
constexpr tl_uint16 kKinds[ZarnNetManImp::kDbCount] = {0, 1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
// The connect, bonfire and event-interference databases take no time step.
constexpr bool kTimed[ZarnNetManImp::kDbCount] = {false, true, true,  true, true, true, false,
                                                   true,  false, true, true, true, true, true};

// Whether x lies within a tenth plus 10 of c, in whole numbers: c = 100 allows 80 to 120, c = 122
// allows 100 to 144. The width follows c, so swapping the arguments can change the answer.
bool InW10(tl_int32 x, tl_int32 c) { return x >= c - c / 10 - 10 && x <= c + c / 10 + 10; }
// The narrower window, a twentieth plus 5: c = 100 allows 90 to 110.
bool InW5(tl_int32 x, tl_int32 c) { return x >= c - c / 20 - 5 && x <= c + c / 20 + 5; }

}  // namespace

tl_int32 ZarnNetSurveillance::GetLinkState() { return TLWL::WLGetConnectionState(); }
bool ZarnNetSurveillance::IsCableConnected() { return TLWL::WLIsLinkUp(); }
bool ZarnNetSurveillance::IsSignedIn() { return TLWL::WLIsSignedIn(); }
bool ZarnNetSurveillance::GetOnlineFlag() { return TLWL::WLGetSecondSignInFlag(); }
bool ZarnNetSurveillance::IsUserSignedIn() { return TLWL::WLIsSignedIn(); }

void ZarnNetRandom::Seed(tl_uint32 seed) {
  state_[0] = seed ? seed : 5489u;
  for (tl_int32 i = 1; i < 624; ++i) {
    state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + static_cast<tl_uint32>(i);
  }
  // Marks the state as used up, so the first Next regenerates it before it hands out a number.
  index_ = 624;
}

tl_uint32 ZarnNetRandom::Next() {
  if (index_ >= 624) {
    // Regenerates the table in place. Later entries build on ones already renewed in this pass: i
    // = 227 reads entry (227 + 397) % 624 = 0. The ascending order is therefore part of the
    // sequence.
    for (tl_int32 i = 0; i < 624; ++i) {
      const tl_uint32 y = (state_[i] & 0x80000000u) | (state_[(i + 1) % 624] & 0x7FFFFFFFu);
      state_[i] = state_[(i + 397) % 624] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
    }
    index_ = 0;
  }
  tl_uint32 y = state_[index_++];
  // Tempering changes only the number handed out; the stored state stays as it was.
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

// When a manager already exists, the seed and surveillance are ignored and that manager is
// answered. The result is null when the allocation fails.
ZarnNetManImp* ZarnNetManImp::Create(tl_uint32 seed, ZarnNetSurveillance* surveillance) {
  if (!g_instance) {
    g_instance = new (alignof(ZarnNetManImp), TLGetDefaultHeap()) ZarnNetManImp(seed, surveillance);
    if (g_instance) {
      TLNW::SetDefaultNetworkInitParamsMaker(&DefaultServiceSettings);
      // g_instance is already set here, so GetInstance answers while the databases are being
      // constructed.
      g_instance->Initialize();
    }
  }
  return g_instance;
}

void ZarnNetManImp::Destroy() {
  if (!g_instance) return;
  ZarnNetManImp* manager = g_instance;
  // Finalize runs while GetInstance still answers, so databases and network steps can reach the
  // manager as they end. The pointer is cleared before the object itself goes.
  manager->Finalize();
  g_instance = nullptr;
  TLDelete(manager);
  // A network start after this takes the engine's own settings; a service still running
  // keeps the heap it started with (the online heap outlives the manager).
  if (TLNW::GetDefaultNetworkInitParamsMaker() == &DefaultServiceSettings) TLNW::SetDefaultNetworkInitParamsMaker(nullptr);
}

ZarnNetManImp* ZarnNetManImp::GetInstance() { return g_instance; }

ZarnNetManImp::ZarnNetManImp(tl_uint32 seed, ZarnNetSurveillance* surveillance)
    : random(seed), surveillance_(surveillance ? surveillance : &g_middlewareSurveillance) {
  TLSY::TLRuntime* runtime = TLSY::TLGetRuntime();
  TLSystemProperties* properties = runtime ? runtime->GetSystemProperties() : nullptr;
  // Read once, at construction: a later change of the property has no effect on this manager.
  // Without a runtime or properties it counts as true.
  enableProperty = properties ? properties->GetBool(u"ZarnNet.EnableZarnNet", true) : true;
}

// After Finalize the table holds only null, so on the path through Destroy this deletes nothing a
// second time.
ZarnNetManImp::~ZarnNetManImp() { DeleteDatabases(); }

void ZarnNetManImp::SetSysStepHooks(const ZarnNetSysStepHooks* hooks) { g_sysStepHooks = hooks; }

void ZarnNetManImp::Initialize() {
  CreateDatabases();
  // The check on sysStepItem_ keeps a repeated Initialize from making a second step. Without hooks
  // the manager works on with no step, and ControlSysStep returns at once.
  if (g_sysStepHooks && g_sysStepHooks->make && !sysStepItem_) {
    ZarnNetSysStepControl* control = nullptr;
    sysStepItem_ = g_sysStepHooks->make(&control);
    sysStep_ = sysStepItem_ ? control : nullptr;
  }
}

void ZarnNetManImp::CreateDatabases() {
  TLKR::TLAllocator* heap = GetHeap();
  for (tl_int32 i = 0; i < kDbCount; ++i) {
    // Only empty slots are filled, so a database placed by ReplaceDbAt survives a repeated call.
    if (dbs_[i]) continue;
    if (i == 0) {
      dbs_[i] = new (alignof(ZarnNetConnectDb), heap) ZarnNetConnectDb(*this);
    } else if (i == 1) {
      dbs_[i] = new (alignof(ZarnNetNodeDb), heap) ZarnNetNodeDb(*this);
    } else if (i == 2) {
      dbs_[i] = new (alignof(ZarnNetSosDb), heap) ZarnNetSosDb(*this);
    } else if (i == 8) {
      dbs_[i] = new (alignof(ZarnNetEventMeddleDb), heap) ZarnNetEventMeddleDb();
    } else if (i == 12) {
      dbs_[i] = new (alignof(ZarnNetDazuInvitationDb), heap) ZarnNetDazuInvitationDb(*this);
    } else if (i == 3) {
      dbs_[i] = new (alignof(ZarnNetWanderingGhostDb), heap) ZarnNetWanderingGhostDb(*this);
    } else if (i == 4) {
      dbs_[i] = new (alignof(ZarnNetBloodMessageDb), heap) ZarnNetBloodMessageDb(*this);
    } else if (i == 5) {
      dbs_[i] = new (alignof(ZarnNetBloodStainDb), heap) ZarnNetBloodStainDb(*this);
    } else if (i == 6) {
      dbs_[i] = new (alignof(ZarnNetBonfireDb), heap) ZarnNetBonfireDb();
    } else if (i == 7) {
      dbs_[i] = new (alignof(ZarnNetSpiritualStatueDb), heap) ZarnNetSpiritualStatueDb(*this);
    } else if (i == 9) {
      dbs_[i] = new (alignof(ZarnNetItemVagrantDb), heap) ZarnNetItemVagrantDb(*this);
    } else if (i == 10) {
      dbs_[i] = new (alignof(ZarnNetResonanceMagicDb), heap) ZarnNetResonanceMagicDb(*this);
    } else if (i == 11) {
      dbs_[i] = new (alignof(ZarnNetRankingDb), heap) ZarnNetRankingDb();
    } else if (i == 13) {
      dbs_[i] = new (alignof(ZarnNetColiseumEntrantDb), heap) ZarnNetColiseumEntrantDb(*this);
    } else {
      // The databases of the other features keep the base behaviour until they exist.
      dbs_[i] = new (alignof(ZarnNetDb), heap) ZarnNetDb();
    }
  }
}

void ZarnNetManImp::DeleteDatabases() {
  // Runs backwards through the table, so the connect database at index 0 is the last to go.
  for (tl_int32 i = kDbCount - 1; i >= 0; --i) {
    if (dbs_[i]) TLDelete(dbs_[i]);
    dbs_[i] = nullptr;
  }
}

void ZarnNetManImp::Finalize() {
  // The control block belongs to the step, so the manager lets go of the pointer before the
  // release can end it.
  sysStep_ = nullptr;
  // The network steps end while the databases their peer links use still exist.
  if (sysStepItem_ && g_sysStepHooks && g_sysStepHooks->release) g_sysStepHooks->release(sysStepItem_);
  sysStepItem_ = nullptr;
  // The databases take their pages with them, then the manager's page goes.
  DeleteDatabases();
  RemoveDebugPage(debugPage_);
}

void ZarnNetManImp::NextSerial(tl_int32* high, tl_int32* low) {
  if (!serialSeeded_) {
    serial_ = static_cast<tl_uint64>(random.Next()) << 32 | random.Next();
    serialSeeded_ = true;
  }
  // Counts before the words are split, so a carry reaches the high word: 0x00000001FFFFFFFF
  // becomes high 2, low 0.
  ++serial_;
  *high = static_cast<tl_int32>(static_cast<tl_uint32>(serial_ >> 32));
  *low = static_cast<tl_int32>(static_cast<tl_uint32>(serial_));
}

TLKR::TLAllocator* ZarnNetManImp::GetHeap() { return GetNetHeap(); }

void ZarnNetManImp::DefaultServiceSettings(TLNW::NetworkInitParams* record) {
  if (!record) return;
  *record = TLNW::GetDefaultNetworkInitParams();
  // These follow the copy of the engine's defaults, which would otherwise overwrite them.
  record->allocator = GetHeap();
  record->defaultReceiveBufferKiB = 40;
  record->maxDatagramSockets = 18;
}

ZarnNetDb* ZarnNetManImp::GetDb(tl_uint32 kind) const {
  // Only the low 16 bits count, so 0x10002 finds kind 2. A kind missing from the table, such as 3,
  // answers null.
  const tl_uint16 k = static_cast<tl_uint16>(kind);
  for (tl_int32 i = 0; i < kDbCount; ++i) {
    if (kKinds[i] == k) return dbs_[i];
  }
  return nullptr;
}

tl_uint16 ZarnNetManImp::GetDbKind(tl_uint32 index) { return index < kDbCount ? kKinds[index] : 0xFFFF; }

// The cast is unchecked: whatever ReplaceDbAt puts at index 0 must be a ZarnNetConnectDb or null.
ZarnNetConnectDb* ZarnNetManImp::GetConnectDb() const { return static_cast<ZarnNetConnectDb*>(dbs_[0]); }

ZarnNetDb* ZarnNetManImp::ReplaceDbAt(tl_int32 index, ZarnNetDb* db) {
  // A bad index hands the caller's own database back, so in either case the caller owns what is
  // returned.
  if (index < 0 || index >= kDbCount) return db;
  ZarnNetDb* old = dbs_[index];
  dbs_[index] = db;
  return old;
}

void ZarnNetManImp::NotifyTitle() {
  for (ZarnNetDb* db : dbs_) {
    if (db) db->NotifyTitle();
  }
}

void ZarnNetManImp::ResetDatabases() {
  for (ZarnNetDb* db : dbs_) {
    if (db) db->Reset();
  }
}

void ZarnNetManImp::NotifyReload() {
  for (ZarnNetDb* db : dbs_) {
    if (db) db->NotifyReload();
  }
}

void ZarnNetManImp::Update(tl_float32 dt) {
  // Has to be earned anew each frame: only ControlSysStep sets it, from a connected step. With no
  // step, or when disabled, IsOnline therefore stays false.
  isActive = false;
  UpdateNetworkEvents();
  // The databases compare against current, which does not change while they update. Pending starts
  // over, so a frame without SetPlayerState publishes the defaults, such as map and level -1.
  current = pending;
  pending = ZarnNetPlayerState();
  ControlSysStep();
  // Every database in table order; the connect, bonfire and event-interference
  // databases take no time step.
  for (tl_int32 i = 0; i < kDbCount; ++i) {
    if (ZarnNetDb* db = dbs_[i]) db->Update(kTimed[i] ? dt : 0.0f);
  }
}

void ZarnNetManImp::ControlSysStep() {
  if (!sysStep_) return;
  isEnabled = enableProperty ? isAllowed : false;
  if (isEnabled) {
    // A new channel, say 7 to 8, raises disableRequest together with the enableRequest set below,
    // so the step gets both in one frame along with the new number.
    if (selectedChannel != sysStep_->enableChannel) {
      sysStep_->enableRequest = false;
      sysStep_->disableRequest = true;
      sysStep_->enableChannel = selectedChannel;
    }
    sysStep_->enableRequest = true;
    isActive = sysStep_->isConnected;
  } else {
    sysStep_->enableRequest = false;
    sysStep_->disableRequest = true;
  }
}

void ZarnNetManImp::UpdateNetworkEvents() {
  const tl_int32 reported = surveillance_->GetLinkState();
  if (reported != lastLinkState) {
    // A reset lasts only as long as the middleware keeps reporting the same state; the first
    // different report ends it. Until then linkState reads 1, one of the connected states.
    linkStateReset = false;
    lastLinkState = reported;
  }
  linkState = linkStateReset ? 1 : reported;
  bool connected;
  if (overrideLinkState) {
    // Consumed at once: the override makes one frame count as disconnected, whatever the cable
    // says.
    overrideLinkState = false;
    connected = false;
  } else {
    connected = (linkState == 0 || linkState == 1) && surveillance_->IsCableConnected();
  }
  if (forceLanDisconnect) {
    forceLanDisconnect = false;
    connected = false;
  }
  const bool signedIn = surveillance_->IsSignedIn() || localSignIn;
  const bool online = surveillance_->GetOnlineFlag();
  const bool userSignedIn = surveillance_->IsUserSignedIn();
  // Only a loss after a connection seen in an earlier frame counts, so starting without a cable
  // raises nothing. The latch stays set, so while the link is still down the status returns in the
  // frame after ResetStatus.
  if (sawLanConnected && !connected) statusLinkLost = true;
  if (sawSignIn && !signedIn) statusSignOut = true;
  sawLanConnected = sawLanConnected || connected;
  sawLanDisconnected = sawLanDisconnected || (sawLanConnected && !connected);
  sawSignIn = sawSignIn || signedIn;
  sawSignOut = sawSignOut || (sawSignIn && !signedIn);
  sawUserSignIn = sawUserSignIn || userSignedIn;
  sawUserSignOut = sawUserSignOut || (sawUserSignIn && !userSignedIn);
  if (forceSignOut) {
    // A forced sign-out sets the latch even when no sign-in was seen, and leaves statusSignOut
    // alone.
    sawSignOut = true;
    forceSignOut = false;
  }
  sawOnline = sawOnline || online;
  sawOffline = sawOffline || (sawOnline && !online);
}

void ZarnNetManImp::SetPlayerState(const tl_float32 position[3], tl_int32 nearMapUidCount,
                                   const tl_int32* nearMapUids, tl_int32 mapUid, tl_int32 regionId, tl_float32 angle,
                                   tl_int32 chrType, tl_int32 vowType, tl_int32 level) {
  // Takes effect at the next Update, which moves pending to current; of several calls in between,
  // the last one counts.
  ZarnNetPlayerState& s = pending;
  for (int i = 0; i < 3; ++i) s.position[i] = position ? position[i] : 0.0f;
  // The count is held to the 16 entries of the array: 20 becomes 16, a negative count 0. A null
  // list also gives 0.
  const tl_int32 n = nearMapUidCount < 0 ? 0 : (nearMapUidCount > 16 ? 16 : nearMapUidCount);
  s.nearMapUidCount = nearMapUids ? n : 0;
  for (tl_int32 i = 0; i < s.nearMapUidCount; ++i) s.nearMapUids[i] = nearMapUids[i];
  s.mapUid = mapUid;
  s.regionId = regionId;
  s.angle = angle;
  s.chrType = chrType;
  s.vowType = vowType;
  s.level = level;
}

bool ZarnNetManImp::IsNearMap(tl_int32 mapUid) const {
  // The second bound keeps the loop inside the array, because the count is a public field.
  for (tl_int32 i = 0; i < current.nearMapUidCount && i < 16; ++i) {
    if (current.nearMapUids[i] == mapUid) return true;
  }
  return false;
}

bool ZarnNetManImp::IsConnectMap(tl_int32 mapUid) const {
  for (tl_int32 i = 0; i < connectMapUidCount && i < 16; ++i) {
    if (connectMapUids[i] == mapUid) return true;
  }
  return false;
}

bool ZarnNetManImp::SetLocalSignIn(tl_int32 state) {
  // Only 1 switches it on. It feeds the signed-in state in UpdateNetworkEvents, not the user
  // manager's one.
  localSignIn = state == 1;
  return localSignIn;
}

// Answers 2 for close levels, 1 for levels in the wider window, 0 for a match where neither type
// is 0, and -1 for no match. A side of type 0 checks itself against the window round the other's
// level. Own 100 against 122: the window round 122 starts at 100 and fits, the one round 100 ends
// at 120 and does not. So own type 0 with another type opposite gives 1, and the reverse gives -1.
tl_int32 ZarnNetManImp::CompareLevel(tl_int32 otherLevel, tl_int32 otherChrType) const {
  const tl_int32 a = current.level;
  const tl_int32 b = otherLevel;
  const tl_int32 ta = current.chrType;
  // A level of -1 means not set, so nothing matches before a player state has been published.
  if (a < 0 || b < 0) return -1;
  // Here either window is enough, so 100 against 122 gives 0.
  if (ta != 0 && otherChrType != 0) return InW10(b, a) || InW10(a, b) ? 0 : -1;
  bool window = false;
  bool nearBy = false;
  if (ta == 0 && InW10(a, b)) {
    window = true;
    if (InW5(a, b)) nearBy = true;
  }
  if (otherChrType == 0 && InW10(b, a)) {
    window = true;
    if (InW5(b, a)) return 2;
  }
  if (nearBy) return 2;
  return window ? 1 : -1;
}

bool ZarnNetManImp::WriteSaveSection(TLIO::TLOutputStream& stream) {
  const tl_uint8 presence[4] = {1, 0, 0, 0};
  // The presence word goes out before the block is allocated, so a false result can leave part of
  // the section in the stream.
  if (stream.Write(presence, 4) != 4) return false;
  tl_uint8* block = static_cast<tl_uint8*>(TLAllocate(kSaveBlockSize, 16, GetHeap()));
  if (!block) return false;
  std::memset(block, 0, kSaveBlockSize);
  {
    // The last 8 bytes stay for the block's end record, whatever the databases write.
    ZarnNetDataChunk chunk(block, kSaveBlockSize - ZarnNetDataChunk::kHeaderSize, false);
    for (tl_int32 i = 0; i < kDbCount; ++i) {
      if (!dbs_[i]) continue;
      ZarnNetDataChunk sub(nullptr, 0, false);
      chunk.OpenSubChunk(kKinds[i], dbs_[i]->GetSaveVersion(), sub);
      // A database writes only after its header could be opened; the join follows in both cases.
      if (chunk.OpenHeader()) dbs_[i]->WriteSaveData(sub);
      chunk.JoinSubChunk(sub);
    }
    // The block's end record at the next multiple of 4 behind the records.
    const tl_uint32 end = (chunk.Cursor() + 3) / 4 * 4;
    // Rounding up puts a cursor of 4097 at 4100. The limit given to the records is itself a
    // multiple of 4, so a cursor within it cannot be rounded past the room kept for the end
    // record.
    ZarnNetDataChunk last(block + end, kSaveBlockSize - end, false);
    last.OpenRecord(ZarnNetDataChunk::kEndTag, 0);
    last.CloseRecord();
  }
  const tl_int32 written = stream.Write(block, static_cast<tl_int32>(kSaveBlockSize));
  TLDeallocate(block);
  return written == static_cast<tl_int32>(kSaveBlockSize);
}

bool ZarnNetManImp::ReadSaveSection(TLIO::TLInputStream& stream, tl_int32 saveVersion) {
  tl_uint8 presence[4];
  tl_int32 got = 0;
  // A stream may deliver fewer bytes than asked for, so reading goes on until all four are there
  // or nothing more comes.
  while (got < 4) {
    const tl_int32 n = stream.Read(presence + got, 4 - got);
    if (n <= 0) break;
    got += n;
  }
  if (got != 4) return false;
  const tl_uint32 present = static_cast<tl_uint32>(presence[0]) | static_cast<tl_uint32>(presence[1]) << 8 |
                            static_cast<tl_uint32>(presence[2]) << 16 | static_cast<tl_uint32>(presence[3]) << 24;
  // Zero means that no block follows; this is a success and the databases keep what they have.
  if (present == 0) return true;
  tl_uint8* block = static_cast<tl_uint8*>(TLAllocate(kSaveBlockSize, 16, GetHeap()));
  if (!block) return false;
  std::memset(block, 0, kSaveBlockSize);
  tl_uint32 read = 0;
  while (read < kSaveBlockSize) {
    const tl_int32 n = stream.Read(block + read, static_cast<tl_int32>(kSaveBlockSize - read));
    if (n <= 0) break;
    read += static_cast<tl_uint32>(n);
  }
  {
    // Only the bytes that arrived are walked.
    ZarnNetDataChunk chunk(block, read, true);
    while (const ZarnNetRecordHeader* h = chunk.NextRecord()) {
      if (h->tag == ZarnNetDataChunk::kEndTag) break;
      // A missing database skips its record.
      if (ZarnNetDb* db = GetDb(h->tag)) {
        ZarnNetDataChunk payload;
        chunk.OpenPayload(payload);
        // Gets both versions: the one stored with this record, matching GetSaveVersion at writing
        // time, and the one of the whole save.
        db->ReadSaveData(payload, h->version, saveVersion);
      }
    }
  }
  TLDeallocate(block);
  // A short block gives false, although the records that arrived have already been handed to their
  // databases.
  return read == kSaveBlockSize;
}

void ZarnNetManImp::NetIdFromWide(tl_uint8 dst[16], const tl_wchar* src) {
  std::memset(dst, 0, 16);
  if (!src) return;
  // Keeps the low byte of each character, so U+3042 becomes 0x42. A name of 16 or more characters
  // fills the id and leaves no zero at the end.
  for (int i = 0; i < 16 && src[i]; ++i) dst[i] = static_cast<tl_uint8>(src[i]);
}

// The target needs room for 17 characters: all 16 bytes are copied, zeros included, and a
// terminator follows.
void ZarnNetManImp::NetIdToWide(const tl_uint8 src[16], tl_wchar* dst) {
  if (!dst) return;
  for (int i = 0; i < 16; ++i) dst[i] = src[i];
  dst[16] = 0;
}

TLString ZarnNetManImp::NetIdToString(const tl_uint8 id[16]) {
  TLString out;
  // Stops at the first zero byte or after 16, so a full id without a terminator is read correctly.
  for (int i = 0; i < 16 && id[i]; ++i) out.push_back(static_cast<tl_wchar>(id[i]));
  return out;
}

}  // namespace NS_ZARN
