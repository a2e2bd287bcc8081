// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "foundation/Str.h"

// Reading a textual patch: one pass over the text finds its format line, its
// plug-in ID and its parameter lines; the strictness decides whether the text
// is taken.
namespace Mavix::TXP {

enum class eStrictness {
  // The host's set-chunk: any text naming our plug-in ID is taken, whatever
  // else it holds. Lines without a tag, or with a negative one, are skipped; a
  // tag that is no number reads as 0; a value that cannot be read, or is not
  // UTF-8, counts as 0.
  Lenient,
  // A saved state checked before it is applied, so that a garbled one changes
  // nothing: the format line first, our plug-in ID, and every line that
  // mentions a tag naming a parameter of the model and holding a finite number
  // and nothing else.
  Strict,
};

struct SParamLine {
  int nTag = 0;
  float fValue = 0.0f;  // what the set-chunk applies: 0 when the value is unreadable
  // The value text is UTF-8 and begins with a number a float holds without
  // overflow or underflow (a value such as 1e-40 reads as 0 too).
  bool bReadable = false;
};

struct SPatchReading {
  bool bFormatLine = false;   // the text begins with the format line
  bool bOurPluginID = false;  // the first <plugin_id> element holds our ID
  bool bTaken = false;        // the text passes the strictness asked for
  // The lines with a tag that is not negative, in the text's order (applied
  // in turn, a repeated tag's last line wins). A lenient reading lists them
  // even for a text it does not take (the patch of another plug-in); a strict
  // one lists none for a text it refuses.
  std::vector<SParamLine> vParams;
};

SPatchReading PatchRead(const StrA& a_rszText, eStrictness a_eStrictness);

}  // namespace Mavix::TXP
