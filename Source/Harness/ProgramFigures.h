// What the harness reads of the program and what the program tells it: the one interface
// between the two, defined here so that the program includes the harness and never the
// other way round.
//
// - ProgramFigures: the spine's, the clock's, the title's, the settings file's, the
//   window's and the console's figures and queries, filled by the program at start-up
//   (Source/Program/GloamwardHarnessLinks.cpp). Until then every query answers as a
//   program that has not run does (no frames, no system object, nothing said).
// - The link files' notes: records the program's link files keep for the report only and
//   the listeners they tell; the link files define them.
// - CheckWishes: what a program check asks of a run through the environment, read here.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace EzMenu {
class EzMenuDialog;
}

namespace NS_ZARN {

class TaskItem;
class DbgMenuItemNode;
class InGameMenuStep;
class BloodStainMan;
class WanderGhostMan;
class SosSignMan;
class PartyMemberInfo;

// ---- the program's figures

struct ProgramFigures {
  // The run: the frames run so far, why it ended ("none" while it has not), the signal
  // that asked it to quit (0: none), the game archives whose mount failed.
  tl_int32 (*framesRun)();
  const char* (*runEnd)();
  int (*quitSignal)();
  tl_int32 (*archiveMountFailures)();
  // The fixed-step clock: whether it runs, its step, the frames whose end waited for a
  // load, the wall time waited in all and at most once, the settles ended by the limit.
  bool (*fixedStep)();
  double (*step)();
  long (*framesWaited)();
  double (*waitedSeconds)();
  double (*longestWaitSeconds)();
  long (*settleTimeOuts)();
  // The system object's root task item and debug-menu root (null without them).
  TaskItem* (*rootItem)();
  DbgMenuItemNode* (*debugMenuRoot)();
  // Called with the name of every start-up, frame and shutdown step of the spine that
  // runs and its time step (null: none).
  void (*observeSpine)(void (*observer)(const char* step, float dt));
  // The title: the online name it read; a known folder (0 the settings', 1 the saves')
  // that could not be made: the folder, the level that could not be and why (false when
  // it was made).
  const tl_wchar* (*onlineName)();
  bool (*folderFailure)(int which, std::u16string* folder, std::u16string* level, std::string* reason);
  // The settings file: its name and the copy a damaged one was renamed to at start-up
  // (empty: none); false without a settings file.
  bool (*settingsFile)(std::u16string* name, std::string* keptAside);
  // The game window's handle (null while there is none).
  void* (*windowHandle)();
  // The summon signs' manager the in-world online step owns (null while it has none).
  SosSignMan* (*signs)();
  // The game manager's party record the session links make (null without one).
  PartyMemberInfo* (*sessionParty)();
  // The program's console: printf's format said behind --verbose, and the flush of what
  // was said.
  void (*say)(const char* format, va_list args);
  void (*sayFlush)();
};

// The figures stay the caller's (a static table); null goes back to those of a program
// that has not run.
void SetProgramFigures(const ProgramFigures* figures);
const ProgramFigures& GetProgramFigures();
// The harness's observer of the spine's steps (null: none): handed to the program's
// figures now and whenever they are set, so that a report part may ask for it in a
// static initialiser, before the program has set them.
void SetSpineObserver(void (*observer)(const char* step, float dt));

// printf's format through the program's console (only with --verbose), and its flush.
void HarnessSay(const char* format, ...) __attribute__((format(printf, 1, 2)));
void HarnessSayFlush();

// ---- the link files' notes

// What the menu links did: the soul flows the shop links start after a sale (the
// merchant's event entity id, whether its character and a soul slot on the local player
// were found, where the soul starts and where the merchant stands), the drops the
// inventory links spawn after a discard (as the drop is about to be spawned) and the
// gesture table rows the pad links take from the gesture menu (as they clear its perform
// word). One listener each; none by default.
struct SoulFlowNote {
  tl_int32 merchant;
  bool found, started;
  tl_float32 start[3], merchantAt[3];
};
void SetSoulFlowListener(void (*listener)(const SoulFlowNote& flow));
void SetDropListener(void (*listener)());
void SetGestureTakenListener(void (*listener)(tl_int32 gesture));

// What the HUD links draw and take: each dot of the damage ring the screen drawer draws
// (its radius), and each hit the ring takes (its direction on the ground plane).
void SetDamageRingListener(void (*dot)(tl_float32 radius), void (*hit)(tl_float32 x, tl_float32 z));

// Every effect the attach backend spawns held by nobody (the hit sparks): the effect,
// where, and whether the manager made it.
void SetDetachedEffectListener(void (*listener)(tl_int32 effectId, const tl_float32 (&at)[3], bool made));

// The damaged save files the save library kept aside during the run (each told on the
// standard error as it happened), in the order they were kept (any thread).
struct KeptSave {
  std::string file;  // the save file, as the player knows its path
  std::string kept;  // its copy; empty: no copy could be made, and the file was not written
};
std::vector<KeptSave> GetSavesKeptAside();

// The in-game menus (the harness's own lookups): the in-game menu step that runs, and a
// dialog by name in any of its menu systems (null when there is none).
const InGameMenuStep* FindRunningInGameMenuStep();
EzMenu::EzMenuDialog* FindInGameMenuDialog(const InGameMenuStep* step, const tl_wchar* name);

namespace onlinemenus {
// What the online menu links did over the run.
struct OnlineMenuLinkCounts {
  int openings = 0;          // message compositions opened
  int registrations = 0;     // writing conditions registered for them
  int assessmentsSent = 0;
  int signsTouched = 0;      // signs whose dialog opened
  int kicks = 0;
  int revengeRecorded = 0;
  int detailsLoaded = 0;     // ranking detail records loaded
};
OnlineMenuLinkCounts GetOnlineMenuLinkCounts();
}  // namespace onlinemenus

// What the sign links saw of the signs over the run: whether the player's sign went down
// and its menu was asked for, the own sign's prompt last told (-1 none), the session's
// largest member count while the signs were watched, and the preview figure (asked for,
// made, its largest translucency).
struct SignLinkFigures {
  bool put = false;
  bool menuAsked = false;
  tl_int32 ownPromptSaid = -1;
  int mostMembers = 0;
  bool previewAsked = false;
  bool previewMade = false;
  tl_float32 previewFade = 0.0f;
};
SignLinkFigures GetSignLinkFigures();

// What the session links keep over the run: the session updates, the event hooks the
// session called, the world's bloodstain and wandering-ghost managers, the replay ghosts
// seen and the form and animation words recorded and played.
struct SessionLinkFigures {
  long updates = 0;
  const std::vector<std::string>* hooks = nullptr;
  // The local player's character type in its game data (14 without one), and that of the
  // player bound to remote slot 0 (-1 without one).
  tl_int32 localChrType = 14;
  tl_int32 slot0ChrType = -1;
  // Null while the in-world step has none.
  const BloodStainMan* stains = nullptr;
  const WanderGhostMan* wander = nullptr;
  tl_int32 ghostsSeen = 0;
  tl_int32 bloodstainGhostsSeen = 0;
  tl_int32 wanderingGhostsSeen = 0;
  tl_int32 mostGhostFramesPlayed = 0;
  tl_int32 fileGhostsSeen = 0;
  const std::vector<tl_uint32>* recordedFormWords = nullptr;
  const std::vector<tl_uint32>* recordedAnimWords = nullptr;
  const std::vector<tl_uint32>* playedFormWords = nullptr;
  const std::vector<tl_uint32>* ghostEventAnims = nullptr;
};
SessionLinkFigures GetSessionLinkFigures();

// A throw or event form word of a replay sample (the state word -1 of a missing machine
// aside).
inline bool IsReplayFormWord(tl_uint32 up) { return (up >> 31) != 0 && up != 0xFFFFFFFFu; }

// What the online links saw over the run: the manager's updates and the situations
// published, whether the world was attached, the save sections written and read, the
// written messages rated, the resonance peaks, the arena entrants placed, the peer link's
// figures and the ranking board's reads.
//
// An arena-entrant instance the world placed in the run: whose entry it is, where, and
// whether its effect was started and made.
struct OnlinePlacedEntrant {
  std::string owner;
  tl_int32 mapId = 0;
  tl_float32 position[3] = {0.0f, 0.0f, 0.0f};
  tl_float32 angle = 0.0f;
  bool effectStarted = false;
  bool effectMade = false;
};

// A row of the bounty board as read back.
struct OnlineRankingRow {
  int rank = 0;
  int rating = 0;
  std::string name;
};

// The peer connections of the network steps: the links made and up now, those accepted,
// how the last one ended, the drops, and the probes sent, arrived (by interface) and
// arrived on another interface.
struct OnlinePeerFigures {
  int links = 0;
  int up = 0;
  int accepted = 0;
  std::string ended;
  int drops = 0;
  int probesSent = 0;
  int probesArrived[14] = {};
  int probesMismatched = 0;
};

struct OnlineLinkFigures {
  long updates = 0;
  long published = 0;
  bool worldAttached = false;
  long saveWrites = 0;
  long saveReads = 0;
  long saveReadFailures = 0;
  int messagesRated = 0;
  tl_int32 mostResonanceInstances = 0;
  tl_int32 highestResonanceLevel = 0;
  tl_int32 highestResonanceMenuLevel = 0;
  const std::vector<OnlinePlacedEntrant>* entrantsPlaced = nullptr;
  OnlinePeerFigures peer;
  bool rankingUploaded = false;
  int rankingReads = 0;
  const std::vector<OnlineRankingRow>* rankingRows = nullptr;
};
OnlineLinkFigures GetOnlineLinkFigures();

// ---- what the program checks ask of a run

// Read from the environment once, at the first ask (any thread):
// - GLOAMWARD_BLOODSTAIN=die: the local player dies once a peer link has been accepted.
// - GLOAMWARD_RANKING=bounty:POINTS: the player's bounty score POINTS is uploaded once the
//   middleware runs signed in, and the bounty board's first ranks read again and again.
// - GLOAMWARD_SESSION=host or join: the session is hosted or joined once the visit settles.
// - GLOAMWARD_PEER=connect:ADDRESS or lobby: a peer link to ADDRESS, or the lobby test.
// - GLOAMWARD_VAGRANTS=W[,W...]: stand-in peers' vagrant items with those wander counts.
struct CheckWishes {
  bool dieOnceLinked = false;
  bool rankingBounty = false;
  int rankingPoints = 0;
  int session = 0;  // 0 nothing, 1 host, 2 join
  std::string peerConnect;  // empty: no connection asked for
  bool peerLobby = false;
  bool vagrantsAsked = false;
  std::string vagrants;  // the wander counts as given
};
const CheckWishes& GetCheckWishes();

}  // namespace NS_ZARN
