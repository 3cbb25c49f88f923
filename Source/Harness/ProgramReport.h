// The end-of-run report (`--report FILE`): one JSON object written after the last frame,
// before the shutdown (and again after it, with the fields of what the shutdown did),
// whole (a temporary file beside it, renamed over it). Its fields come
// from the report contributors: each feature registers one that writes the fields it shows
// ("frames", "exit_reason", "task_lines", "game", "map", "player", ...).
#pragma once

#include <string>
#include <utility>
#include <vector>

struct InputScriptEvent;
struct InputScriptConditionAnswer;

namespace NS_ZARN {

// Writes one JSON object's members (and nested objects and arrays) in order. Names are
// keys inside an object and ignored inside an array; texts are escaped; numbers that are
// not finite are written as null.
// A value of the report's live form at a dotted path ("session.members"; an array's
// elements by their index, "hooks.0").
struct ReportValue {
  enum Kind { kMissing, kNull, kNumber, kBoolean, kText, kObject, kArray };
  Kind kind = kMissing;
  double number = 0.0;  // a number; a boolean's 1 or 0; an array's count of elements
  std::string text;     // a text, unescaped as the writer got it
};

class ReportWriter {
 public:
  ReportWriter();
  // A writer that also keeps the values written at `paths` (each split at its dots) in
  // `values` (one for each path; the last one written wins, as a JSON reader's would).
  ReportWriter(const std::vector<std::vector<std::string>>* paths, std::vector<ReportValue>* values);
  // A writer that also keeps every path written outside arrays with its kind ("a.b" and
  // its ReportValue::Kind), and the top-level names, in `form`.
  struct Form {
    std::vector<std::pair<std::string, int>> paths;
    std::vector<std::string> top;
  };
  explicit ReportWriter(Form* form);
  // Whether this is a read of the report's live form while the run goes on (the two
  // writers above), not the end-of-run report. A contributor that changes what it reports
  // on to read it (a round trip through a save section, a reset of a record, a block's
  // save that zeroes values) does that only outside live reads, and writes null there.
  bool IsLive() const { return live_ || paths_ != nullptr || form_ != nullptr; }
  // Makes a whole report's writer one of a live read (a report written while the run goes
  // on, as an input script's shot writes it).
  void MarkLive() { live_ = true; }
  void Number(const char* name, double value);
  void Integer(const char* name, long long value);
  void Text(const char* name, const std::string& value);
  // A wide (UTF-16) text: every unit outside printable ASCII as its \u escape.
  void WideText(const char* name, const char16_t* value);
  void Boolean(const char* name, bool value);
  void Null(const char* name);
  void BeginObject(const char* name);
  void EndObject();
  void BeginArray(const char* name);
  // Right after BeginObject: the object's fields come and go with the run (numbered
  // states, say), so every path below it is a known one for the input script's conditions.
  void FieldsComeAndGo();
  void EndArray();
  // The object, closed (further calls are not expected).
  const std::string& Finish();

 private:
  void Key(const char* name);
  // The path of the value whose key was written last (while keeping values).
  int Match() const;
  void Keep(ReportValue::Kind kind, double number = 0.0, const std::string* text = nullptr);
  std::string text_;
  const std::vector<std::vector<std::string>>* paths_ = nullptr;
  std::vector<ReportValue>* values_ = nullptr;
  Form* form_ = nullptr;
  bool live_ = false;
  int arrays_ = 0;  // open arrays (while keeping the form)
  // While keeping values: each open level's name (an array element's index) and each
  // open array's element count; the name of the value being written.
  std::vector<std::string> at_;
  std::vector<long> elements_;
  std::vector<int> openMatch_;  // per open level: the path it matched (-1: none)
  std::string current_;
  std::string open_;  // '{' or '[' per level
  bool first_ = true;
};

// Writes `changes` (anything with `frame` and `value` members, in order) as an array of
// [frame, value] arrays named `name`.
template <class Changes>
void WriteFrameValues(ReportWriter& out, const char* name, const Changes& changes) {
  out.BeginArray(name);
  for (const auto& c : changes) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, c.frame);
    out.Integer(nullptr, c.value);
    out.EndArray();
  }
  out.EndArray();
}

