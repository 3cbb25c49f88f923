// The game's effects manager until the game's effects binding exists: the system starts
// one FXManager with the effects library and updates it in the frame's effects step. Its
// adapter is a stand-in that keeps instance blocks and draw records on the library's
// instance heap and draws nothing. The manager plays a fixed script on the first effect
// definition the loaded effect images give: a root instance with two attached children,
// deleted through the queue; later the same tree again, deleted root first (its children
// become roots of its draw record) and then child by child. Every instance retires and
// is released after the manager's delay; the run then gives the small-object heaps their
// free chunks back and compares the effects heap with its figure before the first set-up.
// Later a root of the spawning definition (effect 101) is set up: its own actions create
// its children and delete its tree, counted apart; then one instance of the serialized
// definition (effect 102), whose actions and trigger run its states, counted apart too. When the first tree is made, the
// definition's animated values (float and colour
// sequences, random ones drawing from the library's generator) are evaluated for its root.
// Each update steps every live instance (its trigger check, then its times), so the
// instances change state by their definition's conditions, and then its particle draw
// entity: a draw-entity action of the instance makes one particle with the appearance
// the registry creates for the action's block; a billboard builds its vertices each step.
// Later still a root of the billboard definition (effect 103) runs for ten frames, and at
// the end forty budgeted roots of the first definition show the group budget at work.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLKR {
class TLAllocator;
}

namespace QFX {
class FXCreatableEffect;
}

namespace NS_ZARN {

struct ZarnFxManagerReport {
  tl_int32 setUp;
  tl_int32 deleted;
  tl_int32 released;
  tl_int32 recordsMade;
  tl_int32 recordsReleased;
  // 1 back to the start figure, 0 not, -1 not measured (the run ended too early).
  tl_int32 heapsBack;
  // The definition's sequence parameters evaluated for the first root instance at 0,
  // 0.25 and 0.5 seconds ("p<index> <values>; ..."), empty before the first tree.
  char values[384];
  // The first root's change to the definition's second state: the milliseconds of its
  // total time that the trigger check saw, and of the definition's end time (parameter
  // "end", the first tick parameter); -1 when it did not happen or there is none.
  tl_int32 secondStateAtMs;
  tl_int32 endTimeMs;
  // The spawning definition's tree (effect 101), counted apart from the scripted ones:
  // instances set up, deleted and released.
  tl_int32 spawnedSetUp;
  tl_int32 spawnedDeleted;
  tl_int32 spawnedReleased;
  // The billboard definition's root (effect 103): the frames it was stepped, those that
  // built its 4-vertex strip, and its vertices in its tenth frame as text ("(x y z)
  // normal tangent binormal colour (u v) translucent mean-size", comma-separated).
  tl_int32 billboardFrames;
  tl_int32 billboardStrips;
  char billboardVertices[512];
  // The serialized definition's instance (effect 102, set up after the spawning one):
  // instances set up, deleted and released; the milliseconds of total time at which its
  // trigger led it to the second state (-1: it did not) and its first local value then.
  tl_int32 serializedSetUp;
  tl_int32 serializedDeleted;
  tl_int32 serializedReleased;
  tl_int32 serializedSecondStateAtMs;
  tl_int32 serializedLocalValue;
  // The serialized definition as it was read: per alternative its id, its parameters'
  // classes, its local values and per state its actions (id and entry count) and its
  // triggers' target states; empty when there is none.
  char serializedShape[512];
  // The cluster definition's root (effect 104, a box emitter with the acceleration
  // movement and a cluster billboard): the frames its cluster was stepped, those with
  // particles, those whose live count passed the capacity, those whose bounds held every
  // particle within 10 m of the emitter, the capacity, the most particles alive at once,
  // the emissions asked for and the vertices built in the last frame.
  tl_int32 clusterFrames;
  tl_int32 clusterFramesWithParticles;
  tl_int32 clusterFramesOverCapacity;
  tl_int32 clusterFramesBoundsNear;
  tl_int32 clusterCapacity;
  tl_int32 clusterMostLive;
  tl_int32 clusterEmissions;
  tl_int32 clusterLastVertices;
  // The spreading definition's falling children (effects 106 and 105): how many were set
  // up, how many were measured after 30 movement steps and how many were then below the
  // height they started at.
  tl_int32 fallChildren;
  tl_int32 fallMeasured;
  tl_int32 fallBelowStart;
  // The effect HG entities the run's own HG system core made for the billboard root's
  // particle and the cluster root's cluster: whether each was made with a draw group,
  // how many transform records stepped its draw body, in how many of those frames its
  // region was the body's bounds, and for the cluster the frames with live particles and
  // the frames in which its region moved.
  tl_int32 hgParticleMade;
  tl_int32 hgParticleSteps;
  tl_int32 hgParticleRegionFollows;
  tl_int32 hgClusterMade;
  tl_int32 hgClusterSteps;
  tl_int32 hgClusterRegionFollows;
  tl_int32 hgClusterFramesLive;
  tl_int32 hgClusterRegionMoves;
  // The tracer definition's root (effect 108, moving along its axis with a tracer): the
  // frames it was stepped, those whose history stayed within its capacity, those whose
  // ribbon equalled the single-lane builders' bytes, the capacity, the most points at
  // once and the vertices of the last frame.
  tl_int32 tracerFrames;
  tl_int32 tracerFramesWithinCapacity;
  tl_int32 tracerFramesMatching;
  tl_int32 tracerCapacity;
  tl_int32 tracerMostPoints;
  tl_int32 tracerLastVertices;
  // The streak definition's root (effect 109, a box emitter with a quad-line cluster): the
  // frames its cluster was stepped, those with particles, those in which a streak had a
  // length, and the vertex bytes and indices built in the last frame.
  tl_int32 streakFrames;
  tl_int32 streakFramesWithParticles;
  tl_int32 streakFramesLong;
  tl_int32 streakLastBytes;
  tl_int32 streakLastIndices;
  // The budget's phase: forty roots of the first definition registered with its group's
  // budget at a fraction of 0.5 (budgetRoots made), after ten steps the roots shown, the
  // hidden count of the budget, how many of the adapter's hide calls went to the roots in
  // the order they were made and how many there were; then at 1.0 after ten steps the
  // roots shown, the show calls and how many came in the order of the hide calls.
  tl_int32 budgetRoots;
  tl_int32 budgetShownAtHalf;
  tl_int32 budgetHiddenAtHalf;
  tl_int32 budgetOldestHidden;
  tl_int32 budgetHideCalls;
  tl_int32 budgetShownAtFull;
  tl_int32 budgetShowCalls;
  tl_int32 budgetFirstHiddenFirst;
};

// Made after the library started, on the effects heap; false when it could not be made.
bool ZarnFxManagerRunStart(TLKR::TLAllocator* heap);
// The frame's effects step: the script, then the manager's update.
void ZarnFxManagerRunFrame(tl_float32 timeStep, QFX::FXCreatableEffect* definition);
// Tells the run of a loaded definition and its effect id (101 is the spawning one, 102
// the serialized one).
void ZarnFxManagerRunKnow(tl_int32 effectId, QFX::FXCreatableEffect* definition);
// Finalizes and destroys the manager (before the library shuts down).
void ZarnFxManagerRunStop();
bool ZarnFxManagerRunIsRunning();
ZarnFxManagerReport ZarnFxManagerRunGetReport();
// Stops a running run and tells its figures (ProgramSay: behind --verbose).
void ZarnFxManagerRunFinish();

}  // namespace NS_ZARN
