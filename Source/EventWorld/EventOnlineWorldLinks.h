// The event conditions' online links in the program: the online manager's bonfire
// database (its items, limits, peer reports and latched script requests) and the session
// manager's multiplayer state. The bloodstains are the stain manager's that the session family's links hand over while
// it lives (SetEventBloodStainMan) and the game data's own stain; the summon signs are the
// sign manager's of the in-world online step (SetEventSosSignMan), the own signs the
// online sign database's. Main thread.
#pragma once

namespace NS_ZARN {

class BloodStainMan;
class SosSignMan;
class EventOnlineLinks;

EventOnlineLinks& GetEventOnlineWorldLinks();
// The stain manager the links use (null: none, no stain found).
void SetEventBloodStainMan(BloodStainMan* man);
// The sign manager the links use (null: none, no sign found, no summon result).
void SetEventSosSignMan(SosSignMan* man);
// Who hears the sign whose dialog opens (the menus keep its record for the sign display);
// null: nobody.
struct ZarnNetSosSignInfo;
typedef void (*SignDialogRecordSink)(const ZarnNetSosSignInfo& sign);
void SetSignDialogRecordSink(SignDialogRecordSink sink);
SignDialogRecordSink GetSignDialogRecordSink();

}  // namespace NS_ZARN
