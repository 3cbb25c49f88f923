// The summon signs' part of the report: "summon_signs": the step's sign manager and the
// summon-sign database (peers, records, candidates, own requests), the signs shown, pending,
// requested and answered, the event manager's own sign, what the player did with the signs
// (Source/Program/GloamwardSignLinks.cpp keeps it), the preview figure and the invitations.
#include "Source/Event/ZarnEventMan.h"
#include "Source/Net/SosSignMan.h"
#include "Source/Net/ZarnNetInvitationDbs.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnNetSosDb.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Harness/ProgramFigures.h"

namespace NS_ZARN {
namespace signsreport {
namespace {

void ReportSigns(ReportWriter& out) {
  ZarnNetSosDb* db = ZarnNetSosManImp::GetDb();
  SosSignMan* signs = GetProgramFigures().signs();
  const SignLinkFigures f = GetSignLinkFigures();
  out.BeginObject("summon_signs");
  out.Boolean("made", signs != nullptr);
  out.Boolean("put", f.put);
  // The peers the summon-sign database exchanges signs with.
  out.Integer("peers", db ? db->Interfaces().Count() : 0);
  out.Integer("records", db ? db->GetSignCount() : 0);
  out.Integer("candidates", db ? db->GetCandidateCount() : 0);
  out.Integer("own_requests", db ? db->GetOwnRequestCount() : 0);
  out.Integer("signs", signs ? signs->GetSignCount() : 0);
  out.Integer("shown", signs ? signs->GetVisibleCount() : 0);
  out.Integer("pending", signs ? signs->GetPendingCount() : 0);
  out.Integer("requested", signs ? signs->GetRequestedCount() : 0);
  out.Integer("answered", signs ? signs->GetAnsweredCount() : 0);
  out.Integer("result", signs ? signs->GetNormalResult() : SosSignMan::kNotYet);
  // The event manager's own sign: its marker, whether it is posted, its kind and the
  // prompt the own-sign condition offered.
  const ZarnEventMan* events = ZarnEventMan::GetInstance();
  out.Boolean("menu_asked", f.menuAsked);
  out.Boolean("own_sign_active", events && events->ownSignActive);
  out.Boolean("own_sign_valid", events && events->ownSignValid);
  out.Integer("own_sign_kind", events ? events->ownSignKind : -1);
  out.Integer("own_sign_prompt", f.ownPromptSaid);
  // The session's largest member count while the signs were watched, and the preview
  // figure: asked for, made, and its largest translucency.
  out.Integer("most_members", f.mostMembers);
  out.Boolean("preview_asked", f.previewAsked);
  out.Boolean("preview_made", f.previewMade);
  out.Number("preview_fade", f.previewFade);
  // The invitation database: stored and shown invitations and the tendency in effect.
  ZarnNetManImp* man = ZarnNetManImp::GetInstance();
  const auto* invitations = man ? static_cast<const ZarnNetDazuInvitationDb*>(man->GetDbAt(12)) : nullptr;
  out.Integer("invitations", invitations ? invitations->GetInvitationCount() : 0);
  out.Integer("invitations_placed", invitations ? invitations->GetPlacedCount() : 0);
  out.Integer("tendency", invitations ? invitations->GetTendency() : 0);
  out.EndObject();
}

const bool g_signsReportRegistered = (AddReportContributor(62, 1, &ReportSigns), true);

}  // namespace
}  // namespace signsreport
}  // namespace NS_ZARN
