// The damaged files kept aside in the report ("kept_aside"): the save files the save
// library kept a copy of before writing over them (told by the program's kept-aside links)
// and the settings file renamed at start-up.
#include "Source/Harness/ProgramReport.h"
#include "Source/Harness/ProgramFigures.h"

namespace NS_ZARN {
namespace {

void WriteKeptAside(ReportWriter& out) {
  out.BeginObject("kept_aside");
  out.BeginArray("saves");
  for (const KeptSave& s : GetSavesKeptAside()) {
    out.BeginObject(nullptr);
    out.Text("file", s.file);
    if (s.kept.empty()) {
      out.Null("kept");
    } else {
      out.Text("kept", s.kept);
    }
    out.EndObject();
  }
  out.EndArray();
  std::string settings;
  if (GetProgramFigures().settingsFile(nullptr, &settings) && !settings.empty()) {
    out.Text("settings", settings);
  } else {
    out.Null("settings");
  }
  out.EndObject();
}

const bool g_keptAsideReportRegistered = [] {
  AddReportContributor(26, &WriteKeptAside);
  return true;
}();

}  // namespace
}  // namespace NS_ZARN
