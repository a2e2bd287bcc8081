// SPDX-License-Identifier: GPL-3.0-or-later
#include "LV2Preset.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "OutputFile.h"
#include "PluginHost.h"
#include "StateFiles.h"
#include "ToolError.h"
#include "product/ProductConstants.h"

namespace Graviq {

bool IsLV2Bundle(std::string const& a_rszTarget) {
  constexpr std::string_view svSuffix = ".lv2";
  std::string_view sv = a_rszTarget;
  while (sv.size() > 1 && sv.back() == '/') sv.remove_suffix(1);
  return sv.size() > svSuffix.size() && sv.substr(sv.size() - svSuffix.size()) == svSuffix;
}

}  // namespace Graviq

#ifdef GRAVIQ_WITHOUT_LV2

namespace Graviq {

void LV2EditionCheck(CPluginInstance&, std::string const& a_rszBundle) {
  throw CToolError("cannot write the LV2 preset " + a_rszBundle + ": graviq was built without the LV2 edition");
}

void LV2PresetSave(CPluginInstance& a_rPlugin, std::string const& a_rszBundle, std::string const&,
                   std::vector<std::string> const&) {
  LV2EditionCheck(a_rPlugin, a_rszBundle);
}

}  // namespace Graviq

#else

#include "engine/params/ParamValues.h"
#include "lv2/PortModel.h"

