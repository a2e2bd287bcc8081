// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/utsname.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <chrono>
#include <regex>

#include "TestSupport.h"
#include "foundation/services/SysInfo.h"
#include "foundation/services/SysInfoInternal.h"

namespace Mavix::Utils::SysInfo {
namespace {

// Milliseconds since 1970 of a UTC date and time.
double _Instant_ms(int a_nYear, unsigned a_nMonth, unsigned a_nDay, int a_nHour, int a_nMinute) {
  using namespace std::chrono;
  const sys_days day = year{a_nYear} / month{a_nMonth} / a_nDay;
  const auto instant = day + hours{a_nHour} + minutes{a_nMinute};
  return static_cast<double>(duration_cast<milliseconds>(instant.time_since_epoch()).count());
}

// A fixed locale with ISO week rules and a zone one hour ahead of UTC in winter.
class DateTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UErrorCode eStatus = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("de", "DE"), eStatus);
    ASSERT_TRUE(U_SUCCESS(eStatus));
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("Europe/Berlin"));
  }
};

struct SDateCase {
  const char* szPattern;
  double dInstant_ms;
  const char* szExpected;
};

// Week-based years from Python's date.isocalendar(): 2024-12-31 lies in week 1
// of 2025, 2027-01-01 in week 53 of 2026.
TEST_F(DateTimeTest, PatternsFollowTheUnicodeDateFields) {
  const SDateCase aCases[] = {
      {"yyyyMMdd", _Instant_ms(2024, 6, 15, 10, 0), "20240615"},
      {"YYYYMMddHHmmss", _Instant_ms(2024, 12, 31, 12, 0), "20251231130000"},
      {"yyyyMMddHHmmss", _Instant_ms(2024, 12, 31, 12, 0), "20241231130000"},
      {"YYYYMMdd", _Instant_ms(2027, 1, 1, 12, 0), "20260101"},
      {"yyyyMMdd", _Instant_ms(2024, 12, 31, 23, 30), "20250101"},
      {"HH:mm:ss", _Instant_ms(2024, 7, 1, 22, 5), "00:05:00"},
      {"'Tag' dd", _Instant_ms(2024, 7, 1, 12, 0), "Tag 01"},
      {"yyyy'\xE5\xB9\xB4'", _Instant_ms(2024, 7, 1, 12, 0), "2024\xE5\xB9\xB4"},
  };
  for (const SDateCase& c : aCases)
    EXPECT_EQ(_FormatDateTime(c.szPattern, c.dInstant_ms), c.szExpected) << c.szPattern;
}

TEST_F(DateTimeTest, NowHasTheFormOfThePattern) {
  EXPECT_TRUE(std::regex_match(GetDateTime("YYYYMMddHHmmss"), std::regex(R"(\d{14})")));
}

using DateTimeDeathTest = ::testing::Test;

TEST(DateTimeDeathTest, EmptyPatternStops) { EXPECT_DEATH((void)GetDateTime(""), "a_rszFormat"); }

TEST(SysInfoTest, TickCountFollowsTheMonotonicClock) {
  using namespace std::chrono;
  const auto before = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  const uint64_t nTick = GetTickCount_ms();
  const auto after = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  EXPECT_GE(nTick, static_cast<uint64_t>(before));
  EXPECT_LE(nTick, static_cast<uint64_t>(after));
}

TEST(SysInfoTest, HostNameIsTheKernelsHostName) {
  std::string szKernelName = Mavix::Testing::ReadFile("/proc/sys/kernel/hostname");
  while (!szKernelName.empty() && szKernelName.back() == '\n') szKernelName.pop_back();
  EXPECT_EQ(GetNetBiosName(), szKernelName);
}

TEST(SysInfoTest, OperatingSystemNamesDistributionAndKernel) {
  utsname kernel{};
  ASSERT_EQ(uname(&kernel), 0);
  const StrA szOS = GetOS();
  EXPECT_NE(szOS.find(std::string(kernel.sysname) + " " + kernel.release), std::string::npos)
      << szOS;
  StrA szOsRelease;
  szOsRelease.FromFile("/etc/os-release");
  const StrA szPrettyName = _OsReleasePrettyName(szOsRelease);
  if (szPrettyName) {
    EXPECT_EQ(szOS.rfind(szPrettyName, 0), 0u) << szOS;
  }
}

TEST(SysInfoTest, PrettyNameIsReadAsTheShellReadsIt) {
  const struct {
    const char* szText;
    const char* szExpected;
  } aCases[] = {
      {"NAME=x\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
       "Debian GNU/Linux 12 (bookworm)"},
      {"PRETTY_NAME='Single quoted'", "Single quoted"},
      {"PRETTY_NAME=Bare  ", "Bare"},
      {"PRETTY_NAME=\"Say \\\"hi\\\" \\$5\"", "Say \"hi\" $5"},
      {"PRETTY_NAME=\"first\"\nPRETTY_NAME=\"second\"", "second"},
      {"NAME=\"Only a name\"", ""},
      {"", ""},
  };
  for (const auto& c : aCases) EXPECT_EQ(_OsReleasePrettyName(c.szText), c.szExpected) << c.szText;
}

TEST(SysInfoTest, QueriesWithoutAnswerOnThisPlatform) {
  EXPECT_EQ(GetSIMDString(), "Undef");
  EXPECT_EQ(GetSIMD(), 0u);
  EXPECT_EQ(GetRamTotal(), 0u);
  EXPECT_EQ(GetRamAvail(), 0u);
  for (const StrA& szEmpty : {GetComputer(), GetUserName(), GetSID(), GetHosts()})
    EXPECT_EQ(szEmpty, "");
}

}  // namespace
}  // namespace Mavix::Utils::SysInfo
