/*
 * Builds the run's report as JSON by calling registered contributors, in order, on one
 * ReportWriter. The same contributors serve two other passes: one learns which dotted paths the
 * report has and their kinds, the other picks out the values at given paths, so that an input
 * script's conditions name fields just as the report does. Registration has to be over before the
 * form is learnt, because the learnt names are matched to contributors by position. The last
 * end-of-run text is kept in memory, and the stop's fields are spliced into it later. Report files
 * are written to a temporary name and then renamed.
 */
#include "Source/Harness/ProgramReport.h"

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Source/Harness/ProgramFigures.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "Platform/Input/InputScript.h"
#include "Platform/Live/XLive.h"
#include "Platform/Stats/SteamStats.h"
#include "Source/GameData/FaceData.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/GestureData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/GameData/QwcData.h"
#include "Source/GameData/RepositoryData.h"
#include "Source/GameData/TrophyEquipData.h"
#include "Source/Input/GamePad.h"
#include "Source/Input/PadMan.h"
#include "Source/Input/PadQuery.h"
#include "Source/SaveLoad/ZarnSaveLoadMan.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/User/UserManImp.h"
#include "Source/User/ZarnTrophyMan.h"
#include "Source/Task/Task.h"
#include "Source/Task/TaskManImp.h"

namespace NS_ZARN {

ReportWriter::ReportWriter() : text_("{"), open_("{") {}

// Value-reading writer: it still produces the JSON text, but also copies into values each field
// whose path is asked for. The result has one entry per path, in the same order. Both vectors stay
// the caller's and must outlive the writer.
ReportWriter::ReportWriter(const std::vector<std::vector<std::string>>* paths, std::vector<ReportValue>* values)
    : text_("{"), paths_(paths), values_(values), open_("{") {
  if (values_ && paths_) values_->assign(paths_->size(), ReportValue{});
}

// Form-learning writer: it records the paths and kinds that pass through it and keeps no values.
ReportWriter::ReportWriter(Form* form) : text_("{"), form_(form), open_("{") {}

// Gives the index of the asked path that names the current field, or -1. A path fits when its last
// part is the current key and the parts before it are the open containers. With game_data and
// player open and hp as key, the path must be exactly those three parts.
int ReportWriter::Match() const {
  if (!paths_ || !values_) return -1;
  int found = -1;
  for (std::size_t i = 0; i < paths_->size(); ++i) {
    const std::vector<std::string>& p = (*paths_)[i];
    if (p.size() != at_.size() + 1 || p.back() != current_) continue;
    bool same = true;
    for (std::size_t k = 0; same && k < at_.size(); ++k) same = p[k] == at_[k];
    if (same) found = static_cast<int>(i);
  }
  return found;
}

// Called after Key has set current_, and for a container before it is pushed on at_, so that the
// path is the container's own. A learning writer has no values_, so Match gives -1 and nothing is
// stored.
void ReportWriter::Keep(ReportValue::Kind kind, double number, const std::string* text) {
  // Elements of arrays stay out of the form, since their number changes as the run goes on; the
  // array's own path is kept because arrays_ rises only after this call.
  if (form_ && arrays_ == 0) {
    std::string path;
    for (const std::string& part : at_) path += part + ".";
    form_->paths.emplace_back(path + current_, kind);
    if (at_.empty()) form_->top.push_back(current_);
  }
  const int match = Match();
  if (match < 0) return;
  ReportValue& value = (*values_)[static_cast<std::size_t>(match)];
  value.kind = kind;
  value.number = number;
  value.text = text ? *text : std::string();
}

// Starts every value: it writes the comma if one is due, and the escaped name when an object is
// open. Each writing method has to call it first, as Keep and Match read the current_ it sets.
void ReportWriter::Key(const char* name) {
  if (!first_) text_ += ',';
  first_ = false;
  if (paths_ || form_) {
    if (open_.empty() || open_.back() != '{') {
      // In an array the name is ignored and the position serves as the path part. The counter
      // moves on with each element, so the third one is "2" and the counter then stands at 3, the
      // count EndObject reads.
      current_ = elements_.empty() ? std::string() : std::to_string(elements_.back()++);
    } else {
      current_ = name ? name : "";
    }
  }
  // JSON array elements carry no key, so only the comma above was due.
  if (open_.empty() || open_.back() != '{') return;
  text_ += '"';
  for (const char* p = name ? name : ""; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\') {
      text_ += '\\';
      text_ += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      text_ += escape;
    } else {
      text_ += static_cast<char>(c);
    }
  }
  text_ += "\":";
}

void ReportWriter::Number(const char* name, double value) {
  Key(name);
  // JSON has no way to write infinity or NaN, so such a value turns into null, both in the text
  // and for a condition.
  if (!std::isfinite(value)) {
    text_ += "null";
    Keep(ReportValue::kNull);
    return;
  }
  Keep(ReportValue::kNumber, value);
  char number[32];
  // Nine significant digits are enough to give back any 32-bit float exactly: 0.1f prints as
  // 0.100000001. Keep gets the unrounded double.
  std::snprintf(number, sizeof number, "%.9g", value);
  text_ += number;
}

