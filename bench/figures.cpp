#include "figures.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

namespace bench {

double median(std::vector<double> values) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Figure::bytes() const {
  std::vector<double> v;
  for (const auto& s : samples) v.push_back(s.bytes);
  return median(v);
}

double Figure::seconds() const {
  std::vector<double> v;
  for (const auto& s : samples) v.push_back(s.seconds);
  return median(v);
}

double Figure::worstBytes() const {
  double worst = samples.empty() ? NAN : 0;
  for (const auto& s : samples) worst = std::max(worst, s.bytes);
  return worst;
}

Figure lineFigure(const LineSamples& samples) {
  Figure f;
  for (const auto& [line, sample] : samples) f.samples.push_back(sample);
  return f;
}

namespace {
long statusField(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(field)) return std::atol(line.c_str() + field.size());
  return 0;
}
}  // namespace

long residentPeak(pid_t pid) { return statusField(pid, "VmHWM:"); }
long resident(pid_t pid) { return statusField(pid, "VmRSS:"); }

double Figure::worstSeconds() const {
  double worst = samples.empty() ? NAN : 0;
  for (const auto& s : samples) worst = std::max(worst, s.seconds);
  return worst;
}

double Farewell::totalBytes() const {
  double total = 0;
  for (const auto& f : frames) total += f.bytes;
  return total;
}

double Farewell::seconds() const { return frames.empty() ? NAN : frames.back().seconds; }

double Farewell::firstFrameBytes() const { return frames.empty() ? NAN : frames.front().bytes; }

double Farewell::laterFrameMedianBytes() const {
  std::vector<double> v;
  for (std::size_t i = 1; i < frames.size(); ++i) v.push_back(frames[i].bytes);
  return median(v);
}

double Farewell::bytesPerSegment() const {
  if (frames.empty()) return NAN;
  return (totalBytes() - firstFrameBytes()) / kSegments;
}

double Farewell::secondsPerSegment() const { return seconds() / kSegments; }

}  // namespace bench
