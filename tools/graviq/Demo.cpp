// SPDX-License-Identifier: GPL-3.0-or-later
#include "Demo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

#include "AudioFile.h"
#include "OutputFile.h"
#include "PluginHost.h"
#include "Render.h"
#include "Response.h"
#include "Session.h"
#include "StateFiles.h"
#include "ToolError.h"

namespace Graviq {

namespace {

// Synthesises a stereo test signal in memory, writes it to a WAV file, then streams that file
// through a plug-in instance set to a built-in setting into a second WAV. The same instance's
// state is then saved as text, and the response is drawn twice from instances of its own. The
// order matters: the settings come before the folder, and the input file is committed before it is
// read back. The rate here serves the signal, both files and the measurements alike.
constexpr int kRate = 48000;
constexpr double kSeconds = 6.0;

// A gentle smile: warm bass, the boxy low mids pulled back, presence and
// air lifted, rumble below 30 Hz cut, oversampled with the steep filters.
SSettings _ShowcaseSetting() {
  SSettings setting;
  for (char const* szSetting :
       {"Scale=+/-12 dB", "Oversamp=OS x4", "High Qua=On", "Low Cut=In", "50 Hz=+3", "63 Hz=+5", "80 Hz=+3",
        "315 Hz=-3", "400 Hz=-5", "500 Hz=-3", "3150 Hz=+4", "10000 Hz=+2", "12500 Hz=+4", "16000 Hz=+5"})
    setting.vParams.push_back(ParamSettingParse(szSetting, false));
  return setting;
}

// Pink noise (Paul Kellet's filter over white noise), independent per channel,
// with three steady tones on top; fixed seeds, so every run writes the same file.
std::vector<float> _TestSignal() {
  // 6.0 s at 48000 Hz gives 288000 frames, so the interleaved buffer holds 576000 floats.
  const size_t nFrames = static_cast<size_t>(kSeconds * kRate);
  std::vector<float> vfSignal(2 * nFrames);
  for (int nChannel = 0; nChannel < 2; ++nChannel) {
    // Seeds 1234 and 1235 give left and right different noise.
    std::mt19937 generator(1234u + static_cast<unsigned>(nChannel));
    std::uniform_real_distribution<double> white(-1.0, 1.0);
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
    for (size_t i = 0; i < nFrames; ++i) {
      const double w = white(generator);
      b0 = 0.99886 * b0 + w * 0.0555179;
      b1 = 0.99332 * b1 + w * 0.0750759;
      b2 = 0.96900 * b2 + w * 0.1538520;
      b3 = 0.86650 * b3 + w * 0.3104856;
      b4 = 0.55000 * b4 + w * 0.5329522;
      b5 = -0.7616 * b5 - w * 0.0168980;
      const double fPink = (b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362) * 0.11;
      // Set after the sum above, so each sample adds the white noise of the sample before it; the
      // first adds 0.
      b6 = w * 0.115926;
      const double t = static_cast<double>(i) / kRate;
      // The 55 and 440 Hz tones are identical in both channels; the 3150 Hz tone runs one radian
      // ahead in the right one.
      const double fTones = 0.05 * std::sin(2 * M_PI * 55.0 * t) + 0.035 * std::sin(2 * M_PI * 440.0 * t) +
                            0.025 * std::sin(2 * M_PI * 3150.0 * t + nChannel);
      // 20 ms fades keep the ends free of clicks.
      const double fFade = std::min({1.0, t / 0.02, (kSeconds - t) / 0.02});
      // Left samples land at even indices and right ones at odd. The three tones together reach at
      // most 0.11, before the scaled noise is added.
      vfSignal[2 * i + static_cast<size_t>(nChannel)] = static_cast<float>(fFade * (0.25 * fPink + fTones));
    }
  }
  return vfSignal;
}

}  // namespace

int CommandDemo(CSession& a_rSession) {
  SCommandLine const& rLine = a_rSession.Line();
  SDemoOptions const& rOptions = rLine.demo;
  const std::filesystem::path folder = rLine.vszArgs.empty() ? "graviq-demo" : rLine.vszArgs[0];
  const std::string szInput = (folder / "input.wav").string(), szOutput = (folder / "output.wav").string();
  const std::string szState = (folder / "setting.txp").string();
  const std::string szPng = (folder / "response.png").string(), szSvg = (folder / "response.svg").string();
  const SSettings showcase = _ShowcaseSetting();
  // Settings first: a mistake in them must not leave a folder behind.
  std::unique_ptr<CPluginInstance> pPlugin = a_rSession.InstanceConfigured(&showcase);

  std::error_code error;
  // A folder that already exists is no error here, so the demo can run again into the same place.
  std::filesystem::create_directories(folder, error);
  if (error) throw CToolError("cannot make the folder " + folder.string() + ": " + error.message());
  const std::vector<std::string> vszInputs = a_rSession.InputFiles();
  const int nFormat = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
  {
    // The block ends the writer and output and frees the signal before the file is opened for
    // reading. The frame count passed to Write is half the sample count.
    const std::vector<float> vfSignal = _TestSignal();
    COutputFile output(szInput, vszInputs);
    CAudioWriter writer(output, nFormat, 2, kRate, true, false);
    writer.Write(vfSignal.data(), static_cast<sf_count_t>(vfSignal.size() / 2));
    writer.Close();
    output.Commit();
  }

  CAudioReader reader(szInput);
  // The input just made is added to the input list for this output.
  COutputFile output(szOutput, a_rSession.InputFiles({szInput}));
  CAudioWriter writer(output, nFormat, 2, kRate, true, false);
  SRenderReport report = RenderStream(*pPlugin, reader, writer, rOptions.nBlock, 0, "demo", rLine.bQuiet);
  writer.Close();
  output.Commit();

  StateSave(*pPlugin, szState, vszInputs);
  for (std::string const& rszPicture : {szPng, szSvg}) {
    // A new instance for each picture, so that neither measurement starts from what the render or
    // the other picture left in the plug-in.
    std::unique_ptr<CPluginInstance> pMeasured = a_rSession.InstanceConfigured(&showcase);
    ResponseDraw(*pMeasured, kRate, rOptions.nBlock, rOptions.nWidth, rOptions.nHeight, rszPicture, vszInputs);
  }

  if (!rLine.bQuiet) {
    std::unique_ptr<CPluginInstance> pProbe = a_rSession.InstanceConfigured(&showcase);
    // Measured only when the report is printed, again on an instance of its own, and stored in the
    // report before printing.
    report.delay = PathDelayMeasure(*pProbe, kRate, rOptions.nBlock);
    std::printf("wrote %s (the test signal: pink noise and tones, stereo, %d Hz, %.0f s)\n", szInput.c_str(), kRate, kSeconds);
    std::printf("wrote %s (rendered through the showcase setting)\n", szOutput.c_str());
    std::printf("wrote %s (the setting as a textual patch: graviq render IN OUT --load %s)\n", szState.c_str(),
                szState.c_str());
    std::printf("wrote %s and %s (the measured response)\n", szPng.c_str(), szSvg.c_str());
    RenderReportPrint(report, kRate);
  }
  return 0;
}

}  // namespace Graviq
