// Stand-ins for the event manager's and proxy's tests: a two-peer loopback session, the
// manager's links recording what the manager asks of the other subsystems, a recording
// observer, Lua script bundles written with the archive writer and registered as the
// Lua resource layer registers a loaded bundle's scripts, and a scope with the flag store,
// the event state record and the Lua resource manager.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ClassLibrary/Core/IO/Binder/TLBinder3Archive.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Extended/Lua/TLLua.h"
#include "Source/Event/EventManLinks.h"
#include "Source/Event/EventPlayState.h"
#include "Source/Event/EventSessionLinks.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/tests/EventFlagFakes.h"
#include "Source/Res/Script/LuaResCap.h"
#include "tools/archive/ArchiveWriter.h"

namespace eventtest {

// One peer of a two-peer session over a loopback: what it sends lands in the other
// peer's queue, from member 0.
class LoopbackPeer : public NS_ZARN::EventSessionLinks {
 public:
  struct Packet {
    tl_int32 kind;
    std::vector<tl_uint8> bytes;
  };
  LoopbackPeer* other = nullptr;
  std::deque<Packet> incoming;  // from member 0
  std::vector<Packet> sent;
  tl_int32 members = 1;

  static void Join(LoopbackPeer& a, LoopbackPeer& b) {
    a.other = &b;
    b.other = &a;
  }
  tl_int32 GetSessionState() override { return 1; }
  tl_int32 GetMemberCount() override { return members; }
  tl_int32 GetHostMember() override { return 0; }
  bool SendPacketToAll(tl_int32 kind, const tl_uint8* bytes, tl_uint32 size) override {
    sent.push_back({kind, std::vector<tl_uint8>(bytes, bytes + size)});
    if (other) other->incoming.push_back({kind, std::vector<tl_uint8>(bytes, bytes + size)});
    return other != nullptr;
  }
  tl_int32 ReceivePacket(tl_int32 member, tl_int32 kind, tl_uint8* buffer, tl_uint32 capacity) override {
    if (member != 0) return -1;
    for (auto it = incoming.begin(); it != incoming.end(); ++it) {
      if (it->kind != kind) continue;
      const tl_int32 size = static_cast<tl_int32>(it->bytes.size());
      for (tl_uint32 i = 0; i < capacity && i < it->bytes.size(); ++i) buffer[i] = it->bytes[i];
      incoming.erase(it);
      return size;
    }
    return -1;
  }
  size_t SentOfKind(tl_int32 kind) const {
    size_t n = 0;
    for (const Packet& p : sent) n += p.kind == kind ? 1 : 0;
    return n;
  }
};

inline std::vector<tl_uint8> Words(std::initializer_list<tl_int32> words) {
  std::vector<tl_uint8> out;
  for (tl_int32 w : words) {
    const tl_uint32 v = static_cast<tl_uint32>(w);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<tl_uint8>(v >> (8 * i)));
  }
  return out;
}

class RecordingObserver : public NS_ZARN::EventObserver {
 public:
  std::vector<std::string> calls;
  // Set by the test: what a pass finds in the manager's report lists.
  std::function<void()> onUpdate;
  void Update(NS_ZARN::ZarnEventProxy*, tl_float32) override {
    calls.push_back("Update");
    if (onUpdate) onUpdate();
  }
  bool MatchNetMessage(tl_int32 kind, tl_int32 p1, tl_int32 p2, tl_int32 p3) override {
    calls.push_back("Match " + std::to_string(kind) + " " + std::to_string(p1) + " " + std::to_string(p2) + " " +
                    std::to_string(p3));
    return false;
  }
  void MarkDeletedById(tl_int32 id) override { calls.push_back("Delete " + std::to_string(id)); }
  bool AddTimedHandler(NS_ZARN::ZarnEventProxy* proxy, tl_int32 eventId, tl_float32 seconds, tl_int32 param,
                       const char* functionName, bool once) override {
    calls.push_back("Timed " + std::to_string(eventId) + " " + std::to_string(seconds) + " " + std::to_string(param) +
                    " " + functionName + (once ? " once" : "") + " net " +
                    std::to_string(proxy->GetNetRegistrationMode()) + " repeat " +
                    std::to_string(proxy->GetRepeatMode()));
    return true;
  }
};

