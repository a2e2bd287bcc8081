// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "engine/params/ParameterTable.h"

// How the LV2 edition lays the parameter model out as ports, and the one
// mapping between a port's value and the value the parameter store holds.
// The DSP binary, the UI binary and the Turtle generator all go through here.
namespace Mavix::LV2 {

// The VST module's unique ID "Mg7x" names the same equaliser here.
inline constexpr char PLUGIN_URI[] = "urn:orvane:mavix-graviq:Mg7x";
inline constexpr char UI_URI[] = "urn:orvane:mavix-graviq:Mg7x#ui";
// The state key under which the textual patch is saved.
inline constexpr char STATE_PATCH_URI[] = "urn:orvane:mavix-graviq:Mg7x#patch";

// Audio ports first, then the parameters in host-index order, then the
// overload indicator; these all have float buffers. Then the analyser's atom
// ports: the UI's requests in, the frames out.
inline constexpr uint32_t PORT_IN_LEFT = 0, PORT_IN_RIGHT = 1, PORT_OUT_LEFT = 2, PORT_OUT_RIGHT = 3;
inline constexpr uint32_t PORT_PARAM_FIRST = 4;
inline constexpr uint32_t PORT_PARAM_COUNT = PARAM_COUNT;
inline constexpr uint32_t PORT_INDICATOR = PORT_PARAM_FIRST + PORT_PARAM_COUNT;
inline constexpr uint32_t PORT_FLOAT_COUNT = PORT_INDICATOR + 1;
inline constexpr uint32_t PORT_ANALYSER_REQUEST = PORT_FLOAT_COUNT;
inline constexpr uint32_t PORT_ANALYSER_FRAMES = PORT_FLOAT_COUNT + 1;
inline constexpr uint32_t PORT_COUNT = PORT_ANALYSER_FRAMES + 1;

// The parameter tag a control input port carries, or 0 for any other port.
int TagOfPort(uint32_t a_nPort);
// The control input port of a parameter tag, or PORT_COUNT for none.
uint32_t PortOfTag(int a_nTag);

// The symbol of a control input port (the parameter's symbol; a switch
// offered as the host's enable switch, turned round, is "enabled"), or ""
// for any other port.
std::string PortSymbol(uint32_t a_nPort);

// By the parameter's kind: a band port carries the band's gain in dB over the
// wide range (-12..+12); Scale limits how far the gain reaches: at +/-6 dB a
// band beyond 6 dB acts as 6 dB. A gain factor port carries the factor
// (0..2); the enable port is the inverse of its switch; other switches and
// choices carry their plain values. a_bScaleWide is Scale as the store holds it.
float StoreValueOfPort(int a_nTag, float a_fPortValue, bool a_bScaleWide);
float PortValueOfStore(int a_nTag, float a_fStoreValue, bool a_bScaleWide);

}  // namespace Mavix::LV2
