// The sample's effects: the common effect binder and area 10's.
#include "tools/sampledata/SampleWriterParts.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "tools/flverwrite/FlverWriter.h"
#include "tools/fxrwrite/FxrWriter.h"
#include "tools/fxwrite/FxWriter.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Shader/FxShaders.h"

namespace gwtools::sampledata {

namespace {

// The values of a cluster's sizing list (action 54 with the draw definition): a cluster of
// `cap` places.
std::string PacedValues(const std::string& cap) {
  return "real none FXIntParamReal 0\n"
         "real noTime FXFloatParamReal 0\n"
         "real rate FXIntParamReal 2\n"
         "real unused FXFloatParamReal 0\n"
         "real noEnd FXFloatParamReal 0\n"
         "real cap FXIntParamReal " + cap + "\n";
}

}  // namespace

std::string PacedEmitterTail(const std::string& type, const std::string& again) {
  return "ref drawRef FXActionParamRef 2 2\n"
         "ref emitRef FXActionParamRef 2 0\n"
         "ref emitRef2 FXActionParamRef 2 0\n"
         "ref moveRef FXActionParamRef 2 1\n" +
         PacedValues("40") +
         "real six FXIntParamReal 6\n"
         "real six2 FXIntParamReal 6\n"
         "real zero FXIntParamReal 0\n"
         "set paced drawRef none noTime rate unused noEnd cap\n"
         "set moving moveRef zero\n"
         "set counted emitRef six\n"
         "set more emitRef2 six2\n"
         "node now FXEvaluatableCurrentTick<tl_float32>\n"
         "node limit FXEvaluatableConstant<tl_float32> 0.1\n"
         "node late FXEvaluatableOperatorGE<tl_float32> now limit\n"
         "state start " + type + " when=late:" + again + " action=54:paced action=56:moving action=56:counted\n"
         "state " + again + " " + type + " when=late:" + again + " action=56:more\n";
}

std::string ScatteredEmitterTail(const std::string& type, int count) {
  const std::string n = std::to_string(count);
  return "ref drawRef FXActionParamRef 2 2\n"
         "ref emitRef FXActionParamRef 2 0\n"
         "ref moveRef FXActionParamRef 2 1\n" +
         PacedValues(n) +
         "real count FXIntParamReal " + n + "\n"
         "real zero FXIntParamReal 0\n"
         "set paced drawRef none noTime rate unused noEnd cap\n"
         "set moving moveRef zero\n"
         "set counted emitRef count\n"
         "state scattered " + type + " action=54:paced action=56:moving action=56:counted\n";
}

bool BuildSampleCommonEffects(std::vector<SampleFile>& files, std::string* error) {
  std::string dcx;
  // definition with a colour, a fade, a draw action, a colour animation, a random spark
  // size and two states: the first ends at the end time (2 s) and leads to the second.
  std::string effectsPack;
  GWTools::FxrImage effect;
  std::string effectError;
  if (!GWTools::WriteFxr("type f000100 group=0 local=locals params=params\n"
                         "real start FXIntParamReal 1\n"
                         "real colour FXRGBAParamReal 1 0.9 0.6 1\n"
                         "sequence fade FXFloatLinearSequenceParamReal 0:1 0.5:0\n"
                         "definition draw FXActionParamReal 119 overrides=drawSet\n"
                         "real size FXFloatParamReal 0.25\n"
                         "sequence glow FXRGBALinearSequenceParamReal 0:1,0.9,0.6,1 0.5:1,0.3,0.1,0\n"
                         "random spark FXFloatSequenceParamRandomSingleBase 0.5 1.5\n"
                         "real end FXTickParamReal 2.0\n"
                         "node ending FXEvaluatableEndSystemEffect 2 5 0\n"
                         "set drawSet size\n"
                         "set locals start\n"
                         "set params colour fade draw glow spark end\n"
                         "state burning f000100 when=ending:ended\n"
                         "state ended f000100\n",
                         &effect, &effectError)) {
    if (error) *error = "the sample effect image: " + effectError;
    return false;
  }
  // The spawning effect (id 101): its first state compares the instance's option 0 with 0
  // and, for a root without options, runs action 14 with two children of the same effect
  // (option 0 = 1, so they spawn nothing); at 1 s its second state deletes the children
  // (99) and the instance itself (5).
  GWTools::FxrImage spawner;
  if (!GWTools::WriteFxr("type f000101 group=0 params=params\n"
                         "real end FXTickParamReal 1.0\n"
                         "ref marker FXIntParamRef 1 0\n"
                         "real zero FXIntParamReal 0\n"
                         "definition none2 FXActionParamReal 0\n"
                         "definition none3 FXActionParamReal 0\n"
                         "definition spawn FXActionParamReal 14 overrides=children\n"
                         "definition first FXEffectParamReal 101 overrides=firstOptions\n"
                         "definition second FXEffectParamReal 101 overrides=secondOptions\n"
                         "real one1 FXIntParamReal 1\n"
                         "real one2 FXIntParamReal 1\n"
                         "node ending FXEvaluatableEndSystemEffect 2 0 0x7FFF\n"
                         "set params end\n"
                         "set decide marker zero none2 none3 spawn\n"
                         "set children first second\n"
                         "set firstOptions one1\n"
                         "set secondOptions one2\n"
                         "state spawning f000101 when=ending:ended action=22:decide\n"
                         "state ended f000101 action=99 action=5\n",
                         &spawner, &effectError)) {
    if (error) *error = "the sample spawning effect image: " + effectError;
    return false;
  }
  // The billboard effect (id 103): its one state creates a particle drawn as a billboard
  // (action 59) from a list of the current form: texture 5, 2 x 1 on the world axes, the
  // colour (1, 0.5, 0.25, 1), a sheet of 4 columns and 6 frames run at 30 frames a second.
  GWTools::FxrImage billboard;
  if (!GWTools::WriteFxr("type f000103 group=0\n"
                         "real texture FXIntParamReal 5\n"
                         "real width FXFloatParamReal 2.0\n"
                         "real height FXFloatParamReal 1.0\n"
                         "real rangeX FXFloatParamReal 1.0\n"
                         "real rangeY FXFloatParamReal 1.0\n"
                         "real colour FXRGBAParamReal 1 0.5 0.25 1\n"
                         "real columns FXIntParamReal 4\n"
                         "real frames FXIntParamReal 6\n"
                         "sequence frame FXFloatLinearSequenceParamReal 0:0 1:30\n"
                         "appearance board billboard texture=texture width=width height=height rangeX=rangeX "
                         "rangeY=rangeY colour=colour columns=columns frames=frames frame=frame\n"
                         "state shining f000103 action=59:board\n",
                         &billboard, &effectError)) {
    if (error) *error = "the sample billboard effect image: " + effectError;
    return false;
  }
  // The game effects manager's effect (id 110, named with seven digits as the manager
  // looks effects up): the billboard of effect 103 and the effect sound s000000001 (stopped
  // when the effect goes) in its first state; at 2 s its second state deletes it (5).
  GWTools::FxrImage sounding;
  if (!GWTools::WriteFxr("type f0000110 group=0 params=params\n"
                         "real end FXTickParamReal 2.0\n"
                         "node ending FXEvaluatableEndSystemEffect 2 0 0\n"
                         "set params end\n"
                         "real texture FXIntParamReal 5\n"
                         "real width FXFloatParamReal 2.0\n"
                         "real height FXFloatParamReal 1.0\n"
                         "real rangeX FXFloatParamReal 1.0\n"
                         "real rangeY FXFloatParamReal 1.0\n"
                         "real colour FXRGBAParamReal 1 0.5 0.25 1\n"
                         "appearance board billboard texture=texture width=width height=height rangeX=rangeX "
                         "rangeY=rangeY colour=colour\n"
                         "real sound FXIntParamReal 1\n"
                         "real volume FXFloatParamReal 1.0\n"
                         "real stop FXIntParamReal 1\n"
                         "set soundSet sound volume stop\n"
                         "state shining f0000110 when=ending:ended action=59:board action=75:soundSet\n"
                         "state ended f0000110 action=5\n",
                         &sounding, &effectError)) {
    if (error) *error = "the sample sounding effect image: " + effectError;
    return false;
  }
  // The treasure glow of a character holding an item (effect 99000, the shine of
  // rarity 0): one billboard in one state, running until its owner lets it go.
  GWTools::FxrImage glow;
  if (!GWTools::WriteFxr("type f0099000 group=0\n"
                         "real texture FXIntParamReal 5\n"
                         "real width FXFloatParamReal 0.5\n"
                         "real height FXFloatParamReal 0.5\n"
                         "real rangeX FXFloatParamReal 1.0\n"
                         "real rangeY FXFloatParamReal 1.0\n"
                         "real colour FXRGBAParamReal 1 0.9 0.5 1\n"
                         "appearance shine billboard texture=texture width=width height=height rangeX=rangeX "
                         "rangeY=rangeY colour=colour\n"
                         "state glowing f0099000 action=59:shine\n",
                         &glow, &effectError)) {
    if (error) *error = "the sample treasure glow: " + effectError;
    return false;
  }
  // The enemy's event-animation effect (211002): a 0.5 m billboard that deletes itself
  // after 2 s.
  GWTools::FxrImage eventGlow;
  if (!GWTools::WriteFxr("type f0211002 group=0 params=params\n"
                         "real end FXTickParamReal 2.0\n"
                         "node ending FXEvaluatableEndSystemEffect 2 0 0\n"
                         "set params end\n"
                         "real texture FXIntParamReal 5\n"
                         "real width FXFloatParamReal 0.5\n"
                         "real height FXFloatParamReal 0.5\n"
                         "real rangeX FXFloatParamReal 1.0\n"
                         "real rangeY FXFloatParamReal 1.0\n"
                         "real colour FXRGBAParamReal 0.1 0.1 0.2 1\n"
                         "appearance glow billboard texture=texture width=width height=height rangeX=rangeX "
                         "rangeY=rangeY colour=colour\n"
                         "state glowing f0211002 when=ending:ended action=59:glow\n"
                         "state ended f0211002 action=5\n",
                         &eventGlow, &effectError)) {
    if (error) *error = "the sample event-animation effect: " + effectError;
    return false;
  }
  // The breakable box's break burst (effect 211001): a piece drawn as the effect model
  // s211001 (the common binder's), deleting itself after 1 s.
  GWTools::FxrImage burst;
  if (!GWTools::WriteFxr("type f0211001 group=0 params=params\n"
                         "real end FXTickParamReal 1.0\n"
                         "node ending FXEvaluatableEndSystemEffect 2 0 0\n"
                         "set params end\n"
                         "real pieceModel FXIntParamReal 211001\n"
                         "real pieceSize FXFloatParamReal 0.3\n"
                         "real pieceColour FXRGBAParamReal 0.5 0.4 0.3 1\n"
                         "real pieceTurn FXIntParamReal 0\n"
                         "real pieceAnim FXIntParamReal 211003\n"
                         "real pieceLoop FXIntParamReal 1\n"
                         "real pieceRange FXFloatParamReal 1\n"
                         "real pieceUniform FXIntParamReal 1\n"
                         "appearance piece model model=pieceModel sizeX=pieceSize rangeX=pieceRange "
                         "fixedSize=pieceUniform colour=pieceColour "
                         "orientation=pieceTurn int10=pieceAnim int11=pieceLoop\n"
                         "state bursting f0211001 when=ending:ended action=61:piece\n"
                         "state ended f0211001 action=5\n",
                         &burst, &effectError)) {
    if (error) *error = "the sample break burst: " + effectError;
    return false;
  }
  // The cluster effect (id 104): a box emitter (2 x 1 x 2, a 30-degree cone about +Y at 2
  // m/s) with the acceleration movement (gravity 2) and a cluster billboard living 0.5 to
  // 1 s. Its first state sizes the cluster (action 54 with the billboard, capped at 40
  // places), sets its movement and emitter (56 with each) and asks for six particles; the
  // second asks for six more every 0.1 s, entering itself again.
  GWTools::FxrImage cluster;
  if (!GWTools::WriteFxr("type f000104 group=0 params=params\n"
                         "real sizeX FXFloatParamReal 2.0\n"
                         "real sizeY FXFloatParamReal 1.0\n"
                         "real sizeZ FXFloatParamReal 2.0\n"
                         "real halfAngle FXFloatParamReal 30.0\n"
                         "real speed FXFloatParamReal 2.0\n"
                         "real upward FXIntParamReal 4\n"
                         "real width FXFloatParamReal 0.25\n"
                         "real height FXFloatParamReal 0.25\n"
                         "emitter puffs box sizeX=sizeX sizeY=sizeY sizeZ=sizeZ halfAngle=halfAngle speed=speed "
                         "scaleX=width scaleY=height emitType=upward\n"
                         "real gravity FXFloatParamReal 2.0\n"
                         "movement falling acceleration gravity=gravity\n"
                         "real texture FXIntParamReal 5\n"
                         "array life FXFloatArrayParamReal 0.5 1.0\n"
                         "real columns FXIntParamReal 1\n"
                         "real frames FXIntParamReal 1\n"
                         "real one FXFloatParamReal 1\n"
                         "real one2 FXFloatParamReal 1\n"
                         "real tint FXRGBAParamReal 1 0.8 0.5 1\n"
                         "appearance cloud cluster-billboard texture=texture lifeSpan=life columns=columns "
                         "frames=frames scaleX=one scaleY=one2 colour=tint\n"
                         "definition emit FXActionParamReal 32 overrides=puffs\n"
                         "definition move FXActionParamReal 55 overrides=falling\n"
                         "definition draw FXActionParamReal 71 overrides=cloud\n"
                         "set params emit move draw\n"
                         + PacedEmitterTail("f000104", "puffing"),
                         &cluster, &effectError)) {
    if (error) *error = "the sample cluster effect image: " + effectError;
    return false;
  }
  // The spreading effect (id 106): its one state spreads five children of the falling
  // effect (id 105) about its axis (action 52 running spread member 4 with the child as
  // context); each child falls under a gravity of 4 (action 1, the axis movement).
  GWTools::FxrImage falling, spreading;
  if (!GWTools::WriteFxr("type f000105 group=0\n"
                         "real speed FXFloatParamReal 0.5\n"
                         "sequence gravity FXFloatLinearSequenceParamReal 0:4 1:4\n"
                         "set fall speed - - gravity - - -\n"
                         "state falling f000105 action=1:fall\n",
                         &falling, &effectError) ||
      !GWTools::WriteFxr("type f000106 group=0\n"
                         "real cone FXFloatParamReal 30.0\n"
                         "real bias FXFloatParamReal 0.0\n"
                         "real count FXIntParamReal 5\n"
                         "real mode FXIntParamReal 0\n"
                         "set spreadList - cone bias count mode\n"
                         "definition spread FXActionParamReal 4 overrides=spreadList\n"
                         "definition child FXEffectParamReal 105\n"
                         "set emitting spread child\n"
                         "state spreading f000106 action=52:emitting\n",
                         &spreading, &effectError)) {
    if (error) *error = "the sample spreading effect images: " + effectError;
    return false;
  }
  // The tracer effect (id 108): its one state draws the root as a tracer (action 40: a
  // camera-facing ribbon 0.2 wide, committing every 1/20 s with two spline points per
  // segment, points living 0.5 s, faded in over its oldest fifth and out over its newest
  // tenth and by age) and moves it along its axis at 3 m/s under a gravity of 2 (action 1).
  GWTools::FxrImage tracer;
  if (!GWTools::WriteFxr("type f000108 group=0\n"
                         "real texture FXIntParamReal 5\n"
                         "real rows FXIntParamReal 1\n"
                         "real lengthScale FXFloatParamReal 100\n"
                         "real width FXFloatParamReal 0.2\n"
                         "real interval FXFloatParamReal 0.05\n"
                         "real lifetime FXFloatParamReal 0.5\n"
                         "real noLimit FXIntParamReal -1\n"
                         "real two FXIntParamReal 2\n"
                         "real backward FXFloatParamReal 20\n"
                         "real forward FXFloatParamReal 10\n"
                         "real tint FXRGBAParamReal 1 0.9 0.6 1\n"
                         "real translucent FXFloatParamReal 0.5\n"
                         "real ageFade FXIntParamReal 1\n"
                         "appearance trail tracer texture=texture rows=rows lengthScale=lengthScale width=width "
                         "interval=interval lifetime=lifetime maximumCommits=noLimit interpolation=two "
                         "backwardFade=backward forwardFade=forward colour=tint translucent=translucent "
                         "ageFade=ageFade\n"
                         "real speed FXFloatParamReal 3.0\n"
                         "sequence gravity FXFloatLinearSequenceParamReal 0:2 1:2\n"
                         "set move speed - - gravity - - -\n"
                         "state tracing f000108 action=40:trail action=1:move\n",
                         &tracer, &effectError)) {
    if (error) *error = "the sample tracer effect image: " + effectError;
    return false;
  }
  // The streak effect (id 109): the cluster effect's box emitter and acceleration movement
  // with a quad-line cluster: each particle a camera-facing streak 0.1 wide, 0.5 long
  // behind it along its last velocity, its back end fading out.
  GWTools::FxrImage streak;
  if (!GWTools::WriteFxr("type f000109 group=0 params=params\n"
                         "real sizeX FXFloatParamReal 2.0\n"
                         "real sizeY FXFloatParamReal 1.0\n"
                         "real sizeZ FXFloatParamReal 2.0\n"
                         "real halfAngle FXFloatParamReal 30.0\n"
                         "real speed FXFloatParamReal 3.0\n"
                         "real upward FXIntParamReal 4\n"
                         "real width FXFloatParamReal 0.1\n"
                         "real length FXFloatParamReal 0.5\n"
                         "emitter sparks box sizeX=sizeX sizeY=sizeY sizeZ=sizeZ halfAngle=halfAngle speed=speed "
                         "scaleX=width scaleY=length emitType=upward\n"
                         "real gravity FXFloatParamReal 3.0\n"
                         "movement falling acceleration gravity=gravity\n"
                         "array life FXFloatArrayParamReal 0.5 1.0\n"
                         "real one FXFloatParamReal 1\n"
                         "real one2 FXFloatParamReal 1\n"
                         "real one3 FXFloatParamReal 1\n"
                         "real one4 FXFloatParamReal 1\n"
                         "real white FXRGBAParamReal 1 1 1 1\n"
                         "real front FXRGBAParamReal 1 0.9 0.5 1\n"
                         "real back FXRGBAParamReal 1 0.5 0.2 0\n"
                         "real current FXRGBAParamReal 1 1 1 1\n"
                         "appearance streaks quad-line lifeSpan=life width=one length=one2 colour=white "
                         "frontColour=front backColour=back currentWidth=one3 currentLength=one4 "
                         "currentColour=current\n"
                         "definition emit FXActionParamReal 32 overrides=sparks\n"
                         "definition move FXActionParamReal 55 overrides=falling\n"
                         "definition draw FXActionParamReal 66 overrides=streaks\n"
                         "set params emit move draw\n"
                         + PacedEmitterTail("f000109", "puffing"),
                         &streak, &effectError)) {
    if (error) *error = "the sample streak effect image: " + effectError;
    return false;
  }
  // A serialized definition file (id 102): two alternatives of one effect, chosen by the
  // effects manager's user slot 0, read through the effects serializer when the binder loads.
  // The writer builds the definitions on the effects library's heap.
  const bool startedHere = !QFX::FXIsSystemStarted() && QFX::FXSystemStartup(TLGetDefaultHeap(), 10240, nullptr, nullptr);
  // The near alternative runs a state machine: its first state stores 40 + 2 into its local
  // value (action 21); its trigger leads to the second state once 500 ms have passed and
  // the local value is 42; the second state deletes the instance (action 5).
  const std::vector<tl_uint8> serialized = GWTools::WriteEffectFile(
      "param end FXTickParamReal 0.5\n"
      "param fade FXFloatLinearSequenceParamReal 2 0 1 0.5 0\n"
      "param start FXIntParamReal 2\n"
      "param local FXIntParamRef 3 0\n"
      "param forty FXIntParamReal 40\n"
      "param two FXIntParamReal 2\n"
      "set attributes end fade\n"
      "set locals start\n"
      "set add local forty two\n"
      "node total 5 3\n"
      "node half 1 3 500\n"
      "node late 10 1 total half\n"
      "node value 2 3 3 0\n"
      "node answer 1 3 42\n"
      "node stored 14 1 value answer\n"
      "node ready 8 1 late stored\n"
      "type near id=1021 group=0 states=2 res6=100 params=attributes locals=locals\n"
      "action near 0 21 add\n"
      "trigger near 0 1 ready\n"
      "action near 1 5\n"
      "type far id=1022 group=0 states=1 res6=100\n"
      "collection f000102 id=102 selector=0 entries=near,far\n",
      &effectError);
  // A serialized cluster definition (id 107): the cluster node of the image effect 104 (a
  // box emitter, the acceleration movement, a cluster billboard) as a list of version 2,
  // every entry given. Its list carries no blocks: the serializer builds the three when
  // the binder loads, as the effect image's loader does.
  const std::vector<tl_uint8> serializedCluster = GWTools::WriteEffectFile(
      "param zero FXFloatParamReal 0\n"
      "param none FXIntParamReal 0\n"
      "param sizeX FXFloatParamReal 2.0\n"
      "param sizeY FXFloatParamReal 1.0\n"
      "param halfAngle FXFloatParamReal 30.0\n"
      "param speed FXFloatParamReal 2.0\n"
      "param upward FXIntParamReal 4\n"
      "param quarter FXFloatParamReal 0.25\n"
      "param white FXRGBAParamReal 1 1 1 1\n"
      "set puffs none sizeX sizeY sizeX halfAngle zero speed quarter quarter zero none none zero upward white\n"
      "param gravity FXFloatParamReal 2.0\n"
      "set falling gravity zero zero none zero\n"
      "param texture FXIntParamReal 5\n"
      "param life FXFloatArrayParamReal 2 0.5 1.0\n"
      "param one FXIntParamReal 1\n"
      "param unit FXFloatParamReal 1\n"
      "param tint FXRGBAParamReal 1 0.8 0.5 1\n"
      "set cloud none texture none life none none one one none zero unit unit tint white zero zero zero zero zero zero "
      "zero zero zero none none none none none none none none none zero none none none\n"
      "param emit FXActionParamReal 32 puffs\n"
      "param move FXActionParamReal 55 falling\n"
      "param draw FXActionParamReal 71 cloud\n"
      "set attributes emit move draw\n"
      "type f000107 id=107 group=0 states=1 params=attributes\n",
      &effectError);
  if (startedHere) QFX::FXSystemShutdown();
  if (serialized.empty()) {
    if (error) *error = "the sample serialized effect: " + effectError;
    return false;
  }
  if (serializedCluster.empty()) {
    if (error) *error = "the sample serialized cluster effect: " + effectError;
    return false;
  }
  // The break burst's effect model: an upright white square of 2 m (drawn at the burst's
  // size and colour) on the first of two bones, the two its animation walks over.
  GWTools::FlverDescription burstPiece = UprightQuadFlver(1.0f);
  // Its texture is the white one of the common binder's own pack.
  burstPiece.textures[0].path = u"N:\\Texture\\SFX_COMMON.tga";
  {
    GWTools::FlverBone second = burstPiece.bones[0];
    second.name = u"BoneB0";
    second.parent = 0;
    second.translation[1] = 0.1f;
    burstPiece.bones[0].firstChild = 1;
    burstPiece.bones.push_back(second);
  }
  const std::vector<std::uint8_t> burstModelBytes = GWTools::WriteFlver(burstPiece);
  const std::string burstModel(burstModelBytes.begin(), burstModelBytes.end());
  // Its animation binder: the walk over the model's two bones.
  std::string burstAnim;
  {
    HkxSkeleton skeleton = ChainSkeleton(2);
    skeleton.bones[0].name = "BoneA0";
    skeleton.bones[1].name = "BoneB0";
    AnibndDesc anim;
    anim.animations = {{kSampleBreakPieceAnimId, WriteHkx(AnimationFile(skeleton, WalkClip(skeleton, 1.5f, 1.0f)))}};
    anim.skeleton = WriteHkx(SkeletonFile(skeleton));
    if (!WriteAnibnd(anim, burstAnim, error)) return false;
  }
  // The written messages' marks on the ground: 113 for another player's message (a pale
  // 0.4 m billboard) and 93 for the player's own (a warmer one), both with the common
  // soft spot s00006 and running until the message's instance lets them go. The
  // other players' resonance casts (220, a bluish mark) and arena entrants (111, a reddish
  // one) are marked the same way while their instances live.
  GWTools::FxrImage messageMark, ownMessageMark, castMark, entrantMark;
  for (auto [id, colour, image] : {std::tuple{113, "0.3 0.25 0.2 1", &messageMark},
                                   std::tuple{93, "0.35 0.2 0.1 1", &ownMessageMark},
                                   std::tuple{220, "0.1 0.2 0.35 1", &castMark},
                                   std::tuple{111, "0.35 0.1 0.1 1", &entrantMark}}) {
    char name[16];
    std::snprintf(name, sizeof name, "f%07d", id);
    if (!GWTools::WriteFxr(std::string("type ") + name + " group=0\n"
                               "real texture FXIntParamReal 6\n"
                               "real width FXFloatParamReal 0.4\n"
                               "real height FXFloatParamReal 0.4\n"
                               "real rangeX FXFloatParamReal 1.0\n"
                               "real rangeY FXFloatParamReal 1.0\n"
                               "real colour FXRGBAParamReal " + colour + "\n"
                               "appearance board billboard texture=texture width=width height=height rangeX=rangeX "
                               "rangeY=rangeY colour=colour\n"
                               "state marked " + name + " action=59:board\n",
                           image, &effectError)) {
      if (error) *error = "the sample online mark " + std::to_string(id) + ": " + effectError;
      return false;
    }
  }
  // The billboards' texture 5: the pack the effects name "s00005", one white texture;
  // texture 6 ("s00006") a white soft round spot (full in its middle, fading to nothing at
  // its rim, in colour and alpha), so that the marks a player sees show as glows.
  const TexelMarks softSpot = [](const std::string&, std::uint32_t argb, std::vector<std::uint32_t>& pixels) {
    SoftSpotTexels(argb, pixels, false);
  };
  std::string texture6;
  if (!TexturePack({{"s00006", 0xFFFFFFFFu}}, texture6, error, softSpot)) return false;
  std::string texture5;
  if (!TexturePack({{"SFX_COMMON", 0xFFFFFFFFu}}, effectsPack, error) ||
      !TexturePack({{"s00005", 0xFFFFFFFFu}}, texture5, error) ||
      !BinderInContainer(
          {{u"common.tpf", effectsPack, 0},
           {u"f000100.qfx", std::string(effect.bytes.begin(), effect.bytes.end()), 1},
           {u"f000101.qfx", std::string(spawner.bytes.begin(), spawner.bytes.end()), 2},
           {u"f000102.qfx", std::string(serialized.begin(), serialized.end()), 3},
           {u"f000103.qfx", std::string(billboard.bytes.begin(), billboard.bytes.end()), 4},
           {u"f000104.qfx", std::string(cluster.bytes.begin(), cluster.bytes.end()), 5},
           {u"f000105.qfx", std::string(falling.bytes.begin(), falling.bytes.end()), 6},
           {u"f000106.qfx", std::string(spreading.bytes.begin(), spreading.bytes.end()), 7},
           {u"f000107.qfx", std::string(serializedCluster.begin(), serializedCluster.end()), 8},
           {u"f000108.qfx", std::string(tracer.bytes.begin(), tracer.bytes.end()), 9},
           {u"f000109.qfx", std::string(streak.bytes.begin(), streak.bytes.end()), 10},
           {u"f0000110.qfx", std::string(sounding.bytes.begin(), sounding.bytes.end()), 11},
           {u"f0099000.qfx", std::string(glow.bytes.begin(), glow.bytes.end()), 12},
           {u"s00005.tpf", texture5, 13},
           {u"f0211001.qfx", std::string(burst.bytes.begin(), burst.bytes.end()), 14},
           {u"s211001.flver", burstModel, 15},
           {u"f0211002.qfx", std::string(eventGlow.bytes.begin(), eventGlow.bytes.end()), 16},
           {u"s211003.anibnd", burstAnim, 17},
           {u"f0000113.qfx", std::string(messageMark.bytes.begin(), messageMark.bytes.end()), 18},
           {u"f0000093.qfx", std::string(ownMessageMark.bytes.begin(), ownMessageMark.bytes.end()), 19},
           {u"f0000220.qfx", std::string(castMark.bytes.begin(), castMark.bytes.end()), 20},
           {u"f0000111.qfx", std::string(entrantMark.bytes.begin(), entrantMark.bytes.end()), 21},
           {u"s00006.tpf", texture6, 22}},
          dcx, error)) {
    return false;
  }
  files.push_back({0, u"/sfx/zarn_sfxbnd_commoneffects.qfxbnd.dcx", dcx});
  return true;
}

bool BuildSampleAreaEffects(std::vector<SampleFile>& files, std::string* error) {
  std::string effectError;
  // Area 10's effect binder: the first block's placed effect, a 0.6 m square billboard of
  // colour (0.05, 0.2, 0.1) with the common texture s00005, running until its block goes
  // (dim enough that the post chain's bloom leaves the rest of the view alone).
  GWTools::FxrImage placed;
  if (!GWTools::WriteFxr("type f0211000 group=0\n"
                         "real texture FXIntParamReal 5\n"
                         "real width FXFloatParamReal 0.6\n"
                         "real height FXFloatParamReal 0.6\n"
                         "real rangeX FXFloatParamReal 1.0\n"
                         "real rangeY FXFloatParamReal 1.0\n"
                         "real colour FXRGBAParamReal 0.05 0.2 0.1 1\n"
                         "appearance board billboard texture=texture width=width height=height rangeX=rangeX "
                         "rangeY=rangeY colour=colour\n"
                         "state placed f0211000 action=59:board\n",
                         &placed, &effectError)) {
    if (error) *error = "the sample placed map effect: " + effectError;
    return false;
  }
  // The effects-black variant's placed effects: a 0.5 m square billboard of colour
  // (0.2, 0.4, 0.6) (209001), and a cluster (209002) of 40 unlit billboards 0.2 m square
  // of colour (0.6, 0.3, 0.1), spread once through a box 1.2 m wide, 0.6 m high and flat,
  // still (no speed, no gravity) and living 100 s. (A cluster billboard whose translucent
  // entry is absent reads 0 and is lit: with no light bank in the sample its colour would
  // be black and add nothing.)
  GWTools::FxrImage wallBoard;
  if (!GWTools::WriteFxr("type f0209001 group=0\n"
                         "real texture FXIntParamReal 5\n"
                         "real width FXFloatParamReal 0.5\n"
                         "real height FXFloatParamReal 0.5\n"
                         "real rangeX FXFloatParamReal 1.0\n"
                         "real rangeY FXFloatParamReal 1.0\n"
                         "real colour FXRGBAParamReal 0.2 0.4 0.6 1\n"
                         "appearance board billboard texture=texture width=width height=height rangeX=rangeX "
                         "rangeY=rangeY colour=colour\n"
                         "state placed f0209001 action=59:board\n",
                         &wallBoard, &effectError)) {
    if (error) *error = "the sample placed billboard over black: " + effectError;
    return false;
  }
  // And a lit billboard (209004), 0.5 m square of colour (0.8, 0.8, 0.8), additive: its
  // translucent entry 0 makes it lit, so the variant's default light row colours it.
  GWTools::FxrImage wallLitBoard;
  if (!GWTools::WriteFxr("type f0209004 group=0\n"
                         "real texture FXIntParamReal 5\n"
                         "real width FXFloatParamReal 0.5\n"
                         "real height FXFloatParamReal 0.5\n"
                         "real rangeX FXFloatParamReal 1.0\n"
                         "real rangeY FXFloatParamReal 1.0\n"
                         "real colour FXRGBAParamReal 0.8 0.8 0.8 1\n"
                         "real lit FXFloatParamReal 0\n"
                         "appearance board billboard texture=texture width=width height=height rangeX=rangeX "
                         "rangeY=rangeY colour=colour translucent=lit\n"
                         "state placed f0209004 action=59:board\n",
                         &wallLitBoard, &effectError)) {
    if (error) *error = "the sample placed lit billboard over black: " + effectError;
    return false;
  }
  // And a depth-faded billboard (209005), 1 m square of colour (0.6, 0, 0.6), additive,
  // its draw setting 1 (soft): where the scene lies within a metre behind it, it fades.
  GWTools::FxrImage wallSoftBoard;
  if (!GWTools::WriteFxr("type f0209005 group=0\n"
                         "real texture FXIntParamReal 5\n"
                         "real width FXFloatParamReal 1.0\n"
                         "real height FXFloatParamReal 1.0\n"
                         "real rangeX FXFloatParamReal 1.0\n"
                         "real rangeY FXFloatParamReal 1.0\n"
                         "real colour FXRGBAParamReal 0.6 0 0.6 1\n"
                         "real soft FXIntParamReal 1\n"
                         "appearance board billboard texture=texture width=width height=height rangeX=rangeX "
                         "rangeY=rangeY colour=colour drawSetting=soft\n"
                         "state placed f0209005 action=59:board\n",
                         &wallSoftBoard, &effectError)) {
    if (error) *error = "the sample placed depth-faded billboard: " + effectError;
    return false;
  }
  GWTools::FxrImage wallCluster;
  if (!GWTools::WriteFxr("type f0209002 group=0 params=params\n"
                         "real sizeX FXFloatParamReal 1.2\n"
                         "real sizeY FXFloatParamReal 0.6\n"
                         "real sizeZ FXFloatParamReal 0.0\n"
                         "real halfAngle FXFloatParamReal 0.0\n"
                         "real speed FXFloatParamReal 0.0\n"
                         "real upward FXIntParamReal 4\n"
                         "real volume FXIntParamReal 1\n"
                         "real width FXFloatParamReal 0.2\n"
                         "real height FXFloatParamReal 0.2\n"
                         "real white FXRGBAParamReal 1 1 1 1\n"
                         "emitter spread box sizeX=sizeX sizeY=sizeY sizeZ=sizeZ halfAngle=halfAngle speed=speed "
                         "scaleX=width scaleY=height volume=volume emitType=upward colour=white\n"
                         "real gravity FXFloatParamReal 0.0\n"
                         "movement still acceleration gravity=gravity\n"
                         "real texture FXIntParamReal 5\n"
                         "array life FXFloatArrayParamReal 100.0 100.0\n"
                         "real columns FXIntParamReal 1\n"
                         "real frames FXIntParamReal 1\n"
                         "real one FXFloatParamReal 1\n"
                         "real one2 FXFloatParamReal 1\n"
                         "real tint FXRGBAParamReal 0.6 0.3 0.1 1\n"
                         "real unlit FXFloatParamReal -1\n"
                         "appearance dots cluster-billboard texture=texture lifeSpan=life columns=columns "
                         "frames=frames scaleX=one scaleY=one2 colour=tint translucent=unlit\n"
                         "definition emit FXActionParamReal 32 overrides=spread\n"
                         "definition move FXActionParamReal 55 overrides=still\n"
                         "definition draw FXActionParamReal 71 overrides=dots\n"
                         "set params emit move draw\n"
                         + ScatteredEmitterTail("f0209002", 40),
                         &wallCluster, &effectError)) {
    if (error) *error = "the sample placed cluster over black: " + effectError;
    return false;
  }
  // The point sprites (209003): 20 particles of 0.1 m (the emitter's 0.2 times the
  // appearance's 0.5) and colour (0.1, 0.5, 0.3), additive,
  // spread once through a flat box 0.8 m wide and 0.2 m high, still and living 100 s.
  GWTools::FxrImage wallSprites;
  if (!GWTools::WriteFxr("type f0209003 group=0 params=params\n"
                         "real sizeX FXFloatParamReal 0.8\n"
                         "real sizeY FXFloatParamReal 0.2\n"
                         "real sizeZ FXFloatParamReal 0.0\n"
                         "real halfAngle FXFloatParamReal 0.0\n"
                         "real speed FXFloatParamReal 0.0\n"
                         "real upward FXIntParamReal 4\n"
                         "real volume FXIntParamReal 1\n"
                         "real width FXFloatParamReal 0.2\n"
                         "real height FXFloatParamReal 0.2\n"
                         "real white FXRGBAParamReal 1 1 1 1\n"
                         "emitter spread box sizeX=sizeX sizeY=sizeY sizeZ=sizeZ halfAngle=halfAngle speed=speed "
                         "scaleX=width scaleY=height volume=volume emitType=upward colour=white\n"
                         "real gravity FXFloatParamReal 0.0\n"
                         "movement still acceleration gravity=gravity\n"
                         "real texture FXIntParamReal 5\n"
                         "array life FXFloatArrayParamReal 100.0 100.0\n"
                         "real columns FXIntParamReal 1\n"
                         "real frames FXIntParamReal 1\n"
                         "real one FXFloatParamReal 1\n"
                         "real one2 FXFloatParamReal 1\n"
                         "real tint FXRGBAParamReal 0.1 0.5 0.3 1\n"
                         "real size FXFloatParamReal 0.5\n"
                         "appearance dots point-sprite texture=texture lifeSpan=life size=size colour=tint\n"
                         "definition emit FXActionParamReal 32 overrides=spread\n"
                         "definition move FXActionParamReal 55 overrides=still\n"
                         "definition draw FXActionParamReal 27 overrides=dots\n"
                         "set params emit move draw\n"
                         + ScatteredEmitterTail("f0209003", 20),
                         &wallSprites, &effectError)) {
    if (error) *error = "the sample placed point sprites over black: " + effectError;
    return false;
  }
  // The cluster of effect models (211075): four pieces of the common binder's effect model
  // s211001 (its 2 m square at the emitter's 0.1: 0.2 m), tinted (0.2, 0.8, 0.4), spread
  // once along a line 0.9 m wide, still and living 100 s, drawn far to near.
  GWTools::FxrImage wallModels;
  if (!GWTools::WriteFxr("type f0211075 group=0 params=params\n"
                         "real sizeX FXFloatParamReal 0.9\n"
                         "real sizeY FXFloatParamReal 0.0\n"
                         "real sizeZ FXFloatParamReal 0.0\n"
                         "real halfAngle FXFloatParamReal 0.0\n"
                         "real speed FXFloatParamReal 0.0\n"
                         "real upward FXIntParamReal 4\n"
                         "real volume FXIntParamReal 1\n"
                         "real width FXFloatParamReal 0.1\n"
                         "real height FXFloatParamReal 0.1\n"
                         "real uniform FXIntParamReal 1\n"
                         "real white FXRGBAParamReal 1 1 1 1\n"
                         "emitter spread box sizeX=sizeX sizeY=sizeY sizeZ=sizeZ halfAngle=halfAngle speed=speed "
                         "scaleX=width scaleY=height volume=volume fixedScale=uniform emitType=upward colour=white\n"
                         "real gravity FXFloatParamReal 0.0\n"
                         "movement still acceleration gravity=gravity\n"
                         "real model FXIntParamReal 211001\n"
                         "array life FXFloatArrayParamReal 100.0 100.0\n"
                         "real one FXFloatParamReal 1\n"
                         "real one2 FXFloatParamReal 1\n"
                         "real one3 FXFloatParamReal 1\n"
                         "real tint FXRGBAParamReal 0.2 0.8 0.4 1\n"
                         "real sorted FXIntParamReal 1\n"
                         "real ownAxes FXIntParamReal 0\n"
                         "appearance pieces cluster-model model=model lifeSpan=life scaleX=one scaleY=one2 "
                         "scaleZ=one3 colour=tint depthSort=sorted orientation=ownAxes\n"
                         "definition emit FXActionParamReal 32 overrides=spread\n"
                         "definition move FXActionParamReal 55 overrides=still\n"
                         "definition draw FXActionParamReal 108 overrides=pieces\n"
                         "set params emit move draw\n"
                         + ScatteredEmitterTail("f0211075", 4),
                         &wallModels, &effectError)) {
    if (error) *error = "the sample placed cluster of effect models: " + effectError;
    return false;
  }
  std::string areaDcx;
  if (!BinderInContainer({{u"f0211000.qfx", std::string(placed.bytes.begin(), placed.bytes.end()), 0},
                          {u"f0209001.qfx", std::string(wallBoard.bytes.begin(), wallBoard.bytes.end()), 1},
                          {u"f0209002.qfx", std::string(wallCluster.bytes.begin(), wallCluster.bytes.end()), 2},
                          {u"f0209004.qfx", std::string(wallLitBoard.bytes.begin(), wallLitBoard.bytes.end()), 3},
                          {u"f0209003.qfx", std::string(wallSprites.bytes.begin(), wallSprites.bytes.end()), 4},
                          {u"f0209005.qfx", std::string(wallSoftBoard.bytes.begin(), wallSoftBoard.bytes.end()), 5},
                          {u"f0211075.qfx", std::string(wallModels.bytes.begin(), wallModels.bytes.end()), 6}},
                         areaDcx, error)) {
    return false;
  }
  files.push_back({0, u"/sfx/zarn_sfxbnd_m10.qfxbnd.dcx", areaDcx});
  return true;
}

}  // namespace gwtools::sampledata
