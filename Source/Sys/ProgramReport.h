// The end-of-run report (`--report FILE`): one JSON object written after the last frame,
// before the shutdown, whole (a temporary file beside it, renamed over it). Its fields come
// from the report contributors: each feature registers one that writes the fields it shows
// ("frames", "exit_reason", "task_lines", "game", "map", "player", ...).
#pragma once

#include <string>

namespace NS_ZARN {

// Writes one JSON object's members (and nested objects and arrays) in order. Names are
// keys inside an object and ignored inside an array; texts are escaped; numbers that are
// not finite are written as null.
class ReportWriter {
 public:
  ReportWriter();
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
  void EndArray();
  // The object, closed (further calls are not expected).
  const std::string& Finish();

 private:
  void Key(const char* name);
  std::string text_;
  std::string open_;  // '{' or '[' per level
  bool first_ = true;
};

typedef void (*ReportContributor)(ReportWriter& out);

// Adds a contributor; the report runs them in ascending `order` (equal orders in the
// order they were added). At most 64.
void AddReportContributor(int order, ReportContributor contributor);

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

// The report's text: every contributor's members in one object.
std::string BuildProgramReport();
// Writes the report to `path` through "<path>.tmp" and a rename; false with the reason.
bool WriteProgramReport(const std::string& path, std::string* error);

}  // namespace NS_ZARN