class RecordingManLinks : public NS_ZARN::EventManLinks {
 public:
  std::vector<std::string> calls;
  RecordingObserver* observer = nullptr;  // handed out by CreateObserver
  tl_uint32 menuFlags = 0;
  tl_int32 playId = 0;
  tl_int32 joinPhase = 0;
  std::vector<tl_uint32> playingCues;

  NS_ZARN::EventObserver* CreateObserver() override {
    calls.push_back("CreateObserver");
    return observer;
  }
  void DestroyObserver(NS_ZARN::EventObserver*) override { calls.push_back("DestroyObserver"); }
  void UpdateEventFiles(tl_float32) override { calls.push_back("UpdateEventFiles"); }
  tl_uint32 GetMenuStateFlags() override { return menuFlags; }
  void ResetMenuEventRequests() override { calls.push_back("ResetMenuEventRequests"); }
  void ShowMenuEventMessage(tl_int32 id, tl_int32 value) override {
    calls.push_back("Show " + std::to_string(id) + " " + std::to_string(value));
  }
  void ShowEventText(tl_int32 id, tl_int32 member) override {
    calls.push_back("Text " + std::to_string(id) + " " + std::to_string(member));
  }
  tl_int32 GetLocalPlayId() override { return playId; }
  void RestoreSavedPlayRecord() override { calls.push_back("RestoreSavedPlayRecord"); }
  void SaveMapStartPlayRecord() override { calls.push_back("SaveMapStartPlayRecord"); }
  tl_int32 GetSessionJoinPhase() override { return joinPhase; }
  void ClearSessionBytes() override { calls.push_back("ClearSessionBytes"); }
  void ApplyNetObjectStates() override { calls.push_back("ApplyNetObjectStates"); }
  void ClearNetObjectStates() override { calls.push_back("ClearNetObjectStates"); }
  void SetActionButtonLock(tl_uint8 lock) override { calls.push_back("Lock " + std::to_string(lock)); }
  bool IsCuePlaying(tl_uint32 cue) override {
    for (tl_uint32 c : playingCues) {
      if (c == cue) return true;
    }
    return false;
  }
  void StopCue(tl_uint32 cue) override { calls.push_back("StopCue " + std::to_string(cue)); }
  // The menu states (indices 0..511) and the gesture opening's inputs.
  tl_int32 menuStates[512] = {};
  bool gestureInput = false;
  bool tutorial = false;
  tl_int32 GetMenuState(tl_int32 index) override { return index >= 0 && index < 512 ? menuStates[index] : 0; }
  void SetMenuState(tl_int32 index, tl_int32 value) override {
    if (index >= 0 && index < 512) menuStates[index] = value;
  }
  bool IsGestureInputPressed() override { return gestureInput; }
  bool IsTutorialRunning() override { return tutorial; }

  size_t Count(const std::string& call) const {
    size_t n = 0;
    for (const std::string& c : calls) n += c == call ? 1 : 0;
    return n;
  }
};

// A script bundle as the archive writer writes it: (inner file name, Lua source, id).
struct BundleFile {
  std::u16string name;
  std::string source;
  std::uint32_t id;
};

inline std::string WriteBundle(const std::vector<BundleFile>& files) {
  std::vector<gwtools::Bnd3Entry> entries;
  for (const BundleFile& f : files) entries.push_back({f.name, f.source, f.id});
  std::string file, data, error;
  EXPECT_TRUE(gwtools::WriteBnd3(entries, gwtools::Bnd3Options(), file, data, &error)) << error;
  return file;
}

