// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/fit/TargetReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace Mavix::Fit {

// Turns the text of a target file into a checked curve, or throws an error that carries the line
// at fault. TargetRead picks the format from the content and hands the trimmed, numbered lines to
// one of three readers. Each reader splits its lines with _Fields, converts with _Number and
// passes every point through _PointAdd, then _Whole makes the curve. Those two steps establish
// what CTargetCurve demands of its points, so a new format should go through them too.
CTargetError::CTargetError(int a_nLine, const std::string& a_rszMessage)
    : std::runtime_error(a_nLine > 0 ? "line " + std::to_string(a_nLine) + ": " + a_rszMessage : a_rszMessage),
      _nLine(a_nLine) {}

namespace {

struct SLine {
  int nNumber;
  std::string szText;  // without comment and surrounding blanks
};

// Counting '\r' as blank lets _Trimmed drop the rest of a CRLF line end.
bool _IsBlank(char a_c) { return a_c == ' ' || a_c == '\t' || a_c == '\r' || a_c == '\f' || a_c == '\v'; }

std::string _Trimmed(const std::string& a_rszText) {
  size_t nBegin = 0, nEnd = a_rszText.size();
  while (nBegin < nEnd && _IsBlank(a_rszText[nBegin])) ++nBegin;
  while (nEnd > nBegin && _IsBlank(a_rszText[nEnd - 1])) --nEnd;
  return a_rszText.substr(nBegin, nEnd - nBegin);
}

std::string _Lower(std::string a_szText) {
  for (char& c : a_szText) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return a_szText;
}

// Splits the text into lines and drops those left empty after trimming. The count goes on over
// dropped lines, so nNumber matches what an editor shows. With a_bComments, everything from the
// first '#' is cut before trimming, and a line of comment alone disappears.
std::vector<SLine> _Lines(const std::string& a_rszText, bool a_bComments) {
  std::vector<SLine> vLines;
  size_t nStart = 0;
  for (int nNumber = 1; nStart <= a_rszText.size(); ++nNumber) {
    size_t nEnd = a_rszText.find('\n', nStart);
    if (nEnd == std::string::npos) nEnd = a_rszText.size();
    std::string szLine = a_rszText.substr(nStart, nEnd - nStart);
    if (a_bComments) szLine = szLine.substr(0, szLine.find('#'));
    szLine = _Trimmed(szLine);
    if (!szLine.empty()) vLines.push_back({nNumber, szLine});
    nStart = nEnd + 1;
  }
  return vLines;
}

// A whole field as a number: an optional sign, no blanks, nothing after it.
std::optional<double> _Number(const std::string& a_rszField) {
  // from_chars ignores the locale, so the decimal sign is a point everywhere, but it takes no
  // leading '+', hence the prefix removed here. It does accept "inf" and "nan"; callers have to
  // test for finite values.
  std::string_view text = a_rszField;
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double fValue = 0.0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), fValue);
  if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return fValue;
}

// Splits a line in one of two ways. For ' ', a run of blanks counts as one separator and no field
// is empty. For any other separator each occurrence ends a field, so "20,,3" gives three fields
// with an empty middle one and the columns keep their positions.
std::vector<std::string> _Fields(const std::string& a_rszLine, char a_cSeparator) {
  std::vector<std::string> vszFields;
  if (a_cSeparator == ' ') {
    size_t i = 0;
    while (i < a_rszLine.size()) {
      while (i < a_rszLine.size() && _IsBlank(a_rszLine[i])) ++i;
      const size_t nBegin = i;
      while (i < a_rszLine.size() && !_IsBlank(a_rszLine[i])) ++i;
      if (i > nBegin) vszFields.push_back(a_rszLine.substr(nBegin, i - nBegin));
    }
    return vszFields;
  }
  size_t nStart = 0;
  for (;;) {
    const size_t nEnd = a_rszLine.find(a_cSeparator, nStart);
    std::string szField = _Trimmed(a_rszLine.substr(nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart));
    // A quoted header name.
    if (szField.size() >= 2 && szField.front() == '"' && szField.back() == '"') szField = szField.substr(1, szField.size() - 2);
    vszFields.push_back(szField);
    if (nEnd == std::string::npos) return vszFields;
    nStart = nEnd + 1;
  }
}

