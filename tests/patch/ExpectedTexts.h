// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace MavixTest {

// The textual patch of a newly constructed instance, written out from the
// format's description rather than by the code under test.
inline std::string NewInstanceText(bool a_bIsPreset) {
  std::string szText =
      "<patch_format>textual</patch_format>\r\n"
      "<patch_version>1</patch_version>\r\n"
      "<app_title>Mavix Graviq</app_title>\r\n"
      "<app_version>1.0.0.0</app_version>\r\n"
      "<plugin_id>1298610040</plugin_id>\r\n";
  szText += a_bIsPreset ? "<patch_name>Mavix Graviq Patch</patch_name>\r\n"
                        : "<patch_name>Mavix Graviq State</patch_name>\r\n";
  for (int nTag = 2; nTag <= 34; ++nTag)
    szText += "<param tag=\"" + std::to_string(nTag) + "\" >0.500</param>\r\n";
  for (const char* szTag : {"35", "36", "38", "37", "39"})
    szText += std::string("<param tag=\"") + szTag + "\" >0.000</param>\r\n";
  return szText;
}

}  // namespace MavixTest
