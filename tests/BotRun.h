#pragma once

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ChildProcess.h"

namespace isle::test {

/// The real game started with the bot playing `stages` stages headless on `data`, its output in `outputDir`
/// and the shipped assets found from the binary, as a player's shell would start it; `extra` comes last.
inline ChildProcess::Options BotGame(const std::filesystem::path& data, const std::filesystem::path& outputDir,
                                     int stages = 100000, std::vector<std::string> extra = {}) {
  ChildProcess::Options options;
  options.args = {"--headless", "--autoplay", "--stages", std::to_string(stages), "--data-dir", data.string()};
  options.args.insert(options.args.end(), extra.begin(), extra.end());
  options.outputDir = outputDir;
  options.env = {{"ISLE_ASSETS", ""}};
  return options;
}

/// Each stage the bot said it completed, in order: an "area A stage S: ..." line, flushed as the stage ends
/// and printed only after its completion was stored.
inline std::vector<std::pair<int, int>> StagesReported(const std::string& out) {
  static const std::regex line(R"(^area (\d+) stage (\d+): )");
  std::vector<std::pair<int, int>> stages;
  std::istringstream in(out);
  for (std::string text; std::getline(in, text);) {
    std::smatch match;
    if (std::regex_search(text, match, line)) stages.emplace_back(std::stoi(match[1]), std::stoi(match[2]));
  }
  return stages;
}

/// The last stage the bot said it completed, or (-1, -1) when none.
inline std::pair<int, int> LastStageReported(const std::string& out) {
  const auto stages = StagesReported(out);
  return stages.empty() ? std::pair{-1, -1} : stages.back();
}

}  // namespace isle::test
