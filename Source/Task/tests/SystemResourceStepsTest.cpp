// The resource steps over the scripted file pipeline: what each asks for, that each
// waits for all of its files, and what it does with them.
#include <string>
#include <vector>

#include "Source/Res/File/tests/FileTestSupport.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Task/SystemResourceSteps.h"
#include "tools/archive/ArchiveWriter.h"
#include "tools/paramgen/ParamWriter.h"

namespace filetest {
namespace {

std::string Binder(const std::vector<gwtools::Bnd3Entry>& entries) {
  std::string file, data, error;
  EXPECT_TRUE(gwtools::WriteBnd3(entries, gwtools::Bnd3Options(), file, data, &error)) << error;
  return file;
}

std::string Bank(std::uint32_t id, const char* text) {
  paramgen::MsgBankFile bank;
  bank.entries.push_back({id, true, text});
  const paramgen::Bytes bytes = paramgen::WriteMsgBank(bank);
  return std::string(bytes.begin(), bytes.end());
}

std::u16string Text(MsgText text) {
  std::u16string out;
  for (tl_size i = 0; text && text.At(i); ++i) out += text.At(i);
  return out;
}

class SystemResourceStepsTest : public FileManFixture {
 protected:
  void TearDown() override {
    SetSystemResourcePathSource(nullptr);
    FileManFixture::TearDown();
  }
  template <class S>
  S* Make() {
    return new (TLGetDefaultHeap()) S();
  }
  // One frame of the step and the file manager.
  template <class S>
  bool Frame(S* step) {
    const bool goesOn = step->Run(1.0f / 30);
    man_->Update();
    return goesOn;
  }
  std::vector<std::u16string> Paths() const {
    std::vector<std::u16string> out;
    for (const Request& r : port_.requests) out.push_back(r.path);
    return out;
  }
  FileCap* Capsule(const tl_wchar* path) { return man_->FindFileCap(path); }
};

TEST_F(SystemResourceStepsTest, TheMessageStepFillsTheFixedTagsOnlyAfterBothBinders) {
  ASSERT_TRUE(MsgMan::Create());
  ASSERT_TRUE(MsgTagManImp::Create());
  MsgStep* step = Make<MsgStep>();
  ASSERT_TRUE(Frame(step));
  EXPECT_EQ((std::vector<std::u16string>{u"msg:/english/item.msgbnd.dcx", u"msg:/english/menu.msgbnd.dcx"}), Paths());

  port_.Deliver(Capsule(u"msg:/ENGLISH/item.msgbnd"), Binder({{u"tag.fmg", Bank(100080, "Start"), 90}}));
  ASSERT_TRUE(Frame(step));
  ASSERT_TRUE(Frame(step));
  EXPECT_EQ(u"", Text(MsgTagManImp::GetInstance()->GetTagText(402)));

  port_.Deliver(Capsule(u"msg:/ENGLISH/menu.msgbnd"), Binder({{u"test.fmg", Bank(10002, "Yes"), 500}}));
  man_->Update();
  EXPECT_FALSE(step->Run(1.0f / 30));
  EXPECT_EQ(u"Start", Text(MsgTagManImp::GetInstance()->GetTagText(402)));
  EXPECT_EQ(u"Yes", Text(MsgTagManImp::GetInstance()->GetTagText(0)));
  TLDelete(step);
  // The binders are resident until the shutdown gives them back, before the managers go.
  ReleaseSystemResources();
  EXPECT_EQ(nullptr, Capsule(u"msg:/ENGLISH/item.msgbnd"));
  MsgTagManImp::Destroy();
  MsgMan::Shutdown();
}

// The parameter step also waits for the default draw parameters, which are asked for
// once until the shutdown gives them back.
TEST_F(SystemResourceStepsTest, TheParameterStepWaitsForTheDefaultDrawParametersAskedForOnce) {
  const tl_wchar* const kDraw = u"param:/DrawParam/default_DrawParam.parambnd";
  ParamStep* step = Make<ParamStep>();
  ASSERT_TRUE(Frame(step));
  port_.Deliver(Capsule(u"param:/GameParam/GameParam.parambnd"), "damaged");
  for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(Frame(step));
  port_.Deliver(Capsule(kDraw), "damaged");
  man_->Update();
  EXPECT_FALSE(step->Run(1.0f / 30));
  TLDelete(step);
  ASSERT_NE(nullptr, Capsule(kDraw));

  // A second run finds both resident and asks for nothing; after the give-back it asks
  // for both again.
  auto rerun = [&] {
    port_.requests.clear();
    step = Make<ParamStep>();
    EXPECT_TRUE(Frame(step));
    for (FileCap* loading : LoadingCapsules()) port_.Deliver(loading, "damaged");
    man_->Update();
    EXPECT_FALSE(step->Run(1.0f / 30));
    TLDelete(step);
    return Paths();
  };
  EXPECT_TRUE(rerun().empty());
  ReleaseSystemResources();
  EXPECT_EQ(nullptr, Capsule(kDraw));
  EXPECT_EQ(2u, rerun().size());
  ReleaseSystemResources();
}

TEST_F(SystemResourceStepsTest, TheStepsAskForTheirFilesAndFinishWhenAllHaveLoaded) {
  SetSystemResourcePathSource([] {
    return SystemResourcePaths{u"msg:/FRENCH/item.msgbnd", u"msg:/FRENCH/menu.msgbnd",
                               u"font:/FRENCH/GWFont24.tpf", u"font:/FRENCH/GWFont24.ccm",
                               nullptr, nullptr, u"menutexture:/french/menu_local.tpf"};
  });
  struct Case {
    const char* step;
    std::vector<std::u16string> paths;
    std::vector<const tl_wchar*> resident;  // what the step leaves loaded
  };
  const Case kCases[] = {
      {"ParamStep",
       {u"param:/drawparam/default_drawparam.parambnd.dcx", u"param:/gameparam/gameparam.parambnd.dcx"},
       {u"param:/DrawParam/default_DrawParam.parambnd", u"param:/GameParam/GameParam.parambnd"}},
      {"FontStep",
       {u"font:/dbgfont14h.tpf.dcx", u"font:/dbgfont14h.ccm.dcx", u"font:/french/gwfont24.tpf.dcx",
        u"font:/french/gwfont24.ccm.dcx", u"menutexture:/french/menu_local.tpf.dcx"},
       {u"font:/DbgFont14h.tpf", u"font:/FRENCH/GWFont24.tpf", u"menutexture:/french/menu_local.tpf"}},
      {"SfxStep", {u"qfxbnd:/zarn_sfxbnd_commoneffects.qfxbnd.dcx"}, {u"qfxbnd:/ZARN_SfxBnd_CommonEffects.qfxbnd"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.step);
    port_.requests.clear();
    Task* task = nullptr;
    const std::string name = c.step;
    if (name == "ParamStep") task = Make<ParamStep>();
    if (name == "FontStep") task = Make<FontStep>();
    if (name == "SfxStep") task = Make<SfxStep>();
    auto run = [&] {
      const bool goesOn = name == "ParamStep"  ? static_cast<ParamStep*>(task)->Run(1.0f / 30)
                          : name == "FontStep" ? static_cast<FontStep*>(task)->Run(1.0f / 30)
                                               : static_cast<SfxStep*>(task)->Run(1.0f / 30);
      man_->Update();
      return goesOn;
    };
    ASSERT_TRUE(run());
    ASSERT_EQ(c.paths, Paths());
    // All but the last file arrive (damaged bytes are refused by the readers): the step waits.
    std::vector<FileCap*> loading = LoadingCapsules();
    ASSERT_EQ(c.paths.size(), loading.size());
    for (size_t i = 0; i + 1 < loading.size(); ++i) port_.Deliver(loading[i], "damaged");
    for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(run());
    port_.Deliver(loading.back(), "");
    man_->Update();
    if (name == "SfxStep") {
      EXPECT_TRUE(run());  // the effects manager's state has a frame of its own
    }
    EXPECT_FALSE(run());
    TLDelete(task);
    // The font step gave its character maps back; the rest stays resident until the
    // shutdown gives it back.
    EXPECT_EQ(nullptr, Capsule(u"font:/DbgFont14h.ccm"));
    for (const tl_wchar* path : c.resident) EXPECT_NE(nullptr, Capsule(path));
    ReleaseSystemResources();
    for (const tl_wchar* path : c.resident) EXPECT_EQ(nullptr, Capsule(path));
  }
}

}  // namespace
}  // namespace filetest
