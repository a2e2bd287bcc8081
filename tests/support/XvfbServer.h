// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A private X server for one test: Xvfb on the first free display number from
// 90 upward, with DISPLAY pointing at it for as long as it runs.

#include <sys/types.h>

#include <string>

namespace MavixTest {

class CXvfbServer {
 public:
  CXvfbServer();
  ~CXvfbServer();  // stops the server and restores DISPLAY
  CXvfbServer(const CXvfbServer&) = delete;
  CXvfbServer& operator=(const CXvfbServer&) = delete;

  // False when Xvfb is not installed or would not start; Why() says which.
  bool Running() const { return _pid > 0; }
  const std::string& Why() const { return _szWhy; }
  const std::string& Name() const { return _szName; }  // ":93"

 private:
  bool _Start(int a_nDisplay);

  pid_t _pid = -1;
  std::string _szName;
  std::string _szWhy;
  bool _bHadDisplay = false;
  std::string _szPreviousDisplay;
};

}  // namespace MavixTest
