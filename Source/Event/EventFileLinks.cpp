/*
 * Keeps one links object behind a pointer that is never null, and supplies the base answers that
 * need no installed subclass. The map and reload calls look up their manager each time and do
 * nothing while it is absent. The clock and the whole-file writer use no manager.
 */
#include "Source/Event/EventFileLinks.h"

#include <ctime>

#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Event/ObjSfxSet.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace {
EventFileLinks g_noEventFileLinks;
EventFileLinks* g_eventFileLinks = &g_noEventFileLinks;
}  // namespace

EventFileLinks& EventFileLinks::Get() { return *g_eventFileLinks; }
// Null puts the default object back, so Get can dereference without a check. The object is not
// owned here and must outlive its installation.
void EventFileLinks::Set(EventFileLinks* links) { g_eventFileLinks = links ? links : &g_noEventFileLinks; }

// In this order: the map's object-effect records, its per-map event list (the observer
// drops those events' conditions), its event bodies.
void EventFileLinks::StopMapEventState(tl_int32 mapId) {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  if (!man) return;
  DeleteObjSfxSetsOfMap(mapId);
  man->ForgetMap(mapId);
  man->DeleteEventBodies(mapId);
}

void EventFileLinks::ResetFlagsForReload() {
  if (ZarnEventFlagManImp* flags = ZarnEventFlagManImp::GetInstance()) flags->ClearSetA();
}

void EventFileLinks::DeleteAllEventBodies() {
  if (ZarnEventMan* man = ZarnEventMan::GetInstance()) man->DeleteEventBodies(ZarnEventMan::kAllMaps);
}

bool EventFileLinks::AreEventsSuppressed() {
  const GameMan* game = GameMan::GetInstance();
  return game && game->GetDebugSwitch(1);
}

void EventFileLinks::GetLocalDateTime(tl_int32 (&out)[6]) {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  if (const std::tm* local = std::localtime(&now)) t = *local;
  // The struct counts years from 1900 and months from 0: tm_year 125 and tm_mon 0 give 2025 and 1.
  out[0] = t.tm_year + 1900;
  out[1] = t.tm_mon + 1;
  out[2] = t.tm_mday;
  out[3] = t.tm_hour;
  out[4] = t.tm_min;
  out[5] = t.tm_sec;
}

bool EventFileLinks::WriteWholeFile(const tl_wchar* path, const tl_uint8* bytes, tl_uint32 size) {
  if (!path || !path[0]) return false;
  bool ok = false;
  TLIO::TLFileHandle file(path, TLGetDefaultHeap(), 0, false);
  {
    // The inner scope destroys the stream before the handle is asked to delete the file.
    TLIO::TLFileOutputStream out(&file, false, false);
    if (out.IsOpen()) {
      tl_uint32 put = 0;
      // Write may take fewer bytes than asked, so the loop resumes at put; a count of zero or less
      // ends it.
      while (put < size) {
        const tl_int32 n = out.Write(bytes + put, static_cast<tl_int32>(size - put));
        if (n <= 0) break;
        put += static_cast<tl_uint32>(n);
      }
      ok = put == size;
    }
  }
  // No half-written capture stays behind.
  if (!ok && file.IsAvailable()) file.Delete();
  return ok;
}

}  // namespace NS_ZARN
