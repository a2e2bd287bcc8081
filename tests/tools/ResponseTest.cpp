// SPDX-License-Identifier: GPL-3.0-or-later
// graviq response: a PNG of the stated size whose curve peaks at the boosted
// band. The picture is read back with cairo: the decade grid lines (100 Hz,
// 1 kHz, 10 kHz, drawn crisp in one grey) give the frequency axis, and the
// highest pixel of the red curve gives the peak.

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "GraviqRun.h"

namespace GraviqTest {
namespace {

struct SPixels {
  int nWidth = 0, nHeight = 0;
  std::vector<uint32_t> vnRgb;  // 0xRRGGBB per pixel, row by row
  uint32_t At(int x, int y) const { return vnRgb[static_cast<size_t>(y) * nWidth + x]; }
};

SPixels _PngRead(std::string const& a_rszPath) {
  SPixels pixels;
  cairo_surface_t* pSurface = cairo_image_surface_create_from_png(a_rszPath.c_str());
  if (cairo_surface_status(pSurface) != CAIRO_STATUS_SUCCESS) {
    ADD_FAILURE() << a_rszPath << " is no PNG cairo reads";
    cairo_surface_destroy(pSurface);
    return pixels;
  }
  pixels.nWidth = cairo_image_surface_get_width(pSurface);
  pixels.nHeight = cairo_image_surface_get_height(pSurface);
  const int nStride = cairo_image_surface_get_stride(pSurface);
  unsigned char const* pData = cairo_image_surface_get_data(pSurface);
  for (int y = 0; y < pixels.nHeight; ++y)
    for (int x = 0; x < pixels.nWidth; ++x)
      pixels.vnRgb.push_back(reinterpret_cast<uint32_t const*>(pData + y * nStride)[x] & 0xffffff);
  cairo_surface_destroy(pSurface);
  return pixels;
}

uint32_t _Be32(std::string const& a_rszBytes, size_t a_nOffset) {
  uint32_t nValue = 0;
  for (size_t i = 0; i < 4; ++i) nValue = (nValue << 8) | static_cast<unsigned char>(a_rszBytes[a_nOffset + i]);
  return nValue;
}

// The frequency at the column of the curve's highest pixel, on the axis the
// decade lines give.
double _PeakHz(SPixels const& a_rPixels) {
  std::vector<int> vnDecades;
  for (int x = 0; x < a_rPixels.nWidth; ++x) {
    int nGrey = 0;
    for (int y = 0; y < a_rPixels.nHeight; ++y) nGrey += a_rPixels.At(x, y) == 0x969696;
    if (nGrey > a_rPixels.nHeight * 2 / 5) vnDecades.push_back(x);
  }
  EXPECT_EQ(vnDecades.size(), 3u) << "expected the 100 Hz, 1 kHz and 10 kHz lines";
  if (vnDecades.size() != 3) return 0.0;
  // The plot area spans the rows of the decade lines; the legend lies outside.
  int nTop = 0, nBottom = a_rPixels.nHeight - 1;
  while (nTop < nBottom && a_rPixels.At(vnDecades[0], nTop) != 0x969696) ++nTop;
  while (nBottom > nTop && a_rPixels.At(vnDecades[0], nBottom) != 0x969696) --nBottom;
  int nPeakX = -1;
  for (int y = nTop; y <= nBottom && nPeakX < 0; ++y)
    for (int x = 0; x < a_rPixels.nWidth; ++x) {
      const uint32_t n = a_rPixels.At(x, y);
      const int r = n >> 16, g = (n >> 8) & 0xff, b = n & 0xff;
      if (r > 150 && g < 110 && b < 110) {
        nPeakX = x;
        break;
      }
    }
  EXPECT_GE(nPeakX, 0) << "no curve found";
  const double fPixelsPerDecade = (vnDecades[2] - vnDecades[0]) / 2.0;
  return std::pow(10.0, 3.0 + (nPeakX - vnDecades[1]) / fPixelsPerDecade);
}

struct SPeakCase {
  char const* szBand;
  double fHz;
  char const* szSize;
  int nWidth, nHeight;
  char const* szOversampling;
};

std::ostream& operator<<(std::ostream& a_rStream, SPeakCase const& a_rCase) {
  return a_rStream << a_rCase.szBand << " at " << a_rCase.szSize << ", " << a_rCase.szOversampling;
}

class ResponsePicture : public ::testing::TestWithParam<SPeakCase> {};

TEST_P(ResponsePicture, PeaksAtTheBoostedBand) {
  SPeakCase const& rCase = GetParam();
  CScratchFolder folder;
  const SRun run = GraviqRun({"response", "r.png", "--size", rCase.szSize, "-q", "-s", "Scale=+/-12 dB", "-s",
                               std::string(rCase.szBand) + "=+12", "-s", std::string("Oversamp=") + rCase.szOversampling},
                              folder.Path());
  ASSERT_EQ(run.nStatus, 0) << run.szErr;
  const std::string szBytes = FileText(folder / "r.png");
  ASSERT_GT(szBytes.size(), 33u);
  EXPECT_EQ(szBytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(szBytes.substr(12, 4), "IHDR");
  EXPECT_EQ(_Be32(szBytes, 16), static_cast<uint32_t>(rCase.nWidth));
  EXPECT_EQ(_Be32(szBytes, 20), static_cast<uint32_t>(rCase.nHeight));

  const SPixels pixels = _PngRead(folder / "r.png");
  ASSERT_EQ(pixels.nWidth, rCase.nWidth);
  ASSERT_EQ(pixels.nHeight, rCase.nHeight);
  // Within a sixth of an octave of the band's centre.
  EXPECT_NEAR(std::log2(_PeakHz(pixels) / rCase.fHz), 0.0, 1.0 / 6.0);
}

INSTANTIATE_TEST_SUITE_P(Bands, ResponsePicture,
                         ::testing::Values(SPeakCase{"1000 Hz", 1000.0, "1200x600", 1200, 600, "OS x1"},
                                           SPeakCase{"200 Hz", 199.53, "900x500", 900, 500, "OS x4"},
                                           SPeakCase{"6300 Hz", 6309.6, "1600x700", 1600, 700, "OS x8"}),
                         SCaseName());

TEST(ResponsePicture, WritesSvgToo) {
  CScratchFolder folder;
  const SRun run = GraviqRun({"response", "r.svg", "-s", "1000 Hz=+3"}, folder.Path());
  ASSERT_EQ(run.nStatus, 0) << run.szErr;
  EXPECT_EQ(run.szOut, "wrote r.svg (1200x600)\n");
  const std::string szText = FileText(folder / "r.svg");
  EXPECT_EQ(szText.rfind("<?xml", 0), 0u);
  EXPECT_NE(szText.find("<svg"), std::string::npos);
  EXPECT_NE(szText.find("</svg>"), std::string::npos);
}

}  // namespace
}  // namespace GraviqTest
