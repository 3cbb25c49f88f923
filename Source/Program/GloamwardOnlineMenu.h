// What the program's online menu links did over the run (GloamwardOnlineMenu.cpp): the
// counts the harness's report shows.
#pragma once

namespace NS_ZARN {
namespace onlinemenus {

struct OnlineMenuLinkCounts {
  int openings = 0;          // message compositions opened
  int registrations = 0;     // writing conditions registered for them
  int assessmentsSent = 0;
  int signsTouched = 0;      // signs whose dialog opened
  int kicks = 0;
  int revengeRecorded = 0;
  int detailsLoaded = 0;     // ranking detail records loaded
};
OnlineMenuLinkCounts GetOnlineMenuLinkCounts();

}  // namespace onlinemenus
}  // namespace NS_ZARN