void ReportWriter::Integer(const char* name, long long value) {
  Key(name);
  text_ += std::to_string(value);
  // The text is exact, but the kept copy is a double, which holds whole numbers exactly only up to
  // 2 to the 53rd.
  Keep(ReportValue::kNumber, static_cast<double>(value));
}

void ReportWriter::Text(const char* name, const std::string& value) {
  Key(name);
  // The kept value is the raw string; the escapes below belong to the JSON text alone.
  Keep(ReportValue::kText, 0.0, &value);
  text_ += '"';
  for (const unsigned char c : value) {
    if (c == '"' || c == '\\') {
      text_ += '\\';
      text_ += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x80) {
      // Bytes outside ASCII are shown as their code (the names here are ASCII).
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      text_ += escape;
    } else {
      text_ += static_cast<char>(c);
    }
  }
  text_ += '"';
}

void ReportWriter::WideText(const char* name, const char16_t* value) {
  Key(name);
  // Only a value-reading writer needs the characters; for the form the kind is enough, so the
  // conversion is skipped.
  if (paths_) {
    // As a reader of the JSON text gets it: the units as UTF-8.
    std::string utf8;
    for (const char16_t* p = value ? value : u""; *p; ++p) {
      const unsigned c = *p;
      if (c < 0x80) {
        utf8 += static_cast<char>(c);
      } else if (c < 0x800) {
        // Two bytes carry 5 and 6 bits: unit 0xE9 becomes C3 A9.
        utf8 += static_cast<char>(0xC0 | (c >> 6));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
      } else {
        // Three bytes carry 4, 6 and 6 bits: unit 0x3042 becomes E3 81 82.
        utf8 += static_cast<char>(0xE0 | (c >> 12));
        utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    Keep(ReportValue::kText, 0.0, &utf8);
  } else {
    Keep(ReportValue::kText);
  }
  text_ += '"';
  // A null pointer is written as an empty string. Units from 0x7F up are escaped, so the JSON text
  // itself stays plain ASCII.
  for (const char16_t* p = value ? value : u""; *p; ++p) {
    const char16_t c = *p;
    if (c == u'"' || c == u'\\') {
      text_ += '\\';
      text_ += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      text_ += escape;
    } else {
      text_ += static_cast<char>(c);
    }
  }
  text_ += '"';
}

void ReportWriter::Boolean(const char* name, bool value) {
  Key(name);
  text_ += value ? "true" : "false";
  // Kept as 1 or 0, so that a condition can compare it as a number.
  Keep(ReportValue::kBoolean, value ? 1.0 : 0.0);
}

void ReportWriter::Null(const char* name) {
  Key(name);
  text_ += "null";
  Keep(ReportValue::kNull);
}

// Key has to run while the outer container is still the innermost one, as that decides whether a
// name is written. Only then is the brace pushed on open_, and first_ set so that the first field
// gets no comma.
void ReportWriter::BeginObject(const char* name) {
  Key(name);
  text_ += '{';
  open_ += '{';
  first_ = true;
  if (paths_ || form_) {
    Keep(ReportValue::kObject);
    // Match must be asked before at_ grows, while the path is still the object's own. The index,
    // or -1, waits in openMatch_ until the container closes, keeping step with at_.
    openMatch_.push_back(Match());
    at_.push_back(current_);
  }
}

void ReportWriter::BeginArray(const char* name) {
  Key(name);
  text_ += '[';
  open_ += '[';
  first_ = true;
  if (paths_ || form_) {
    Keep(ReportValue::kArray);
    openMatch_.push_back(Match());
    at_.push_back(current_);
    // A fresh counter per open array, so that nested arrays number their elements separately.
    elements_.push_back(0);
    ++arrays_;
  }
}

// The form's kind of an object whose fields come and go.
constexpr int kOpenObjectForm = 100;

// Works on the path recorded last, so it has to be called right after BeginObject, before any
// field is written. IsKnownReportPath then accepts whatever name a script gives below that object.
// Other kinds of writer are unaffected.
void ReportWriter::FieldsComeAndGo() {
  if (form_ && arrays_ == 0 && !form_->paths.empty() && form_->paths.back().second == ReportValue::kObject) {
    form_->paths.back().second = kOpenObjectForm;
  }
}

// Closes the innermost container, object or array, going by open_. The root brace is left for
// Finish, so one call too many changes nothing.
void ReportWriter::EndObject() {
  if (open_.size() <= 1) return;
  if ((paths_ || form_) && !at_.empty()) {
    if (open_.back() == '[') {
      const long count = elements_.empty() ? 0 : elements_.back();
      if (!elements_.empty()) elements_.pop_back();
      --arrays_;
      // An array's value is its element count, known only now: Keep stored 0 when it was opened.
      // An index of 0 or more can only come from Match, which needs values_, so the pointer is set
      // here.
      if (openMatch_.back() >= 0) (*values_)[static_cast<std::size_t>(openMatch_.back())].number = static_cast<double>(count);
    }
    at_.pop_back();
    openMatch_.pop_back();
  }
  text_ += open_.back() == '{' ? '}' : ']';
  open_.pop_back();
  // The container just closed is itself an element of the outer one, so whatever follows needs a
  // comma.
  first_ = false;
}

void ReportWriter::EndArray() { EndObject(); }

// Closes the root and any container still open, innermost first, and ends the text with a newline.
// Meant as the last call on a writer; the reference points into it and lives no longer than it
// does.
const std::string& ReportWriter::Finish() {
  while (!open_.empty()) {
    text_ += open_.back() == '{' ? '}' : ']';
    open_.pop_back();
  }
  text_ += '\n';
  return text_;
}

namespace {

constexpr int kMaxContributors = 64;
struct Contributor {
  int order;
  int rank;
  ReportContributor write;
};
Contributor g_contributors[kMaxContributors];
// A plain number known at compile time, so a contributor added by another file's static
// initialiser finds it ready.
int g_contributorCount = 0;

// The run: frames, why it ended, the signal that asked it to.
void WriteRun(ReportWriter& out) {
  // Before the program sets its table the default one answers. All the fields below are written
  // either way, so the form of this part does not depend on when it is learnt.
  const ProgramFigures& program = GetProgramFigures();
  out.Integer("frames", program.framesRun());
  out.Text("exit_reason", program.runEnd());
  out.Integer("quit_signal", program.quitSignal());
  out.Integer("archive_mount_failures", program.archiveMountFailures());
  // The game's clock: whether every frame was one fixed step (and its length), and how the
  // frame ends waited for the loads in flight (wall-clock figures).
  out.BeginObject("clock");
  out.Boolean("fixed_step", program.fixedStep());
  out.Number("step", program.step());
  out.Integer("frames_waited", program.framesWaited());
  out.Number("waited_seconds", program.waitedSeconds());
  out.Number("longest_wait_seconds", program.longestWaitSeconds());
  out.Integer("settle_time_outs", program.settleTimeOuts());
  out.EndObject();
}

// The running steps of every task line, by line number ("1": ["SysStep", ...]), in each
// line's list order.
void WriteTaskLines(ReportWriter& out) {
  out.BeginObject("task_lines");
  if (const TaskManImp* tasks = TaskManImp::GetInstance()) {
    for (tl_int32 line = 0; line < TaskManImp::kLineCount; ++line) {
      const TaskLine* l = tasks->GetLine(line);
      // A line the manager does not have gets no field, whereas a line with no running step gets
      // an empty array.
      if (!l) continue;
      out.BeginArray(std::to_string(line).c_str());
      for (const TaskItem* item = l->GetHead(); item; item = item->GetNext()) {
        // Finished items can still be linked in the list, and an item may have no task to take a
        // class name from; neither is listed.
        if (item->IsFinished() || !item->GetTask()) continue;
        out.Text(nullptr, item->GetTask()->GetRuntimeClass()->GetName());
      }
      out.EndArray();
    }
  }
  out.EndObject();
}

// The game manager's mode words.
void WriteGame(ReportWriter& out) {
  const GameMan* game = GameMan::GetInstance();
  if (!game) {
    // Null in place of the object also tells the form that its fields could not be seen, and
    // IsKnownReportPath then accepts any path below it.
    out.Null("game");
    return;
  }
  out.BeginObject("game");
  out.Integer("map_uid", game->mapUid);
  out.Integer("online_mode", game->onlineMode);
  out.Integer("network_watch", game->networkWatch);
  out.Integer("in_own_world", game->inOwnWorld);
  out.Integer("save_load_state", game->saveLoadState);
  out.Integer("summoned", game->summoned);
  out.Integer("tutorial", game->tutorial);
  out.Integer("alt_mode", game->altMode);
  out.Integer("save_slot", game->saveSlotIndex);
  out.Integer("completed_saves", static_cast<long long>(game->completedSaves));
  out.Integer("save_enabled", game->saveEnabled);
  out.Integer("has_resume", game->hasResume);
  out.Integer("resume_map_uid", game->resumeMapUid);
  out.EndObject();
}

// The FNV-1a hash of the bytes a save-data block writes (its saved form, which its reader
// takes back field by field); -1 when the block does not write whole.
template <class Block>
long long SavedFormDigest(Block& block) {
  static constexpr tl_uint32 kRoom = 256 * 1024;
  std::string bytes(kRoom, '\0');
  TLIO::TLMemoryOutputStream stream(bytes.data(), kRoom);
  const bool whole = block.Write(stream);
  const tl_int64 size = stream.Tell();
  stream.Close();
  // A failed write, an empty one and one past the room all give -1. A real digest is an unsigned
  // 32-bit value widened to 64 bits, so it is never negative and cannot be mistaken for this.
  if (!whole || size <= 0 || size > kRoom) return -1;
  tl_uint32 hash = 2166136261u;
  for (tl_int64 i = 0; i < size; ++i) hash = (hash ^ static_cast<tl_uint8>(bytes[static_cast<std::size_t>(i)])) * 16777619u;
  return hash;
}

// The saved forms of the local character's blocks, one digest each: what a save and a load
// carry over compares equal block by block. Writing the tendency block zeroes its area y
// values, as every save does.
void WriteBlockDigests(ReportWriter& out, GameDataMan& data, PlayerGameData& player) {
  // Gives the parameter record the Write that SavedFormDigest calls. The record is first stored
  // into its saved byte layout, so the digest covers those bytes and not the layout in memory; a
  // short write counts as failure.
  struct ParamRecord {
    PlayerGameData& player;
    bool Write(TLIO::TLOutputStream& stream) {
      tl_uint8 record[PlayerParamRecord::kSize];
      player.param.Store(record);
      return stream.Write(record, static_cast<tl_int32>(sizeof record)) == static_cast<tl_int32>(sizeof record);
    }
  } param{player};
  out.BeginObject("block_digests");
  out.Integer("player_param", SavedFormDigest(param));
  out.Integer("equipment", SavedFormDigest(player.equipGameData));
  out.Integer("face", SavedFormDigest(player.faceData));
  // A block the character does not have leaves its field out, so a missing name differs from a -1,
  // which is a block that did not write.
  if (RepositoryData* box = player.GetItemBox()) out.Integer("item_box", SavedFormDigest(*box));
  if (GestureGameData* gestures = player.GetGestures()) out.Integer("gestures", SavedFormDigest(*gestures));
  if (QwcData* tendency = data.GetQwcData()) out.Integer("tendency", SavedFormDigest(*tendency));
  if (TrophyEquipData* trophy = data.GetTrophyEquipData()) out.Integer("trophy_equip", SavedFormDigest(*trophy));
  out.EndObject();
}

// What the process has written so far: the bytes handed to write calls ("wchar") and
// those sent to the storage ("write_bytes"), as the kernel counts them; -1 where unknown.
void WriteProcessWrites(ReportWriter& out) {
  // Both stay -1 when the file cannot be opened or lacks the line.
  long long handed = -1, stored = -1;
  if (std::FILE* io = std::fopen("/proc/self/io", "r")) {
    char line[128];
    while (std::fgets(line, sizeof line, io)) {
      long long value = 0;
      if (std::sscanf(line, "wchar: %lld", &value) == 1) handed = value;
      // The pattern has to match from the start of the line, so the kernel's cancelled_write_bytes
      // line is not taken for this one.
      if (std::sscanf(line, "write_bytes: %lld", &value) == 1) stored = value;
    }
    std::fclose(io);
  }
  // The kernel's counts take in every write of the process (its logs too): a figure of the
  // machine's, not of the game's state.
  MarkReportFieldWallClock("game_data.process_writes.wchar");
  // Marking here is in time for the list of wall-clock fields, which BuildProgramReport writes
  // after all contributors. It happens again with each report, and the repeat is ignored.
  MarkReportFieldWallClock("game_data.process_writes.write_bytes");
  out.BeginObject("process_writes");
  out.Integer("wchar", handed);
  out.Integer("write_bytes", stored);
  out.EndObject();
}

// The game data: the character's counters, the local player's record and equipment, the
// profile summary's slots; and whether the save library runs.
void WriteGameData(ReportWriter& out) {
  GameDataMan* data = GameDataMan::GetInstance();
  if (!data) {
    out.Null("game_data");
    return;
  }
  out.BeginObject("game_data");
  out.Integer("play_time_ms", static_cast<long long>(data->m_playTime));
  out.Integer("clear_count", data->m_clearCount);
  out.Integer("death_num", static_cast<long long>(data->m_deathNum));
  out.Integer("grade", data->m_grade);
  // The own bloodstain record: present byte, place, held hero points and souls, map id,
  // flag and the ground hit id kept after it.
  if (const BloodStainRecord* stain = data->GetOwnBloodStain()) {
    out.BeginObject("own_bloodstain");
    out.Integer("present", data->m_ownBloodStainPresent);
    out.BeginArray("position");
    for (tl_float32 v : stain->position) out.Number("", v);
    out.EndArray();
    out.BeginArray("angles");
    for (tl_float32 v : stain->position2) out.Number("", v);
    out.EndArray();
    out.Integer("id", stain->id);
    out.Integer("hero_point", stain->heroPoint);
    out.Integer("soul", stain->soul);
    // Taken as unsigned first, so an id with its top bit set is shown as a positive number: -1
    // would read 4294967295.
    out.Integer("map", static_cast<long long>(static_cast<tl_uint32>(stain->mapId)));
    out.Integer("flag", stain->flag);
    out.Integer("hit", data->m_ownBloodStainExtraId);
    out.EndObject();
  }
  if (PlayerGameData* player = data->GetLocalPlayerGameData()) {
    const PlayerParam& p = player->param;
    out.BeginObject("player");
    out.Integer("chr_type", p.ChrType);
    out.Integer("soul_lv", p.SoulLv);
    out.Integer("soul", p.Soul);
    out.Integer("humanity", p.humanity);
    // The statistics word at the player block's byte 236 (after the block's two header
    // words), which each death of the player raises.
    static_assert(offsetof(PlayerParamRecord, BountyRankingPoint) == 236 - 8, "the death count's word");
    out.Integer("death_count", p.BountyRankingPoint);
    out.Integer("total_get_soul", static_cast<long long>(p.TotalGetSoul));
    out.Integer("hp", p.Hp);
    out.Integer("max_hp", p.MaxHp);
    out.Integer("vitality", p.vitality);
    out.Integer("willpower", p.willpower);
    out.Integer("endurance", p.endurance);
    out.Integer("strength", p.strength);
    out.Integer("dexterity", p.dexterity);
    out.Integer("durability", p.durability);
    out.Integer("magic", p.magic);
    out.Integer("faith", p.faith);
    out.Integer("luck", p.luck);
    out.Integer("max_stamina", p.MaxSp);
    out.Integer("weapon_right", player->equipGameData.GetSlotItemId(1));
    long long entries = 0;
    const EquipInventoryData& inventory = player->equipGameData.GetInventory();
    // The capacity counts places, not items; an empty place is a null entry or one with item id
    // -1.
    for (tl_int32 i = 0; i < inventory.GetCapacity(); ++i) {
      const InventoryEntry* e = inventory.GetEntry(i);
      if (e && e->itemId != -1) ++entries;
    }
    out.Integer("inventory_entries", entries);
    // The weapons and goods the character carries (the bare hands and the starting
    // protectors aside): item id, category, count and display index.
    out.BeginArray("inventory");
    for (tl_int32 i = 0; i < inventory.GetCapacity(); ++i) {
      const InventoryEntry* e = inventory.GetEntry(i);
      if (!e || e->itemId == -1 || (e->category != kItemWeapon && e->category != kItemGoods)) continue;
      // Both ends of the range are left out, and only among weapons: goods with an id in it are
      // still listed.
      if (e->category == kItemWeapon && e->itemId >= 900000 && e->itemId <= 903000) continue;
      out.BeginObject(nullptr);
      // The place in the inventory, which differs from the position in this array once a place
      // before it was skipped.
      out.Integer("index", i);
      out.Integer("item_id", e->itemId);
      out.Integer("category", static_cast<long long>(static_cast<tl_uint32>(e->category)));
      out.Integer("count", e->quantity);
      out.Integer("display_index", e->displayIndex);
      out.EndObject();
    }
    out.EndArray();
    out.Number("equip_weight", player->equipGameData.GetEquipWeight());
    out.EndObject();
    // Writing the blocks changes the tendency block: not while the run goes on.
    if (out.IsLive()) {
      // The name stays in a live report with null as its value.
      out.Null("block_digests");
    } else {
      WriteBlockDigests(out, *data, *player);
    }
  }
  if (const ProfileSummary* summary = data->GetProfileSummary()) {
    out.BeginArray("profile_slots_used");
    for (tl_int32 slot = 0; slot < ProfileSummary::kSlots; ++slot) out.Integer(nullptr, summary->flags[slot]);
    out.EndArray();
  }
  const ZarnSaveLoadMan* saves = ZarnSaveLoadMan::FindInstance();
  out.Integer("save_library", saves && saves->GetContentFormat() ? 1 : 0);
  out.Integer("last_load_result", saves ? saves->GetLastLoadResult() : -1);
  out.Integer("last_save_result", saves ? saves->GetLastSaveResult() : -1);
  if (saves) {
    const ZarnSaveLoadMan::SaveCounts& counts = saves->GetSaveCounts();
    out.BeginObject("slot_saves");
    out.Integer("written", counts.written);
    out.Integer("written_at_once", counts.writtenAtOnce);
    out.Integer("coalesced", counts.coalesced);
    out.Integer("unchanged", counts.unchanged);
    bool kept = false;
    // True as soon as one slot has an image; which one is not told.
    for (tl_int32 slot = 0; slot < ZarnSaveLoadMan::kSlotCount; ++slot) kept = kept || saves->HasKeptImage(slot);
    out.Boolean("image_kept", kept);
    out.EndObject();
  }
  WriteProcessWrites(out);
  // The achievement manager: its start-up status (4 once its worker runs) and progress.
  if (const ZarnTrophyManImp* trophies = ZarnTrophyManImp::GetInstance()) {
    out.BeginObject("achievements");
    out.Integer("status", trophies->GetStatus());
    out.Number("progress", trophies->GetProgress());
    // The active user's sign-in status, the online name the title read and whether it
    // allowed the statistics platform's import.
    out.Integer("sign_in_status", SignInStatus);
    // The user manager's playing flag, which the in-world step keeps set.
    const UserManImp* users = UserManImp::GetInstance();
    // -1 means that there is no user manager.
    out.Integer("playing", users ? users->playing : -1);
    out.WideText("online_name", GetProgramFigures().onlineName());
    out.Boolean("import_allowed", g_trophyImportAllowed.load());
    // The indices the platform records as achieved (user 0), and the mirrored names the
    // local statistics store holds as stored.
    out.BeginArray("platform_achieved");
    XACHIEVEMENT_DETAILS all[XLIVE_LOCAL_ACHIEVEMENT_COUNT] = {};
    DWORD returned = 0;
    // When the call fails the array is still opened and closed, so the report shows it empty.
    if (XUserEnumerateAchievements(0, 0, XLIVE_LOCAL_ACHIEVEMENT_COUNT, all, &returned) == 0) {
      for (DWORD k = 0; k < returned && k < XLIVE_LOCAL_ACHIEVEMENT_COUNT; ++k) {
        // The platform's ids start at 1 and the report's indices at 0, so id 5 is listed as 4. The
        // widening comes before the subtraction to keep the arithmetic signed.
        if (all[k].dwFlags & XACHIEVEMENT_DETAILS_ACHIEVED) out.Integer(nullptr, static_cast<long long>(all[k].dwId) - 1);
      }
    }
    out.EndArray();
    out.BeginArray("stats_stored");
    for (tl_int32 i = 0; i < kAchievementCount; ++i) {
      char name[8];
      bool achieved = false;
      // The order matters: the name is filled in first, then looked up in the store, and achieved
      // is read only after a lookup that succeeded.
      if (AchievementStatName(i, name) && SteamLocalGetStoredAchievement(name, &achieved) && achieved) out.Text(nullptr, name);
    }
    out.EndArray();
    out.EndObject();
  } else {
    out.Null("achievements");
  }
  out.EndObject();
}

// The pad query over the option block: its camera direction bytes and the first pad's
// right stick turn as read raw and as the camera gets it.
void WritePadQuery(ReportWriter& out) {
  const PadQueryWorldLink* world = PadQuery::GetWorldLink();
  const BasePad* pad = PadMan::GetDefaultPad();
  // The query needs both the option link and a default pad, so without either the whole part is
  // null.
  if (!world || !pad) {
    out.Null("pad_query");
    return;
  }
  out.BeginObject("pad_query");
  out.Boolean("has_option_data", world->HasOptionData());
  out.Integer("camera_x_direction", world->GetCameraXDirection());
  out.Integer("camera_y_direction", world->GetCameraYDirection());
  out.Number("turn_x_raw", PadQuery::GetTurnXRaw(*pad));
  out.Number("turn_x", PadQuery::GetTurnX(*pad));
  out.Number("turn_y_raw", PadQuery::GetTurnYRaw(*pad));
  out.Number("turn_y", PadQuery::GetTurnY(*pad));
  out.EndObject();
}

// Runs during static initialisation. The gaps between the order numbers let parts registered
// elsewhere fall between these.
const bool g_registered = [] {
  AddReportContributor(0, &WriteRun);
  AddReportContributor(10, &WriteTaskLines);
  AddReportContributor(20, &WriteGame);
  AddReportContributor(25, &WriteGameData);
  AddReportContributor(26, &WritePadQuery);
  return true;
}();

}  // namespace

void AddReportContributor(int order, ReportContributor contributor) { AddReportContributor(order, 0, contributor); }

// Adds a contributor and keeps the table sorted, so that building a report is a plain walk through
// it. A null contributor is ignored.
void AddReportContributor(int order, int rank, ReportContributor contributor) {
  if (!contributor) return;
  if (g_contributorCount >= kMaxContributors) {
    // A report without one of its parts would pass for a report of a run without them.
    std::fprintf(stderr, "gloamward: more than %d report contributors; contributor %d left out\n", kMaxContributors,
                 order);
    return;
  }
  int at = g_contributorCount;
  // Insertion from the end: entries with a higher order, or the same order and a higher rank, move
  // up one place. With 0, 10, 20 and 25 in the table, a 15 moves the last two and lands at index
  // 2. Entries equal in both keep the order they were added in; static initialisers of different
  // files run in no fixed order, so rank is what settles a tie between them.
  while (at > 0 && (g_contributors[at - 1].order > order ||
                    (g_contributors[at - 1].order == order && g_contributors[at - 1].rank > rank))) {
    g_contributors[at] = g_contributors[at - 1];
    --at;
  }
  g_contributors[at] = Contributor{order, rank, contributor};
  ++g_contributorCount;
}

namespace {
constexpr int kMaxFrameObservers = 64;
ReportFrameObserver g_frameObservers[kMaxFrameObservers];
int g_frameObserverCount = 0;
}  // namespace

void AddReportFrameObserver(ReportFrameObserver observer) {
  if (!observer) return;
  if (g_frameObserverCount >= kMaxFrameObservers) {
    std::fprintf(stderr, "gloamward: more than %d report frame observers; one left out\n", kMaxFrameObservers);
    return;
  }
  // Nothing looks for repeats: an observer added twice is called twice a frame.
  g_frameObservers[g_frameObserverCount++] = observer;
}

// Calls the observers in the order they were added.
void RunReportFrameObservers(long frame) {
  for (int i = 0; i < g_frameObserverCount; ++i) g_frameObservers[i](frame);
}

namespace {
constexpr int kMaxWallClockFields = 64;
// These paths repeat the names WriteRun gives its clock fields and have to change with them. The
// count below has to equal the number of entries listed here.
const char* g_wallClockFields[kMaxWallClockFields] = {"clock.frames_waited", "clock.waited_seconds",
                                                      "clock.longest_wait_seconds", "clock.settle_time_outs"};
int g_wallClockFieldCount = 4;
}  // namespace

// Keeps the pointer and not a copy, so the path must stay valid for the rest of the run, as a
// string literal does. A path already listed is compared by its text and not added again, which
// lets a contributor mark its fields each time it writes.
void MarkReportFieldWallClock(const char* path) {
  if (!path) return;
  for (int i = 0; i < g_wallClockFieldCount; ++i) {
    if (std::strcmp(g_wallClockFields[i], path) == 0) return;
  }
  if (g_wallClockFieldCount >= kMaxWallClockFields) {
    std::fprintf(stderr, "gloamward: more than %d wall-clock report fields; \"%s\" left out\n", kMaxWallClockFields,
                 path);
    return;
  }
  g_wallClockFields[g_wallClockFieldCount++] = path;
}

std::string BuildProgramReport(bool live) {
  (void)g_registered;
  ReportWriter out;
  if (live) out.MarkLive();
  // The contributors go first because they may mark more wall-clock fields while they write. The
  // list after them comes from no contributor, so it is in the report but not among the paths a
  // condition can name.
  for (int i = 0; i < g_contributorCount; ++i) g_contributors[i].write(out);
  out.BeginArray("wall_clock_fields");
  for (int i = 0; i < g_wallClockFieldCount; ++i) out.Text(nullptr, g_wallClockFields[i]);
  out.EndArray();
  return out.Finish();
}

namespace {

// The report's form when it was learnt: every path outside arrays with its kind, and the
// top-level names each contributor wrote.
struct LearntForm {
  bool learnt = false;
  std::vector<std::pair<std::string, int>> paths;
  // Entry i belongs to the contributor at position i in the sorted table; ReadReportValues relies
  // on both having the same order.
  std::vector<std::vector<std::string>> tops;  // per contributor
};
LearntForm g_form;

// Cuts at every dot: "game_data.player.hp" gives three parts. An empty path gives one empty part,
// so the result always has a first element, which ReadReportValues counts on.
std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = path.find('.', start);
    parts.push_back(path.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) return parts;
    start = dot + 1;
  }
}

}  // namespace

