// The block AIs' sound-source registries (AiSoundTargets.h).
#include "Source/Ai/AiSoundTargets.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <thread>

#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Draw/EzDraw.h"

namespace NS_ZARN {

namespace {

// A key's row gives the base range and the life that AddSound copies into an entry. Key 0 has zero
// for both, so an entry made from it goes at the next Update.
const AiSoundTargetManager::KeyRow kSoundKeys[] = {
    {0, 0.0f, 0.0f},  {1, 0.5f, 2.0f}, {2, 6.0f, 2.0f}, {3, 7.0f, 2.0f},  {4, 10.0f, 2.0f},
    {5, 8.0f, 2.0f},  {7, 1.0f, 0.5f}, {8, 1.0f, 0.5f}, {9, 13.0f, 0.5f}, {10, 5.0f, 0.5f},
};

tl_uint32 g_soundCycle = 0;
#ifndef NDEBUG
std::thread::id g_soundThread;
#endif

}  // namespace

void AiSoundCheckThread() {
#ifndef NDEBUG
  // A default-constructed id means no thread has been seen yet, so the first caller becomes the
  // owner that later calls are checked against. AiSoundResetThread returns to that state.
  if (g_soundThread == std::thread::id()) g_soundThread = std::this_thread::get_id();
  assert(g_soundThread == std::this_thread::get_id() && "AI sound registries are used from one thread");
#endif
}

void AiSoundResetThread() {
#ifndef NDEBUG
  g_soundThread = std::thread::id();
#endif
}

const AiSoundTargetManager::KeyRow* AiSoundTargetManager::FindKey(tl_int32 key) {
  for (const KeyRow& row : kSoundKeys)
    if (row.key == key) return &row;
  return nullptr;
}

// Range and life keep their defaults here; AddSound fills them from the key. The finished
// registration can therefore be handed to several registries, which recognise it by the one cycle
// number.
AiSoundEntry AiSoundTargetManager::MakeRegistration(tl_int8 type, const tl_float32 position[4], tl_int32 source,
                                                    tl_float32 loudness, tl_float32 loudnessAlt) {
  AiSoundCheckThread();
  AiSoundEntry e;
  e.type = type;
  for (int i = 0; i < 4; ++i) e.position[i] = position[i];
  e.source = source;
  e.loudness = loudness;
  e.loudnessAlt = loudnessAlt;
  e.cycle = g_soundCycle++;
  return e;
}

tl_uint32 AiSoundTargetManager::PeekCycle() { return g_soundCycle; }

// Refreshes matching entries or appends a new one. The range is base range times scale times
// loudness: key 4 at scale 1 and loudness 1 gives 10 with life 2. A key without a row skips the
// matching and is appended with range 0 and life 0, which still returns true.
bool AiSoundTargetManager::AddSound(const AiSoundEntry& r, tl_int32 key, tl_float32 scale) {
  AiSoundCheckThread();
  const KeyRow* row = FindKey(key);
  const tl_float32 a = row ? row->baseRange * scale * r.loudness : 0.0f;
  bool taken = false;
  if (row) {
    for (AiSoundEntry& e : entries_) {
      if (e.merged || e.type != r.type) continue;
      const tl_float32 dx = r.position[0] - e.position[0], dy = r.position[1] - e.position[1],
                       dz = r.position[2] - e.position[2];
      // The distance must be below the mean of both ranges, so ranges 10 and 9 match up to 9.5
      // apart.
      if (!(std::sqrt(dx * dx + dy * dy + dz * dz) < (e.range + a) * 0.5f)) continue;
      // The entry's range has shrunk since it was made, so age matters as well. After ten updates
      // a range of 10 is about 9.04 and a repeat refreshes it; after eleven it is about 8.95, more
      // than 1 away, and the repeat starts a new entry.
      if (!(std::fabs(a - e.range) < 1.0f) || r.source != e.source) continue;
      e.range = a;
      for (int i = 0; i < 4; ++i) e.position[i] = r.position[i];
      e.life = row->life;
      e.cycle = r.cycle;
      // Loudness values only rise through refreshes, while range, position and life follow the
      // newest registration.
      e.loudness = std::fmax(e.loudness, r.loudness);
      e.loudnessAlt = std::fmax(e.loudnessAlt, r.loudnessAlt);
      taken = true;
    }
  }
  if (taken) {
    // Entries that took the same registration collapse into the first of them.
    bool first = true;
    // The loop above does not stop at the first match, so one registration may have refreshed
    // several entries, and its cycle number finds them again here.
    for (AiSoundEntry& e : entries_) {
      if (e.cycle != r.cycle) continue;
      if (first) {
        first = false;
        continue;
      }
      // Life 0 makes the next Update drop the entry; the merged flag keeps further registrations
      // from refreshing it until then.
      e.life = 0.0f;
      e.merged = true;
    }
    return true;
  }
  AiSoundEntry n = r;
  n.range = a;
  n.life = row ? row->life : 0.0f;
  n.merged = false;
  // When the vector cannot grow, the registry stays as it was and the caller gets false.
  try {
    entries_.push_back(n);
  } catch (...) {
    return false;
  }
  return true;
}

// Compacts in place: survivors are copied forward in their order and the tail is erased. Life must
// stay above 0, so a life of 2 with steps of 0.5 ends in the fourth update.
void AiSoundTargetManager::Update(tl_float32 dt) {
  AiSoundCheckThread();
  auto out = entries_.begin();
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    it->range *= 0.99f;
    it->life -= dt;
    if (it->life > 0.0f) *out++ = *it;
  }
  entries_.erase(out, entries_.end());
  if (entries_.empty()) g_soundCycle = 0;
}

