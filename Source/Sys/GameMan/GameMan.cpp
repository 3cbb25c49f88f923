/*
 * Holds the one game-wide state object and the rules that change it. SetLinks chooses the gate to
 * the other subsystems and has to come before Create, because the constructor already takes its
 * seed through that gate. Update then pushes the options out, steps the alternation and the party
 * record, and raises the profile save flag once the clock has passed the last slot save. The flag
 * is only a wish: RequestSlotSave serves it and opens a ticket, and PollSave closes or drops that
 * ticket. Start flags, world-state snapshots, random draws and debug texts work on the same
 * object's fields.
 */
#include "Source/Sys/GameMan/GameMan.h"

#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLTimer.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/GameData/OptionData.h"
#include "Source/GameData/ProfileSummary.h"
#include "Source/Sys/GameMan/GameManLinks.h"

namespace NS_ZARN {

namespace {

GameMan* g_gameMan = nullptr;
// The fallback gate, so that Links() can return a reference even when nothing was installed.
GameManLinks g_absentLinks;
GameManLinks* g_links = nullptr;

constexpr tl_int32 kTextCapacity = 255;

// Formats one line and appends it; the formatter writes its terminator after the
// capacity it is given.
template <class... Args>
void AppendLine(DbgMenuString& sink, TLFormatStringW<TLFormatArg<Args>...> format, Args... args) {
  tl_wchar line[kTextCapacity + 1];
  // A line that fails to format is dropped whole, so the sink never receives a partly written
  // buffer.
  if (TLFormatW(line, kTextCapacity, format, args...) < 0) return;
  sink.append(line);
}

// Keeps the date parts within the two columns of %2d: 123 becomes 23.
tl_int32 Mod100(tl_int32 v) { return v % 100; }

}  // namespace

// ---- generators

tl_uint32 SimpleRandom::Next() {
  // All arithmetic wraps at 2^32. The second word uses the new first word but the old second one,
  // so both are computed before either is stored. From a = 1, b = 2: na = 2 + 133 = 135, nb = 675
  // + 14 = 689, and the result is 135 xor 689 = 566. A state of two zeros would stay zero for
  // good.
  const tl_uint32 na = b + 133u * a;
  const tl_uint32 nb = 5u * na + 7u * b;
  a = na;
  b = nb;
  return na ^ nb;
}

tl_float32 SimpleRandom::NextFloat() {
  // The product is made in double and then rounded to float, so the topmost draws come out as
  // exactly 1.0: the range is 0 to 1 with both ends included.
  return static_cast<tl_float32>(static_cast<tl_float64>(Next()) * 2.3283064365386963e-10);
}

// ---- links

TLDateTime GameManLinks::GetLocalNow() {
  // Under the fixed-step clock the game's date moves by its steps from the date the clock
  // was first read at: the saves that wait for the clock to move on then come in the same
  // frames however fast the frames pass (the wall clock's milliseconds may not move from
  // one fast frame to the next).
  TLSY::TLFixedStepTimer* fixed = TLSY::TLGetFixedStepTimer();
  if (!fixed) return TLDateTime::GetLocalNow();
  static TLSY::TLFixedStepTimer* s_timer = nullptr;
  static TLDateTime s_base;
  static tl_int64 s_baseCounter = 0;
  // A clock made anew (in the same storage, its counter from the start again) rebases.
  if (s_timer != fixed || !s_base.IsValid() || fixed->GetCounter() < s_baseCounter) {
    // Date and counter are taken together, since every later date is this base plus the steps
    // counted from this same moment.
    s_timer = fixed;
    s_base = TLDateTime::GetLocalNow();
    s_baseCounter = fixed->GetCounter();
  }
  const tl_int64 frequency = fixed->GetFrequency();
  const tl_int64 counted = fixed->GetCounter() - s_baseCounter;
  // Guards the divisions below against a zero frequency. With frequency 60 and 90 steps counted,
  // the whole second gives 10,000,000 ticks and the remaining 30 steps give 5,000,000, so the date
  // is 1.5 seconds after the base.
  if (frequency <= 0 || counted == 0) return s_base;
  // 10,000 ticks a millisecond; the seconds and the rest apart so that the product stays small.
  const tl_uint64 ticks = static_cast<tl_uint64>(counted / frequency) * 10000000u +
                          static_cast<tl_uint64>((counted % frequency) * 10000000 / frequency);
  TLDateTime now;
  now.SetFromFileTime(s_base.GetTicks() + ticks, s_base.IsUtc());
  return now.IsValid() ? now : s_base;
}

bool GameManLinks::HasOptionRecord() { return FindOptionData() != nullptr; }
tl_uint8 GameManLinks::GetOptionByte(tl_int32 offset) {
  const OptionData* options = FindOptionData();
  // Offsets start at 4, so offset 5 reads bytes[1] and offset 6 reads bytes[2]. No record, or an
  // offset outside the table, reads as 0; callers who must tell that from a stored 0 ask
  // HasOptionRecord first.
  return options && offset >= 4 && offset < 4 + OptionData::kCount ? options->bytes[offset - 4] : 0;
}
bool GameManLinks::IsProfileSlotUsed(tl_int32 slot) {
  ProfileSummary* summary = FindProfileSummary();
  // Without a summary every slot reads as unused, which makes RequestSlotLoad refuse it.
  return summary && summary->IsSlotUsed(static_cast<tl_uint32>(slot));
}
void GameManLinks::SetProfileSlotUsed(tl_int32 slot, bool used) {
  ProfileSummary* summary = FindProfileSummary();
  if (!summary) return;
  if (used) summary->SetSlotUsed(static_cast<tl_uint32>(slot));
  else summary->ClearSlotUsed(static_cast<tl_uint32>(slot));
}
void GameManLinks::UpdateSlotFromPlayer(tl_int32 slot) {
  if (ProfileSummary* summary = FindProfileSummary()) summary->UpdateSlotFromPlayer(static_cast<tl_uint32>(slot));
}

tl_uint64 GameManLinks::GetTickCount() {
  TLSY::TLRuntime* runtime = TLSY::TLGetRuntime();
  TLSY::TLTimer* timer = runtime ? runtime->GetTimer() : nullptr;
  // Without a runtime or timer this is 0, and a generator seeded from it then starts the same way
  // each time.
  return timer ? static_cast<tl_uint64>(timer->GetCounter()) : 0;
}

// The pointer is kept, not owned: the object has to live until it is replaced or reset with null.
void GameMan::SetLinks(GameManLinks* links) { g_links = links; }

GameManLinks& GameMan::Links() { return g_links ? *g_links : g_absentLinks; }

// ---- lifecycle

GameMan::GameMan() { mtRandom.Seed(static_cast<tl_uint32>(Links().GetTickCount())); }

GameMan::~GameMan() {
  for (DbgMenuItemNode*& parent : debugParents) {
    DbgMenuRemoveOwned(parent);
  }
  // The four calls cover character and object states, each for the own and the visited world. A
  // snapshot that was never stored costs nothing here.
  ReleaseState(true, true);
  ReleaseState(true, false);
  ReleaseState(false, true);
  ReleaseState(false, false);
}

void GameMan::Create(DbgMenuItemNode* debugRoot) {
  if (g_gameMan) return;
  // The global is set before the companions are created, so GetInstance already answers while they
  // are being built. If the allocation fails it stays null and no companions are made.
  g_gameMan = new (16, TLGetDefaultHeap()) GameMan();
  if (!g_gameMan) return;
  // Kept only when the root takes it; the destructor removes it from the root.
  if (debugRoot) g_gameMan->debugParents[0] = DbgMenuAddOwned(debugRoot, new DbgMenuStaticLabelNode(u"GAME MAN"));
  Links().CreateCompanions(*g_gameMan);
}

void GameMan::Destroy() {
  if (!g_gameMan) return;
  // The companions go first, while the instance they were created with still exists and
  // GetInstance still returns it.
  Links().DestroyCompanions();
  TLDelete(g_gameMan);
  g_gameMan = nullptr;
}

GameMan* GameMan::GetInstance() { return g_gameMan; }

tl_float32 GameMan::GammaFromBrightness(tl_uint8 value) {
  // Maps 0..10 to -1..1 and gives each half its own slope around 2.2: 0 gives 1.2, 5 gives 2.2 and
  // 10 gives 3.0. Nothing is clamped, so a byte above 10 goes past 3.0.
  const tl_float32 v = (static_cast<tl_float32>(value) / 10.0f) * 2.0f - 1.0f;
  return v > 0.0f ? v * 0.8f + 2.2f : v + 2.2f;
}

void GameMan::Update(tl_float32 dt) {
  GameManLinks& links = Links();
  // 1: the options: rumble strength and brightness.
  if (links.HasOptionRecord()) {
    const tl_float32 rumble = static_cast<tl_float32>(links.GetOptionByte(5)) / 10.0f;
    links.ApplyOptions(rumble, GammaFromBrightness(links.GetOptionByte(6)));
  }
  // 2: the alternation selector.
  UpdateAlternation(dt);
  // 3: the party record.
  links.UpdatePartyRecord(dt);
  // 4: once a slot has been saved, a new slot save whenever idle and the clock moved on.
  const TLDateTime now = links.GetLocalNow();
  // The time is invalid until RequestSlotSave first stamps it, so a game that has never tried a
  // slot save does not start autosaving. Waiting for state 0 keeps a running job from being asked
  // for again.
  if (saveLoadState == 0 && lastProfileSaveTime.IsValid()) {
    TLDateTime check;
    // The rebuilt date serves only as a test that the stored parts form a real calendar date; its
    // value is not used further.
    const bool validDate =
        check.SetCalendar(lastProfileSaveTime.GetYear(), lastProfileSaveTime.GetMonth(), lastProfileSaveTime.GetDay(),
                          lastProfileSaveTime.GetHour(), lastProfileSaveTime.GetMinute(),
                          lastProfileSaveTime.GetSecond(), lastProfileSaveTime.GetMilliseconds(), false);
    // Compared in the saved value's time base.
    TLDateTime other = now;
    // Ticks of a UTC date and a local date differ by the zone offset, so both sides must share one
    // base before they are compared.
    if (other.IsUtc() != lastProfileSaveTime.IsUtc()) {
      other = lastProfileSaveTime.IsUtc() ? now.ToUtc() : now.ToLocalTime();
    }
    // Strictly later: a clock that stands still, or was set back behind the last save, raises no
    // request.
    if (validDate && lastProfileSaveTime.GetTicks() < other.GetTicks()) SaveRequestProfile();
  }
}

void GameMan::UpdateIfPresent(tl_float32 dt) {
  if (g_gameMan) g_gameMan->Update(dt);
}

void GameMan::UpdateAlternation(tl_float32 dt) {
  // A period of 0 or less switches the alternation off and forgets the mode, so turning it on
  // again starts the cycle from mode 0.
  if (altPeriod <= 0.0f) {
    altCountdown = 0.0f;
    altMode = -1;
    return;
  }
  if (altCountdown > 0.0f) altCountdown -= dt;
  // Mode changes happen only when the countdown has run out. It starts at 0, so the first update
  // with a positive period picks a mode at once.
  if (altCountdown > 0.0f) return;
  tl_int8 first, second;
  if (altMode == 0) {
    first = 1;
    second = 2;
  } else if (altMode == 1) {
    first = 2;
    second = 0;
  } else {
    first = 0;
    second = 1;
  }
  // Tries the next mode in the cycle 0, 1, 2, then the one after it. With modes 0 and 1 enabled,
  // the sequence is 0, 1, 0, 1, since 2 is skipped. If neither candidate is enabled, the current
  // mode stays.
  if (altModeEnabled[first]) {
    altMode = first;
  } else if (altModeEnabled[second]) {
    altMode = second;
  }
  // The full period is set again; time overshot by a long frame is not carried over.
  altCountdown = altPeriod;
}

void GameMan::ResetPlayState() {
  warpRequested = 0;
  startAtSummonedPos = 0;
  startAtBloodMessagePos = 0;
  startAtSosPos = 0;
  summoned = 0;
  tutorial = 0;
  startAtTutorialSummonedPos = 0;
  visitValueSet = 0;
  visitValue = 0;
  saveValueSet = 0;
  saveValue = 0;
  applyResume = 0;
  oneShotFlag = 0;
  hasPending = 0;
  discardWorldStates = 0;
  summonParam = 0;
  sosSignMapUid = -1;
  returnPointEntityId = -1;
  returnPointOverrideId = -1;
  resumeMapUid = -1;
  inOwnWorld = 1;
  playStateFlag = 1;
  pendingPos = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  // Only the own world's snapshots are dropped; the visited world's pair stays until it is stored
  // again or released.
  ReleaseChrState(true);
  ReleaseObjState(true);
  Links().ClearPreSummonRecord();
}

void GameMan::ClearStartKinds() {
  // Clears only the flags that choose a start. The positions and map ids that go with them keep
  // their values.
  startAtKeptPos = 0;
  summoned = 0;
  startAtReturnPoint = 0;
  startAtBloodMessagePos = 0;
  startAtSummonedPos = 0;
  startAtSosPos = 0;
  oneShotFlag = 0;
}

bool GameMan::HasSpecialStart() const {
  // Starts at the kept position or at the return point do not count as special.
  return startAtBloodMessagePos != 0 || startAtSummonedPos != 0 || startAtSosPos != 0;
}

// ---- world-state snapshots

tl_uint8*& GameMan::StateBuffer(bool chr, bool own) {
  // Returns the member itself by reference, so ReleaseState and StoreState can replace the
  // pointer. StateSize must pick by the same two flags, or a size would describe another buffer.
  if (chr) return own ? ownChrState : hostChrState;
  return own ? ownObjState : hostObjState;
}

tl_int32& GameMan::StateSize(bool chr, bool own) {
  if (chr) return own ? ownChrStateSize : hostChrStateSize;
  return own ? ownObjStateSize : hostObjStateSize;
}

void GameMan::ReleaseState(bool chr, bool own) {
  tl_uint8*& buffer = StateBuffer(chr, own);
  StateSize(chr, own) = 0;
  if (buffer) TLGetDefaultHeap()->Free(buffer);
  buffer = nullptr;
}

void GameMan::StoreState(bool chr, bool own, tl_int32 size, const void* source) {
  // The old snapshot is freed before the source is read, so the source must not point into the
  // snapshot being replaced. An empty or null source therefore just clears it.
  ReleaseState(chr, own);
  if (size <= 0 || !source) return;
  // A snapshot that cannot be had reads as absent.
  tl_uint8* buffer = static_cast<tl_uint8*>(TLGetDefaultHeap()->Allocate(static_cast<tl_size>(size)));
  if (!buffer) return;
  std::memcpy(buffer, source, static_cast<tl_size>(size));
  // Pointer and size are set only after the copy is complete, which keeps the rule that a size
  // above 0 means a buffer is there; HasChrState and HasObjState look at the size alone.
  StateBuffer(chr, own) = buffer;
  StateSize(chr, own) = size;
}

void GameMan::StoreChrState(bool own, tl_int32 size, const void* source) { StoreState(true, own, size, source); }
void GameMan::StoreObjState(bool own, tl_int32 size, const void* source) { StoreState(false, own, size, source); }
void GameMan::ReleaseChrState(bool own) { ReleaseState(true, own); }
void GameMan::ReleaseObjState(bool own) { ReleaseState(false, own); }
bool GameMan::HasChrState(bool own) const { return (own ? ownChrStateSize : hostChrStateSize) > 0; }
bool GameMan::HasObjState(bool own) const { return (own ? ownObjStateSize : hostObjStateSize) > 0; }

const void* GameMan::GetChrState(bool own, tl_int32* size) const {
  // The buffer remains owned by this object and is good only until the same snapshot is stored or
  // released again. An absent one gives null and size 0.
  if (size) *size = own ? ownChrStateSize : hostChrStateSize;
  return own ? ownChrState : hostChrState;
}

const void* GameMan::GetObjState(bool own, tl_int32* size) const {
  if (size) *size = own ? ownObjStateSize : hostObjStateSize;
  return own ? ownObjState : hostObjState;
}

// ---- save requests and tickets

void GameMan::SaveRequest(tl_uint8 arg) {
  // While saving is disabled the request is dropped, not postponed, and the argument of an earlier
  // request is left alone.
  if (!saveEnabled) return;
  profileSaveRequested = 1;
  optionSaveRequested = 1;
  optionSaveArg = arg;
}

void GameMan::SaveRequestProfile() {
  if (saveEnabled) profileSaveRequested = 1;
}

void GameMan::BeginSaveTicket() {
  saveTicketPending = 1;
  // Moves the number on only if the save now starting would complete it. From ticket 1 with 0
  // completed, the next ticket becomes 2, so whoever asks during this save waits for the following
  // one. If this save is dropped, the retry finds 2 against 0 + 1 and leaves the number alone.
  if (static_cast<tl_uint32>(nextSaveTicket) == completedSaves + 1u) {
    nextSaveTicket = static_cast<tl_int32>(static_cast<tl_uint32>(nextSaveTicket) + 1u);
  }
}

void GameMan::EndSaveTicket() {
  // PollSave also ends option saves and file formatting, which open no ticket; this keeps them out
  // of the count.
  if (!saveTicketPending) return;
  ++completedSaves;
  saveTicketPending = 0;
}

void GameMan::DropSaveTicket() { saveTicketPending = 0; }

void GameMan::NotePlaySaveResult(tl_int32 code) {
  if (code == 0) {
    playSaveFailure = 0;
    // Working again re-arms the notice for the next run of failures. The failure counter is a
    // running total and is not reset.
    playSaveFailureShown = 0;
  } else if (code == 7 || code == 9) {
    playSaveFailure = code;
    ++playSaveFailures;
  }
}

bool GameMan::IsSaveTicketDone(tl_int32 ticket) const {
  // The signed difference keeps the order right when the counter wraps, as long as the two are
  // less than 2^31 apart. With 3 completed, ticket 3 gives 0 and is done, while ticket 4 gives -1
  // and is not.
  return static_cast<tl_int32>(completedSaves - static_cast<tl_uint32>(ticket)) >= 0;
}

// ---- random

tl_uint32 GameMan::GetRandom(tl_uint32 min, tl_uint32 max) {
  const tl_uint32 draw = simpleRandom.Next();
  // Both ends are included: for 5..8 the span is 4, and a draw of 10 gives 5 + 10 % 4 = 7.
  const tl_uint32 span = max - min + 1u;
  // A span of 0 (max = min - 1, or a range wrapping 2^32) answers min; the seeds have
  // advanced all the same.
  if (span == 0) return min;
  return min + draw % span;
}

// ---- status texts

void GameMan::GetSummonStateText(DbgMenuString& sink, tl_int32 kind) const {
  switch (kind) {
    case 0:
      if (summonParam == -1) {
        sink.append(u"SOStype<ホワイトソウル>,");
      } else if (summonParam == -2) {
        sink.append(u"SOStype<ブラックソウル>,");
      } else if (summonParam == -3) {
        sink.append(u"SOStype<乱入>,");
      } else if (summonParam != 0) {
        sink.append(u"SOStype<強制召喚>,");
      }
      AppendLine(sink, u"召喚されたか<%d>, SOS位置からの開始か<%d>, 血文字位置からの開始か<%d>",
                 static_cast<tl_int32>(summoned), static_cast<tl_int32>(startAtSosPos),
                 static_cast<tl_int32>(startAtBloodMessagePos));
      break;
    case 1:
      AppendLine(sink, u"召喚前の位置からの開始か<%d>, 強制召喚ポイント<%d>, 召喚される前のキャラタイプ<%d>",
                 static_cast<tl_int32>(startAtSummonedPos), summonParam, Links().GetPreSummonChrType());
      break;
    case 2: {
      // The map id packs four bytes, highest first: 0x0A010203 prints as 10,1,2,3. The unsigned
      // copy keeps the sign out of the top byte, so -1 prints as 255 four times.
      const tl_uint32 id = static_cast<tl_uint32>(mapUid);
      AppendLine(sink, u"次のMapUid<%d,%d,%d,%d>, 次のマップの初期位置evid<%d>", static_cast<tl_int32>(id >> 24),
                 static_cast<tl_int32>((id >> 16) & 0xFF), static_cast<tl_int32>((id >> 8) & 0xFF),
                 static_cast<tl_int32>(id & 0xFF), startEntityId);
      break;
    }
    default:
      break;
  }
}

void GameMan::GetSaveStateText(DbgMenuString& sink, tl_int32 kind) const {
  switch (kind) {
    case 0:
      sink.append(u"Save Game Data");
      break;
    case 1:
      sink.append(u"Load Game Data");
      break;
    case 2:
    case 3:
    case 7: {
      const TLDateTime t = kind == 2 ? lastProfileSaveTime : kind == 3 ? lastOptionSaveTime : Links().GetLocalNow();
      const tl_wchar* format = kind == 2   ? u"最後のProfileセーブ時間 %2d/%2d %2d:%2d:%2d"
                               : kind == 3 ? u"最後のOptionセーブ時間 %2d/%2d %2d:%2d:%2d"
                                           : u"ローカル時間 %2d/%2d %2d:%2d:%2d";
      tl_wchar line[kTextCapacity + 1];
      if (TLFormatWUnchecked(line, kTextCapacity, format, Mod100(t.GetMonth()), Mod100(t.GetDay()),
                             Mod100(t.GetHour()), Mod100(t.GetMinute()), Mod100(t.GetSecond())) >= 0) {
        sink.append(line);
      }
      break;
    }
    case 4:
      sink.append(profileSaveRequested ? u"Profile Save 要求中" : u"Profile Save 要求なし");
      break;
    case 5: {
      const tl_wchar* power = optionSaveArg ? u"電源On" : u"電源Off";
      sink.append(optionSaveRequested ? u"Option Save 要求中 " : u"Option Save 要求なし ");
      // The power text follows the stored argument even when no option save is requested.
      sink.append(power);
      break;
    }
    case 6:
      if (profileLoadRequestIndex == -1) {
        sink.append(u"Profile Load 要求なし");
      } else {
        AppendLine(sink, u"Profile Load 要求中 Profile Idx : [%d]", profileLoadRequestIndex);
      }
      break;
    default:
      sink.append(u"unknown");
      break;
  }
}

// ---- accessors

tl_uint32 GameMan::PopVisitValue() {
  // Only the flag is cleared. The value stays, so a second pop returns it again, and visitValueSet
  // is what tells whether it is fresh.
  visitValueSet = 0;
  return visitValue;
}

void GameMan::SetVisitValue(tl_uint32 v) {
  visitValueSet = 1;
  visitValue = v;
}

tl_uint32 GameMan::PopSaveValue() {
  saveValueSet = 0;
  return saveValue;
}

void GameMan::SetSaveValue(tl_uint32 v) {
  saveValueSet = 1;
  saveValue = v;
}

void GameMan::SetResume(const Vec4& pos, const Vec4& dir) {
  resumePos = pos;
  resumeDir = dir;
  hasResume = 1;
}

void GameMan::GetResume(Vec4* pos, Vec4* dir) const {
  // Either pointer may be null to skip that part. hasResume is not consulted, so the caller checks
  // it.
  if (pos) *pos = resumePos;
  if (dir) *dir = resumeDir;
}

void GameMan::SetPending(const Vec4& pos) {
  pendingPos = pos;
  hasPending = 1;
}

// The tally counts in units of 16, dropping the remainder: 1600 is stored as 100.
void GameMan::SetTimeTally(tl_uint64 t) { timeTally = static_cast<tl_uint32>(t >> 4); }

void GameMan::RebaseTimeTally(tl_uint64 t) {
  // Turns a stored start into the amount passed since then: with a tally of 100 and t = 2000,
  // (2000 - 1600) / 16 = 25. It expects t not to be below the stored start, as the subtraction is
  // unsigned.
  timeTally = static_cast<tl_uint32>((t - 16u * static_cast<tl_uint64>(timeTally)) >> 4);
  timeTallyFlag = 0;
}

bool GameMan::GetDebugSwitch(tl_int32 n) const {
  if (n < 0 || n >= kDebugSwitchCount) return false;
  // Switch 10 turns on 0, 1, 2, 4, 6 and 7 but forces 5 off; the remaining switches answer with
  // their own byte. Switch 0 is also on whenever switch 1 is.
  const bool master = debugSwitch[10] != 0;
  switch (n) {
    case 0:
      return debugSwitch[0] || debugSwitch[1] || master;
    case 1:
    case 2:
    case 4:
    case 6:
    case 7:
      return debugSwitch[n] || master;
    case 5:
      return debugSwitch[5] && !master;
    default:
      return debugSwitch[n] != 0;
  }
}

DbgMenuItemNode* GameMan::GetDebugParent(tl_int32 i) const {
  // Null for an index out of range as well as for a parent that was never set, as when Create got
  // no debug root.
  return i >= 0 && i < kDebugParentCount ? debugParents[i] : nullptr;
}

}  // namespace NS_ZARN