// A comma wins over a semicolon when a line has both; blanks separate only when it has neither.
char _Separator(const std::string& a_rszLine) {
  if (a_rszLine.find(',') != std::string::npos) return ',';
  if (a_rszLine.find(';') != std::string::npos) return ';';
  return ' ';
}

// Makes text from the file fit for an error message: at most 40 bytes, with control characters and
// bytes outside ASCII shown as '?'.
std::string _Shown(const std::string& a_rszText) {
  constexpr size_t k_nShownMax = 40;
  std::string szShown;
  for (char c : a_rszText.substr(0, k_nShownMax)) szShown += (c >= 32 && c < 127) ? c : '?';
  return "\"" + szShown + (a_rszText.size() > k_nShownMax ? "...\"" : "\"");
}

// Adds a point after checking it against the ones before.
void _PointAdd(std::vector<SCurvePoint>& a_rvPoints, double a_fHz, double a_fDb, int a_nLine) {
  // Must come first: a NaN makes the comparisons for order and range below come out false, and
  // would slip through some of them.
  if (!std::isfinite(a_fHz) || !std::isfinite(a_fDb)) throw CTargetError(a_nLine, "expected finite numbers");
  if (!(a_fHz > 0.0)) throw CTargetError(a_nLine, "expected a frequency above 0 Hz");
  // Measurements in dB SPL stay far inside; anything beyond is a broken file.
  constexpr double k_fGainLimitDb = 200.0;
  if (std::fabs(a_fDb) > k_fGainLimitDb) throw CTargetError(a_nLine, "expected a gain within +/-200 dB");
  if (!a_rvPoints.empty() && a_fHz == a_rvPoints.back().fHz)
    throw CTargetError(a_nLine, "the frequency repeats the one before");
  if (!a_rvPoints.empty() && a_fHz < a_rvPoints.back().fHz)
    throw CTargetError(a_nLine, "expected a frequency above the one before (frequencies must rise)");
  a_rvPoints.push_back({a_fHz, a_fDb});
}

CTargetCurve _Whole(std::vector<SCurvePoint> a_vPoints) {
  if (a_vPoints.size() < 2) throw CTargetError(0, "expected at least two points of frequency and dB");
  return CTargetCurve(std::move(a_vPoints));
}

bool _StartsWith(const std::string& a_rszLine, const char* a_szPrefix) {
  return _Lower(a_rszLine).rfind(a_szPrefix, 0) == 0;
}

// Needs a line starting with "graphiceq:" among a_rvLines, which TargetRead has made sure of; pEq
// is used without a test. Lines that are neither this nor a preamp are passed over, as a larger
// configuration may hold other settings.
STargetRead _GraphicEqRead(const std::vector<SLine>& a_rvLines) {
  STargetRead read;
  read.eFormat = eTargetFormat::GraphicEq;
  const SLine* pEq = nullptr;
  for (const SLine& rLine : a_rvLines) {
    if (_StartsWith(rLine.szText, "graphiceq:")) {
      if (pEq) throw CTargetError(rLine.nNumber, "expected one GraphicEQ line, found another");
      pEq = &rLine;
    } else if (_StartsWith(rLine.szText, "preamp:")) {
      // Skips the 7 characters of "preamp:". The unit may be left out: "-6.5" and "-6.5 dB" both
      // pass, "-6.5 dB x" does not.
      std::vector<std::string> vszFields = _Fields(rLine.szText.substr(7), ' ');
      const std::optional<double> fPreamp = vszFields.empty() ? std::nullopt : _Number(vszFields[0]);
      if (!fPreamp || !std::isfinite(*fPreamp) || vszFields.size() > 2 ||
          (vszFields.size() == 2 && _Lower(vszFields[1]) != "db"))
        throw CTargetError(rLine.nNumber, "expected \"Preamp: GAIN dB\"");
      // Several preamp lines add up: -6 and -2 give -8 dB. The points are read only after this
      // loop, so a preamp below the GraphicEQ line counts as well.
      read.fPreampDb += *fPreamp;
    }
  }
  std::vector<SCurvePoint> vPoints;
  // The length of "graphiceq:", so the first pair starts right behind the colon.
  size_t nStart = 10;
  const std::string& rszEq = pEq->szText;
  for (int nPair = 1; nStart <= rszEq.size(); ++nPair) {
    size_t nEnd = rszEq.find(';', nStart);
    if (nEnd == std::string::npos) nEnd = rszEq.size();
    const std::string szPair = _Trimmed(rszEq.substr(nStart, nEnd - nStart));
    nStart = nEnd + 1;
    // A closing semicolon leaves an empty pair.
    if (szPair.empty() && nStart > rszEq.size()) break;
    const std::vector<std::string> vszFields = _Fields(szPair, ' ');
    const std::optional<double> fHz = vszFields.size() == 2 ? _Number(vszFields[0]) : std::nullopt;
    const std::optional<double> fDb = vszFields.size() == 2 ? _Number(vszFields[1]) : std::nullopt;
    if (!fHz || !fDb)
      throw CTargetError(pEq->nNumber, "GraphicEQ pair " + std::to_string(nPair) +
                                           ": expected \"FREQUENCY GAIN\", found " + _Shown(szPair));
    // The limit on gain applies to the sum: 150 dB with a preamp of 60 dB is refused.
    _PointAdd(vPoints, *fHz, *fDb + read.fPreampDb, pEq->nNumber);
  }
  read.curve = _Whole(std::move(vPoints));
  return read;
}

