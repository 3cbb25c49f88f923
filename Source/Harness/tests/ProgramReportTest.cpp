#include "Source/Harness/ProgramReport.h"

#include "Source/Harness/DebugMenuPageLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "ClassLibrary/Core/tests/TestSupport.h"
#include "Platform/Input/InputScript.h"

namespace NS_ZARN {
namespace {

TEST(ProgramReportTest, WideTextsKeepEveryUnitAsItsEscape) {
  ReportWriter out;
  out.WideText("menu", u"■CHR \"DBG\" ä\\");
  out.BeginArray("lines");
  out.WideText(nullptr, u"\U0001F600");  // a surrogate pair stays two escapes
  out.WideText(nullptr, nullptr);
  out.EndArray();
  EXPECT_EQ("{\"menu\":\"\\u25a0CHR \\\"DBG\\\" \\u00e4\\\\\",\"lines\":[\"\\ud83d\\ude00\",\"\"]}\n", out.Finish());
}

// The debug menu's page log keeps one visit for each stretch a page stayed shown, as on
// its last frame (a switch turned on during the visit reads on), a page left and shown
// again as a new visit, and past its bound only a count of the pages it dropped.
TEST(ProgramReportTest, DebugMenuPageLogKeepsEveryVisitAsOnItsLastFrame) {
  auto shot = [](const char16_t* page, const char16_t* row, long long cursor, long lines) {
    DebugMenuPageShot s;
    s.page = page;
    s.entries = {u"Back", row};
    s.cursor = cursor;
    s.screenTexts = {std::u16string(u"\u25a0") + page};
    s.worldTexts = {u"990"};
    s.lineEnds = {{1, 2, 3, 4, 5, 6}};
    s.lines = lines;
    s.shapes = 2;
    s.triangles = 3;
    return s;
  };
  DebugMenuPageLog log;
  log.Record(shot(u"ROOT", u"CHR DBG", 0, 0));
  log.Record(shot(u"ROOT / Draw", u"Draw : OFF", 0, 0));
  log.Record(shot(u"ROOT / Draw", u"Draw : ON", 1, 7));
  log.Record(shot(u"ROOT", u"CHR DBG", 1, 0));
  ASSERT_EQ(3u, log.Visits().size());
  EXPECT_EQ(u"ROOT / Draw", log.Visits()[1].page);
  EXPECT_EQ(u"Draw : ON", log.Visits()[1].entries[1]);
  EXPECT_EQ(1, log.Visits()[1].cursor);
  EXPECT_EQ(7, log.Visits()[1].lines);
  EXPECT_EQ(1, log.Visits()[2].cursor);

  ReportWriter out;
  DebugMenuPageLog one;
  one.Record(shot(u"ROOT", u"\u00e4", 1, 4));
  one.Write(out);
  EXPECT_EQ("{\"page_visits\":[{\"page\":\"ROOT\",\"entries\":[\"Back\",\"\\u00e4\"],\"cursor\":1,"
            "\"screen_texts\":[\"\\u25a0ROOT\"],\"world_drawing\":{\"texts\":[\"990\"],\"lines\":4,"
            "\"line_ends\":[[1,2,3,4,5,6]],\"shapes\":2,\"triangles\":3}}],\"page_visits_dropped\":0}\n",
            out.Finish());

  DebugMenuPageLog full;
  for (size_t i = 0; i < DebugMenuPageLog::kMaxVisits; ++i) full.Record(shot(i % 2 ? u"A" : u"B", u"x", 0, 0));
  full.Record(shot(u"C", u"x", 0, 0));
  full.Record(shot(u"C", u"x", 0, 0));  // the same page still shown: no second drop
  full.Record(shot(u"D", u"x", 0, 0));
  EXPECT_EQ(DebugMenuPageLog::kMaxVisits, full.Visits().size());
  EXPECT_EQ(2, full.Dropped());
  EXPECT_EQ(u"A", full.Visits().back().page);
}

TEST(ProgramReportTest, TheWriterNestsObjectsAndArraysAndEscapesTexts) {
  ReportWriter out;
  out.Integer("frames", 60);
  out.Text("exit_reason", "frame limit");
  out.Text("odd", std::string("quote \" back \\ tab \t end\x01"));
  out.Number("half", 0.5);
  out.Number("not_finite", std::nan(""));
  out.Boolean("yes", true);
  out.Null("none");
  out.BeginObject("task_lines");
  out.BeginArray("1");
  out.Text(nullptr, "SysStep");
  out.Text("ignored in an array", "BootDrawStep");
  out.EndArray();
  out.BeginArray("2");
  out.EndArray();
  out.EndObject();
  out.BeginArray("position");
  out.Number(nullptr, -1.5);
  out.BeginObject(nullptr);
  out.Integer("hp", 3);
  out.EndObject();
  out.EndArray();
  EXPECT_EQ(
      "{\"frames\":60,\"exit_reason\":\"frame limit\",\"odd\":\"quote \\\" back \\\\ tab \\u0009 end\\u0001\","
      "\"half\":0.5,\"not_finite\":null,\"yes\":true,\"none\":null,"
      "\"task_lines\":{\"1\":[\"SysStep\",\"BootDrawStep\"],\"2\":[]},\"position\":[-1.5,{\"hp\":3}]}\n",
      out.Finish());
  // What is left open is closed by the finish.
  ReportWriter open;
  open.BeginObject("a");
  open.BeginArray("b");
  open.Integer(nullptr, 1);
  EXPECT_EQ("{\"a\":{\"b\":[1]}}\n", open.Finish());
  // An end without a begin changes nothing.
  ReportWriter stray;
  stray.EndObject();
  stray.Integer("n", 1);
  EXPECT_EQ("{\"n\":1}\n", stray.Finish());
}

void WriteLate(ReportWriter& out) { out.Text("late", "last"); }
void WriteEarly(ReportWriter& out) { out.Text("early", "first"); }

// Contributors write in their order, whatever the order they were added in; the report is
// written whole through its temporary file, and a folder that does not exist says so.
TEST(ProgramReportTest, ContributorsWriteInOrderIntoAFileWrittenWhole) {
  AddReportContributor(1000001, &WriteLate);
  AddReportContributor(1000000, &WriteEarly);
  const std::string text = BuildProgramReport();
  const std::size_t early = text.find("\"early\":\"first\""), late = text.find("\"late\":\"last\"");
  ASSERT_NE(std::string::npos, early) << text;
  ASSERT_NE(std::string::npos, late) << text;
  EXPECT_LT(early, late);
  // The system's own parts come first: the run, then the task lines and the game.
  EXPECT_EQ(0u, text.find("{\"frames\":")) << text;
  EXPECT_LT(text.find("\"task_lines\":"), text.find("\"game\":"));

  gwtest::ScratchFolder scratch("gw-program-report");
  const std::string path = scratch.Path("report.json");
  std::string error;
  ASSERT_TRUE(WriteProgramReport(path, &error)) << error;
  EXPECT_EQ(BuildProgramReport(), gwtest::ReadFile(path));
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  const std::string nowhere = scratch.Path("no-such-folder/report.json");
  EXPECT_FALSE(WriteProgramReport(nowhere, &error));
  EXPECT_NE(std::string::npos, error.find("no-such-folder/report.json.tmp: No such file or directory")) << error;
  EXPECT_FALSE(std::filesystem::exists(nowhere));
}

int g_roundTrips = 0;
void WriteRoundTrip(ReportWriter& out) {
  if (out.IsLive()) {
    out.Null("round_trip");
  } else {
    ++g_roundTrips;
    out.Boolean("round_trip", true);
  }
}

// A report written while the run goes on (an input script's shot) is a live read: the
// contributors that change what they report on to read it leave it alone and write null.
TEST(ProgramReportTest, AReportWrittenDuringTheRunIsALiveRead) {
  AddReportContributor(1000002, &WriteRoundTrip);
  gwtest::ScratchFolder scratch("gw-program-report");
  const std::string path = scratch.Path("shot.json");
  std::string error;
  g_roundTrips = 0;
  ASSERT_TRUE(WriteProgramReport(path, &error, true)) << error;
  EXPECT_EQ(0, g_roundTrips);
  EXPECT_NE(std::string::npos, gwtest::ReadFile(path).find("\"round_trip\":null"));
  ASSERT_TRUE(WriteProgramReport(path, &error)) << error;
  EXPECT_EQ(1, g_roundTrips);
  EXPECT_NE(std::string::npos, gwtest::ReadFile(path).find("\"round_trip\":true"));
}

// A writer asked for paths keeps what it writes there, the same text as without them.
TEST(ProgramReportTest, TheWriterKeepsTheValuesAtThePathsAskedFor) {
  auto write = [](ReportWriter& out) {
    out.Integer("frames", 60);
    out.BeginObject("session");
    out.Integer("members", 2);
    out.Boolean("multiplay", true);
    out.Text("name", "Alpha");
    out.WideText("wide", u"A\u00e4");
    out.Null("host");
    out.BeginArray("hooks");
    out.Text(nullptr, "JoinSession");
    out.BeginObject(nullptr);
    out.Integer("kind", 9);
    out.EndObject();
    out.EndArray();
    out.BeginObject("ghosts");
    out.Number("seen", 1.5);
    out.EndObject();
    out.EndObject();
    out.Integer("frames", 61);  // a second one wins, as a reader of the text takes it
  };
  const std::vector<std::vector<std::string>> paths = {
      {"session", "members"}, {"session", "multiplay"}, {"session", "name"}, {"session", "wide"},
      {"session", "host"},    {"session", "hooks"},     {"session", "hooks", "0"}, {"session", "hooks", "1", "kind"},
      {"session", "ghosts"},  {"session", "ghosts", "seen"}, {"frames"}, {"session", "nothing"}, {"members"}};
  std::vector<ReportValue> values;
  ReportWriter kept(&paths, &values);
  write(kept);
  ReportWriter plain;
  write(plain);
  EXPECT_EQ(plain.Finish(), kept.Finish());
  const struct {
    ReportValue::Kind kind;
    double number;
    const char* text;
  } expected[] = {
      {ReportValue::kNumber, 2, ""},   {ReportValue::kBoolean, 1, ""}, {ReportValue::kText, 0, "Alpha"},
      {ReportValue::kText, 0, "A\xc3\xa4"}, {ReportValue::kNull, 0, ""}, {ReportValue::kArray, 2, ""},
      {ReportValue::kText, 0, "JoinSession"}, {ReportValue::kNumber, 9, ""}, {ReportValue::kObject, 0, ""},
      {ReportValue::kNumber, 1.5, ""}, {ReportValue::kNumber, 61, ""}, {ReportValue::kMissing, 0, ""},
      {ReportValue::kMissing, 0, ""},
  };
  ASSERT_EQ(std::size(expected), values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(expected[i].kind, values[i].kind) << i;
    EXPECT_DOUBLE_EQ(expected[i].number, values[i].number) << i;
    EXPECT_EQ(expected[i].text, values[i].text) << i;
  }
}

InputScriptEvent Condition(const std::string& line) {
  std::vector<InputScriptEvent> events;
  std::string error;
  EXPECT_TRUE(ParseInputScript(line, &events, &error)) << error;
  return events.empty() ? InputScriptEvent{} : events.front();
}

// Every operator on every kind of field; a field that is not there holds nothing.
TEST(ProgramReportTest, ConditionsCompareTheFieldWithTheirValue) {
  ReportValue two{ReportValue::kNumber, 2.0, ""};
  ReportValue yes{ReportValue::kBoolean, 1.0, ""};
  ReportValue none{ReportValue::kNull, 0.0, ""};
  ReportValue text{ReportValue::kText, 0.0, "frame limit"};
  ReportValue list{ReportValue::kArray, 3.0, ""};
  ReportValue object{ReportValue::kObject, 0.0, ""};
  ReportValue missing;
  const struct {
    const char* condition;
    const ReportValue* value;
    bool holds;
    const char* shown;
  } cases[] = {
      {"when a = 2", &two, true, "2"},         {"when a = 3", &two, false, "2"},
      {"when a != 3", &two, true, "2"},        {"when a != 2", &two, false, "2"},
      {"when a < 3", &two, true, "2"},         {"when a < 2", &two, false, "2"},
      {"when a <= 2", &two, true, "2"},        {"when a <= 1.5", &two, false, "2"},
      {"when a > 1.5", &two, true, "2"},       {"when a > 2", &two, false, "2"},
      {"when a >= 2", &two, true, "2"},        {"when a >= 2.5", &two, false, "2"},
      {"when a = true", &yes, true, "true"},   {"when a = 1", &yes, true, "true"},
      {"when a != true", &yes, false, "true"}, {"when a = false", &two, false, "2"},
      {"when a = null", &none, true, "null"},  {"when a != null", &none, false, "null"},
      {"when a = 0", &none, false, "null"},    {"when a != 0", &none, true, "null"},
      {"when a < 1", &none, false, "null"},    {"when a != null", &two, true, "2"},
      {"when a = \"frame\"", &text, false, "\"frame limit\""},
      {"when a != 1", &text, true, "\"frame limit\""}, {"when a > 1", &text, false, "\"frame limit\""},
      {"when a = 3", &list, true, "an array of 3 elements"}, {"when a > 3", &list, false, "an array of 3 elements"},
      {"when a != null", &object, true, "an object"}, {"when a = 0", &object, false, "an object"},
      {"when a = 0", &missing, false, "not in the report"}, {"when a != 0", &missing, false, "not in the report"},
      {"when a = null", &missing, false, "not in the report"},
  };
  for (const auto& c : cases) {
    const InputScriptConditionAnswer answer = CompareReportValue(Condition(c.condition), *c.value);
    EXPECT_EQ(c.holds, answer.holds) << c.condition << " on " << c.shown;
    EXPECT_EQ(c.shown, answer.shown) << c.condition;
  }
  // Texts with spaces cannot be written in a script; a text without them compares whole.
  ReportValue word{ReportValue::kText, 0.0, "STEP_NO_Title"};
  EXPECT_TRUE(CompareReportValue(Condition("when a = \"STEP_NO_Title\""), word).holds);
  EXPECT_FALSE(CompareReportValue(Condition("when a != \"STEP_NO_Title\""), word).holds);
}

int g_probeCalls = 0;
int g_otherCalls = 0;
bool g_probeHasMore = false;
void WriteProbe(ReportWriter& out) {
  ++g_probeCalls;
  out.BeginObject("probe_test");
  out.Integer("count", g_probeCalls);
  out.Null("later");  // an object later in the run
  out.BeginArray("list");
  out.EndArray();
  out.BeginObject("states");
  out.FieldsComeAndGo();
  out.EndObject();
  if (g_probeHasMore) out.Integer("more", 1);
  out.EndObject();
}
void WriteOther(ReportWriter& out) {
  ++g_otherCalls;
  out.Integer("probe_other", 5);
}

void WriteRankedSecond(ReportWriter& out) { out.Integer("ranked_second", 2); }
void WriteRankedFirst(ReportWriter& out) { out.Integer("ranked_first", 1); }
void WriteUnranked(ReportWriter& out) { out.Integer("unranked", 0); }
void WriteNextOrder(ReportWriter& out) { out.Integer("next_order", 3); }

// Within one order a rank decides before the order of adding: a part added first with a
// higher rank writes after one added later with a lower rank, and an unranked part (rank
// 0) leads them; parts of a later order still come after all of them.
TEST(ProgramReportTest, ARankPlacesAPartAmongThoseOfItsOrder) {
  AddReportContributor(1000020, 2, &WriteRankedSecond);
  AddReportContributor(1000021, &WriteNextOrder);
  AddReportContributor(1000020, 1, &WriteRankedFirst);
  AddReportContributor(1000020, &WriteUnranked);
  const std::string text = BuildProgramReport();
  const std::size_t unranked = text.find("\"unranked\":0"), first = text.find("\"ranked_first\":1"),
                    second = text.find("\"ranked_second\":2"), next = text.find("\"next_order\":3");
  ASSERT_NE(std::string::npos, unranked) << text;
  ASSERT_NE(std::string::npos, first) << text;
  ASSERT_NE(std::string::npos, second) << text;
  ASSERT_NE(std::string::npos, next) << text;
  EXPECT_LT(unranked, first) << text;
  EXPECT_LT(first, second) << text;
  EXPECT_LT(second, next) << text;
}

// The form learnt once tells known paths from unknown ones; a live read runs only the
// contributors of the fields asked for.
TEST(ProgramReportTest, TheLiveFormKnowsItsPathsAndReadsOnlyWhatIsAskedFor) {
  AddReportContributor(1000010, &WriteProbe);
  AddReportContributor(1000011, &WriteOther);
  ASSERT_TRUE(LearnReportForm());
  std::string why;
  for (const char* known : {"probe_test", "probe_test.count", "probe_test.later.anything.below", "probe_test.list.0.x", "probe_test.states.29",
                            "probe_other", "frames", "game.map_uid", "task_lines"}) {
    EXPECT_TRUE(IsKnownReportPath(known, &why)) << known << ": " << why;
  }
  const struct {
    const char* path;
    const char* why;
  } unknown[] = {
      {"probe_tset.count", "no top-level field \"probe_tset\""},
      {"probe_test.cuont", "probe_test has no field \"cuont\""},
      {"probe_test.more", "probe_test has no field \"more\""},  // not written when the form was learnt
      {"probe_other.x", "probe_other holds no fields"},
  };
  for (const auto& u : unknown) {
    EXPECT_FALSE(IsKnownReportPath(u.path, &why)) << u.path;
    EXPECT_EQ(u.why, why) << u.path;
  }
  const int probeCalls = g_probeCalls, otherCalls = g_otherCalls;
  std::vector<ReportValue> values;
  g_probeHasMore = true;
  ReadReportValues({"probe_test.count", "probe_test.more", "probe_test.list"}, &values);
  g_probeHasMore = false;
  ASSERT_EQ(3u, values.size());
  EXPECT_EQ(ReportValue::kNumber, values[0].kind);
  EXPECT_DOUBLE_EQ(probeCalls + 1, values[0].number);
  EXPECT_EQ(ReportValue::kNumber, values[1].kind);
  EXPECT_EQ(ReportValue::kArray, values[2].kind);
  EXPECT_DOUBLE_EQ(0, values[2].number);
  EXPECT_EQ(otherCalls, g_otherCalls) << "a contributor of no path asked for ran";

  std::vector<InputScriptEvent> events;
  std::string error;
  ASSERT_TRUE(ParseInputScript("when probe_test.count > 0\n3 tap pad.a\n\nwhen probe_test.cuont > 0\n", &events,
                               &error));
  EXPECT_FALSE(CheckReportConditionPaths(events, &error));
  EXPECT_EQ("input script line 4: unknown report path probe_test.cuont (probe_test has no field \"cuont\")", error);
  events.pop_back();
  EXPECT_TRUE(CheckReportConditionPaths(events, &error));
  EXPECT_TRUE(ReadReportCondition(events.front(), nullptr).holds);
}

}  // namespace
}  // namespace NS_ZARN