// Runs every contributor once against the present state of the run, with a writer of its own so
// that the top-level names found are that contributor's. Parts that are null or left out at this
// moment are learnt that way. Another call starts over.
bool LearnReportForm() {
  (void)g_registered;
  g_form = LearntForm{};
  for (int i = 0; i < g_contributorCount; ++i) {
    ReportWriter::Form form;
    ReportWriter out(&form);
    g_contributors[i].write(out);
    g_form.paths.insert(g_form.paths.end(), form.paths.begin(), form.paths.end());
    g_form.tops.push_back(std::move(form.top));
  }
  g_form.learnt = true;
  return true;
}

// Follows the path one part at a time through the learnt form. For "game_data.player.hp" it looks
// up game_data, then game_data.player, then the whole, and each step but the last must be
// something that can hold fields. The first call learns the form if nobody has; why is filled only
// on refusal.
bool IsKnownReportPath(const std::string& path, std::string* why) {
  if (!g_form.learnt) LearnReportForm();
  const std::vector<std::string> parts = SplitPath(path);
  std::string prefix;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string under = prefix;
    prefix += (i ? "." : "") + parts[i];
    int kind = -1;
    for (const auto& p : g_form.paths) {
      if (p.first == prefix) kind = p.second;
    }
    if (kind < 0) {
      if (why) *why = under.empty() ? "no top-level field \"" + parts[i] + "\"" : under + " has no field \"" + parts[i] + "\"";
      return false;
    }
    // Below these the form knows nothing: a null's fields were not there when it was learnt, array
    // elements are not recorded, and open objects change theirs. The rest of the path is accepted
    // unchecked.
    if (kind == ReportValue::kNull || kind == ReportValue::kArray || kind == kOpenObjectForm) return true;
    // A number, text or boolean has to be the end of the path, so "frames.x" is refused.
    if (kind != ReportValue::kObject && i + 1 < parts.size()) {
      if (why) *why = prefix + " holds no fields";
      return false;
    }
  }
  return true;
}

