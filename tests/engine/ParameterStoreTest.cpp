// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/PluginDSP.h"
#include "engine/params/ParamTexts.h"

namespace {

using Mavix::CPluginDSP;
using namespace Mavix;

// The buffer starts out full of 'x', so a call that writes nothing comes back as sixteen x's
// instead of stale stack bytes. strnlen() stops at 16, which keeps the read inside the buffer when
// no terminator was written.
std::string _Display(const CPluginDSP& a_rDsp, int a_nTag) {
  char sz[16];
  std::memset(sz, 'x', sizeof sz);
  a_rDsp.ParamDisplayWrite(a_nTag, sz);
  return std::string(sz, strnlen(sz, sizeof sz));
}

std::string _Name(int a_nTag) {
  char sz[16];
  std::memset(sz, 'x', sizeof sz);
  CPluginDSP::ParamNameWrite(a_nTag, sz);
  return std::string(sz, strnlen(sz, sizeof sz));
}

std::string _Units(int a_nTag) {
  char sz[16];
  std::memset(sz, 'x', sizeof sz);
  CPluginDSP::ParamUnitsWrite(a_nTag, sz);
  return std::string(sz, strnlen(sz, sizeof sz));
}

TEST(ParameterStore, DefaultsAndTheirTexts) {
  const CPluginDSP dsp;
  // Both the bands and the input gain rest at the middle of their range. The texts below show what
  // that means: 0 dB for a band, and a factor of 2 x 0.5 = 1.0 for the input gain.
  for (int nTag = TAG_BAND_FIRST; nTag <= TAG_INPUT_GAIN; ++nTag) EXPECT_EQ(dsp.ParamLoad(nTag, true), 0.5f);
  for (int nTag = TAG_SCALE; nTag <= TAG_BYPASS; ++nTag) EXPECT_EQ(dsp.ParamLoad(nTag, true), 0.0f);
  for (int nTag = TAG_BAND_FIRST; nTag <= TAG_BAND_LAST; ++nTag) EXPECT_EQ(_Display(dsp, nTag), "0.00");
  EXPECT_EQ(_Display(dsp, TAG_INPUT_GAIN), "1.0");
  EXPECT_EQ(_Display(dsp, TAG_SCALE), "+/-6 dB");
  EXPECT_EQ(_Display(dsp, TAG_LOW_CUT), "Out");
  EXPECT_EQ(_Display(dsp, TAG_HIGH_QUALITY), "Off");
  EXPECT_EQ(_Display(dsp, TAG_OVERSAMPLING), "OS x1");
  EXPECT_EQ(_Display(dsp, TAG_BYPASS), "Off");
  EXPECT_EQ(dsp.ParamLoad(TAG_INDICATOR, true), 0.0f);
}

TEST(ParameterStore, NamesAndUnitsByTag) {
  // Short names hold at most 8 characters, so "Oversampling" is cut to "Oversamp". "Low Cut "
  // keeps a trailing blank here, which its full name in the next test does not have.
  const std::pair<int, const char*> aNames[] = {
      {2, "15 Hz"},     {5, "31.5 Hz"},  {20, "1000 Hz"}, {30, "10000 Hz"}, {33, "20000 Hz"},
      {34, "Input Ga"}, {35, "Scale"},   {36, "Low Cut "}, {37, "Oversamp"}, {38, "High Qua"},
      {39, "Bypass"},
  };
  for (const auto& [nTag, szName] : aNames) EXPECT_EQ(_Name(nTag), szName) << nTag;
  EXPECT_EQ(_Units(2), "dB");
  EXPECT_EQ(_Units(33), "dB");
  EXPECT_EQ(_Units(34), "");
  EXPECT_EQ(_Units(39), "");
  // Tags that name nothing leave the text as it was.
  for (int nTag : {-3, 0, 1, 40}) {
    // Sixteen x's mean that not even a terminator was written, so callers must fill the buffer
    // themselves before asking about a tag that may be unknown.
    EXPECT_EQ(_Name(nTag), std::string(16, 'x'));
    EXPECT_EQ(_Units(nTag), std::string(16, 'x'));
    EXPECT_EQ(_Display(CPluginDSP(), nTag), std::string(16, 'x'));
  }
}

// The whole names and symbols, for formats with room for more than 8 characters.
TEST(ParameterStore, FullNamesAndSymbolsByTag) {
  struct SCase {
    int nTag;
    const char* szName;
    const char* szSymbol;
  };
  const SCase aCases[] = {
      {2, "15 Hz", "band_15hz"},           {5, "31.5 Hz", "band_31_5hz"},
      {30, "10000 Hz", "band_10000hz"},    {34, "Input Gain", "input_gain"},
      {36, "Low Cut", "low_cut"},          {37, "Oversampling", "oversampling"},
      {38, "High Quality", "high_quality"}, {39, "Bypass", "bypass"},
  };
  for (const SCase& c : aCases) {
    EXPECT_STREQ(ParamFullName(c.nTag), c.szName);
    EXPECT_STREQ(ParamSymbol(c.nTag), c.szSymbol);
  }
}

// One store into a fresh instance and what must be read back. Only tag 37 has different normalised
// and plain forms: its plain value is an index, three times the normalised one.
struct SStoreCase {
  int nTag;
  float fValue;
  // Says which form fValue is in; both forms are read back whichever one was stored.
  bool bNormalised;
  float fNormalised;  // read back normalised
  float fPlain;       // read back plain
  // Empty where the stored index has no text, such as 5 or -1 for tag 37.
  const char* szDisplay;
};

TEST(ParameterStore, StoringReadingAndDisplay) {
  const float nan = std::nanf("");
  // For tag 37 a normalised value goes to the nearest index: 0.16 x 3 = 0.48 gives 0, while 0.17 x
  // 3 = 0.51 gives 1. A plain value loses its fraction instead, so 2.9 gives 2, and an index
  // outside 0 to 3 is kept, not clamped. The switches (35, 36, 38, 39) turn any of the nonzero
  // values here, NaN included, into 1, and -0.0 counts as zero. Bands and input gain keep values
  // beyond 1 as they are.
  const SStoreCase aCases[] = {
      {37, 0.0f, true, 0.0f, 0.0f, "OS x1"},
      {37, 1.0f / 3.0f, true, 1.0f / 3.0f, 1.0f, "OS x2"},
      {37, 0.5f, true, 2.0f / 3.0f, 2.0f, "OS x4"},
      {37, 2.0f / 3.0f, true, 2.0f / 3.0f, 2.0f, "OS x4"},
      {37, 1.0f, true, 1.0f, 3.0f, "OS x8"},
      {37, 0.16f, true, 0.0f, 0.0f, "OS x1"},
      {37, 0.17f, true, 1.0f / 3.0f, 1.0f, "OS x2"},
      {37, 2.9f, false, 2.0f / 3.0f, 2.0f, "OS x4"},
      {37, 5.0f, false, 5.0f / 3.0f, 5.0f, ""},
      {37, -1.5f, false, -1.0f / 3.0f, -1.0f, ""},
      {37, nan, false, -1.0f / 3.0f, -1.0f, ""},
      {37, 1e20f, false, float(INT_MAX) / 3.0f, float(INT_MAX), ""},
      {35, 0.2f, true, 1.0f, 1.0f, "+/-12 dB"},
      {36, nan, true, 1.0f, 1.0f, "In"},
      {38, 1.0f, false, 1.0f, 1.0f, "On"},
      {39, -0.0f, true, 0.0f, 0.0f, "Off"},
      {18, 1.0f, true, 1.0f, 1.0f, "+6.00"},
      {18, 0.0f, true, 0.0f, 0.0f, "-6.00"},
      {18, 0.75f, true, 0.75f, 0.75f, "+3.00"},
      {18, 1.5f, true, 1.5f, 1.5f, "+12.00"},
      {18, 1e30f, true, 1e30f, 1e30f, "+120000"},  // at most 7 characters from a number
      {34, 1.0f, true, 1.0f, 1.0f, "2.0"},
      {34, 0.25f, false, 0.25f, 0.25f, "0.5"},
  };
  for (const SStoreCase& c : aCases) {
    // A new instance per case keeps the scale at its default of 6 dB, which the band texts rely
    // on: 0.75 shows (2 x 0.75 - 1) x 6 = +3.00.
    CPluginDSP dsp;
    dsp.ParamStore(c.nTag, c.fValue, c.bNormalised);
    EXPECT_FLOAT_EQ(dsp.ParamLoad(c.nTag, true), c.fNormalised) << c.nTag << " " << c.fValue;
    EXPECT_FLOAT_EQ(dsp.ParamLoad(c.nTag, false), c.fPlain) << c.nTag << " " << c.fValue;
    EXPECT_EQ(_Display(dsp, c.nTag), c.szDisplay) << c.nTag << " " << c.fValue;
  }
}

TEST(ParameterStore, WideRangeTextsAndUnknownTags) {
  CPluginDSP dsp;
  dsp.ParamStore(TAG_SCALE, 1.0f, true);
  // The band text depends on the stored scale as well as on the band. At 12 dB the value 0.75
  // shows (2 x 0.75 - 1) x 12 = +6.00, twice what the narrow scale shows for it.
  const std::pair<float, const char*> aTexts[] = {{1.0f, "+12.00"}, {0.0f, "-12.00"}, {0.5f, "0.00"}, {0.75f, "+6.00"}};
  for (const auto& [fValue, szText] : aTexts) {
    dsp.ParamStore(TAG_BAND_FIRST, fValue, true);
    EXPECT_EQ(_Display(dsp, TAG_BAND_FIRST), szText);
  }
  // Stores to these tags are dropped without an error, so the loads below still give 0.
  dsp.ParamStore(0, 1.0f, true);
  dsp.ParamStore(-3, 1.0f, true);
  EXPECT_EQ(dsp.ParamLoad(0, true), 0.0f);
  EXPECT_EQ(dsp.ParamLoad(-3, true), 0.0f);  // read-only
  EXPECT_EQ(dsp.ParamLoad(40, false), 0.0f);
}

TEST(ParameterStore, ValueReportedToTheHost) {
  EXPECT_FLOAT_EQ(CPluginDSP::ParamNormalised(37, 2.0f, false), 2.0f / 3.0f);
  // A value that is already normalised passes through unrounded. Storing the same 0.5 would move
  // it to index 2 and read back as 2/3, so this result can differ from what ParamLoad() gives
  // after a store.
  EXPECT_EQ(CPluginDSP::ParamNormalised(37, 0.5f, true), 0.5f);
  EXPECT_EQ(CPluginDSP::ParamNormalised(5, 0.3f, false), 0.3f);
  // An unknown tag hands the value back unchanged, even outside 0 to 1.
  EXPECT_EQ(CPluginDSP::ParamNormalised(0, 7.0f, false), 7.0f);
}

}  // namespace