void AiSoundTargetManager::ForEachSoundOfType(AiSoundListenerBase& listener, tl_int8 type) const {
  AiSoundCheckThread();
  for (const AiSoundEntry& e : entries_)
    if (e.type == type) listener.OnSound(e);
}

void AiSoundTargetManager::ColourOfType(tl_int8 type, tl_float32 rgba[4]) {
  static const tl_float32 kColours[5][4] = {{0.945f, 0.411f, 0.101f, 1.0f},
                                            {0.513f, 0.862f, 0.854f, 1.0f},
                                            {0.258f, 0.274f, 0.941f, 1.0f},
                                            {0.901f, 0.419f, 0.301f, 1.0f},
                                            {0.329f, 0.901f, 0.301f, 1.0f}};
  // A type outside 0 to 4 takes the colour of type 0, which keeps the index inside the table.
  const tl_float32* c = kColours[type >= 0 && type <= 4 ? type : 0];
  for (int i = 0; i < 4; ++i) rgba[i] = c[i];
}

std::string AiSoundTargetManager::DebugListText() const {
  std::string text;
  char line[96];
  for (const AiSoundEntry& e : entries_) {
    // The break goes before every line but the first, so the text has none at its end.
    if (!text.empty()) text += '\n';
    std::snprintf(line, sizeof line, "Type:%d Life:%.1f Cycle:%u Range:%.1f", e.type, static_cast<double>(e.life),
                  e.cycle, static_cast<double>(e.range));
    text += line;
  }
  return text;
}

// ---- debug

namespace {

void DrawSoundCount(AiSoundTargetManager* sounds, DbgMenuDraw& draw, tl_int32) {
  draw.PrintLineF(u"アクティブな音数:%d", static_cast<tl_int32>(sounds->GetEntries().size()));
}

void DrawSoundList(AiSoundTargetManager* sounds, DbgMenuDraw& draw, tl_int32) {
  const std::string text = sounds->DebugListText();
  std::u16string wide;
  // The list text is plain ASCII, so widening byte by byte is a correct conversion to UTF-16.
  for (unsigned char c : text) wide += static_cast<char16_t>(c);
  draw.PrintLine(wide.c_str());
}

void CreateTestSound(AiSoundTargetManager* sounds, tl_int32) { sounds->AddTestSound(); }

}  // namespace

// Does nothing while a page exists, so a second call does not replace the stored player function
// either. The items are given this registry's address and that of drawFlag; delete the page before
// the registry goes away.
void AiSoundTargetManager::BuildDebugPage(DbgMenuNode* parent, LocalPlayerFn localPlayer) {
  if (debugNode_ || !parent) return;
  localPlayer_ = localPlayer;
  debugNode_ = AddDbgMenuStaticLabelNode(parent, u"通常AI音");
  if (!debugNode_) return;
  DbgMenuAddOwned(debugNode_, NewDbgMenuTweaker_Bool<4>(u"音源描画: %s", &drawFlag, 1));
  AddDbgMenuCallbackItem<AiSoundTargetManager>(debugNode_, this, nullptr, &DrawSoundCount, 0);
  AddDbgMenuCallbackItem<AiSoundTargetManager>(debugNode_, this, nullptr, &DrawSoundList, 0);
  DbgMenuAddOwned(debugNode_, new DbgMenuCbLabel<AiSoundTargetManager, tl_int32>(u"Create Sound[push enter]", this,
                                                                                  &CreateTestSound, 0));
}

void AiSoundTargetManager::DeleteDebugPage() {
  if (debugNode_) DbgMenuRemoveOwned(debugNode_);
  // With the pointer null again, BuildDebugPage can make a new page.
  debugNode_ = nullptr;
}

bool AiSoundTargetManager::AddTestSound() {
  tl_float32 position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  tl_int32 handle = -1;
  if (!localPlayer_ || !localPlayer_(position, &handle)) return false;
  return AddSound(MakeRegistration(AiSoundEntry::kNormal, position, handle, 1.0f, 1.0f), 4, 1.0f);
}

void AiSoundTargetManager::DrawSounds(EzDraw* ez) const {
  if (!drawFlag || !ez) return;
  for (const AiSoundEntry& e : entries_) {
    tl_float32 colour[4];
    ColourOfType(e.type, colour);
    ez->GetState()->SetPrimaryColor(colour);
    EzDrawSphere(Vec4{e.position[0], e.position[1], e.position[2], 1.0f}, ez, e.range);
  }
}

}  // namespace NS_ZARN
