// SPDX-License-Identifier: GPL-3.0-or-later
#include "StateFiles.h"

#include <cstdint>
#include <cstring>

#include "LV2Preset.h"
#include "OutputFile.h"
#include "PluginHost.h"
#include "ToolError.h"

namespace Graviq {

namespace {

// FXP header fields, all big-endian 32-bit.
constexpr size_t kFxpKind = 8;
constexpr size_t kFxpPluginId = 16;
constexpr size_t kFxpParamCount = 24;
// Offset 56 has two meanings, decided by the kind tag: the chunk's length in an opaque preset, the
// first parameter value in a plain one.
constexpr size_t kFxpChunkSize = 56;
constexpr size_t kFxpData = 60;   // the opaque chunk
constexpr size_t kFxpParams = 56; // the parameter list of a plain preset

// Does no bounds check: the caller must ensure that four bytes exist at the offset. The bytes 00
// 00 01 02 give 258. Widening before the shift keeps a high first byte out of a signed int's sign
// bit.
uint32_t _BigEndian(std::vector<unsigned char> const& a_rvData, size_t a_nOffset) {
  return (uint32_t{a_rvData[a_nOffset]} << 24) | (uint32_t{a_rvData[a_nOffset + 1]} << 16) |
         (uint32_t{a_rvData[a_nOffset + 2]} << 8) | uint32_t{a_rvData[a_nOffset + 3]};
}

// The size test comes first, so a file too short for the tag yields false instead of a read past
// its end.
bool _HasTag(std::vector<unsigned char> const& a_rvData, size_t a_nOffset, char const* a_szTag) {
  return a_rvData.size() >= a_nOffset + 4 && std::memcmp(a_rvData.data() + a_nOffset, a_szTag, 4) == 0;
}

// Takes the most significant byte first and shows unprintable ones as '?', so 0x41420043 becomes
// 'AB?C'.
std::string _IdText(uint32_t a_nId) {
  std::string szCode;
  for (int nShift = 24; nShift >= 0; nShift -= 8) {
    const char c = static_cast<char>((a_nId >> nShift) & 0xff);
    szCode += (c >= 32 && c < 127) ? c : '?';
  }
  return "'" + szCode + "'";
}

void _FxpApply(CPluginInstance& a_rPlugin, std::string const& a_rszPath, std::vector<unsigned char> const& a_rvData) {
  const std::string szWhat = a_rszPath + " (FXP preset)";
  // Every header field read below lies within these 60 bytes, so this test must stay ahead of
  // them.
  if (a_rvData.size() < kFxpData) throw CToolError("cannot load " + szWhat + ": the file is truncated");
  if (_HasTag(a_rvData, kFxpKind, "FBCh") || _HasTag(a_rvData, kFxpKind, "FxBk"))
    throw CToolError("cannot load " + a_rszPath + ": it is a bank (FXB), not a single preset");
  const bool bChunk = _HasTag(a_rvData, kFxpKind, "FPCh");
  if (!bChunk && !_HasTag(a_rvData, kFxpKind, "FxCk"))
    throw CToolError("cannot load " + szWhat + ": unknown preset kind");
  // Compared before anything reaches the plug-in, so a preset of another one leaves the instance
  // unchanged.
  const uint32_t nId = _BigEndian(a_rvData, kFxpPluginId);
  if (nId != static_cast<uint32_t>(a_rPlugin.UniqueID()))
    throw CToolError("cannot load " + szWhat + ": it belongs to the plug-in " + _IdText(nId) + ", not to " +
                     _IdText(static_cast<uint32_t>(a_rPlugin.UniqueID())));

  if (bChunk) {
    // Held in 64 bits so that adding the offset to a length near 4 GiB cannot wrap round and pass
    // the test. Bytes after the chunk are tolerated but not handed over: in a 200-byte file with a
    // length of 100, bytes 60 to 159 are used.
    const uint64_t cbChunk = _BigEndian(a_rvData, kFxpChunkSize);
    if (cbChunk == 0 || kFxpData + cbChunk > a_rvData.size())
      throw CToolError("cannot load " + szWhat + ": its chunk length does not fit the file");
    const std::vector<unsigned char> vChunk(a_rvData.begin() + kFxpData, a_rvData.begin() + kFxpData + cbChunk);
    if (!a_rPlugin.ChunkSet(vChunk, true)) throw CToolError("the plug-in refused the preset " + a_rszPath);
    return;
  }
  // A list shorter than the plug-in's is accepted, and the remaining parameters are not set. Ten
  // values need a file of at least 56 + 40 = 96 bytes.
  const uint64_t nCount = _BigEndian(a_rvData, kFxpParamCount);
  if (nCount > static_cast<uint64_t>(a_rPlugin.ParamCount()) || kFxpParams + 4 * nCount > a_rvData.size())
    throw CToolError("cannot load " + szWhat + ": its parameter list does not fit the plug-in or the file");
  for (uint64_t i = 0; i < nCount; ++i) {
    const uint32_t nBits = _BigEndian(a_rvData, kFxpParams + 4 * i);
    float fValue = 0.0f;
    // Copies the bit pattern rather than converting the number: 0x3F800000 becomes 1.0.
    std::memcpy(&fValue, &nBits, sizeof fValue);
    a_rPlugin.ParamSet(static_cast<int>(i), fValue);
  }
}

}  // namespace

void PatchFileApply(CPluginInstance& a_rPlugin, std::string const& a_rszPath) {
  const std::vector<unsigned char> vData = FileRead(a_rszPath, kPatchFileLimit);
  if (vData.empty()) throw CToolError("cannot load " + a_rszPath + ": the file is empty");
  // The tag alone selects the FXP path; any other content goes to the plug-in unchanged as a whole
  // state, hence false for ChunkSet here and true for a preset's chunk.
  if (_HasTag(vData, 0, "CcnK")) {
    _FxpApply(a_rPlugin, a_rszPath, vData);
    return;
  }
  if (!a_rPlugin.KeepsChunks())
    throw CToolError("cannot load " + a_rszPath + ": the plug-in keeps no state chunk to load a patch into");
  if (!a_rPlugin.ChunkSet(vData, false)) throw CToolError("the plug-in refused the patch file " + a_rszPath);
}

std::string PluginIdText(uint32_t a_nId) { return _IdText(a_nId); }

void StateSave(CPluginInstance& a_rPlugin, std::string const& a_rszTarget,
               std::vector<std::string> const& a_rvszInputs) {
  // The target is checked before the state is fetched, so an unsuitable one fails early.
  const bool bPreset = IsLV2Bundle(a_rszTarget);
  if (bPreset) LV2EditionCheck(a_rPlugin, a_rszTarget);
  else OutputCheck(a_rszTarget, a_rvszInputs);
  if (!a_rPlugin.KeepsChunks()) throw CToolError("the plug-in keeps no state chunk to save");
  std::vector<unsigned char> vChunk = a_rPlugin.ChunkGet(false);
  // The chunk carries the text's terminating zero; the file holds the text.
  while (!vChunk.empty() && vChunk.back() == 0) vChunk.pop_back();
  // Tested after the zeros are stripped, so a chunk of nothing but zeros also counts as empty and
  // no output is begun for it.
  if (vChunk.empty()) throw CToolError("the plug-in gave an empty state");
  if (bPreset) {
    LV2PresetSave(a_rPlugin, a_rszTarget, std::string(vChunk.begin(), vChunk.end()), a_rvszInputs);
    return;
  }
  COutputFile file(a_rszTarget, a_rvszInputs);
  file.Write(vChunk.data(), vChunk.size());
  file.Commit();
}

}  // namespace Graviq
