// SPDX-License-Identifier: GPL-3.0-or-later
// Any text as a target curve for graviq fit: read with or without a chosen
// CSV column (the first byte decides), it is refused with a CTargetError or
// gives at least two finite points of rising frequency above 0 Hz, whose
// curve and smoothed curve are finite everywhere.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/fit/TargetReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* a_pData, size_t a_cbData) {
  if (a_cbData == 0) return 0;
  const std::string szColumn = (a_pData[0] & 1) ? "equalization" : "";
  const std::string szText(reinterpret_cast<const char*>(a_pData) + 1, a_cbData - 1);
  Mavix::Fit::STargetRead read;
  try {
    read = Mavix::Fit::TargetRead(szText, szColumn);
  } catch (const Mavix::Fit::CTargetError&) {
    return 0;
  }
  const auto& rvPoints = read.curve.Points();
  if (rvPoints.size() < 2) __builtin_trap();
  for (size_t i = 0; i < rvPoints.size(); ++i) {
    if (!std::isfinite(rvPoints[i].fHz) || !std::isfinite(rvPoints[i].fDb) || !(rvPoints[i].fHz > 0.0)) __builtin_trap();
    if (i > 0 && !(rvPoints[i].fHz > rvPoints[i - 1].fHz)) __builtin_trap();
  }
  const Mavix::Fit::CTargetCurve smoothed = read.curve.Smoothed(1.0 / 6.0);
  for (double fHz : {1e-3, 20.0, 1000.0, 20000.0, 1e9}) {
    if (!std::isfinite(read.curve.DbAt(fHz)) || !std::isfinite(smoothed.DbAt(fHz))) __builtin_trap();
  }
  return 0;
}
