// The renderer's "GAME REND" debug node: switches for passes, stages and groups, the
// post-effect, shadow and water settings, the two GPU-time switches, and computed lines
// that show measured and derived values. Every entry points at a setting the next
// update reads.
#include <cmath>

#include "Source/Camera/ZarnHgCam.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/DrawRender/GameRend.h"

namespace NS_ZARN {

namespace {

// Adds the three kinds of row the debug pages use: on/off switches, stepped numbers, and lines
// whose text and input the renderer works out itself. The rows are given raw pointers to settings
// or to the renderer, so whatever they point at must outlive the node they hang under.
class Builder {
 public:
  Builder(GameRend* owner) : owner_(owner) {}
  void Bool(DbgMenuNode* node, const tl_wchar* label, bool* value) {
    DbgMenuAddOwned(node, new DbgMenuTweaker_Bool<0>(label, value, 1));
  }
  // T is deduced from the pointer and the three numbers together, so they must all agree, or the
  // caller must name T. The label carries the printf-style field for the value and has to suit T:
  // %d for the integer rows, %f for the float ones.
  template <class T>
  void Value(DbgMenuNode* node, const tl_wchar* label, T* value, T minimum, T maximum, T step) {
    DbgMenuAddOwned(node, new DbgMenuTweaker<T>(value, label, minimum, maximum, step, 0, 1.0f));
  }
  // The item keeps no value of its own. It is given the owner and the line's number, and the two
  // static functions switch on that number, so a new DbgLine needs a case in DbgLineDraw, and one
  // in DbgLineUpdate if it takes input.
  void Line(DbgMenuNode* node, GameRend::DbgLine line) {
    DbgMenuAddOwned(node, new DbgMenuEzCbItem<GameRend, tl_int32>(owner_, &GameRend::DbgLineUpdate,
                                                                  &GameRend::DbgLineDraw, line));
  }

