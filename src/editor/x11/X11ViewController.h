// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <X11/Xlib.h>
#include <cairo.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "editor/EditorHost.h"
#include "editor/PluginViewController.h"
#include "editor/x11/EditorLayout.h"
#include "editor/x11/EditorPainter.h"
#include "editor/x11/EditorPreferences.h"
#include "editor/x11/FrequencyAnalyser.h"
#include "editor/x11/TargetFit.h"
#include "engine/fit/TargetCurve.h"
#include "engine/params/ParameterStore.h"
#include "engine/stages/PathResponse.h"
#include "foundation/FileDialog.h"

namespace Mavix {

// The editor window on Linux: a child window of the host's X11 window, drawn
// with cairo. It opens a display connection of its own when attached and
// closes it when detached (asking the size while detached opens one briefly
// for the screen's resolution), so nothing touches X before the host wants
// the editor and the host's own connection is never shared. Events, parameter
// polling and drawing all happen in Idle, on the host's GUI thread: the host's
// editor idle calls take the place of the reference platform's run loop, and
// the controller has no timer of its own. Its Fit button shows the desktop's
// file chooser in a process of its own and fits on a thread of its own (both
// polled at idle, both ended when the window closes), so the host's GUI
// thread never waits for either. All it asks of whatever hosts it goes
// through the editor-host interface.
class CX11ViewController : public CPluginViewController {
 public:
  static constexpr int32_t WIDTH = EditorLayout::WIDTH;
  static constexpr int32_t HEIGHT = EditorLayout::HEIGHT;

  CX11ViewController() = default;
  ~CX11ViewController() override;

  // The VST editor object's bridge is the host.
  bool Init(std::shared_ptr<CPlugin> a_piPlugin) override;
  // Any other host; the controller keeps it until DeInit.
  bool HostInit(std::shared_ptr<CEditorHost> a_piHost);
  // The size at the editor's scale: the user's choice, else what the screen asks for.
  int32_t Width() override;
  int32_t Height() override;
  // False, and no window, when there is no display or the parent is not a
  // window on it; the plug-in works on without an editor then.
  bool ParentAttach(void* a_pParent) override;
  void ParentDetach() override;
  void DeInit() override;
  std::optional<StrA> OnTXPExport(const std::optional<StrA>& a_rszText, bool) override { return a_rszText; }
  // The values a patch brings are picked up by the next polls.
  void OnTXPApply(const std::optional<StrA>&, bool) override {}
  void Idle() override;

  // The editor's own window while attached, else 0.
  Window WindowId() const { return _window; }
  // What the Fit button does: opens the file chooser for a target file.
  void FitChoose();
  // The status line's text, and the chooser's process while it is open (0 for none).
  const std::string& StatusText() const { return _status.szText; }
  pid_t ChooserProcess() const { return _chooser.Process(); }

 private:
  enum eArea : unsigned {
    AREA_HEADER = 1u << 0,
    AREA_LAMP = 1u << 1,
    AREA_GRAPH = 1u << 2,
    AREA_INPUT = 1u << 3,
    AREA_SWITCH_FIRST = 1u << 4,
    AREA_ALL = ~0u,
  };

  void _WindowRelease();
  void _ProcessingRateTake(const SProcessingRate& a_rRate);
  void _AnalyserAttach(CAnalyserTap* a_pTap);
  void _AnalyserDetach();
  void _AnalyserDrain();
  bool _AnalyserButtonPress(int a_nX, int a_nY);
  void _Hover(double a_x, double a_y);
  void _HoverEnd();
  double _Scale();
  void _ScaleChoose(double a_fScale);
  void _SurfacesCreate(Visual* a_pVisual);
  EditorLayout::SRect _ToLogical(const EditorLayout::SRect& a_rDevice);
  void _EventsHandle();
  void _ButtonPress(const XButtonEvent& a_rEvent);
  void _PointerMove(int a_nY, unsigned a_nState);
  void _ButtonRelease(const XButtonEvent& a_rEvent);
  void _GestureEnd();
  void _OneValueGesture(int a_nTag, float a_fValue);
  void _ValueSend(int a_nTag, float a_fValue);
  bool _ValueTake(int a_nTag, float a_fValue);
  void _ValuesPoll();
  void _FitPoll();
  void _FitApply(const CTargetFit::SOutcome& a_rOutcome);
  void _StatusSet(std::string a_szText, bool a_bError);
  void _IndicatorPoll();
  void _Invalidate(unsigned a_nAreas) { _nDirtyAreas |= a_nAreas; }
  static unsigned _AreasOf(int a_nTag);
  void _Render();
  void _Present();

  std::shared_ptr<CEditorHost> _piHost;

  Display* _pDisplay = nullptr;
  Window _window = 0;
  cairo_surface_t* _pBackBuffer = nullptr;
  cairo_surface_t* _pWindowSurface = nullptr;

  // The values as last read through the bridge, kept in the engine's own
  // store so that the texts shown are the host's display texts.
  CParameterStore _values;
  CPathResponse _curve;
  // Until the host is first asked, 44.1 kHz without oversampling.
  SProcessingRate _rate;
  bool _bCurveStale = true;
  bool _bOverload = false;
  std::chrono::steady_clock::time_point _nextIndicatorPoll{};
  int _nReadoutTag = 0;
  // What the pointer is over, shown over the plot.
  std::string _szHover;

  // The analyser: the ring the audio thread fills through the host's tap
  // while the window is open.
  CAnalyserTap* _pTap = nullptr;
  std::unique_ptr<CAnalyserRing> _pRing;
  CFrequencyAnalyser _analyser;
  std::vector<SAnalyserFrame> _vDrained;
  SEditorPreferences _preferences;
  // The scale of the open window, or 0 until the next open resolves it.
  double _fScale = 0.0;
  Visual* _pVisual = nullptr;

  unsigned _nDirtyAreas = AREA_ALL;
  EditorLayout::SRect _present;  // painted but not yet shown

  // Fitting to a target: the chooser, then the fit; the target last fitted,
  // drawn moved by the preamp the fit chose, so that it lies on the curve
  // where the fit reaches it.
  Utils::Files::CFileOpenChooser _chooser;
  CTargetFit _fit;
  Fit::CTargetCurve _target;
  EditorPainter::SStatusLine _status;
  bool _bFitBusy = false;

  // The fader being dragged (0 for none), its unclamped value and the last pointer row.
  int _nDragTag = 0;
  double _fDragValue = 0.0;
  int _nDragLastY = 0;
  int _nLastPressTag = 0;
  Time _lastPressTime = 0;
};

// The factory a module installs to make this controller its default.
std::shared_ptr<CPluginViewController> X11ViewControllerCreate();

}  // namespace Mavix