// Reads the asked fields by running the contributors again, so the values are those of this
// moment. Results come in the order of the paths.
void ReadReportValues(const std::vector<std::string>& paths, std::vector<ReportValue>* values) {
  if (!g_form.learnt) LearnReportForm();
  std::vector<std::vector<std::string>> split;
  for (const std::string& p : paths) split.push_back(SplitPath(p));
  std::vector<ReportValue> found(paths.size());
  ReportWriter out(&split, &found);
  for (int i = 0; i < g_contributorCount && i < static_cast<int>(g_form.tops.size()); ++i) {
    bool wanted = false;
    for (const std::string& top : g_form.tops[static_cast<std::size_t>(i)]) {
      // Only contributors known to write a wanted top-level name are run; a condition on "frames"
      // does not walk the inventory.
      for (const std::vector<std::string>& p : split) wanted = wanted || p.front() == top;
    }
    // They share one writer, whose text is thrown away; what counts is what Keep copied into
    // found.
    if (wanted) g_contributors[i].write(out);
  }
  if (values) *values = std::move(found);
}

// Gives both the verdict and the text of the value as it stood. Numbers are shown with nine digits
// but compared in full.
InputScriptConditionAnswer CompareReportValue(const InputScriptEvent& c, const ReportValue& v) {
  InputScriptConditionAnswer answer;
  char number[40];
  switch (v.kind) {
    // A field that is not there ends the comparison at once, so not even "not equal" is evaluated
    // for it.
    case ReportValue::kMissing: answer.shown = "not in the report"; return answer;
    case ReportValue::kNull: answer.shown = "null"; break;
    case ReportValue::kNumber:
      std::snprintf(number, sizeof number, "%.9g", v.number);
      answer.shown = number;
      break;
    case ReportValue::kBoolean: answer.shown = v.number != 0.0 ? "true" : "false"; break;
    case ReportValue::kText: answer.shown = "\"" + v.text + "\""; break;
    case ReportValue::kObject: answer.shown = "an object"; break;
    case ReportValue::kArray:
      answer.shown = "an array of " + std::to_string(static_cast<long long>(v.number)) + " elements";
      break;
  }
  // Booleans count as 1 or 0 and arrays as their number of elements: an array of 3 meets a
  // condition of at least 2.
  const bool numeric = v.kind == ReportValue::kNumber || v.kind == ReportValue::kBoolean || v.kind == ReportValue::kArray;
  const bool wantsNumber = c.valueKind == InputScriptEvent::kNumber || c.valueKind == InputScriptEvent::kBoolean;
  if (numeric && wantsNumber) {
    const double a = v.number, b = c.number;
    switch (c.op) {
      case InputScriptEvent::kEqual: answer.holds = a == b; break;
      case InputScriptEvent::kNotEqual: answer.holds = a != b; break;
      case InputScriptEvent::kLess: answer.holds = a < b; break;
      case InputScriptEvent::kLessEqual: answer.holds = a <= b; break;
      case InputScriptEvent::kGreater: answer.holds = a > b; break;
      case InputScriptEvent::kGreaterEqual: answer.holds = a >= b; break;
    }
    return answer;
  }
  // Outside numbers, only null against null and identical text are equal. Values of different
  // kinds, and objects, are unequal, so "not equal" holds for them. The ordering operators set
  // nothing here.
  bool equal = false;
  if (v.kind == ReportValue::kNull) equal = c.valueKind == InputScriptEvent::kNull;
  if (v.kind == ReportValue::kText) equal = c.valueKind == InputScriptEvent::kTextValue && v.text == c.text;
  if (c.op == InputScriptEvent::kEqual) answer.holds = equal;
  if (c.op == InputScriptEvent::kNotEqual) answer.holds = !equal;
  return answer;
}

