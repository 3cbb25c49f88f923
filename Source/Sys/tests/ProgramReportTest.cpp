#include "Source/Sys/ProgramReport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "ClassLibrary/Core/tests/TestSupport.h"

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

}  // namespace
}  // namespace NS_ZARN