typedef void (*ReportContributor)(ReportWriter& out);

// Adds a contributor; the report runs them in ascending `order` (equal orders in the
// order they were added). At most 64.
void AddReportContributor(int order, ReportContributor contributor);
// The same, with a rank among the contributors of its order: equal orders run in
// ascending rank (the one above takes rank 0), then in the order they were added. A part
// whose fields must follow those of other parts of its order, whichever file registers
// first, says so with its rank.
void AddReportContributor(int order, int rank, ReportContributor contributor);

// Frame observers: called at the start of every frame with its number (from 1), so that
// a contributor can report what happened during the run, not only how it ended. At most 32.
typedef void (*ReportFrameObserver)(long frame);
void AddReportFrameObserver(ReportFrameObserver observer);
void RunReportFrameObservers(long frame);

// Marks a field of the report as wall-clock: its value follows the machine's clock or
// load (seconds taken, CPU time, waits), so that two runs of one script under the fixed-step
// clock may differ in it and in nothing else. `path` names the field from the report's top
// ("clock.waited_seconds"; "[]" for every element of an array: "threads[].cpu"; a path
// ending in ".*" covers the whole object). The report lists the marked paths, in the order
// marked, under "wall_clock_fields". At most 64; the text must outlive the run.
void MarkReportFieldWallClock(const char* path);

// The report's text: every contributor's members in one object; `live` while the run goes
// on (the contributors then change nothing to read it: see ReportWriter::IsLive).
std::string BuildProgramReport(bool live = false);

// The report's live form, for the input script's conditions. The contributors run once
// and the report's form then (which top-level field each writes, and what lies under it)
// is kept: a path is known when the walk down it from the top meets a field for every
// part, or meets null or an array on the way (what lies under them appears later in the
// run); false with the parts it met for an unknown one.
bool LearnReportForm();
bool IsKnownReportPath(const std::string& path, std::string* why);
// The values at the paths now, running only the contributors that wrote the paths' top
// fields when the form was learnt.
void ReadReportValues(const std::vector<std::string>& paths, std::vector<ReportValue>* values);

// The input script's conditions ("when" lines) on the live form. A field that is not in
// the report now holds no condition, whatever its operator; a number, a boolean (1 or 0)
// and an array (its count of elements) compare with numbers and booleans; null, texts and
// objects are only equal or not; values of different kinds are not equal.
InputScriptConditionAnswer CompareReportValue(const InputScriptEvent& condition, const ReportValue& value);
// The reader the program's script player gets (context unused).
InputScriptConditionAnswer ReadReportCondition(const InputScriptEvent& condition, void* context);
// Before the first frame: every condition's path is a known one (IsKnownReportPath);
// false with "input script line N: unknown report path P (why)" for the first that is not.
bool CheckReportConditionPaths(const std::vector<InputScriptEvent>& events, std::string* error);
// Whether the run was asked for a report (--report): parts that record during the run
// (not only read the game at its end) do so only then.
void SetProgramReportAsked(bool asked);
bool ProgramReportAsked();
// Writes the report to `path` through "<path>.tmp" and a rename; false with the reason.
// `live` while the run goes on.
bool WriteProgramReport(const std::string& path, std::string* error, bool live = false);
// What the shutdown did, after it: a stop contributor writes fields that the end-of-run
// report (written before the shutdown) gains once the program has stopped ("save_stop").
// At most 8. The report is written again whole with them; true when there was no report.
void AddReportStopContributor(ReportContributor contributor);
bool AddStopFieldsToProgramReport(const std::string& path, std::string* error);

}  // namespace NS_ZARN
