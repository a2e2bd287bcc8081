// SPDX-License-Identifier: GPL-3.0-or-later
// What the plug-in binaries load with them: hosts load every library a module
// names, so the foundation services' libcurl and ICU must stay out of them.

#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The DT_NEEDED entries of a 64-bit ELF file, read from its section table.
std::vector<std::string> _Needed(const std::string& a_rszPath) {
  std::ifstream in(a_rszPath, std::ios::binary);
  const std::vector<char> vFile((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> vszNeeded;
  Elf64_Ehdr header{};
  if (vFile.size() < sizeof header) return vszNeeded;
  std::memcpy(&header, vFile.data(), sizeof header);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) return vszNeeded;
  auto section = [&](size_t a_nIndex) {
    Elf64_Shdr s{};
    const size_t nAt = header.e_shoff + a_nIndex * header.e_shentsize;
    if (nAt + sizeof s <= vFile.size()) std::memcpy(&s, vFile.data() + nAt, sizeof s);
    return s;
  };
  for (size_t i = 0; i < header.e_shnum; ++i) {
    const Elf64_Shdr dynamic = section(i);
    if (dynamic.sh_type != SHT_DYNAMIC) continue;
    const Elf64_Shdr strings = section(dynamic.sh_link);
    for (size_t nAt = dynamic.sh_offset; nAt + sizeof(Elf64_Dyn) <= dynamic.sh_offset + dynamic.sh_size &&
                                         nAt + sizeof(Elf64_Dyn) <= vFile.size();
         nAt += sizeof(Elf64_Dyn)) {
      Elf64_Dyn entry{};
      std::memcpy(&entry, vFile.data() + nAt, sizeof entry);
      if (entry.d_tag == DT_NEEDED && strings.sh_offset + entry.d_un.d_val < vFile.size())
        vszNeeded.emplace_back(vFile.data() + strings.sh_offset + entry.d_un.d_val);
    }
  }
  return vszNeeded;
}

TEST(ModuleLibraries, NoPluginBinaryLoadsTheFoundationServicesLibraries) {
  std::vector<std::string> vszBinaries = {MAVIX_PLUGIN_PATH};
#ifdef RELEASE_TEST_LV2_DSP
  vszBinaries.push_back(RELEASE_TEST_LV2_DSP);
  vszBinaries.push_back(RELEASE_TEST_LV2_UI);
#endif
  for (const std::string& rszBinary : vszBinaries) {
    const std::vector<std::string> vszNeeded = _Needed(rszBinary);
    // Every module needs the C library at least: an empty list is a misreading.
    ASSERT_FALSE(vszNeeded.empty()) << rszBinary;
    for (const std::string& rszLibrary : vszNeeded) {
      EXPECT_EQ(rszLibrary.find("libcurl"), std::string::npos) << rszBinary;
      EXPECT_EQ(rszLibrary.find("libicu"), std::string::npos) << rszBinary;
    }
  }
}

}  // namespace
