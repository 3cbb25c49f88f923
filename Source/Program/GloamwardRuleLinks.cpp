// The usability rules' view of the world: the session (its members, host and client), the
// talk manager (a talk running, its menu timer) and the world character manager's focus
// character. The game manager's and the world character manager's online switches and the
// online-item permission have no writer and read on; the goods use areas read off.
#include <optional>

#include "Source/Event/TalkLinks.h"
#include "Source/Chr/ChrEffectOwner.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/GameRule/RuleLinks.h"
#include "Source/Program/ProgramLinks.h"
#include "Source/Sys/GameMan/GameSessionGate.h"

namespace NS_ZARN {
namespace {

class ProgramRuleWorldLink : public RuleWorldLink {
 public:
  // Two or more members in the session.
  bool IsMultiplayState() override {
    GameSessionGate* session = GetGameSessionGate();
    return session && session->GetMemberCount() >= 2;
  }
  bool IsMultiplayHost() override {
    GameSessionGate* session = GetGameSessionGate();
    return session && session->IsMultiplayHost();
  }
  bool IsMultiplayClient() override {
    GameSessionGate* session = GetGameSessionGate();
    return session && session->IsMultiplayClient();
  }
  // The online switches and the online-item permission have no writer anywhere: they are
  // on, so that goods and spells that ask for them work as their rows say (a decision).
  bool IsOnlineItemSwitchOn() override { return true; }
  bool IsWorldOnlineSwitchOn() override { return true; }
  bool IsWorldSecondSwitchOn() override { return true; }
  bool IsOnlineItemPermitted() override { return true; }
  bool IsTalkRunning() override {
    const TalkManagerLink* talk = TalkLinks::GetTalkManager();
    return talk && talk->IsTalking();
  }
  // The talk menu's timer counts down while it runs.
  bool IsTalkMenuTimerRunning() override {
    const TalkManagerLink* talk = TalkLinks::GetTalkManager();
    return talk && talk->GetTalkingTime() > 0.0f;
  }
  // The view is made again at every call: the character may have changed or gone since.
  SpecialEffectOwner* GetFocusChr() override {
    focus_.reset();
    const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    ChrIns* chr = chrs ? chrs->GetFocusChr() : nullptr;
    if (!chr) return nullptr;
    focus_.emplace(*chr);
    return &*focus_;
  }

 private:
  std::optional<ChrEffectOwner> focus_;
};

ProgramRuleWorldLink g_ruleWorldLink;

}  // namespace
namespace programlinks {

void InstallRuleWorldLink() { SetRuleWorldLink(&g_ruleWorldLink); }
bool RuleWorldLinkInstalled() { return &GetRuleWorldLink() == &g_ruleWorldLink; }

}  // namespace programlinks

}  // namespace NS_ZARN
