// The program's link files these visits link (the CMake list beside gw_program_run_tests),
// installed through the same functions as the program's list, before the first case.
#include <gtest/gtest.h>

#include "Source/Program/ProgramLinks.h"

namespace NS_ZARN {
namespace {

class ProgramRunLinks : public testing::Environment {
 public:
  void SetUp() override {
    programlinks::InstallChrAttachLinks();
    programlinks::InstallMapItemLinks();
    programlinks::InstallBulletLinks();
    programlinks::InstallVagrantWorldLinks();
    programlinks::InstallWorldLinks();
    programlinks::InstallRuleWorldLink();
    programlinks::InstallMenuPlayerHooks();
  }
};

[[maybe_unused]] testing::Environment* const g_runLinks = testing::AddGlobalTestEnvironment(new ProgramRunLinks);

}  // namespace
}  // namespace NS_ZARN
