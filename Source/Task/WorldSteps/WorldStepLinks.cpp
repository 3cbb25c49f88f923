/*
 * Connects the world steps to the session, file, sound and graphics managers through one
 * replaceable object. StepLinks() picks it: the object given to SetWorldStepLinks, else the
 * program's, else the base object defined here. Session calls on the base object are passed on to
 * g_sessionLinks, with a neutral answer when that is null. Calls that need a file, sound or
 * graphics manager look it up each time and, without it, do nothing or answer null, 0 or ready.
 * The steps can therefore call in without testing for managers. The setters store bare pointers,
 * and nothing here deletes them.
 */
#include "Source/Task/WorldSteps/WorldStepLinks.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Sys/GameMan/GameOnlineGate.h"
#include "Source/Cutscene/RemobndResCap.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawPlanEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/Res/File/FileMan.h"
#include "Source/ResFileKind/FileKindCaps.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Sound/ZarnSoundSystem.h"
#include "Source/Task/Task.h"

namespace NS_ZARN {

namespace {

WorldStepLinks g_baseLinks;
// Never null: SetProgramStepLinks puts the base object back when given null, so StepLinks() has
// something to return.
WorldStepLinks* g_programLinks = &g_baseLinks;
WorldStepLinks* g_links = nullptr;  // the program's own while null
RemoServiceProvider g_remoServices = nullptr;

// The cue category of cutscene sounds ("p").
constexpr tl_uint32 kCutsceneCueCategory = 4;
// The protector row's byte that the cutscene's sound events take.
constexpr tl_uint32 kProtectorValueByte = 211;

}  // namespace

namespace {
WorldStepLinks* g_sessionLinks = nullptr;
}  // namespace

// Null is allowed and turns the forwarding off.
void SetStepSessionLinks(WorldStepLinks* links) { g_sessionLinks = links; }
WorldStepLinks* GetStepSessionLinks() { return g_sessionLinks; }

// The session block forwards to the session family's links (which override all of it).
tl_int32 WorldStepLinks::GetSessionState() { return g_sessionLinks ? g_sessionLinks->GetSessionState() : 0; }
// Without session links the mode reads 0, so the destructor of TestNetStep asks to leave the
// session, and BeginLeaveSession then does nothing.
tl_int32 WorldStepLinks::GetSessionMode() { return g_sessionLinks ? g_sessionLinks->GetSessionMode() : 0; }
bool WorldStepLinks::IsMultiplayHost() { return g_sessionLinks && g_sessionLinks->IsMultiplayHost(); }
bool WorldStepLinks::IsMultiplayClient() { return g_sessionLinks && g_sessionLinks->IsMultiplayClient(); }
bool WorldStepLinks::IsSessionActive() { return g_sessionLinks && g_sessionLinks->IsSessionActive(); }
void WorldStepLinks::AttachOnlineManagers() {
  if (GameOnlineGate* online = GetGameOnlineGate()) online->AttachWorld();
}

void WorldStepLinks::DetachOnlineManagers() {
  // The test against this stops endless recursion: if the session links do not override a method,
  // the base version runs on that same object and would forward to itself again. The session's
  // managers are released before the online gate detaches the world.
  if (g_sessionLinks && g_sessionLinks != this) g_sessionLinks->ReleaseWorldManagers();
  if (GameOnlineGate* online = GetGameOnlineGate()) online->DetachWorld();
}

void WorldStepLinks::UpdateBloodStains(GameRend* rend) {
  if (g_sessionLinks && g_sessionLinks != this) g_sessionLinks->UpdateBloodStains(rend);
}

void WorldStepLinks::UpdateSosSigns(GameRend* rend, tl_float32 dt) {
  if (g_sessionLinks && g_sessionLinks != this) g_sessionLinks->UpdateSosSigns(rend, dt);
}

void WorldStepLinks::RemoveAllSosSigns() {
  if (g_sessionLinks && g_sessionLinks != this) g_sessionLinks->RemoveAllSosSigns();
}

void WorldStepLinks::UpdateWanderGhosts(GameRend* rend, tl_float32 dt) {
  if (g_sessionLinks && g_sessionLinks != this) g_sessionLinks->UpdateWanderGhosts(rend, dt);
}

bool WorldStepLinks::CreateReplayGhost(tl_int32 recordNumber, GameRend* rend) {
  return g_sessionLinks && g_sessionLinks != this && g_sessionLinks->CreateReplayGhost(recordNumber, rend);
}

tl_int32 WorldStepLinks::CreateRemotePlayer(tl_int32 slot, tl_int32 member, GameRend* rend) {
  // -1 stands for no character; AdmitJoinedMember tests for it before entering the party.
  return g_sessionLinks && g_sessionLinks != this ? g_sessionLinks->CreateRemotePlayer(slot, member, rend) : -1;
}

tl_int32 WorldStepLinks::GetChrType(tl_int32 handle) {
  return g_sessionLinks && g_sessionLinks != this ? g_sessionLinks->GetChrType(handle) : -1;
}

void WorldStepLinks::UpdateSession(tl_float32 dt) {
  if (g_sessionLinks) g_sessionLinks->UpdateSession(dt);
}
tl_int32 WorldStepLinks::GetMemberCount() { return g_sessionLinks ? g_sessionLinks->GetMemberCount() : 0; }
// -1 means no host, which ends the party packet loops of TestNetStep before they read anything.
tl_int32 WorldStepLinks::GetHostMember() { return g_sessionLinks ? g_sessionLinks->GetHostMember() : -1; }
// Without session links the limit is 4 players.
tl_int32 WorldStepLinks::GetMaxPlayers() { return g_sessionLinks ? g_sessionLinks->GetMaxPlayers() : 4; }
bool WorldStepLinks::IsAnnounceFlagSet() { return g_sessionLinks && g_sessionLinks->IsAnnounceFlagSet(); }
bool WorldStepLinks::SendPacketToAll(tl_uint32 size, tl_int32 kind, const void* payload) {
  return g_sessionLinks && g_sessionLinks->SendPacketToAll(size, kind, payload);
}
tl_int32 WorldStepLinks::TakePacket(tl_int32 member, tl_int32 kind, void* buffer, tl_uint32 capacity) {
  // A negative length means no packet, so TakeExactPacket stops at once without session links.
  return g_sessionLinks ? g_sessionLinks->TakePacket(member, kind, buffer, capacity) : -1;
}
bool WorldStepLinks::PopJoinedMember(tl_int32* member) {
  return g_sessionLinks && g_sessionLinks->PopJoinedMember(member);
}
tl_int32 WorldStepLinks::GetRemotePlayerSlot(tl_int32 member) {
  // -1 lies outside the slots 0 to 2 that AdmitJoinedMember accepts.
  return g_sessionLinks ? g_sessionLinks->GetRemotePlayerSlot(member) : -1;
}
void WorldStepLinks::BeginLeaveSession() {
  if (g_sessionLinks) g_sessionLinks->BeginLeaveSession();
}
void WorldStepLinks::RequestHostSession(tl_int32 mapId, tl_float32 roomTimeout) {
  if (g_sessionLinks) g_sessionLinks->RequestHostSession(mapId, roomTimeout);
}
void WorldStepLinks::RequestJoinSession() {
  if (g_sessionLinks) g_sessionLinks->RequestJoinSession();
}

tl_int32 WorldStepLinks::GetPartyCount() { return g_sessionLinks ? g_sessionLinks->GetPartyCount() : 0; }
bool WorldStepLinks::PartyHasMember(tl_int32 handle) {
  return g_sessionLinks && g_sessionLinks->PartyHasMember(handle);
}
void WorldStepLinks::PartyEnterPlayer(tl_int32 handle, tl_int32 chrType, tl_int32 type, tl_int32 initFlag,
                                      tl_int32 endFlag, tl_int32 npcJoin) {
  if (g_sessionLinks) g_sessionLinks->PartyEnterPlayer(handle, chrType, type, initFlag, endFlag, npcJoin);
}
void WorldStepLinks::PartyRemoveMember(tl_int32 handle, tl_int32 value) {
  if (g_sessionLinks) g_sessionLinks->PartyRemoveMember(handle, value);
}

// Passing null hands control back to the program's links.
void SetWorldStepLinks(WorldStepLinks* links) { g_links = links; }
void SetProgramStepLinks(WorldStepLinks* links) { g_programLinks = links ? links : &g_baseLinks; }
WorldStepLinks& StepLinks() { return g_links ? *g_links : *g_programLinks; }

// Looks up the protector row and returns one byte of it; -1 marks a missing row, which keeps it
// apart from a stored 0.
tl_int32 RemoProtectorValue(tl_int32 protectorId) {
  ProtectorParamRef ref;
  ref.Set(protectorId);
  if (!ref.row) return -1;
  return ref.row.U8(kProtectorValueByte, 0);
}

void SetRemoServiceProvider(RemoServiceProvider provider) { g_remoServices = provider; }
// Without a provider the caller gets the services as their default constructor leaves them, so the
// block queries below test world before using it.
RemoServices WorldStepLinks::GetRemoServices() {
  RemoServices services;
  if (g_remoServices) g_remoServices(&services);
  return services;
}

namespace {
// The most blocks a world holds.
constexpr tl_int32 kMaxWorldBlocks = 27;
}  // namespace

// Counts by asking for blocks 0, 1, 2 and so on until one is refused; with five blocks, index 5
// fails and the result is 5. Only the success of each call matters, and the values filled in are
// dropped. A gap in the numbering would end the count, and it never goes past kMaxWorldBlocks.
tl_int32 WorldStepLinks::GetAreaBlockCount(FieldArea*) {
  RemoWorldService* world = GetRemoServices().world;
  tl_int32 n = 0;
  tl_int32 area;
  tl_uint32 mapId;
  Mtx44 placement;
  while (world && n < kMaxWorldBlocks && world->GetBlock(n, &area, &mapId, &placement)) ++n;
  return n;
}

tl_int32 WorldStepLinks::GetAreaBlockMapId(FieldArea*, tl_int32 index) {
  RemoWorldService* world = GetRemoServices().world;
  tl_int32 area;
  tl_uint32 mapId;
  Mtx44 placement;
  // The world is tested before the call, and mapId is read only after GetBlock succeeded, since it
  // has no value until then.
  return world && world->GetBlock(index, &area, &mapId, &placement) ? static_cast<tl_int32>(mapId) : -1;
}

TLKR::TLAllocator* WorldStepLinks::GetInGameHeap() { return GetStepInGameHeap(); }

FileCap* WorldStepLinks::RequestRemobnd(const tl_wchar* path, FileCapWaitLink* link) {
  FileMan* files = FileMan::GetInstance();
  // Without a file manager the link is left untouched and the answer is null, which GetRemoScnDat
  // accepts.
  return files ? files->LoadRemobndFile(path, link) : nullptr;
}

void WorldStepLinks::ReleaseRemobnd(FileCap* capsule) {
  if (FileMan* files = FileMan::GetInstance()) files->ReleaseFileCap(capsule);
}

void WorldStepLinks::DetachLink(FileCapWaitLink* link) { FileMan::DetachLink(link); }

// Goes from capsule to archive to resource to scene data, and a null at any stage gives null. The
// cast also turns a capsule of another type into null.
const RemoScnDat* WorldStepLinks::GetRemoScnDat(FileCap* capsule) {
  RemobndFileCap* archive = dynamic_cast<RemobndFileCap*>(capsule);
  RemobndResCap* resource = archive ? archive->GetResource() : nullptr;
  return resource ? resource->GetScnDat() : nullptr;
}

void WorldStepLinks::LoadRemoSoundBank(tl_int32 remoId) {
  if (ZarnSoundSystem* sound = ZarnSoundSystem::GetInstance()) sound->LoadCutsceneSoundBank(remoId);
}

bool WorldStepLinks::IsRemoSoundBankReady(tl_int32 remoId) {
  ZarnSoundSystem* sound = ZarnSoundSystem::GetInstance();
  // No sound system counts as ready; otherwise RemoStep would wait in state 8 forever.
  return !sound || sound->IsCutsceneSoundBankSettled(remoId);
}

void WorldStepLinks::ReleaseRemoSoundBank(tl_int32 remoId) {
  if (ZarnSoundSystem* sound = ZarnSoundSystem::GetInstance()) sound->ReleaseCutsceneSoundBank(remoId);
}

VCSoundHandle WorldStepLinks::PlayRemoCue(tl_int32 cueNumber) {
  // Without a sound system the handle is a default one. PlaySoundCue is called on the class, so
  // the instance has to be checked here first.
  if (!ZarnSoundSystem::GetInstance()) return VCSoundHandle();
  return ZarnSoundSystem::PlaySoundCue(TLVC::FormatSoundIdName(cueNumber, kCutsceneCueCategory));
}

// Settled means the cue's start has been decided: it plays, has already stopped, or never became
// valid. A cue that could not be played therefore does not hold up the cutscene.
bool WorldStepLinks::IsRemoCueSettled(const VCSoundHandle& cue) {
  const TLVC::VCCueHandle& handle = cue.GetCue();
  return handle.IsInvalid() || handle.IsStopped() || handle.IsPlaying();
}

void WorldStepLinks::SetSoundRemoFlag() {
  if (ZarnSoundSystem* sound = ZarnSoundSystem::GetInstance()) sound->RequestSuspendPlayedCues();
}

void WorldStepLinks::StopRemoCue(const VCSoundHandle& cue) {
  // RemoStep stops its cue in End and again in its destructor, also when none was played, so an
  // invalid handle has to be accepted.
  if (!cue.GetCue().IsInvalid()) cue.GetCue().Stop();
}

void WorldStepLinks::SetMainPlanOverride(tl_uint32 plan) {
  if (HgManImp* hg = HgManImp::GetInstance()) hg->SetMainPlanOverride(plan);
}

tl_uint32 WorldStepLinks::GetSparePlan() {
  HgManImp* hg = HgManImp::GetInstance();
  return hg ? hg->GetSparePlan() : 0;
}

namespace {
// The network screens' clear: (0.25, 0.25, 0.25, 0) at 8 bits a channel, rounded.
constexpr tl_uint32 kClearColour = 0x00404040u;
constexpr tl_uint32 kClearStageMask = 0x1010100u;
}  // namespace

// Records the commands for a draw plan that only clears the default surface, and returns its
// handle, or 0 when there is no writer or no room for the seed. A handle from here can be given
// back through ReleaseEntity.
tl_uint32 WorldStepLinks::CreateClearPlan() {
  HgManImp* hg = HgManImp::GetInstance();
  TLHG::HGSystem* system = hg ? hg->GetHGSystem() : nullptr;
  TLHG::HGCommandWriter* w = system ? system->GetWriter() : nullptr;
  if (!w) return 0;
  // The handle comes first, because each command below names the plan by it.
  const tl_uint32 plan = system->GetEntityManager()->AllocHandle();
  // The seed is built in place in memory obtained from the writer. The alignment asked for is 8 or
  // 16: a type aligned to 4 gets 8, one aligned to 16 gets 16.
  void* seed = HGCommandWriter::TryAllocCreateSeed(w, plan, sizeof(TLHG::HGDrawPlanEntitySeed),
                                                   alignof(TLHG::HGDrawPlanEntitySeed) > 8 ? 16 : 8);
  if (!seed) return 0;
  ::new (seed) TLHG::HGDrawPlanEntitySeed();
  HGCommandWriter::AddDrawStageMask(w, plan, kClearStageMask);
  // The clear must stand between the begin and end of the target surface, as it acts on the
  // surface bound there.
  HGCommandWriter::BeginTargetSurface(w, plan, system->GetDefaultSurfaceHandle(0), 0);
  HGCommandWriter::ClearRenderTarget(w, plan, 1, kClearColour, 1.0f, 0);
  HGCommandWriter::EndTargetSurface(w, plan);
  return plan;
}

void WorldStepLinks::ReleaseEntity(tl_uint32 entity) {
  HgManImp* hg = HgManImp::GetInstance();
  TLHG::HGSystem* system = hg ? hg->GetHGSystem() : nullptr;
  TLHG::HGCommandWriter* w = system ? system->GetWriter() : nullptr;
  // A handle of 0 is ignored, so the result of a failed CreateClearPlan can be passed in as it is.
  if (w && entity) HGCommandWriter::ReleaseEntity(w, entity);
}

void WorldStepLinks::ResetDebugText() {
  HgManImp* hg = HgManImp::GetInstance();
  // The debug menu calls this before drawing its rows, so they start from a reset drawing state.
  if (EzDraw* draw = hg ? hg->GetEzDraw(1) : nullptr) draw->GetState()->Reset();
}

}  // namespace NS_ZARN