// Registers the bundle's scripts (ids below 1000000) with the Lua resource manager under
// their stems, as a loaded bundle's capsule does; the resources stay until the scope ends.
class ScriptScope {
 public:
  ScriptScope() {
    EXPECT_TRUE(NS_ZARN::LuaMan::Create());
    NS_ZARN::EventPlayState::Destroy();
    record = NS_ZARN::EventPlayState::Create();
  }
  ~ScriptScope() {
    for (NS_ZARN::LuaResCap* script : scripts) NS_ZARN::LuaMan::GetInstance()->ReleaseLua(script);
    NS_ZARN::LuaMan::Destroy();
    NS_ZARN::EventPlayState::Destroy();
  }
  ScriptScope(const ScriptScope&) = delete;
  ScriptScope& operator=(const ScriptScope&) = delete;

  void Register(const std::string& bundle) {
    images.emplace_back(bundle.begin(), bundle.end());
    std::vector<char>& image = images.back();
    TLIO::TLBinder3Archive archive;
    ASSERT_EQ(TLIO::kTLBinderOk, archive.Attach(image.data(), static_cast<tl_uint32>(image.size()), false, nullptr,
                                                TLGetDefaultHeap()));
    for (tl_uint32 i = 0; i < archive.GetEntryCount(); ++i) {
      TLIO::TLBinder3Entry entry;
      ASSERT_EQ(TLIO::kTLBinderOk, archive.GetEntry(i, &entry));
      if (entry.GetId() >= 1000000) continue;
      std::u16string name;
      for (const char* p = entry.GetName(); p && *p; ++p) name.push_back(static_cast<char16_t>(*p));
      const size_t slash = name.find_last_of(u"/\\");
      std::u16string stem = slash == std::u16string::npos ? name : name.substr(slash + 1);
      stem = stem.substr(0, stem.find(u'.'));
      scripts.push_back(NS_ZARN::LuaMan::GetInstance()->LoadLua(stem.c_str(), image.data() + entry.GetDataOffset(),
                                                                 entry.GetStoredSize()));
    }
    archive.Detach();
  }

  ScopedFlagStore flags;
  NS_ZARN::EventPlayState* record = nullptr;
  std::deque<std::vector<char>> images;
  std::vector<NS_ZARN::LuaResCap*> scripts;
};

// A global of the proxy's Lua state as text, as tostring gives it ("" for nil).
inline std::string LuaGlobal(NS_ZARN::ZarnEventProxy& proxy, const char* name) {
  TLLU::TLLua* lua = proxy.GetLua();
  const std::string text = std::string("__shown = ") + name + " ~= nil and tostring(" + name + ") or ''";
  if (lua->Execute(text.c_str(), -1) != 0) return "(no such global)";
  TLSC::TLScriptObjectHolder value;
  lua->GetGlobal(value, "__shown");
  const char* shown = value.Get() ? value.Get()->GetString() : nullptr;
  return shown ? shown : "";
}

inline void RunLua(NS_ZARN::ZarnEventProxy& proxy, const char* text) {
  ASSERT_EQ(0, proxy.GetLua()->Execute(text, -1)) << text;
}

// The proxy initialised over the play-state record and bound as the Lua global "proxy".
inline void BindProxy(NS_ZARN::ZarnEventProxy& proxy, NS_ZARN::EventPlayState* record) {
  proxy.Initialize(record);
  TLSC::TLScriptObjectHolder self(TLGetDefaultHeap(), proxy.GetLua()->CreateObjectProxy(
                                                          NS_ZARN::ZarnEventProxy::GetRuntimeClassStatic(), &proxy));
  proxy.GetLua()->SetGlobal("proxy", self);
}

// The value of a Lua expression run in the proxy's state, as tostring gives it.
inline std::string EvalLua(NS_ZARN::ZarnEventProxy& proxy, const std::string& expression) {
  RunLua(proxy, ("__v = tostring((" + expression + "))").c_str());
  return LuaGlobal(proxy, "__v");
}

}  // namespace eventtest
