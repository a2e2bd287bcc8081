// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/x11/X11ViewController.h"

#include <cairo-xlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "editor/Plugin.h"
#include "editor/x11/EditorPainter.h"
#include "editor/x11/X11ErrorTrap.h"
#include "engine/params/ParamTexts.h"
#include "engine/params/ParameterModel.h"
#include "engine/params/ParameterTable.h"

namespace Mavix {

namespace {

constexpr auto k_indicatorPollPeriod = std::chrono::milliseconds(120);
// In milliseconds of the server's event time, not of the local clock.
constexpr Time k_nDoubleClickMs = 400;
constexpr double k_fFineFactor = 0.1;
constexpr double k_fWheelStep = 1.0 / 96.0;  // a quarter dB in the +/-12 dB range
constexpr unsigned k_nFineModifiers = ShiftMask | ControlMask;

// Room for well over a second at 192 kHz: the editor drains the ring at every idle.
constexpr size_t k_nRingFrames = size_t{1} << 18;
// The size of one read from the ring; a longer analysis frame is drained in several reads.
constexpr size_t k_nDrainFrames = 8192;

// The kinds of file target curves come in: measurements, corrections, equaliser settings.
constexpr const char* k_szTargetTypes = "txt|||csv|||tsv|||frd|||dat";

constexpr long k_nEventMask =
    ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | LeaveWindowMask | StructureNotifyMask;

float _Clamp01(double a_f) { return static_cast<float>(std::clamp(a_f, 0.0, 1.0)); }

// Whole hertz below 1000, kilohertz with one decimal from there on: 440 gives "440 Hz", 1250.0 and
// above the kHz form, such as 12500 giving "12.5 kHz".
std::string _Hz(double a_fHz) {
  char szText[32];
  if (a_fHz < 1000.0) std::snprintf(szText, sizeof szText, "%.0f Hz", a_fHz);
  else std::snprintf(szText, sizeof szText, "%.1f kHz", a_fHz / 1000.0);
  return szText;
}

}  // namespace

// After DeInit or ParentDetach the ring, the surfaces and the display are gone already, and their
// steps in _WindowRelease do nothing.
CX11ViewController::~CX11ViewController() { _WindowRelease(); }

// Made here and handed over, both on the GUI thread; the audio thread only
// ever writes into a ring that is attached.
void CX11ViewController::_AnalyserAttach(CAnalyserTap* a_pTap) {
  if (!a_pTap || _pRing) return;
  _pTap = a_pTap;
  // The rate has to be known before the first drain, since the frame size that follows from it
  // bounds what is read. Attaching comes last, when the ring is complete.
  _analyser.RateSet(_rate.fHostRate);
  _analyser.Clear();
  _vDrained.resize(k_nDrainFrames);
  _pRing = std::make_unique<CAnalyserRing>(k_nRingFrames);
  _pTap->Attach(_pRing.get());
}

void CX11ViewController::_AnalyserDetach() {
  if (!_pRing) return;
  // The tap has to let go of the ring before the ring is freed, as the audio thread writes through
  // it.
  _pTap->Detach();
  _pTap = nullptr;
  _pRing.reset();
}

void CX11ViewController::_AnalyserDrain() {
  if (!_pRing) return;
  // Frames older than one analysis frame would only be analysed to be
  // overwritten; a host that runs faster than real time makes many.
  _pRing->Keep(_analyser.FrameSize());
  bool bNew = false;
  // Reads one analysis frame at most, so a writer that keeps adding frames cannot hold the GUI
  // thread in this loop.
  for (size_t nLeft = _analyser.FrameSize(); nLeft > 0;) {
    const size_t n = _pRing->Read(_vDrained.data(), std::min(nLeft, _vDrained.size()));
    if (n == 0) break;
    // The call stands left of the || so that it runs even when an earlier piece already gave a
    // spectrum; the other way round, later frames would be dropped.
    bNew = _analyser.FramesTake(_vDrained.data(), n) || bNew;
    nLeft -= n;
  }
  // With the display off the analyser is still fed, so switching it on shows the present signal,
  // but no repaint is asked for.
  if (bNew && _preferences.eAnalyserShow != EditorPainter::eAnalyserShow::Off) _Invalidate(AREA_GRAPH);
}

bool CX11ViewController::_AnalyserButtonPress(int a_nX, int a_nY) {
  using EditorPainter::eAnalyserShow;
  if (EditorLayout::AnalyserShowArea().Contains(a_nX, a_nY)) {
    // Off, Input, Output, Both and round again: Both is 3, and (3 + 1) % 4 is 0, Off. The 4 has to
    // match the number of enumerators.
    _preferences.eAnalyserShow = static_cast<eAnalyserShow>((static_cast<int>(_preferences.eAnalyserShow) + 1) % 4);
  } else if (EditorLayout::PeakHoldArea().Contains(a_nX, a_nY)) {
    _preferences.bPeakHold = !_preferences.bPeakHold;
  } else if (EditorLayout::SizeArea().Contains(a_nX, a_nY)) {
    static constexpr double k_afScales[] = {1.0, 1.5, 2.0, 3.0};
    // The first step above the present scale, or the smallest when there is none: a screen scale
    // of 2.5 goes to 3, and 3 or 4 goes back to 1.
    double fNext = k_afScales[0];
    for (double f : k_afScales)
      if (f > _Scale()) {
        fNext = f;
        break;
      }
    _preferences.fScale = fNext;
    EditorPreferencesSave(_preferences);
    // Marks every area for repainting if a window is open, so this branch returns without the
    // invalidation the other two share.
    _ScaleChoose(fNext);
    return true;
  } else {
    return false;
  }
  EditorPreferencesSave(_preferences);
  _Invalidate(AREA_HEADER | AREA_GRAPH);
  return true;
}

// Over a fader's thumb: its band, its value and the whole curve at the band's
// frequency. Elsewhere on the plot: the frequency and the curve's level there.
void CX11ViewController::_Hover(double a_x, double a_y) {
  using namespace EditorLayout;
  const int nTag = TagAt(static_cast<int>(a_x), static_cast<int>(a_y));
  // The faders' travel with 8 units added at the top and the bottom, so the ends of the scale can
  // still be pointed at.
  const SRect plot{BANDS_X, FADER_TOP - 8, BAND_COUNT * COLUMN_WIDTH, FADER_BOTTOM - FADER_TOP + 16};
  char szText[96] = "";
  // The pointer counts as on the thumb up to 2 units beyond its half height. ValueToY takes the
  // shown value, so this follows the fader as it is drawn.
  if (IsFaderTag(nTag) && std::abs(a_y - ValueToY(_values.Load(nTag, true))) <= THUMB_HEIGHT / 2.0 + 2.0) {
    char szValue[9];
    EditorPainter::DisplayText(_values, nTag, szValue);
    if (IsBandTag(nTag)) {
      // Taken from the column's centre, not the pointer, so the reading stays the same wherever
      // the thumb is touched.
      const double fHz = XToFrequency(ColumnCentreX(FaderColumn(nTag)));
      std::snprintf(szText, sizeof szText, "%s  %s dB  curve %+.1f dB", ParamFullName(nTag), szValue,
                    _curve.GainDbAt(fHz));
    } else {
      std::snprintf(szText, sizeof szText, "%s  %s", ParamFullName(nTag), szValue);
    }
  } else if (plot.Contains(static_cast<int>(a_x), static_cast<int>(a_y))) {
    const double fHz = XToFrequency(a_x);
    // From half the host rate on, the text stays empty: a signal at that rate has no such
    // frequencies to show a gain for.
    if (fHz < _curve.HostRate() / 2.0)
      std::snprintf(szText, sizeof szText, fHz < 1000.0 ? "%.0f Hz  curve %+.1f dB" : "%.2f kHz  curve %+.1f dB",
                    fHz < 1000.0 ? fHz : fHz / 1000.0, _curve.GainDbAt(fHz));
  }
  // Moves that leave the text as it was cost no repaint of the graph.
  if (_szHover != szText) {
    _szHover = szText;
    _Invalidate(AREA_GRAPH);
  }
}

void CX11ViewController::_HoverEnd() {
  if (_szHover.empty()) return;
  _szHover.clear();
  _Invalidate(AREA_GRAPH);
}

// Zero means not settled yet. The saved choice goes before the screen's scale, and the result is
// kept until _WindowRelease clears it. This also works before a window exists, when _pDisplay is
// null and ScreenScale opens its own connection.
double CX11ViewController::_Scale() {
  if (_fScale <= 0.0) _fScale = _preferences.fScale > 0.0 ? _preferences.fScale : ScreenScale(_pDisplay);
  return _fScale;
}

// Rounded the same way as the size given to XCreateWindow in ParentAttach, so the window and its
// surfaces agree to the pixel.
int32_t CX11ViewController::Width() { return static_cast<int32_t>(std::lround(WIDTH * _Scale())); }
int32_t CX11ViewController::Height() { return static_cast<int32_t>(std::lround(HEIGHT * _Scale())); }

// A new size takes effect at once: the window, its surfaces, and the host's
// window where the host lets the plug-in size it.
void CX11ViewController::_ScaleChoose(double a_fScale) {
  _fScale = a_fScale;
  // Without a window the new scale is only remembered.
  if (!_pDisplay) return;
  XResizeWindow(_pDisplay, _window, static_cast<unsigned>(Width()), static_cast<unsigned>(Height()));
  _SurfacesCreate(_pVisual);
  // The new back buffer holds none of the old picture, so everything has to be drawn again.
  _nDirtyAreas = AREA_ALL;
  _piHost->setHostEditorSize(Width(), Height());
}

// Also serves for a change of size: the old surfaces go first, and both new ones get the size that
// Width and Height give at the present scale. The visual has to be the window's own.
void CX11ViewController::_SurfacesCreate(Visual* a_pVisual) {
  if (_pWindowSurface) cairo_surface_destroy(_pWindowSurface);
  if (_pBackBuffer) cairo_surface_destroy(_pBackBuffer);
  _pWindowSurface = cairo_xlib_surface_create(_pDisplay, _window, a_pVisual, Width(), Height());
  _pBackBuffer = cairo_image_surface_create(CAIRO_FORMAT_RGB24, Width(), Height());
}

// Window pixels to the layout's units, rounded outward.
EditorLayout::SRect CX11ViewController::_ToLogical(const EditorLayout::SRect& a_rDevice) {
  const double s = _Scale();
  // At scale 1.5, an exposed strip from pixel 10 to 15 becomes units 6 to 10 (6.67 down, 10
  // exact), which covers pixels 9 to 15. Rounding inward would leave an edge undrawn.
  const int x0 = static_cast<int>(std::floor(a_rDevice.x / s)), y0 = static_cast<int>(std::floor(a_rDevice.y / s));
  const int x1 = static_cast<int>(std::ceil((a_rDevice.x + a_rDevice.w) / s));
  const int y1 = static_cast<int>(std::ceil((a_rDevice.y + a_rDevice.h) / s));
  return {x0, y0, x1 - x0, y1 - y0};
}

bool CX11ViewController::Init(std::shared_ptr<CPlugin> a_piPlugin) { return HostInit(std::move(a_piPlugin)); }

bool CX11ViewController::HostInit(std::shared_ptr<CEditorHost> a_piHost) {
  _piHost = std::move(a_piHost);
  // Loaded before any window exists, because Width and Height depend on the chosen scale and can
  // be asked for first.
  _preferences = EditorPreferencesLoad();
  return true;
}

void CX11ViewController::DeInit() {
  // The instance is going: an open gesture ends without telling it.
  _nDragTag = 0;
  _WindowRelease();
  // The host goes last, as the tap that _WindowRelease detaches from was obtained from it.
  _piHost.reset();
}

bool CX11ViewController::ParentAttach(void* a_pParent) {
  // Attaching again without a detach closes the earlier window and connection first; otherwise
  // they would be overwritten and lost.
  if (_pDisplay) ParentDetach();
  if (!a_pParent || !_piHost) return false;
  // Has to come before _AnalyserAttach, which sizes the analysis frame from this rate.
  _ProcessingRateTake(_piHost->ProcessingRate());
  Display* pDisplay = XOpenDisplay(nullptr);
  if (!pDisplay) return false;
  const Window parent = static_cast<Window>(reinterpret_cast<uintptr_t>(a_pParent));
  // Display, window and scale stay in locals until the window is known to exist, so a failed
  // attach leaves _pDisplay null and the other methods see a closed editor.
  const double fScale = _preferences.fScale > 0.0 ? _preferences.fScale : ScreenScale(pDisplay);

  Window window = 0;
  XWindowAttributes parentAttributes{};
  {
    // The block ends the trap before XCloseDisplay below can run: its destructor still talks to
    // the server over this connection.
    CX11ErrorTrap trap(pDisplay);
    const Status nFound = XGetWindowAttributes(pDisplay, parent, &parentAttributes);
    if (nFound && !trap.Failed()) {
      XSetWindowAttributes attributes{};
      // No background: the server never clears what we are about to draw, so nothing flickers.
      attributes.background_pixmap = None;
      // On a resize the server keeps the old picture at the top left instead of discarding it.
      attributes.bit_gravity = NorthWestGravity;
      attributes.event_mask = k_nEventMask;
      window = XCreateWindow(pDisplay, parent, 0, 0, static_cast<unsigned>(std::lround(WIDTH * fScale)),
                             static_cast<unsigned>(std::lround(HEIGHT * fScale)), 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWBackPixmap | CWBitGravity | CWEventMask, &attributes);
      XMapWindow(pDisplay, window);
      // XCreateWindow returns an id before the server has answered, so an id alone proves nothing;
      // Failed waits for the answer.
      if (trap.Failed()) window = 0;
    }
  }
  if (!window) {
    XCloseDisplay(pDisplay);
    return false;
  }

  _pDisplay = pDisplay;
  _window = window;
  _fScale = fScale;
  // The child shares its parent's visual (CopyFromParent).
  _pVisual = parentAttributes.visual;
  _SurfacesCreate(_pVisual);
  _nDragTag = 0;
  // A press in the earlier window must not pair up with the first one here as a double click.
  _nLastPressTag = 0;
  _ValuesPoll();
  _bCurveStale = true;
  _nDirtyAreas = AREA_ALL;
  // A time long past, so the first Idle reads the overload lamp without waiting out the period.
  _nextIndicatorPoll = {};
  _AnalyserAttach(_piHost->AnalyserTap());
  _Render();  // shown at the first expose
  return true;
}

void CX11ViewController::ParentDetach() {
  // The host is still there, so unlike in DeInit an open drag is closed with it, and it sees an
  // end for each begin.
  _GestureEnd();
  _WindowRelease();
}

void CX11ViewController::_WindowRelease() {
  _AnalyserDetach();
  // Nothing is left to show a chosen file or a fit in.
  _chooser.Close();
  // Waits for a running fit, so closing the editor can take as long as the rest of that fit.
  _fit.Cancel();
  _bFitBusy = false;
  // cairo keeps per-display state for the connection; finish it before the
  // connection closes, or what it holds is lost.
  cairo_device_t* pDevice =
      _pWindowSurface ? cairo_device_reference(cairo_surface_get_device(_pWindowSurface)) : nullptr;
  // The reference taken above keeps the device alive beyond its surface, so that it can be
  // finished once both surfaces are gone.
  if (_pWindowSurface) cairo_surface_destroy(_pWindowSurface);
  if (_pBackBuffer) cairo_surface_destroy(_pBackBuffer);
  _pWindowSurface = nullptr;
  _pBackBuffer = nullptr;
  _pVisual = nullptr;
  // Closed, the size follows the screen and the choice anew.
  _fScale = 0.0;
  if (pDevice) {
    cairo_device_finish(pDevice);
    cairo_device_destroy(pDevice);
  }
  if (!_pDisplay) return;
  // Zero when DestroyNotify has already reported the window gone; it is then not destroyed a
  // second time. The trap ends with this block, before the connection closes.
  if (_window) {
    // The host may have destroyed its window, and ours with it, already.
    CX11ErrorTrap trap(_pDisplay);
    XDestroyWindow(_pDisplay, _window);
  }
  XCloseDisplay(_pDisplay);
  _pDisplay = nullptr;
  _window = 0;
  _present = {};
}

// One pass of the editor's work, in an order that matters: the rate and the values are current
// before a fit is set up, and everything that marks areas runs before _Render, whose result
// _Present then copies. Does nothing while the editor is closed.
void CX11ViewController::Idle() {
  if (!_pDisplay || !_piHost) return;
  _ProcessingRateTake(_piHost->ProcessingRate());
  _EventsHandle();
  // A DestroyNotify among the events may have closed the connection.
  if (!_pDisplay) return;
  _ValuesPoll();
  _FitPoll();
  _IndicatorPoll();
  _AnalyserDrain();
  _Render();
  _Present();
}

// The curve is drawn at the rate the audio path runs at.
void CX11ViewController::_ProcessingRateTake(const SProcessingRate& a_rRate) {
  if (a_rRate == _rate) return;
  _rate = a_rRate;
  // RateSet forgets what was heard, so it runs only when the rate or factor really changed.
  // Without a ring it can wait, as _AnalyserAttach sets the rate.
  if (_pRing) _analyser.RateSet(_rate.fHostRate);
  _bCurveStale = true;
  _Invalidate(AREA_GRAPH);
}

void CX11ViewController::_EventsHandle() {
  // The display is tested in each round because handling DestroyNotify closes it inside this loop.
  while (_pDisplay && XPending(_pDisplay) > 0) {
    XEvent event;
    XNextEvent(_pDisplay, &event);
    switch (event.type) {
      case Expose:
        // An exposed part only needs copying from the back buffer, which still holds the picture;
        // nothing is marked for repainting.
        _present = EditorLayout::Union(
            _present, _ToLogical({event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height}));
        break;
      case ButtonPress:
        // The layout's units from here on.
        event.xbutton.x = static_cast<int>(event.xbutton.x / _Scale());
        event.xbutton.y = static_cast<int>(event.xbutton.y / _Scale());
        _ButtonPress(event.xbutton);
        break;
      // Left in window pixels, as only the button number is used.
      case ButtonRelease: _ButtonRelease(event.xbutton); break;
      case MotionNotify: {
        // Only the latest position of a burst matters.
        XMotionEvent motion = event.xmotion;
        while (XCheckTypedWindowEvent(_pDisplay, _window, MotionNotify, &event)) motion = event.xmotion;
        // A drag follows the height alone, and the hover text stays as it is until the drag ends.
        if (_nDragTag) _PointerMove(static_cast<int>(motion.y / _Scale()), motion.state);
        else _Hover(motion.x / _Scale(), motion.y / _Scale());
        break;
      }
      case LeaveNotify: _HoverEnd(); break;
      case DestroyNotify:
        if (event.xdestroywindow.window == _window) {
          // Gone with the host's window: nothing left to draw into.
          _GestureEnd();
          // Cleared first, so that _WindowRelease does not destroy a window that no longer exists.
          _window = 0;
          _WindowRelease();
        }
        break;
      default: break;
    }
  }
}

void CX11ViewController::_ButtonPress(const XButtonEvent& a_rEvent) {
  // While a fader is held, other buttons and the wheel are ignored, so two gestures never overlap
  // from here.
  if (_nDragTag) return;
  if (a_rEvent.button == Button1 && EditorLayout::FitArea().Contains(a_rEvent.x, a_rEvent.y)) {
    FitChoose();
    return;
  }
  if (a_rEvent.button == Button1 && _AnalyserButtonPress(a_rEvent.x, a_rEvent.y)) return;
  const int nTag = EditorLayout::TagAt(a_rEvent.x, a_rEvent.y);
  if (!nTag) return;
  const float fValue = _values.Load(nTag, true);
  if (EditorLayout::IsFaderTag(nTag)) {
    _nReadoutTag = nTag;
    _Invalidate(AREA_HEADER);
    // X reports the wheel as buttons 4 (up) and 5 (down). Each notch is a complete gesture of its
    // own, clamped at the ends of the range.
    if (a_rEvent.button == Button4 || a_rEvent.button == Button5) {
      const double fStep = a_rEvent.button == Button4 ? k_fWheelStep : -k_fWheelStep;
      _OneValueGesture(nTag, _Clamp01(fValue + fStep));
      return;
    }
    if (a_rEvent.button != Button1) return;
    // The same fader twice within 400 ms: presses at 1000 and 1350 count as a double click, at
    // 1000 and 1401 they do not.
    const bool bDouble = nTag == _nLastPressTag && a_rEvent.time - _lastPressTime <= k_nDoubleClickMs;
    // Forgotten after a double click, so a quick third press starts a drag instead of resetting
    // once more.
    _nLastPressTag = bDouble ? 0 : nTag;
    _lastPressTime = a_rEvent.time;
    if (bDouble) {
      _OneValueGesture(nTag, ParamModel::UNITY);
      return;
    }
    // The press alone sends no value, so a click does not move the fader to the pointer. The
    // gesture begun here stays open until _GestureEnd.
    _nDragTag = nTag;
    _fDragValue = fValue;
    _nDragLastY = a_rEvent.y;
    _piHost->paramAutomationBegin(nTag);
    return;
  }
  if (a_rEvent.button != Button1) return;
  _nLastPressTag = 0;
  _nReadoutTag = nTag;
  _Invalidate(AREA_HEADER);
  if (nTag == TAG_OVERSAMPLING) {
    const int32_t nCount = ParamModel::OVERSAMPLING_INDEX_COUNT;
    // The index is clamped before the step, so a value out of range still leads to a valid choice;
    // the last one wraps to the first.
    const int32_t nNext = (std::clamp(_values.OversamplingIndex(), 0, nCount - 1) + 1) % nCount;
    _OneValueGesture(nTag, ParamModel::OversamplingNormalised(static_cast<float>(nNext)));
  } else {
    // Anything but zero counts as on and switches to exactly 0; zero switches to 1.
    _OneValueGesture(nTag, fValue != 0.0f ? 0.0f : 1.0f);
  }
}

void CX11ViewController::_PointerMove(int a_nY, unsigned a_nState) {
  if (!_nDragTag) return;
  const double fFactor = (a_nState & k_nFineModifiers) ? k_fFineFactor : 1.0;
  // Adds the way since the last move rather than since the press, so pressing or letting go of a
  // modifier midway causes no jump. As the sum is clamped, turning back at an end takes effect at
  // once.
  _fDragValue = std::clamp(_fDragValue + EditorLayout::DragToValue(_nDragLastY - a_nY) * fFactor, 0.0, 1.0);
  _nDragLastY = a_nY;
  const float fValue = static_cast<float>(_fDragValue);
  // A pointer moving on past the end of the range sends the host nothing.
  if (fValue != _values.Load(_nDragTag, true)) _ValueSend(_nDragTag, fValue);
}

void CX11ViewController::_ButtonRelease(const XButtonEvent& a_rEvent) {
  if (a_rEvent.button == Button1) _GestureEnd();
}

void CX11ViewController::_GestureEnd() {
  if (!_nDragTag) return;
  const int nTag = _nDragTag;
  // Cleared before the host is told, so a call back into the editor finds no open gesture and
  // cannot end it twice.
  _nDragTag = 0;
  if (_piHost) _piHost->paramAutomationEnd(nTag);
}

void CX11ViewController::_OneValueGesture(int a_nTag, float a_fValue) {
  _piHost->paramAutomationBegin(a_nTag);
  _ValueSend(a_nTag, a_fValue);
  _piHost->paramAutomationEnd(a_nTag);
}

void CX11ViewController::_ValueSend(int a_nTag, float a_fValue) {
  _piHost->paramValueSet(a_nTag, a_fValue);
  // Shown at once instead of at the next poll, which then finds nothing new if the host kept the
  // value.
  _ValueTake(a_nTag, a_fValue);
}

// Takes a value into the shown state; true when it changed anything.
bool CX11ViewController::_ValueTake(int a_nTag, float a_fValue) {
  // Compared by bits, since a NaN never equals itself and would cause a repaint at every poll.
  if (std::bit_cast<uint32_t>(_values.Load(a_nTag, true)) == std::bit_cast<uint32_t>(a_fValue)) return false;
  _values.Store(a_nTag, a_fValue, true);
  _Invalidate(_AreasOf(a_nTag) | (a_nTag == _nReadoutTag ? AREA_HEADER : 0u));
  // Every value but Oversampling (which reaches the curve as the processing
  // rate) and Bypass shapes the curve.
  if (a_nTag != TAG_OVERSAMPLING && a_nTag != TAG_BYPASS) {
    _bCurveStale = true;
    _Invalidate(AREA_GRAPH);
  }
  return true;
}

void CX11ViewController::FitChoose() {
  if (!_pDisplay || !_piHost) return;
  // One job at a time: another click is ignored while the chooser is open or a fit runs.
  if (_chooser.IsOpen() || _fit.Running()) return;
  if (!_chooser.Open(k_szTargetTypes, false)) {
    _StatusSet("No file chooser: Fit needs zenity or kdialog", true);
    return;
  }
  _StatusSet("Choose a target curve in the file chooser", false);
}

// The chooser first, then the fit of what was chosen; the setting the fit
// may not change is the one shown when the file was chosen.
void CX11ViewController::_FitPoll() {
  if (const std::optional<StrListA> vszChosen = _chooser.Poll()) {
    // An empty list means nothing was chosen; only the prompt is cleared, and an earlier target
    // stays.
    if (vszChosen->empty()) {
      _StatusSet("", false);
    } else {
      Fit::SFitSetup setup;
      setup.fRate = _rate.fHostRate;
      setup.nFactor = ParamModel::OversamplingFactorAfter(_values.OversamplingIndex(), _rate.nFactor);
      setup.bLowCut = _values.LowCut();
      setup.bHighQuality = _values.HighQuality();
      const std::string szPath = vszChosen->front();
      if (_fit.Start(szPath, setup))
        _StatusSet("Fitting to " + std::filesystem::path(szPath).filename().string() + "\u2026", false);
      else
        _StatusSet("Cannot start the fit", true);
    }
  }
  if (const std::optional<CTargetFit::SOutcome> outcome = _fit.Poll()) _FitApply(*outcome);
  // Read after both polls, so when the chooser hands over to the fit within one pass the button
  // stays lit without a gap.
  const bool bBusy = _chooser.IsOpen() || _fit.Running();
  if (bBusy != _bFitBusy) {
    _bFitBusy = bBusy;
    _Invalidate(AREA_HEADER);
  }
}

// One gesture for each parameter the fit changes, in the order hosts list them.
void CX11ViewController::_FitApply(const CTargetFit::SOutcome& a_rOutcome) {
  // A failed fit leaves every parameter and the earlier target as they were.
  if (!a_rOutcome.szError.empty()) {
    _StatusSet(a_rOutcome.szError, true);
    return;
  }
  const Fit::SFitResult& rResult = a_rOutcome.result;
  // A fader still held is let go first: its gesture would otherwise enclose one for the same
  // parameter, and the next move would undo the fitted value.
  _GestureEnd();
  for (const SParamRow& rRow : PARAM_TABLE) {
    float fValue = 0.0f;
    if (IsBandTag(rRow.nTag)) fValue = rResult.afBand[static_cast<size_t>(BandOfTag(rRow.nTag))];
    else if (rRow.nTag == TAG_INPUT_GAIN) fValue = rResult.fInputGain;
    else if (rRow.nTag == TAG_SCALE) fValue = rResult.bWide ? 1.0f : 0.0f;
    else continue;
    // Parameters already at the fitted value get no gesture, so the host sees only real changes.
    if (std::bit_cast<uint32_t>(_values.Load(rRow.nTag, true)) != std::bit_cast<uint32_t>(fValue))
      _OneValueGesture(rRow.nTag, fValue);
  }
  // Moved by the preamp that the status line reports, so the dashed line is drawn at the shifted
  // level.
  _target = a_rOutcome.target.Shifted(rResult.fPreampDb);
  char szText[160];
  // Cut off at 159 bytes if the file name is long; the range below is added to a std::string,
  // outside that limit.
  std::snprintf(szText, sizeof szText, "Fitted to %s: error RMS %.2f dB, largest %.2f dB at %s; preamp %+.2f dB",
                a_rOutcome.szName.c_str(), rResult.error.fRmsDb, rResult.error.fMaxDb,
                _Hz(rResult.error.fMaxHz).c_str(), rResult.fPreampDb);
  std::string szStatus = szText;
  // Only the first range is spelled out: with two, the first from 20 to 35 Hz, this adds "; out of
  // reach 20 Hz to 35 Hz and more".
  if (!rResult.vOutOfReach.empty())
    szStatus += "; out of reach " + _Hz(rResult.vOutOfReach.front().fLowHz) + " to " +
                _Hz(rResult.vOutOfReach.front().fHighHz) + (rResult.vOutOfReach.size() > 1 ? " and more" : "");
  _StatusSet(szStatus, false);
  _Invalidate(AREA_GRAPH);
}

void CX11ViewController::_StatusSet(std::string a_szText, bool a_bError) {
  EditorPainter::SStatusLine status{std::move(a_szText), a_bError};
  // An unchanged line costs no repaint.
  if (status == _status) return;
  _status = std::move(status);
  _Invalidate(AREA_GRAPH);
}

unsigned CX11ViewController::_AreasOf(int a_nTag) {
  if (IsBandTag(a_nTag)) return AREA_GRAPH;
  if (a_nTag == TAG_INPUT_GAIN) return AREA_INPUT;
  // Switch s owns the bit AREA_SWITCH_FIRST << s. A tag shown nowhere keeps 0, which marks
  // nothing.
  unsigned nAreas = 0;
  for (int s = 0; s < EditorLayout::SWITCH_COUNT; ++s)
    if (EditorLayout::SwitchTag(s) == a_nTag) nAreas |= AREA_SWITCH_FIRST << s;
  // Scale changes the dB scale and every band's text.
  if (a_nTag == TAG_SCALE) nAreas |= AREA_GRAPH | AREA_HEADER;
  return nAreas;
}

// Host automation and loaded states change values behind our back.
void CX11ViewController::_ValuesPoll() {
  // Values whose bits are unchanged are dropped by _ValueTake, so asking for every tag at each
  // Idle repaints nothing by itself.
  for (int nTag = TAG_FIRST; nTag <= TAG_LAST; ++nTag) _ValueTake(nTag, _piHost->paramValueGet(nTag));
}

void CX11ViewController::_IndicatorPoll() {
  const auto now = std::chrono::steady_clock::now();
  if (now < _nextIndicatorPoll) return;
  _nextIndicatorPoll = now + k_indicatorPollPeriod;
  // Called before the indicator is read, so that the reading follows the update.
  _piHost->updateIndication();
  const bool bOverload = _piHost->paramValueGet(TAG_INDICATOR) == 1.0f;
  if (bOverload != _bOverload) {
    _bOverload = bOverload;
    _Invalidate(AREA_LAMP);
  }
}

void CX11ViewController::_Render() {
  if (!_pBackBuffer || !_nDirtyAreas) return;
  // The curve is designed only when the graph is about to be drawn, so several changes between two
  // passes cost one design. Otherwise the flag stays set for later.
  if (_bCurveStale && (_nDirtyAreas & AREA_GRAPH)) {
    _curve.Design(_values, _rate);
    _bCurveStale = false;
  }
  cairo_t* pCairo = cairo_create(_pBackBuffer);
  // Drawn at the scale, so text and lines stay sharp.
  cairo_scale(pCairo, _Scale(), _Scale());
  using namespace EditorLayout;
  // The ground covers the whole window, so it is painted only when every area is drawn over it
  // again; in a partial pass it would wipe out the areas left alone.
  if (_nDirtyAreas == AREA_ALL) {
    EditorPainter::BackgroundPaint(pCairo);
    _present = {0, 0, WIDTH, HEIGHT};
  }
  // Without a ring nothing is being heard, and the painters get a null analyser.
  const EditorPainter::SAnalyserView analyser{_pRing ? &_analyser : nullptr, _preferences.eAnalyserShow,
                                              _preferences.bPeakHold, _Scale()};
  auto paint = [&](unsigned a_nArea, const SRect& a_rRect, auto a_fnPaint) {
    if (!(_nDirtyAreas & a_nArea)) return;
    a_fnPaint();
    // Grows one rectangle around all that was painted; areas far apart make it cover what lies
    // between them, which is merely copied again.
    _present = Union(_present, a_rRect);
  };
  paint(AREA_HEADER, HeaderArea(),
        [&] { EditorPainter::HeaderPaint(pCairo, _values, _nReadoutTag, analyser, _bFitBusy); });
  paint(AREA_LAMP, LampArea(), [&] { EditorPainter::LampPaint(pCairo, _bOverload); });
  paint(AREA_GRAPH, GraphArea(),
        [&] { EditorPainter::GraphPaint(pCairo, _values, _curve, analyser, _szHover, _target, _status); });
  paint(AREA_INPUT, InputArea(), [&] { EditorPainter::InputPaint(pCairo, _values); });
  for (int s = 0; s < SWITCH_COUNT; ++s)
    paint(AREA_SWITCH_FIRST << s, SwitchArea(s), [&] { EditorPainter::SwitchPaint(pCairo, s, _values); });
  cairo_destroy(pCairo);
  cairo_surface_flush(_pBackBuffer);
  _nDirtyAreas = 0;
}

// Copies what was painted (or exposed) from the back buffer into the window in one go.
void CX11ViewController::_Present() {
  if (!_pWindowSurface || !_pBackBuffer || _present.Empty()) return;
  // The window may be gone at the server before its DestroyNotify has been read here.
  CX11ErrorTrap trap(_pDisplay);
  cairo_t* pCairo = cairo_create(_pWindowSurface);
  // Replaces the window's pixels outright instead of blending over them.
  cairo_set_operator(pCairo, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(pCairo, _pBackBuffer, 0, 0);
  const double s = _Scale();
  // Rounded outward as in _ToLogical: at scale 1.5, units 5 to 8 cover pixels 7 to 12. Rounding to
  // the nearest could leave a stale line at the edge.
  const double x0 = std::floor(_present.x * s), y0 = std::floor(_present.y * s);
  cairo_rectangle(pCairo, x0, y0, std::ceil((_present.x + _present.w) * s) - x0,
                  std::ceil((_present.y + _present.h) * s) - y0);
  cairo_fill(pCairo);
  cairo_destroy(pCairo);
  // Sends what cairo still holds back while the trap is in place, so errors from it are caught
  // too.
  cairo_surface_flush(_pWindowSurface);
  _present = {};
}

std::shared_ptr<CPluginViewController> X11ViewControllerCreate() {
  return std::make_shared<CX11ViewController>();
}

}  // namespace Mavix