 private:
  GameRend* owner_;
};

// Compares x, y and z exactly, with no tolerance. That is enough here because the combined line
// writes one value to all three. The w component is left out, since it holds saturation or hue
// rather than a colour channel.
bool Equal3(const Vec4& v) { return v.x == v.y && v.y == v.z; }

// Shared by all renderers and read only while a menu is being built.
void (*g_anisotropyItems)(DbgMenuNode* node) = nullptr;

}  // namespace

// Has to be called before BuildDebugMenu to have an effect on that menu; a page already built is
// not filled afterwards. Null leaves the page of later menus empty.
void GameRend::SetAnisotropyItems(void (*add)(DbgMenuNode* node)) { g_anisotropyItems = add; }

void GameRend::BuildDebugMenu(DbgMenuNode* root) {
  // A second call while the node is set does nothing, so the pages are not added twice.
  if (!root || dbgNode_) return;
  dbgNode_ = AddDbgMenuStaticLabelNode(root, u"GAME REND");
  DbgMenuItemNode* top = dbgNode_;
  if (!top) return;
  Builder b(this);
  // Rows bound through g change engine-wide settings shared by all renderers, while rows bound to
  // members change this renderer alone.
  Globals& g = Settings();

  if (DbgMenuNode* n = AddDbgMenuStaticLabelNode(top, u"Z PREPASS")) {
    b.Bool(n, u"【%s】<IsEnableZPrePass", &zPrePass);
    b.Bool(n, u"【%s】<UseConditionalRendering", &conditionalRendering);
  }
  if (DbgMenuNode* n = AddDbgMenuStaticLabelNode(top, u"STAGE MASK")) {
    // The labels follow the order of the stages array, because the loop pairs them by index: label
    // 3, BoundingRegion, drives stages[3], the one stage that starts off. Reorder one and the
    // other must follow.
    static const tl_wchar* const kStages[10] = {
        u"【%s】<DepthDraw_DepthNormal", u"【%s】<DepthDraw_DepthTexEdge",      u"【%s】<NormalDraw_Normal",
        u"【%s】<NormalDraw_BoundingRegion", u"【%s】<NormalDraw_TexEdge",       u"【%s】<NormalDraw_WaterMask",
        u"【%s】<NormalDraw_Water",          u"【%s】<NormalDraw_Trans",         u"【%s】<ShadowDepth_ShadowDepthNormal",
        u"【%s】<ShadowDepth_ShadowDepthTexEdge"};
    for (int i = 0; i < 10; ++i) b.Bool(n, kStages[i], &stages[i]);
  }
  if (DbgMenuNode* n = AddDbgMenuStaticLabelNode(top, u"GROUP MASK")) {
    b.Bool(n, u"【%s】<Map", &g.groupMap);
    b.Bool(n, u"【%s】<Obj", &g.groupObj);
    b.Bool(n, u"【%s】<Chr", &g.groupChr);
    b.Bool(n, u"【%s】<Sfx", &g.groupSfx);
    b.Bool(n, u"【%s】<Remo", &g.groupRemo);
    b.Bool(n, u"【%s】<LightShaft", &g.groupLightShaft);
  }
  if (DbgMenuNode* n = AddDbgMenuStaticLabelNode(top, u"CULL TEST")) {
    b.Bool(n, u"【%s】<UseCullCam", &useCullCam);
    b.Value<tl_int32>(n, u"【%d】<DispCullCamFrustum", &dispCullCamFrustum, 0, 2, 1);
    b.Bool(n, u"【%s】<UseCullCamForEdgeCulling", &useCullCamForEdgeCulling);
  }
  if (DbgMenuNode* filter = AddDbgMenuStaticLabelNode(top, u"Filter")) {
    if (DbgMenuNode* n = AddDbgMenuStaticLabelNode(filter, u"Camera Blur")) {
      b.Bool(n, u"Enable Camera Blur【%s】", &cameraBlur);
      b.Value(n, u"サンプリングオプセットの倍率【%f】:大きいほどブラーが長くなります。", &blurOffsetScale, 0.0f, 10.0f, 0.1f);
      b.Value(n, u"サンプリングウェイトの倍率　【%f】:大きいほどブラーが強くなります。", &blurWeightScale, 0.0f, 10.0f, 0.1f);
      b.Value(n, u"ピクセル移動量の倍率　【%f】:大きいほどブラーが強くなります。", &blurMoveScale, 0.0f, 100.0f, 0.1f);
    }
    if (DbgMenuNode* n = AddDbgMenuStaticLabelNode(filter, u"Motion Blur")) {
      // The four dbgViews switches are spread over the pages by subject: 0 is on the shadow page,
      // 1 and 2 on the water page, and 3 is this velocity map.
      b.Bool(n, u"ベロシティマップ表示【%s】", &dbgViews[3]);
    }
    if (DbgMenuNode* n = AddDbgMenuStaticLabelNode(filter, u"ToneMap")) b.Line(n, kLineClearToneMap);
    if (DbgMenuNode* n = AddDbgMenuStaticLabelNode(filter, u"色調節")) {
      b.Bool(n, u"デバッグ色調補正：【%s】", &dbgColour);
      // This line moves R, G and B together, while the three rows below it move them one at a
      // time. The contrast line further down works the same way.
      b.Line(n, kLineBrightness);
      b.Value(n, u"Brightness[R]【%f】", &dbgBrightness.x, 0.0f, 5.0f, 0.01f);
      b.Value(n, u"Brightness[G]【%f】", &dbgBrightness.y, 0.0f, 5.0f, 0.01f);
      b.Value(n, u"Brightness[B]【%f】", &dbgBrightness.z, 0.0f, 5.0f, 0.01f);
      b.Line(n, kLineContrast);
      b.Value(n, u"Contrast[R]  【%f】", &dbgContrast.x, -5.0f, 5.0f, 0.01f);
      b.Value(n, u"Contrast[G]  【%f】", &dbgContrast.y, -5.0f, 5.0f, 0.01f);
      b.Value(n, u"Contrast[B]  【%f】", &dbgContrast.z, -5.0f, 5.0f, 0.01f);
      // Saturation travels in the w of the brightness vector and hue in the w of the contrast
      // vector, so neither affects whether the combined lines show a common value.
      b.Value(n, u"Saturation【%f】", &dbgBrightness.w, -5.0f, 5.0f, 0.01f);
      b.Value(n, u"hue       【%f】", &dbgContrast.w, 0.0f, 360.0f, 1.0f);
    }
    if (DbgMenuNode* n = AddDbgMenuStaticLabelNode(filter, u"Noise Filter")) {
      b.Value(n, u"ノイズ更新フレイム　[%.1f]", &noiseFrames, 1.0f, 10.0f, 1.0f);
      b.Value(n, u"ノイズブレンド率[%.3f]", &noiseBlend, 0.0f, 1.0f, 0.001f);
    }
    if (DbgMenuNode* n = AddDbgMenuStaticLabelNode(filter, u"被写界深度")) {
      // The two Gauss lines below are worked out from this radius each time they are drawn, so
      // they follow an edit at once.
      b.Value(n, u"Fin Image CoC Radius [%f]", &finalCoc, 1.0f, 1000.0f, 0.1f);
      b.Line(n, kLineBokeh);
      b.Line(n, kLineBokehRate);
      b.Line(n, kLineGauss2nd);
      b.Line(n, kLineGaussFin);
    }
    if (DbgMenuNode* n = AddDbgMenuStaticLabelNode(filter, u"LightShaft")) {
      b.Value(n, u"LightShaftWeight [%f]", &g.lightShaftWeight, 0.0f, 1.0f, 0.01f);
      b.Value(n, u"LightShaftAttenuate [%f]", &g.lightShaftAttenuate, 0.0f, 1.0f, 0.01f);
    }
  }
  if (DbgMenuNode* n = AddDbgMenuStaticLabelNode(top, u"Shadow")) {
    b.Value<tl_int32>(n, u"Update ShadowMapCam[%d]", &shadowCameraUpdate, 0, 1, 1);
    b.Bool(n, u"Show ShadowMap DbgVolume[%s]", &dbgViews[0]);
    b.Value(n, u"【%f】<ShadowNormalBias", &g.shadowNormalBias, -1.0f, 1.0f, 0.001f);
    b.Value(n, u"【%f】<ShadowNormalMul", &g.shadowNormalMul, 0.0f, 100.0f, 1.0f);
    b.Value<tl_int32>(n, u"【%d】<ShadwoMap Size", &g.shadowMapSize, 512, 2048, 256);
    b.Value<tl_int32>(n, u"【%d】<Use Cascade ShadowMap", &g.cascadeShadowMap, 0, 1, 1);
    // Slice ends are fractions of the shadow far distance, and the line after each row shows the
    // same end in metres. The fourth end has a line but no row to edit it.
    b.Value(n, u"【%f】<1st Slice 終了距離倍率", &sliceEnds[0], 0.01f, 1.0f, 0.01f);
    b.Line(n, kLineSlice1);
    b.Value(n, u"【%f】<2nd Slice 終了距離倍率", &sliceEnds[1], 0.01f, 1.0f, 0.01f);
    b.Line(n, kLineSlice2);
    b.Value(n, u"【%f】<3rd Slice 終了距離倍率", &sliceEnds[2], 0.01f, 1.0f, 0.01f);
    for (DbgLine line : {kLineSlice3, kLineSlice4, kLineCameraDir, kLineLightDir, kLineCameraDotLight}) b.Line(n, line);
  }
  if (DbgMenuNode* n = AddDbgMenuStaticLabelNode(top, u"ANISO")) {
    // The hook runs once, here, and adds its own items to the page.
    if (g_anisotropyItems) g_anisotropyItems(n);
  }
  if (DbgMenuNode* n = AddDbgMenuStaticLabelNode(top, u"水面波")) {
    b.Value(n, u"Water Height Fade Dist [%f]: 設定距離まで水面の高さがフェードします。(m)", &waterFade, 0.0f, 10000.0f, 0.1f);
    b.Value(n, u"Snow Height Fade Dist [%f]: 設定距離まで雪面の高さがフェードします。(m)", &snowFade, 0.0f, 10000.0f, 0.1f);
    b.Bool(n, u"水面波高さマップ表示[%s]", &dbgViews[1]);
    b.Bool(n, u"水面反射マップ表示[%s]", &dbgViews[2]);
  }
  if (DbgMenuNode* n = AddDbgMenuStaticLabelNode(top, u"Offscreen SFX")) {
    b.Line(n, kLineOffStatus);
    // Both this mode and the MSAA one use 0 for automatic, 1 for forced off and 2 for forced on.
    b.Value<tl_int32>(n, u"OffSfx SwitchMode [%d] [ 0:自動　1:強制無効　2:強制有効]", &offMode, 0, 2, 1);
    b.Line(n, kLineOffTime);
    b.Line(n, kLineOffCounter);
    b.Bool(n, u"Enable Bilateral Composite[%s]", &offBilateral);
  }
  if (DbgMenuNode* n = AddDbgMenuStaticLabelNode(top, u"MSAA")) {
    b.Value<tl_int32>(n, u"MSAA SwitchMode [%d] [　0:AutoMSAA　1:NoMSAA 2:MSAA ]", &msaaMode, 0, 2, 1);
    b.Line(n, kLineMsaaStatus);
    b.Line(n, kLineMsaaTime);
    b.Line(n, kLineMsaaCounter);
    b.Value(n, u"MSAASwitchMode自動切換えのカメラのビュー座標の移動距離 [%0.2f]", &travelDistance, 0.0f, 100.0f, 0.01f);
    b.Bool(n, u"MSAASwitchMode自動切換え[%s]", &msaaAuto);
  }
  if (DbgMenuNode* n = AddDbgMenuStaticLabelNode(top, u"LOD")) {
    // The type is named because the integer literals would otherwise make T deduce as int, in
    // conflict with the pointer to an 8-bit value.
    b.Value<signed char>(n, u"【%d】<LODレベルバイアス", &lodBias, -2, 2, 1);
  }
  b.Bool(top, u"【%s】<カメラ振動が有効か", &cameraShake);
  b.Bool(top, u"【%s】<全画面メニュー", &fullScreenMenuCheck);
  DbgMenuItem::AddStaticValLabelFloat(top, u"【%f】<Reflect Height", &reflectionHeight);
}

// The rows refer to this renderer and its fields, so the node must be gone before the renderer is.
void GameRend::RemoveDebugMenu() { DbgMenuRemoveOwned(dbgNode_); }

// Formats one computed line from the renderer's current state and changes nothing in it. The
// shadow reference camera is dereferenced before the switch, so it must exist whichever line is
// drawn.
void GameRend::DbgLineDraw(GameRend* r, DbgMenuDraw& d, tl_int32 line) {
  const double far = r->shadowParam.farDistance;
  const Mtx44& ref = r->shadowReference_->GetWorldMatrix();
  const tl_float32* light = r->shadowParam.lightDir;
  switch (line) {
    case kLineClearToneMap:
      d.PrintLine(u"クリアトーンマップ(Push ○BUTTON)");
      break;
    case kLineBrightness:
      if (Equal3(r->dbgBrightness)) {
        d.PrintLineF(u"Brightness   【%f】", static_cast<double>(r->dbgBrightness.x));
      } else {
        d.PrintLine(u"Brightness   【Diff】");
      }
      break;
    case kLineContrast:
      if (Equal3(r->dbgContrast)) {
        d.PrintLineF(u"Contrast     【%f】", static_cast<double>(r->dbgContrast.x));
      } else {
        d.PrintLine(u"Contrast     【Diff】");
      }
      break;
    case kLineBokeh:
      d.PrintLineF(u"ボケ半径(Pixel) 1st[%f], 2nd[%f], Fin[%f]", static_cast<double>(r->bokeh[0]),
                   static_cast<double>(r->bokeh[1]), static_cast<double>(r->bokeh[2]));
      break;
    case kLineBokehRate: {
      const double fin = r->bokeh[2];
      // Each radius is shown relative to the final one: radii of 0.5, 1 and 2 give rates of 0.25,
      // 0.5 and 1.
      d.PrintLineF(u"ボケ半径Rate 1st[%f], 2nd[%f], Fin[%f]", r->bokeh[0] / fin, r->bokeh[1] / fin, r->bokeh[2] / fin);
      break;
    }
    case kLineGauss2nd:
    case kLineGaussFin: {
      // The second image blurs by half the final radius.
      Vec4 w[8];
      const tl_float32 radius = line == kLineGauss2nd ? r->finalCoc * 0.5f : r->finalCoc;
      // The array starts uninitialised, so it is zeroed here when there is no chain. The call's
      // result can be ignored because a chain without depth of field also fills in zeros.
      if (GameRendPostEffects* post = r->GetPostEffects()) {
        post->GetDofGaussWeights(radius, w);
      } else {
        for (Vec4& v : w) v = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
      }
      // Only x of each weight is printed. The chain gives five weights followed by three zeros, so
      // entries 5 to 7 read 0.
      d.PrintLineF(line == kLineGauss2nd
                       ? u"2nd Img Gauss Weight 0:[%.4f] 1:[%.4f] 2:[%.4f] 3:[%.4f] 4:[%.4f] 5:[%.4f] 6:[%.4f] 7:[%.4f]"
                       : u"Fin Img Gauss Weight 0:[%.4f] 1:[%.4f] 2:[%.4f] 3:[%.4f] 4:[%.4f] 5:[%.4f] 6:[%.4f] 7:[%.4f] ",
                   static_cast<double>(w[0].x), static_cast<double>(w[1].x), static_cast<double>(w[2].x),
                   static_cast<double>(w[3].x), static_cast<double>(w[4].x), static_cast<double>(w[5].x),
                   static_cast<double>(w[6].x), static_cast<double>(w[7].x));
      break;
    }
    case kLineSlice1:
    case kLineSlice2:
    case kLineSlice3: {
      static const tl_wchar* const kFormats[3] = {u"1st Slice 終了距離[m]: %.3f", u"2nd Slice 終了距離[m]: %.3f",
                                                   u"3rd Slice 終了距離[m]: %.3f"};
      // Relies on the three slice lines being consecutive in DbgLine. The second gives index 1, so
      // with an end of 0.25 and a far distance of 100 it prints 25.000.
      const int i = line - kLineSlice1;
      d.PrintLineF(kFormats[i], r->sliceEnds[i] * far);
      break;
    }
    case kLineSlice4:
      d.PrintLineF(u"4th Slice 終了距離[m]: %.3f [ShadowParamの終了距離]", r->sliceEnds[3] * far);
      break;
    case kLineCameraDir:
      // The camera's direction is the third row of its world matrix; the dot product line below
      // uses the same row.
      d.PrintLineF(u"カメラ方向　X:[%.3f] Y:[%.3f] Z:[%.3f]", static_cast<double>(ref.m[2][0]),
                   static_cast<double>(ref.m[2][1]), static_cast<double>(ref.m[2][2]));
      break;
    case kLineLightDir:
      d.PrintLineF(u"ライト方向　X:[%.3f] Y:[%.3f] Z:[%.3f]", static_cast<double>(light[0]),
                   static_cast<double>(light[1]), static_cast<double>(light[2]));
      break;
    case kLineCameraDotLight: {
      // With unit vectors this is the cosine of the angle between view and light: near 1 or -1
      // they are parallel, near 0 they are perpendicular.
      const double dot = ref.m[2][0] * light[0] + ref.m[2][1] * light[1] + ref.m[2][2] * light[2];
      const Vec4& up = r->shadow_->lastUp;
      d.PrintLineF(u"カメラDotライト[%.5f] ライトUP方向　X:[%.3f] Y:[%.3f] Z:[%.3f]", dot, static_cast<double>(up.x),
                   static_cast<double>(up.y), static_cast<double>(up.z));
      break;
    }
    case kLineOffStatus:
      d.PrintLine(r->offOn ? u"オフスクリーンSFX　[●]" : u"オフスクリーンSFX　[○]");
      break;
    case kLineOffTime:
      d.PrintLineF(u"OffSFX Draw Time [%010u] / (%010u) nanoSec", r->offReading, r->offLastTime);
      break;
    case kLineOffCounter:
      d.PrintLineF(u"OffSFX Switch Counter [%2d / %d]", static_cast<tl_int32>(r->offCounter), 10);
      break;
    case kLineMsaaStatus: {
      DbgMenuString text(u"MSAAモード　");
      text += r->msaaOn ? u"[2x]" : u"[なし]";
      // The first bracket shows the switch's own state, the one after the arrow the state in
      // effect. The two can differ.
      text += r->effectiveMsaa_ ? u"→[2x]" : u"→[なし]";
      d.PrintLine(text.c_str());
      break;
    }
    case kLineMsaaTime:
      d.PrintLineF(u"GameRend Draw Time %10u / [%u] nanoSec", r->msaaLastTime, r->msaaLimit);
      break;
    case kLineMsaaCounter:
      d.PrintLineF(u"MSAA Switch Counter %2d / [%d]", static_cast<tl_int32>(r->msaaCounter), r->msaaFrameLimit);
      break;
    default:
      DbgMenuDrawNone(d);
      break;
  }
}

// Handles input for the few lines that accept it. The values are changed in place, so the next
// draw of the line shows the result.
void GameRend::DbgLineUpdate(GameRend* r, const DbgMenuInput& input, tl_int32 line) {
  switch (line) {
    case kLineBrightness:
    case kLineContrast: {
      Vec4& v = line == kLineBrightness ? r->dbgBrightness : r->dbgContrast;
      // Without this early exit, a call with no edit would still copy x over y and z and wipe out
      // channels set separately.
      if (!(input.flags & (DbgMenuInput::kIncrease | DbgMenuInput::kDecrease | DbgMenuInput::kReset))) break;
      // Red is the starting point when the channels differ: from (1.0, 1.2, 0.8), one 0.01 step up
      // leaves all three at 1.01.
      tl_float32 value = v.x;
      DbgMenuStepValue(input, 0, 0.01f, &value, -5.0f, 5.0f, 1.0f);
      v.x = v.y = v.z = value;
      break;
    }
    case kLineMsaaTime: {
      // The stepping is done on a signed copy. The range of 1,000,000 to 100,000,000 nanoseconds
      // fits a signed 32-bit integer, so neither cast changes the value. A step is 1 ms, and reset
      // returns to 33 ms, about one frame at 30 per second.
      tl_int32 value = static_cast<tl_int32>(r->msaaLimit);
      DbgMenuStepValue(input, 0, 1000000, &value, 1000000, 100000000, 33000000);
      r->msaaLimit = static_cast<tl_uint32>(value);
      break;
    }
    case kLineMsaaCounter:
      // The limit stays between 1 and 60 and resets to 10, the same value the field starts with.
      DbgMenuStepValue(input, 0, 1, &r->msaaFrameLimit, 1, 60, 10);
      break;
    case kLineClearToneMap:
      // Acts as a button: mode 4 makes the tone map start over from white. Without a post-process
      // chain the press does nothing.
      if ((input.flags & DbgMenuInput::kDecide) && r->GetPostEffects()) r->GetPostEffects()->SetMode(4);
      break;
    default:
      // The other lines take no input.
      break;
  }
}

}  // namespace NS_ZARN
