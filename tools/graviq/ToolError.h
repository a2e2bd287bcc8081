// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one failure type of the tool: a message for a person, ready to print as
// one line, and the exit status it ends with. Thrown anywhere, caught in main.

#include <stdexcept>
#include <string>

namespace Graviq {

enum eExitStatus { kExitFailure = 1, kExitMisuse = 2 };

class CToolError : public std::runtime_error {
 public:
  explicit CToolError(std::string const& a_rszMessage, eExitStatus a_eStatus = kExitFailure)
      : std::runtime_error(a_rszMessage), _eStatus(a_eStatus) {}
  eExitStatus Status() const { return _eStatus; }

 private:
  eExitStatus _eStatus;
};

// A mistake on the command line: wrong option, unknown parameter, bad value.
inline CToolError MisuseError(std::string const& a_rszMessage) { return CToolError(a_rszMessage, kExitMisuse); }

}  // namespace Graviq
