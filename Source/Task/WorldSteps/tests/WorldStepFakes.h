// Scripted stand-ins of the neighbours of the cutscene and online steps: the game-flow
// gate's fades, pads and debug text, and the world-step gate with a session whose
// packets the tests queue per member.
#pragma once

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Source/Task/GameFlowLinks.h"
#include "Source/Task/WorldSteps/WorldStepLinks.h"

namespace worldstepstest {

using namespace NS_ZARN;

// Records fade calls and lets the test decide when a fade is over, as no time passes in here.
struct FakeFlow : GameFlowLinks {
  struct Layer {
    FlowColour colour;
    FlowColour target;
    tl_float32 remaining = 0.0f;
  };
  // Looking up an unknown layer creates it with no time left, so a layer nobody has faded counts
  // as finished.
  std::map<tl_int32, Layer> layers;
  std::vector<std::string> fades;  // "set 3 a255", "fade 3 a0 0.5"
  std::set<tl_int32> pressed;
  std::vector<std::u16string> texts;

  // Takes effect at once: colour and target agree and no time remains, so a caller waiting for the
  // fade can go on in the same frame.
  void SetFadeLayerColour(tl_int32 layer, FlowColour c) override {
    layers[layer] = Layer{c, c, 0.0f};
    fades.push_back("set " + std::to_string(layer) + " a" + std::to_string(c.a));
  }
  // Only the target and the time change. Nothing counts the time down, so the fade lasts until a
  // test sets remaining to 0. The recorded text holds the layer and the alpha, while the time is
  // kept in the layer.
  void RequestFade(tl_int32 layer, FlowColour c, tl_float32 time) override {
    layers[layer].target = c;
    layers[layer].remaining = time;
    fades.push_back("fade " + std::to_string(layer) + " a" + std::to_string(c.a));
  }
  tl_float32 GetFadeRemaining(tl_int32 layer) override { return layers[layer].remaining; }
  // The pad number is ignored: a bit in pressed is held on every pad.
  bool IsPadOn(tl_int32, tl_int32 bit) override { return pressed.count(bit) != 0; }
  void DrawDebugText(tl_float32, tl_float32, const tl_wchar* text) override { texts.push_back(text); }
};

// Holds a copy of the payload, so the sender's buffer may be gone by the time a test looks at it.
struct SentPacket {
  tl_int32 kind;
  std::vector<tl_uint8> bytes;
};

// Answers the steps from plain fields that a test sets beforehand and notes their calls for
// checking afterwards. The defaults describe an offline game with no blocks, no scene and an empty
// party.
struct FakeLinks : WorldStepLinks {
  // The archive: requests are recorded; a request leaves its link waiting until the test
  // completes it.
  int capsuleToken = 0;
  std::vector<std::u16string> paths;
  std::vector<FileCap*> released;
  // Borrowed from the step that asked. Just one is kept, so a second request takes the place of
  // the first.
  FileCapWaitLink* pendingLink = nullptr;
  // Null unless a test sets it; the step then plays a scene without cuts.
  const RemoScnDat* scene = nullptr;
  RemoServices services;

  // A capsule in the link means that the load is still running; CompleteLoad or DetachLink empties
  // it.
  FileCap* RequestRemobnd(const tl_wchar* path, FileCapWaitLink* link) override {
    paths.push_back(path);
    link->capsule = Capsule();
    pendingLink = link;
    return Capsule();
  }
  void ReleaseRemobnd(FileCap* capsule) override { released.push_back(capsule); }
  void DetachLink(FileCapWaitLink* link) override {
    link->capsule = nullptr;
    // Another step's pending link is left alone, so dropping one request does not cancel a later
    // one.
    if (pendingLink == link) pendingLink = nullptr;
  }
  // Does nothing without a pending load, so tests may call it in every frame.
  void CompleteLoad() {
    if (pendingLink) pendingLink->capsule = nullptr;
    pendingLink = nullptr;
  }
  // A distinct address that serves as an identity; the fake never reads through it, and every
  // request gets the same one.
  FileCap* Capsule() { return reinterpret_cast<FileCap*>(&capsuleToken); }
  const RemoScnDat* GetRemoScnDat(FileCap*) override { return scene; }
  RemoServices GetRemoServices() override { return services; }

  std::vector<tl_uint32> blocks;
  tl_int32 GetAreaBlockCount(FieldArea*) override { return static_cast<tl_int32>(blocks.size()); }
  // The index is not checked, so callers must stay below GetAreaBlockCount.
  tl_int32 GetAreaBlockMapId(FieldArea*, tl_int32 i) override { return static_cast<tl_int32>(blocks[i]); }

