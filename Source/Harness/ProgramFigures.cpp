/*
 * Keeps the one table of function pointers through which the harness asks the program for figures,
 * and passes console text back through it. The table pointer starts at built-in answers and is
 * never null, so a query needs no check before the program has set its own. The spine observer is
 * held apart from the table, and so survives a change of table. The wishes of a program check come
 * from the environment instead and are parsed once.
 */
#include "Source/Harness/ProgramFigures.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace NS_ZARN {

namespace {

// A program that has not run: no frames, no system object, no title, nothing said.
const ProgramFigures kNotRun = {
    [] { return tl_int32{0}; },
    [] { return "none"; },
    [] { return 0; },
    [] { return tl_int32{0}; },
    [] { return false; },
    [] { return 0.0; },
    [] { return 0L; },
    [] { return 0.0; },
    [] { return 0.0; },
    [] { return 0L; },
    []() -> TaskItem* { return nullptr; },
    []() -> DbgMenuItemNode* { return nullptr; },
    [](void (*)(const char*, float)) {},
    [] { return u""; },
    [](int, std::u16string*, std::u16string*, std::string*) { return false; },
    [](std::u16string*, std::string*) { return false; },
    []() -> void* { return nullptr; },
    []() -> SosSignMan* { return nullptr; },
    []() -> PartyMemberInfo* { return nullptr; },
    [](const char*, va_list) {},
    [] {},
};

const ProgramFigures* g_figures = &kNotRun;
void (*g_spineObserver)(const char* step, float dt) = nullptr;

}  // namespace

void SetProgramFigures(const ProgramFigures* figures) {
  // The outgoing table loses the observer before the new one gets it, so the two never report
  // steps to it together.
  if (g_spineObserver) g_figures->observeSpine(nullptr);
  g_figures = figures ? figures : &kNotRun;
  if (g_spineObserver) g_figures->observeSpine(g_spineObserver);
}

void SetSpineObserver(void (*observer)(const char* step, float dt)) {
  g_spineObserver = observer;
  g_figures->observeSpine(observer);
}

const ProgramFigures& GetProgramFigures() { return *g_figures; }

void HarnessSay(const char* format, ...) {
  va_list args;
  va_start(args, format);
  GetProgramFigures().say(format, args);
  va_end(args);
}

void HarnessSayFlush() { GetProgramFigures().sayFlush(); }

const CheckWishes& GetCheckWishes() {
  // The static is filled once, at the first call, so a later change to the environment goes
  // unseen.
  static const CheckWishes wishes = [] {
    CheckWishes w;
    if (const char* v = std::getenv("GLOAMWARD_BLOODSTAIN")) w.dieOnceLinked = std::strcmp(v, "die") == 0;
    if (const char* v = std::getenv("GLOAMWARD_RANKING"); v && std::strncmp(v, "bounty:", 7) == 0) {
      w.rankingBounty = true;
      // Seven is the length of "bounty:", so "bounty:250" gives 250; text that is no number gives
      // 0.
      w.rankingPoints = std::atoi(v + 7);
    }
    if (const char* v = std::getenv("GLOAMWARD_SESSION")) {
      if (std::strcmp(v, "host") == 0) w.session = 1;
      if (std::strcmp(v, "join") == 0) w.session = 2;
    }
    if (const char* v = std::getenv("GLOAMWARD_PEER")) {
      if (std::strncmp(v, "connect:", 8) == 0) w.peerConnect = v + 8;
      w.peerLobby = std::strcmp(v, "lobby") == 0;
    }
    if (const char* v = std::getenv("GLOAMWARD_VAGRANTS")) {
      // A variable set to nothing still counts as asked, hence the flag beside the text.
      w.vagrantsAsked = true;
      w.vagrants = v;
    }
    return w;
  }();
  return wishes;
}

}  // namespace NS_ZARN
