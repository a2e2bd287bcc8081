// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the bundle's manifest.ttl and the plug-in description from the
// parameter table: each port's names, default, range, unit and labelled
// values follow from its row and kind, through the port mapping.
//
//   mavix_lv2_turtle BUNDLE_DIR DSP_BINARY UI_BINARY

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/params/ParamValues.h"
#include "lv2/AnalyserProtocol.h"
#include "lv2/PortModel.h"
#include "product/ProductConstants.h"

namespace {

using namespace Mavix;
using namespace Mavix::LV2;

// Builds two Turtle texts in memory and writes each to the bundle directory. main asks _Manifest
// for the short index that names the binaries and _Description for the full text, in which the
// ports follow one another in index order. The port writers print one bracketed block each and
// leave the separating commas to _Description. Defaults and ranges pass through PortValueOfStore,
// so the text uses the same units as the running plug-in.
std::string _DisplayOf(int a_nTag, float a_fPlain) {
  char szText[9] = {};
  ParamDisplayWrite(a_nTag, a_fPlain, false, szText);
  return szText;
}

// Turtle reads a bare 12 as an integer, so a number without a point or exponent gets ".0": 12
// becomes "12.0", while 0.5 stays as it is.
std::string _Number(float a_f) {
  char sz[32];
  std::snprintf(sz, sizeof sz, "%.6g", static_cast<double>(a_f));
  std::string s(sz);
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

// One labelled value per text of a switch or choice.
std::string _ScalePoints(const SParamRow& a_rRow) {
  std::string sz = "    lv2:scalePoint ";
  for (int i = 0; i < a_rRow.TextCount(); ++i) {
    const float fPlain = static_cast<float>(i);
    // The points form one Turtle object list: a comma follows each point but the last, whose
    // semicolon ends the property. A row with two texts yields the values 0.0 and 1.0.
    sz += "[ rdfs:label \"" + _DisplayOf(a_rRow.nTag, fPlain) + "\" ; rdf:value " + _Number(fPlain) + " ]" +
          (i + 1 < a_rRow.TextCount() ? ",\n      " : " ;\n");
  }
  return sz;
}

// The port must be a parameter port, since the row is dereferenced without a test; the loop in
// _Description keeps to that range.
void _ControlPort(std::ostream& a_rOut, uint32_t a_nPort) {
  const SParamRow& rRow = *ParamRowOf(TagOfPort(a_nPort));
  const int nTag = rRow.nTag;
  // The row's default is a store value, and for a band its dB value depends on Scale, so Scale's
  // own default decides: a stored 0.75 would be 6 dB over the wide range but 3 dB over the narrow
  // one.
  const float fDefault = PortValueOfStore(nTag, rRow.fDefault, ParamRowOf(TAG_SCALE)->fDefault != 0.0f);
  float fMin = 0.0f, fMax = 1.0f;
  std::string szExtra;
  switch (rRow.eKind) {
    case eParamKind::BandGain:
      // The limits are taken over the wide range whatever Scale's default is, because a port's
      // range is fixed in the text while Scale can change at run time. Stored 0 and 1 become -h
      // and +h.
      fMin = PortValueOfStore(nTag, 0.0f, true);
      fMax = PortValueOfStore(nTag, 1.0f, true);
      szExtra = "    units:unit units:db ;\n";
      break;
    case eParamKind::GainFactor:
      // The minimum stays 0 and the maximum is 1 * 2 = 2; the mapping does not look at the scale
      // argument for this kind.
      fMax = PortValueOfStore(nTag, 1.0f, false);
      szExtra = "    units:unit units:coef ;\n";
      break;
    case eParamKind::Choice:
      // Choices count from 0, so three texts give a maximum of 2.
      fMax = static_cast<float>(rRow.TextCount() - 1);
      szExtra = "    lv2:portProperty lv2:integer, lv2:enumeration ;\n" + _ScalePoints(rRow);
      break;
    case eParamKind::Toggle:
      // The host's enable switch is the inverse of the parameter: its texts
      // would label the wrong ends, and hosts know what it means.
      szExtra = "    lv2:portProperty lv2:toggled, lv2:integer ;\n";
      szExtra += rRow.bLV2Enabled ? "    lv2:designation lv2:enabled ;\n" : _ScalePoints(rRow);
      break;
  }
  // Hosts identify a port by its symbol, so changing one breaks saved values. The lines in szExtra
  // bring their own semicolons, and Turtle allows one in front of the closing bracket.
  a_rOut << "  [\n    a lv2:InputPort, lv2:ControlPort ;\n"
         << "    lv2:index " << a_nPort << " ;\n"
         << "    lv2:symbol \"" << PortSymbol(a_nPort) << "\" ;\n"
         << "    lv2:name \"" << (rRow.bLV2Enabled ? "Enabled" : rRow.szFullName) << "\" ;\n"
         << "    lv2:default " << _Number(fDefault) << " ;\n"
         << "    lv2:minimum " << _Number(fMin) << " ;\n"
         << "    lv2:maximum " << _Number(fMax) << " ;\n"
         << szExtra << "  ]";
}

// The group role is appended to the pg: prefix and must be a name from the port-groups vocabulary.
// Symbol and name are put between quotes unescaped, so they must hold no quote or backslash.
void _AudioPort(std::ostream& a_rOut, uint32_t a_nPort, const char* a_szDirection, const char* a_szSymbol,
                const char* a_szName, const char* a_szGroupRole) {
  a_rOut << "  [\n    a lv2:AudioPort, lv2:" << a_szDirection << " ;\n"
         << "    lv2:index " << a_nPort << " ;\n"
         << "    lv2:symbol \"" << a_szSymbol << "\" ;\n"
         << "    lv2:name \"" << a_szName << "\" ;\n"
         << "    lv2:designation pg:" << a_szGroupRole << " ;\n"
         << "  ]";
}

// The analyser's ports may stay unconnected: a host without atom ports
// loses the analyser and nothing else.
void _AtomPort(std::ostream& a_rOut, uint32_t a_nPort, const char* a_szDirection, const char* a_szSymbol,
               const char* a_szName, const std::string& a_rszExtra) {
  // a_rszExtra is either empty or whole property lines, each with its own semicolon and line end.
  a_rOut << "  [\n    a lv2:" << a_szDirection << ", atom:AtomPort ;\n"
         << "    atom:bufferType atom:Sequence ;\n"
         << "    lv2:index " << a_nPort << " ;\n"
         << "    lv2:symbol \"" << a_szSymbol << "\" ;\n"
         << "    lv2:name \"" << a_szName << "\" ;\n"
         << "    lv2:portProperty lv2:connectionOptional ;\n"
         << a_rszExtra << "  ]";
}

// Used both as the project's subject and as the plug-in's lv2:project, which is what links the two
// blocks.
const char PROJECT_URI[] = "urn:orvane:mavix-graviq";
const char LICENSE_URI[] = "https://spdx.org/licenses/GPL-3.0-or-later";

// Both texts start with this block. A prefixed name used in either needs its prefix declared here,
// or a Turtle parser rejects the file; a declared prefix that goes unused does no harm.
const char k_szPrefixes[] =
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix log: <http://lv2plug.in/ns/ext/log#> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix pg: <http://lv2plug.in/ns/ext/port-groups#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix rsz: <http://lv2plug.in/ns/ext/resize-port#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

// A host reads the manifest first and follows rdfs:seeAlso for the rest. The file names are
// written as relative references, which resolve against the manifest's own place in the bundle.
std::string _Manifest(const std::string& a_rszDsp, const std::string& a_rszUi, const std::string& a_rszTtl) {
  std::ostringstream out;
  out << k_szPrefixes;
  out << "<" << PLUGIN_URI << ">\n  a lv2:Plugin ;\n  lv2:binary <" << a_rszDsp << "> ;\n  rdfs:seeAlso <"
      << a_rszTtl << "> .\n\n";
  out << "<" << UI_URI << ">\n  a ui:X11UI ;\n  ui:binary <" << a_rszUi << "> ;\n  rdfs:seeAlso <" << a_rszTtl
      << "> .\n";
  return out.str();
}

// Each subject's block ends in a full stop, and the plug-in's block stays open across all the port
// calls until its own.
std::string _Description() {
  std::ostringstream out;
  out << k_szPrefixes;
  out << "<" << PROJECT_URI << ">\n"
      << "  a doap:Project ;\n"
      << "  doap:name \"" << APP::TITLE << "\" ;\n"
      << "  doap:license <" << LICENSE_URI << "> ;\n"
      << "  doap:maintainer [ foaf:name \"" << APP::VENDOR << "\" ] .\n\n";
  out << "<" << PLUGIN_URI << ">\n"
      << "  a lv2:Plugin, lv2:MultiEQPlugin ;\n"
      << "  lv2:project <" << PROJECT_URI << "> ;\n"
      << "  doap:name \"" << APP::TITLE << "\" ;\n"
      << "  doap:license <" << LICENSE_URI << "> ;\n"
      << "  lv2:minorVersion " << APP::VERSION_MINOR << " ;\n"
      << "  lv2:microVersion " << APP::VERSION_PATCH << " ;\n"
      << "  rdfs:comment \"A stereo 32-band graphic equaliser.\" ;\n"
      << "  lv2:optionalFeature lv2:hardRTCapable, urid:map, log:log, opts:options, bufsz:boundedBlockLength ;\n"
      << "  opts:supportedOption bufsz:maxBlockLength, bufsz:nominalBlockLength ;\n"
      << "  lv2:extensionData state:interface ;\n"
      << "  ui:ui <" << UI_URI << "> ;\n"
      << "  lv2:port\n";
  _AudioPort(out, PORT_IN_LEFT, "InputPort", "in_left", "Input Left", "left");
  out << ",\n";
  _AudioPort(out, PORT_IN_RIGHT, "InputPort", "in_right", "Input Right", "right");
  out << ",\n";
  _AudioPort(out, PORT_OUT_LEFT, "OutputPort", "out_left", "Output Left", "left");
  out << ",\n";
  _AudioPort(out, PORT_OUT_RIGHT, "OutputPort", "out_right", "Output Right", "right");
  // The comma goes in front of each port, so none is left dangling after the last parameter.
  for (uint32_t p = PORT_PARAM_FIRST; p < PORT_INDICATOR; ++p) {
    out << ",\n";
    _ControlPort(out, p);
  }
  // Written by hand because _ControlPort describes input ports that have a table row, and the
  // indicator is an output without one. This block brings the commas on both sides of it.
  out << ",\n  [\n    a lv2:OutputPort, lv2:ControlPort ;\n"
      << "    lv2:index " << PORT_INDICATOR << " ;\n"
      << "    lv2:symbol \"overload\" ;\n    lv2:name \"Overload\" ;\n"
      << "    lv2:default 0.0 ;\n    lv2:minimum 0.0 ;\n    lv2:maximum 1.0 ;\n"
      << "    lv2:portProperty lv2:toggled ;\n  ],\n";
  _AtomPort(out, PORT_ANALYSER_REQUEST, "InputPort", "analyser_request", "Analyser request", "");
  out << ",\n";
  // The minimum size asks the host for a buffer large enough for the analyser's frames; without it
  // the host would pick a size of its own.
  _AtomPort(out, PORT_ANALYSER_FRAMES, "OutputPort", "analyser_frames", "Analyser frames",
            "    rsz:minimumSize " + std::to_string(ANALYSER_FRAMES_MINIMUM_SIZE) + " ;\n");
  // Ends the port list and with it the plug-in's block.
  out << " .\n\n";

  // The state's key, described so that presets and sessions holding it validate.
  out << "<" << STATE_PATCH_URI << ">\n"
      << "  a rdf:Property ;\n"
      << "  rdfs:label \"patch\" ;\n"
      << "  rdfs:comment \"The textual patch of the VST module's state chunk.\" .\n\n";

  // The UI needs ui:parent because it refuses to start without a parent window. The symbols under
  // ui:portNotification must match those given to the ports above, and the protocols must match
  // the formats that the UI's port event handler accepts: plain float for the indicator, atom
  // events for the frames.
  out << "<" << UI_URI << ">\n"
      << "  a ui:X11UI ;\n"
      << "  lv2:requiredFeature ui:parent, ui:idleInterface ;\n"
      << "  lv2:optionalFeature ui:resize, ui:touch, urid:map ;\n"
      << "  lv2:extensionData ui:idleInterface ;\n"
      << "  ui:portNotification [ ui:plugin <" << PLUGIN_URI << "> ; lv2:symbol \"overload\" ; "
      << "ui:protocol ui:floatProtocol ],\n"
      << "    [ ui:plugin <" << PLUGIN_URI << "> ; lv2:symbol \"analyser_frames\" ; "
      << "ui:protocol atom:eventTransfer ] .\n";
  return out.str();
}

// Binary mode keeps the line ends as written on every platform, and an existing file is replaced.
bool _Write(const std::string& a_rszPath, const std::string& a_rszText) {
  std::ofstream file(a_rszPath, std::ios::binary | std::ios::trunc);
  file << a_rszText;
  // Closing before the test flushes the buffer, so a full disk is noticed too. A failed open,
  // write or close all leave the stream in the failed state, so one test covers them.
  file.close();
  if (!file) std::fprintf(stderr, "cannot write %s\n", a_rszPath.c_str());
  return static_cast<bool>(file);
}

}  // namespace

int main(int a_nArgs, char** a_ppArgs) {
  // Three arguments and the program's own name make four. The exit code is 2 for wrong usage, 1
  // for a failed write and 0 for success.
  if (a_nArgs != 4) {
    std::fprintf(stderr, "usage: %s BUNDLE_DIR DSP_BINARY UI_BINARY\n", a_ppArgs[0]);
    return 2;
  }
  const std::string szDir = a_ppArgs[1];
  const std::string szTtl = "mavix-graviq.ttl";
  // szTtl is both the manifest's reference and the name of the second file, so the two agree. If
  // the manifest fails, the description is not written. The directory must already exist, as
  // opening a file does not create it.
  const bool bOk = _Write(szDir + "/manifest.ttl", _Manifest(a_ppArgs[2], a_ppArgs[3], szTtl)) &&
                   _Write(szDir + "/" + szTtl, _Description());
  return bOk ? 0 : 1;
}