  std::vector<tl_int32> banksLoaded, banksReleased, cues;
  int cuesStopped = 0;
  int soundFlagFrames = 0;
  void LoadRemoSoundBank(tl_int32 id) override { banksLoaded.push_back(id); }
  // Banks are ready at once, so a step never waits for sound here.
  bool IsRemoSoundBankReady(tl_int32) override { return true; }
  void ReleaseRemoSoundBank(tl_int32 id) override { banksReleased.push_back(id); }
  VCSoundHandle PlayRemoCue(tl_int32 number) override {
    cues.push_back(number);
    // Every cue gets the same handle, so stops can be counted but not matched to a cue.
    return VCSoundHandle(7, 0);
  }
  bool IsRemoCueSettled(const VCSoundHandle&) override { return true; }
  void StopRemoCue(const VCSoundHandle& cue) override {
    // A step that never played a cue may still ask for a stop; only a handle with a real cue
    // counts.
    if (!cue.GetCue().IsInvalid()) ++cuesStopped;
  }
  void SetSoundRemoFlag() override { ++soundFlagFrames; }

  bool menu = true;
  std::vector<std::pair<tl_int32, tl_int32>> idPairs;
  bool HasMenuMan() override { return menu; }
  void SetMenuIdPair(tl_int32 id, tl_int32 value, tl_int32 slot) override {
    // Only slot 1 is kept; pairs for other slots are dropped so that tests can count one per
    // frame.
    if (slot == 1) idPairs.push_back({id, value});
  }

  int talkStops = 0;
  void StopTalksForRemo() override { ++talkStops; }

  int cameraHandOvers = 0;
  void HandRemoCamera(GameRend*, const Mtx44&, tl_float32, const RemoPlayIns&) override { ++cameraHandOvers; }

  tl_int32 playerHandle = 0x10000001;
  int playerSteps = 0;
  std::vector<const void*> warps;
  tl_int32 GetLocalPlayerHandle() override { return playerHandle; }
  void StepPlayerAfterRemo(FieldArea*, tl_float32) override { ++playerSteps; }
  // Keeps the hit alone; the position and the turn are not recorded.
  void WarpPlayer(FieldArea*, const void* hit, const Vec4&, const Vec4&) override { warps.push_back(hit); }

  // ---- the session
  tl_int32 sessionState = 0, sessionMode = 4, hostMember = -1, maxPlayers = 4;
  bool host = false, client = false, active = false, announce = true;
  tl_int32 memberCount = 0;
  std::vector<SentPacket> sent;
  std::map<std::pair<tl_int32, tl_int32>, std::deque<std::vector<tl_uint8>>> queues;  // (member, kind)
  std::deque<tl_int32> joined;
  std::map<tl_int32, tl_int32> remoteSlots;
  int leaves = 0;
  int sessionUpdates = 0;

  tl_int32 GetSessionState() override { return sessionState; }
  tl_int32 GetSessionMode() override { return sessionMode; }
  bool IsMultiplayHost() override { return host; }
  bool IsMultiplayClient() override { return client; }
  bool IsSessionActive() override { return active; }
  void UpdateSession(tl_float32) override { ++sessionUpdates; }
  tl_int32 GetMemberCount() override { return memberCount; }
  tl_int32 GetHostMember() override { return hostMember; }
  tl_int32 GetMaxPlayers() override { return maxPlayers; }
  bool IsAnnounceFlagSet() override { return announce; }
  // As the session manager: kinds 0 and 55 go out only in session mode 4.
  bool SendPacketToAll(tl_uint32 size, tl_int32 kind, const void* payload) override {
    if (!active || memberCount < 1) return false;
    // Outside mode 4 only kinds 5 to 23 pass: in mode 3 a packet of kind 55 is refused and does
    // not appear in sent.
    if (sessionMode != 4 && (kind < 5 || kind > 23)) return false;
    const tl_uint8* p = static_cast<const tl_uint8*>(payload);
    sent.push_back({kind, std::vector<tl_uint8>(p, p + size)});
    return true;
  }
  // Takes the oldest packet of this member and kind, or returns -1 if there is none. The copy
  // stops at capacity, but the result is the full size, so 4000 bytes in a small buffer still
  // report 4000. The packet is gone either way.
  tl_int32 TakePacket(tl_int32 member, tl_int32 kind, void* buffer, tl_uint32 capacity) override {
    auto it = queues.find({member, kind});
    if (it == queues.end() || it->second.empty()) return -1;
    std::vector<tl_uint8> bytes = it->second.front();
    it->second.pop_front();
    for (tl_uint32 i = 0; i < bytes.size() && i < capacity; ++i) static_cast<tl_uint8*>(buffer)[i] = bytes[i];
    return static_cast<tl_int32>(bytes.size());
  }
  size_t Queued(tl_int32 member, tl_int32 kind) { return queues[{member, kind}].size(); }
  // Writes each word as four bytes, lowest first: 100010 becomes AA 86 01 00. The unsigned cast
  // keeps the shift well defined for negative words.
  void Queue(tl_int32 member, tl_int32 kind, std::vector<tl_int32> words) {
    std::vector<tl_uint8> bytes;
    for (tl_int32 w : words)
      for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<tl_uint8>(static_cast<tl_uint32>(w) >> (8 * k)));
    queues[{member, kind}].push_back(bytes);
  }
  // Each joined member is reported once, in order of arrival; the output is left untouched when
  // there is none.
  bool PopJoinedMember(tl_int32* member) override {
    if (joined.empty()) return false;
    *member = joined.front();
    joined.pop_front();
    return true;
  }
  tl_int32 GetRemotePlayerSlot(tl_int32 member) override {
    auto it = remoteSlots.find(member);
    // A member without an entry has no slot yet, which reads as -1.
    return it == remoteSlots.end() ? -1 : it->second;
  }
  void BeginLeaveSession() override { ++leaves; }
  int hostRequests = 0, joinRequests = 0;
  void RequestHostSession(tl_int32, tl_float32) override { ++hostRequests; }
  void RequestJoinSession() override { ++joinRequests; }

