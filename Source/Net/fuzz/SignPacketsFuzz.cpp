// Fuzz harness: arbitrary packets from one peer into the summon-sign, invitation and
// event-interference databases (a selector byte, a type byte, a two-byte length, the
// payload), with the database updates between them and the summon-sign manager taking
// the signs and answering its own sign's summons (the summon data's session description
// read as the program reads it). What they keep stays within its bounds; nothing crashes.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ApplicationLibrary/Wickerline2/source/WLSession.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "Source/Net/SosSignMan.h"
#include "Source/Net/ZarnNetConnectNodeInfo.h"
#include "Source/Net/ZarnNetInvitationDbs.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnNetSosDb.h"

using namespace NS_ZARN;

namespace {
class Quiet : public ZarnNetSurveillance {
 public:
  tl_int32 GetLinkState() override { return 0; }
  bool IsCableConnected() override { return true; }
  bool IsSignedIn() override { return true; }
  bool GetOnlineFlag() override { return true; }
  bool IsUserSignedIn() override { return true; }
};

class Connector : public ZarnNetSosConnector {
 public:
  // Accepts each request without looking at the bytes, so a delivered packet can carry the
  // exchange on past the request.
  bool RequestSosConnection(const tl_uint8*) override { return true; }
};

// A world whose player stands in the sign's region and reads the session description.
class World : public SosSignLinks {
 public:
  bool GetPlayer(SosPlayerFacts& out) override {
    // Level, region and map repeat the values written to the manager's current record below, so
    // the player and that record agree on where they are.
    out.level = 40;
    out.regionId = 1001;
    out.mapUid = 0x0A000000;
    out.hasGameData = true;
    return true;
  }
  bool HasEventManager() override { return true; }
  bool GetMultiplayerFlag() override { return true; }
  bool RequestHostSession(tl_int32, tl_float32) override { return true; }
  bool JoinSession(const tl_uint8* description, tl_int32 size, tl_int32, tl_uint8) override {
    // The bound is tested before the cast, because a negative size cast to unsigned would become a
    // huge stream length.
    if (size < 0 || size > SosSignMan::kMaxSummonData) std::abort();
    TLIO::TLMemoryInputStream in(description, static_cast<tl_uint32>(size));
    TLWL::WLSessionInfo info;
    return info.Read(&in);
  }
};

bool InRange(const tl_float32 p[3]) {
  for (int i = 0; i < 3; ++i) {
    // The finiteness test is needed beside the limit: NaN compares false with everything, so the
    // comparison with 5000 alone would let it pass.
    if (!std::isfinite(p[i]) || std::fabs(p[i]) > 5000.0f) return false;
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Quiet quiet;
  static Connector connector;
  static World world;
  SetSosSignLinks(&world);
  ZarnNetManImp* manager = ZarnNetManImp::Create(1, &quiet);
  manager->ownNetId[0] = 'L';
  manager->current.mapUid = 0x0A000000;
  manager->current.regionId = 1001;
  manager->current.chrType = 0;
  manager->current.level = 40;
  auto* signs = static_cast<ZarnNetSosDb*>(manager->GetDbAt(2));
  auto* events = static_cast<ZarnNetEventMeddleDb*>(manager->GetDbAt(8));
  auto* invitations = static_cast<ZarnNetDazuInvitationDb*>(manager->GetDbAt(12));
  signs->SetConnector(&connector);
  ZarnNetSosRequestValues own;
  signs->AddOwnRequest(own);
  ZarnNetConnectNodeInfo ownNode, peerNode;
  peerNode.onlineId[0] = 'P';
  // The order fixes what a selector reaches: a first byte of 7 gives 7 % 3 = 1, the event
  // database.
  ZarnNetDb* dbs[3] = {signs, events, invitations};
  ZarnNetCreditDbIf* faces[3];
  for (int i = 0; i < 3; ++i) {
    faces[i] = new ZarnNetCreditDbIf(&ownNode, &peerNode, dbs[i], 5.0f, 3, 3);
    faces[i]->Attach();
  }
  {
    SosSignMan man(signs);
    std::size_t at = 0;
    // A step needs its full four-byte header; a shorter tail ends the loop unread.
    while (at + 4 <= size) {
      const int which = data[at] % 3;
      const tl_uint8 type = data[at + 1] & 3;
      // Ten bits of length, low byte first: 0x34 followed by 0x02 gives 0x234, or 564, and 1023 is
      // the most a header can ask for.
      std::size_t n = static_cast<std::size_t>(data[at + 2]) | (static_cast<std::size_t>(data[at + 3] & 3) << 8);
      at += 4;
      // The subtraction cannot wrap, since the loop condition keeps the advanced position at or
      // below size. A payload cut here still gets delivered with its shorter length.
      if (n > size - at) n = size - at;
      faces[which]->Deliver(MakeDbPacket(type, data + at, static_cast<tl_uint16>(n)));
      at += n;
      manager->Update(0.5f);
      man.Update(0.5f);
      // Answers are taken and freed after each step, so they neither pile up over a long input nor
      // outlive the faces.
      for (ZarnNetCreditDbIf* f : faces) {
        while (ZarnNetDbPacket* p = f->TakeSend()) DeleteDbPacket(p);
      }
    }
    for (tl_int32 i = 0; i < signs->GetSignCount(); ++i) {
      const ZarnNetSosDbItem* item = signs->GetSignAt(i);
      if (!InRange(item->position) || item->signType > 18 || item->lifetime > signs->initialLifetime) std::abort();
    }
    if (invitations->GetInvitationCount() > ZarnNetDazuInvitationDb::kMaxInvitations) std::abort();
    for (tl_int32 i = 0; i < invitations->GetInvitationCount(); ++i) {
      if (invitations->GetInvitationAt(i)->IsInvalid()) std::abort();
    }
  }
  // The faces point at databases owned by the manager, so they go first. The sign manager has
  // already gone with its scope.
  for (ZarnNetCreditDbIf* f : faces) delete f;
  ZarnNetManImp::Destroy();
  SetSosSignLinks(nullptr);
  return 0;
}
