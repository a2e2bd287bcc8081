// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The interface between the batch designs (BandDesigns.h) and their vector
// arithmetic, compiled once per instruction set and chosen at run time as
// the chain kernels are.

#include "engine/params/ParameterModel.h"

namespace Mavix {

// The peaking arithmetic's inputs, intermediates and results of up to
// BAND_COUNT bands, one lane per band (CBandFilter::SPeakingInputs, spread).
// Lanes past the bands in use hold a copy of the last one, so that every
// vector is full.
struct SBandLanes {
  static constexpr int LANES = BAND_COUNT;
  alignas(64) double afU[LANES], afT[LANES];
  alignas(64) double afGainC0[LANES], afGainC1[LANES], afGainD0[LANES], afGainD1[LANES];
  alignas(64) double afQC0[LANES], afQC1[LANES], afQD0[LANES], afQD1[LANES];
  alignas(64) double afSinW[LANES], afCosW[LANES];
  // The exponent of the power of ten and alpha, then the power itself.
  alignas(64) double afExponent[LANES], afAlpha[LANES], afPower[LANES];
  alignas(64) double afB0[LANES], afB1[LANES], afB2[LANES], afA1[LANES], afA2[LANES];
};

// a_nLanes is a multiple of the width of every path (8).
using FnBandLanes = void (*)(SBandLanes& a_rLanes, int a_nLanes);

// Up to the power of ten: the interpolated gain and Q, the exponent and alpha.
void BandLanesInterpolateSse2(SBandLanes& a_rLanes, int a_nLanes);
void BandLanesInterpolateAvx2(SBandLanes& a_rLanes, int a_nLanes);
void BandLanesInterpolateAvx512(SBandLanes& a_rLanes, int a_nLanes);
// From the power of ten: the coefficients.
void BandLanesCoefficientsSse2(SBandLanes& a_rLanes, int a_nLanes);
void BandLanesCoefficientsAvx2(SBandLanes& a_rLanes, int a_nLanes);
void BandLanesCoefficientsAvx512(SBandLanes& a_rLanes, int a_nLanes);

}  // namespace Mavix