// Ignores case. "freq" may stand anywhere in the name, while "hz" and "f" have to be the whole
// name, as they would turn up inside unrelated ones.
bool _IsFrequencyName(const std::string& a_rszName) {
  const std::string szName = _Lower(a_rszName);
  return szName.find("freq") != std::string::npos || szName == "hz" || szName == "f";
}

// Takes the first line as the header, so a_rvLines must not be empty. The separator found there
// holds for all rows, and the two column positions are settled before any row is read.
STargetRead _CsvRead(const std::vector<SLine>& a_rvLines, const std::string& a_rszColumn) {
  STargetRead read;
  read.eFormat = eTargetFormat::Csv;
  const SLine& rHeader = a_rvLines.front();
  const char cSeparator = _Separator(rHeader.szText);
  const std::vector<std::string> vszNames = _Fields(rHeader.szText, cSeparator);
  // Stays 0, the first column, when no name looks like a frequency.
  size_t nHz = 0;
  for (size_t i = 0; i < vszNames.size(); ++i)
    if (_IsFrequencyName(vszNames[i])) {
      nHz = i;
      break;
    }
  std::optional<size_t> nDb;
  std::string szChoices;
  // Collects the possible dB columns for the error messages while looking for the right one. The
  // frequency column is left out, so asking for it by name fails as if it did not exist. A
  // requested name has to match whole, apart from case; without a request the first name
  // containing "equali" is taken.
  for (size_t i = 0; i < vszNames.size(); ++i) {
    if (i == nHz) continue;
    szChoices += (szChoices.empty() ? "" : ", ") + vszNames[i];
    if (!a_rszColumn.empty() ? _Lower(vszNames[i]) == _Lower(a_rszColumn)
                             : !nDb && _Lower(vszNames[i]).find("equali") != std::string::npos)
      nDb = i;
  }
  if (!a_rszColumn.empty() && !nDb)
    throw CTargetError(rHeader.nNumber, "expected a column named " + _Shown(a_rszColumn) + " in the header (" +
                                            (szChoices.empty() ? "it has none but the frequency" : szChoices) + ")");
  // With two columns the dB column is whichever is not the frequency: nHz 0 gives 1, and nHz 1
  // gives 0.
  if (!nDb && vszNames.size() == 2) nDb = 1 - nHz;
  if (!nDb)
    throw CTargetError(rHeader.nNumber, "expected a column chosen with --column among " +
                                            (szChoices.empty() ? std::string("none") : szChoices));
  read.szColumn = vszNames[*nDb];

  std::vector<SCurvePoint> vPoints;
  for (size_t n = 1; n < a_rvLines.size(); ++n) {
    const SLine& rLine = a_rvLines[n];
    const std::vector<std::string> vszFields = _Fields(rLine.szText, cSeparator);
    // Only the two columns in use have to be there; a row may be shorter or longer than the header
    // otherwise.
    if (vszFields.size() <= std::max(nHz, *nDb))
      throw CTargetError(rLine.nNumber, "expected " + std::to_string(vszNames.size()) + " fields as in the header, found " +
                                            std::to_string(vszFields.size()));
    const std::optional<double> fHz = _Number(vszFields[nHz]);
    const std::optional<double> fDb = _Number(vszFields[*nDb]);
    if (!fHz) throw CTargetError(rLine.nNumber, "expected a frequency in " + _Shown(vszNames[nHz]) + ", found " + _Shown(vszFields[nHz]));
    if (!fDb) throw CTargetError(rLine.nNumber, "expected a number in " + _Shown(read.szColumn) + ", found " + _Shown(vszFields[*nDb]));
    _PointAdd(vPoints, *fHz, *fDb, rLine.nNumber);
  }
  read.curve = _Whole(std::move(vPoints));
  return read;
}

