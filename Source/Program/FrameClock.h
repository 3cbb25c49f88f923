// The frame loop's time source under the test harness's fixed-step mode.
//
// In the mode the runtime's timer (what the game reads for its frame times, timers, fades
// and file budgets) is a fixed-step clock: each frame moves it by exactly one step, however
// long the frame took on the wall clock. And a frame does not end while a load requested
// in it (or earlier) is still in flight: the frame loop waits until the file manager has
// every answer of the requests it started, the engine's resource manager has no file
// transfer left and the save thread has no work in hand, so that what was asked for in
// frame N has landed when frame N + 1 begins, on any machine; and the graphics thread has
// finished the frame before the next one begins. Every wait ends when the
// program is asked to stop, and after a long limit of wall time (told on stderr), so that
// a load that never answers, or a graphics frame that never ends, cannot hold the
// program.
//
// The sound mixer, when it has no output device (a headless run), counts the same clock,
// so that a sound (a voice a talk page waits for) lasts its length in the game's frames;
// while cues are listed a frame also waits for the sound thread's steps on that clock.
//
// Outside the mode nothing here runs and the timer is the wall clock.
#pragma once

namespace TLHG {
class HGCommandDispatcher;
}

namespace NS_ZARN {

class FrameClock {
 public:
  // Something the settle waits for: busy() true while its work is in flight.
  struct Probe {
    const char* name;
    bool (*busy)();
  };
  enum class Settled { kIdle, kStopping, kTimedOut };

  // Starts the mode: from now on the runtime's timer answers a fixed-step clock of the
  // step (seconds; 1/30 when not above 0). False when it is on already.
  static bool Start(double stepSeconds);
  // Ends the mode: the runtime's timer is the wall clock again.
  static void Stop();
  static bool IsOn();
  // The step in seconds (0 when off).
  static double GetStep();
  // At the start of every frame: the clock moves by one step.
  static void BeginFrame();
  // Waits until no probe is busy (each asked again every 0.2 ms to 1 ms), until
  // `stopping` answers true, or `limitSeconds` of wall time have passed.
  static Settled Settle(const Probe* probes, int count, bool (*stopping)(), double limitSeconds);
  // Waits until the graphics thread has done all it was asked for so far (a sync mark
  // posted behind the frame, never a blocking send), until `stopping` answers true, or
  // `limitSeconds` have passed. A mark that a settle gave up on is waited for again by
  // the next one instead of a second mark behind it.
  static Settled SettleGraphics(TLHG::HGCommandDispatcher* dispatcher, bool (*stopping)(), double limitSeconds);
  // The game's settle at the end of a frame: the graphics thread finishes the frame, then
  // the waits for the file manager (the answers that came are taken), the resource
  // manager's file transfers, the save thread, the sound thread's event-project loads
  // (what a sound bank's file waits for) and, while cues are listed, its steps on the
  // frame's clock; it ends when a quit
  // signal or the runtime's exit request comes, or after kSettleLimitSeconds (the graphics
  // thread's frame and the loads each; told once on stderr with the name of what was
  // still busy).
  static Settled SettleFrame();

  // The figures of the run (wall-clock figures: they differ from machine to machine).
  static long GetFramesWaited();          // frames whose end waited for a load
  static double GetWaitedSeconds();       // the wall time spent waiting in all
  static double GetLongestWaitSeconds();  // the longest one wait
  static long GetTimeOuts();              // settles that ended by the limit

  static constexpr double kSettleLimitSeconds = 120.0;
};

}  // namespace NS_ZARN