// Asks for a single path and compares it, running the contributors concerned on every call. The
// unnamed pointer is not used.
InputScriptConditionAnswer ReadReportCondition(const InputScriptEvent& condition, void*) {
  std::vector<ReportValue> values;
  ReadReportValues({condition.path}, &values);
  return CompareReportValue(condition, values.empty() ? ReportValue{} : values.front());
}

// Looks only at the events that wait on a condition and stops at the first unknown path, naming
// its script line. It checks names, not values.
bool CheckReportConditionPaths(const std::vector<InputScriptEvent>& events, std::string* error) {
  for (const InputScriptEvent& e : events) {
    if (e.kind != InputScriptEvent::kWhen) continue;
    std::string why;
    if (IsKnownReportPath(e.path, &why)) continue;
    if (error) *error = "input script line " + std::to_string(e.line) + ": unknown report path " + e.path + " (" + why + ")";
    return false;
  }
  return true;
}

namespace {
bool g_reportAsked = false;
}  // namespace

void SetProgramReportAsked(bool asked) { g_reportAsked = asked; }
bool ProgramReportAsked() { return g_reportAsked; }

namespace {

// The end-of-run report as written last (the stop's fields are added to it), and the
// contributors of those fields.
std::string g_endReport;
constexpr int kMaxStopContributors = 8;
ReportContributor g_stopContributors[kMaxStopContributors];
int g_stopContributorCount = 0;

// Writes beside the target and renames over it, so that a reader of path finds the earlier report
// or the whole new one. On failure the temporary file is removed and the earlier report stays.
bool WriteReportText(const std::string& path, const std::string& text, std::string* error) {
  const std::string temporary = path + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) {
    if (error) *error = temporary + ": " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // Saved now because the fclose that follows can change errno.
  const int writeErrno = errno;
  // Text may still sit in the stream's buffer after fwrite, so a full disk may show only on
  // closing; the result counts as much as the write's.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    if (error) *error = temporary + ": " + std::strerror(written ? errno : writeErrno);
    std::remove(temporary.c_str());
    return false;
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    if (error) *error = path + ": " + std::strerror(errno);
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool WriteProgramReport(const std::string& path, std::string* error, bool live) {
  const std::string text = BuildProgramReport(live);
  if (!WriteReportText(path, text, error)) return false;
  // Kept only after the file was written, and not for a live report, since the stop's fields
  // belong to the end-of-run text.
  if (!live) g_endReport = text;
  return true;
}

void AddReportStopContributor(ReportContributor contributor) {
  if (g_stopContributorCount < kMaxStopContributors) g_stopContributors[g_stopContributorCount++] = contributor;
}

// Rewrites the end-of-run report with the stop contributors' fields added at top level. It needs
// an earlier WriteProgramReport that was not live; without one, or without contributors, it
// succeeds and writes nothing.
bool AddStopFieldsToProgramReport(const std::string& path, std::string* error) {
  // Finish writes the root's brace last, with only a newline after it, so the last brace in the
  // text is the root's.
  const std::size_t close = g_endReport.rfind('}');
  if (close == std::string::npos || g_stopContributorCount == 0) return true;
  ReportWriter out;
  for (int i = 0; i < g_stopContributorCount; ++i) g_stopContributors[i](out);
  const std::string fields = out.Finish();  // "{...}\n"
  // A writer that got no field gives "{}" and a newline, three characters, and there is nothing to
  // add.
  if (fields.size() < 4) return true;
  std::string text = g_endReport.substr(0, close);
  text += ',';
  // The opening brace is dropped, while the closing one and the newline come along: {"frames":10}
  // joined with {"x":1} gives {"frames":10,"x":1}.
  text += fields.substr(1);
  if (!WriteReportText(path, text, error)) return false;
  g_endReport = text;
  return true;
}

}  // namespace NS_ZARN