namespace Graviq {

namespace fs = std::filesystem;
namespace LV2 = Mavix::LV2;

namespace {

char const k_szPrefixes[] =
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n";

// A Turtle string literal; control characters escaped, the rest (UTF-8) as it is.
std::string _Literal(std::string const& a_rszText) {
  std::string sz = "\"";
  for (char const c : a_rszText) {
    switch (c) {
      case '"': sz += "\\\""; break;
      case '\\': sz += "\\\\"; break;
      case '\n': sz += "\\n"; break;
      case '\r': sz += "\\r"; break;
      case '\t': sz += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          char szEscape[8];
          std::snprintf(szEscape, sizeof szEscape, "\\u%04X", static_cast<unsigned>(c));
          sz += szEscape;
        } else {
          sz += c;
        }
    }
  }
  return sz + "\"";
}

// Enough digits that the host reads back the very float.
std::string _Number(float a_f) {
  char sz[32];
  std::snprintf(sz, sizeof sz, "%.9g", static_cast<double>(a_f));
  std::string s(sz);
  if (s.find_first_of(".eni") == std::string::npos) s += ".0";
  return s;
}

// The preset file's name: the bundle's name with anything but letters,
// digits, '-' and '_' made '_', so that it stands in a relative IRI as it is.
std::string _FileStem(std::string const& a_rszLabel) {
  std::string sz;
  for (char const c : a_rszLabel) {
    const bool bPlain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_';
    sz += bPlain ? c : '_';
  }
  // The manifest's own name is taken.
  if (sz.empty() || sz == "manifest") sz += "_preset";
  return sz;
}

// The LV2 edition's control ports in the plug-in's host-index order, so the
// parameter at index i is port PORT_PARAM_FIRST + i; the port value comes
// from the exact parameter through the edition's own mapping.
std::string _PortValues(CPluginInstance& a_rPlugin) {
  const auto fnPlain = [&](int a_nTag) {
    const uint32_t nIndex = LV2::PortOfTag(a_nTag) - LV2::PORT_PARAM_FIRST;
    return Mavix::ParamPlain(a_nTag, a_rPlugin.ParamGet(static_cast<int>(nIndex)), true);
  };
  const bool bScaleWide = fnPlain(Mavix::TAG_SCALE) != 0.0f;
  std::string sz;
  for (uint32_t i = 0; i < LV2::PORT_PARAM_COUNT; ++i) {
    const uint32_t nPort = LV2::PORT_PARAM_FIRST + i;
    const int nTag = LV2::TagOfPort(nPort);
    const float fValue = LV2::PortValueOfStore(nTag, fnPlain(nTag), bScaleWide);
    // A port value is a number; the store keeps a NaN a patch gave it.
    if (!std::isfinite(fValue))
      throw CToolError("cannot write an LV2 preset: the parameter " + std::to_string(i) + " (" +
                       LV2::PortSymbol(nPort) + ") is not a number");
    sz += std::string(i == 0 ? "  lv2:port\n" : ",\n") + "    [ lv2:symbol " + _Literal(LV2::PortSymbol(nPort)) +
          " ; pset:value " + _Number(fValue) + " ]";
  }
  return sz + " ;\n";
}

std::string _Manifest(std::string const& a_rszFile) {
  return std::string(k_szPrefixes) + "<" + a_rszFile + ">\n  a pset:Preset ;\n  lv2:appliesTo <" +
         LV2::PLUGIN_URI + "> ;\n  rdfs:seeAlso <" + a_rszFile + "> .\n";
}

std::string _Preset(CPluginInstance& a_rPlugin, std::string const& a_rszLabel, std::string const& a_rszPatch) {
  return std::string(k_szPrefixes) + "<>\n  a pset:Preset ;\n  lv2:appliesTo <" + LV2::PLUGIN_URI +
         "> ;\n  rdfs:label " + _Literal(a_rszLabel) + " ;\n" + _PortValues(a_rPlugin) + "  state:state [\n    <" +
         LV2::STATE_PATCH_URI + "> " + _Literal(a_rszPatch) + "\n  ] .\n";
}

std::string _FileText(fs::path const& a_rPath) {
  std::ifstream file(a_rPath, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A folder graviq may write into: a new one, an empty one, or a preset
// bundle (its manifest names presets and no plug-in), never another bundle.
void _FolderPrepare(std::string const& a_rszBundle) {
  std::error_code error;
  if (!fs::exists(a_rszBundle, error)) {
    if (!fs::create_directory(a_rszBundle, error))
      throw CToolError("cannot make the folder " + a_rszBundle + ": " + error.message());
    return;
  }
  if (!fs::is_directory(a_rszBundle, error))
    throw MisuseError("the output " + a_rszBundle + " is not a folder; an LV2 preset is a folder NAME.lv2");
  if (fs::is_empty(a_rszBundle, error)) return;
  const std::string szManifest = _FileText(fs::path(a_rszBundle) / "manifest.ttl");
  if (szManifest.find("pset:Preset") == std::string::npos || szManifest.find("lv2:Plugin") != std::string::npos)
    throw CToolError("will not write into " + a_rszBundle + ": it holds something other than an LV2 preset");
}

void _FileWrite(std::string const& a_rszPath, std::string const& a_rszText,
                std::vector<std::string> const& a_rvszInputs) {
  COutputFile file(a_rszPath, a_rvszInputs);
  file.Write(a_rszText.data(), a_rszText.size());
  file.Commit();
}

}  // namespace

void LV2EditionCheck(CPluginInstance& a_rPlugin, std::string const& a_rszBundle) {
  const uint32_t nId = static_cast<uint32_t>(a_rPlugin.UniqueID());
  const uint32_t nKnown = static_cast<uint32_t>(Mavix::APP::ID_VST24);
  if (nId != nKnown || a_rPlugin.ParamCount() != static_cast<int>(LV2::PORT_PARAM_COUNT))
    throw CToolError("cannot write the LV2 preset " + a_rszBundle + ": graviq knows the LV2 edition of " +
                     PluginIdText(nKnown) + " (" + LV2::PLUGIN_URI + ") alone, and the plug-in is " +
                     PluginIdText(nId) + "; save a textual patch instead");
}

void LV2PresetSave(CPluginInstance& a_rPlugin, std::string const& a_rszBundle, std::string const& a_rszPatch,
                   std::vector<std::string> const& a_rvszInputs) {
  LV2EditionCheck(a_rPlugin, a_rszBundle);
  std::string szBundle = a_rszBundle;
  while (szBundle.size() > 1 && szBundle.back() == '/') szBundle.pop_back();
  const std::string szName = fs::path(szBundle).stem().string();
  const std::string szFile = _FileStem(szName) + ".ttl";
  _FolderPrepare(szBundle);
  // The manifest last: a host that looks meanwhile finds no preset rather
  // than half of one.
  _FileWrite((fs::path(szBundle) / szFile).string(), _Preset(a_rPlugin, szName, a_rszPatch), a_rvszInputs);
  _FileWrite((fs::path(szBundle) / "manifest.ttl").string(), _Manifest(szFile), a_rvszInputs);
}

}  // namespace Graviq

#endif