  // ---- characters and the party record
  std::map<tl_int32, tl_int32> characters;  // handle -> type
  tl_int32 localType = 0;
  bool localPlayer = true;
  std::vector<tl_int32> gameDataTypes;
  tl_int32 nextRemote = 0x10004000;
  // The type is written even when the result is false, so callers must go by the result.
  bool GetLocalPlayerChrType(tl_int32* type) override {
    *type = localType;
    return localPlayer;
  }
  bool SetLocalGameDataChrType(tl_int32 type) override {
    gameDataTypes.push_back(type);
    return true;
  }
  // Handles count up from 0x10004000, so each remote player gets its own. The new character starts
  // as type 1 whatever the arguments say.
  tl_int32 CreateRemotePlayer(tl_int32, tl_int32, GameRend*) override {
    characters[nextRemote] = 1;
    return nextRemote++;
  }
  tl_int32 GetChrType(tl_int32 handle) override {
    auto it = characters.find(handle);
    return it == characters.end() ? -1 : it->second;
  }
  // Only characters known to the map can change; an unknown handle is refused and not added.
  bool ChangeChrType(tl_int32 handle, tl_int32 type, tl_int32) override {
    auto it = characters.find(handle);
    if (it == characters.end()) return false;
    it->second = type;
    return true;
  }
  struct Entry {
    tl_int32 handle, type, kind, a, b, c;
  };
  std::vector<Entry> party;
  std::vector<std::pair<tl_int32, tl_int32>> removed;
  tl_int32 GetPartyCount() override { return static_cast<tl_int32>(party.size()); }
  bool PartyHasMember(tl_int32 handle) override {
    for (const Entry& e : party)
      if (e.handle == handle) return true;
    return false;
  }
  // Does not look for duplicates, so entering a handle twice shows up as two entries.
  void PartyEnterPlayer(tl_int32 handle, tl_int32 type, tl_int32 kind, tl_int32 a, tl_int32 b, tl_int32 c) override {
    party.push_back({handle, type, kind, a, b, c});
  }
  void PartyRemoveMember(tl_int32 handle, tl_int32 value) override {
    // Noted before the search, so a request for a handle that is not in the party is recorded too.
    removed.push_back({handle, value});
    for (size_t i = 0; i < party.size(); ++i)
      if (party[i].handle == handle) party.erase(party.begin() + static_cast<long>(i));
  }

  // ---- the online managers
  std::vector<std::string> online;
  // All online calls share one list, which lets a test check their order across the managers.
  void AttachOnlineManagers() override { online.push_back("attach"); }
  void DetachOnlineManagers() override { online.push_back("detach"); }
  void UpdateBloodStains(GameRend*) override { online.push_back("stains"); }
  void UpdateSosSigns(GameRend*, tl_float32) override { online.push_back("signs"); }
  void UpdateWanderGhosts(GameRend*, tl_float32) override { online.push_back("ghosts"); }
  void RemoveAllSosSigns() override { online.push_back("remove signs"); }

  // ---- plans
  tl_uint32 planOverride = 0xFFFFFFFFu;
  std::vector<tl_uint32> releasedEntities;
  void SetMainPlanOverride(tl_uint32 plan) override { planOverride = plan; }
  // This id and the one from CreateClearPlan differ, so a test can tell from planOverride which of
  // the two was used.
  tl_uint32 GetSparePlan() override { return 0x80000042u; }
  tl_uint32 CreateClearPlan() override { return 0x80000077u; }
  void ResetDebugText() override { ++textResets; }
  tl_int32 textResets = 0;
  void ReleaseEntity(tl_uint32 plan) override { releasedEntities.push_back(plan); }
};

}  // namespace worldstepstest