STargetRead _ColumnsRead(const std::vector<SLine>& a_rvLines) {
  STargetRead read;
  std::vector<SCurvePoint> vPoints;
  for (const SLine& rLine : a_rvLines) {
    std::string szLine = rLine.szText;
    // With commas and semicolons turned into blanks, "20, 1.5", "20;1.5" and "20 1.5" all split
    // into the same two fields, and lines may mix the styles.
    std::replace(szLine.begin(), szLine.end(), ',', ' ');
    std::replace(szLine.begin(), szLine.end(), ';', ' ');
    const std::vector<std::string> vszFields = _Fields(szLine, ' ');
    const std::optional<double> fHz = vszFields.size() >= 2 ? _Number(vszFields[0]) : std::nullopt;
    const std::optional<double> fDb = vszFields.size() >= 2 ? _Number(vszFields[1]) : std::nullopt;
    if (!fHz || !fDb)
      throw CTargetError(rLine.nNumber, "expected a frequency in Hz and a gain in dB, found " + _Shown(rLine.szText));
    _PointAdd(vPoints, *fHz, *fDb, rLine.nNumber);
  }
  read.curve = _Whole(std::move(vPoints));
  return read;
}

}  // namespace

// The order of the tests matters: GraphicEQ first, then a header, then plain columns. a_rszColumn
// has an effect only on a CSV.
STargetRead TargetRead(const std::string& a_rszText, const std::string& a_rszColumn) {
  if (a_rszText.find('\0') != std::string::npos) throw CTargetError(0, "expected a text, found binary data");
  // Programs on some systems start their UTF-8 texts with a byte order mark.
  static constexpr char k_szByteOrderMark[] = "\xEF\xBB\xBF";
  // If the mark stayed, a first field of "20" would not parse as a number and the line would pass
  // for a CSV header.
  const std::string szText = a_rszText.rfind(k_szByteOrderMark, 0) == 0 ? a_rszText.substr(3) : a_rszText;
  // Here '#' is not stripped. A line "# GraphicEQ: ..." does not start with the prefix, so a
  // commented-out one is not picked up.
  const std::vector<SLine> vPlain = _Lines(szText, false);
  if (std::any_of(vPlain.begin(), vPlain.end(), [](const SLine& a_rLine) { return _StartsWith(a_rLine.szText, "graphiceq:"); }))
    return _GraphicEqRead(vPlain);
  const std::vector<SLine> vLines = _Lines(szText, true);
  if (vLines.empty()) throw CTargetError(0, "expected at least two points of frequency and dB, found no data");
  const std::vector<std::string> vszFirst = _Fields(vLines.front().szText, _Separator(vLines.front().szText));
  // The first field decides: "frequency,raw" is not a number and makes the line a header, whereas
  // "20,1.5" is already data.
  if (!vszFirst.empty() && !_Number(vszFirst.front())) return _CsvRead(vLines, a_rszColumn);
  return _ColumnsRead(vLines);
}

}  // namespace Mavix::Fit
