// Mono sample buffers and the mixer operations every clip recipe is built from.
// Samples are floats at kSampleRate; a clip is finished (faded, normalised) before it is written.
#pragma once

#include <cstddef>
#include <vector>

namespace sfx {

inline constexpr int kSampleRate = 22050;
inline constexpr double kPi = 3.14159265358979323846;

using Signal = std::vector<float>;

// Frame count of a duration, rounded to the nearest frame.
std::size_t framesFor(double seconds);
double secondsAt(std::size_t frame);
Signal silence(double seconds);

// Adds src into dst from startSeconds on; whatever would fall past dst's end is dropped.
void mixAt(Signal& dst, const Signal& src, double startSeconds, float gain = 1.0f);
// Adds src into dst from startFrame on, wrapping past the end to the start: a loop's voice tails
// ring on into its first bars, so the join is as smooth as any other point.
void mixWrapped(Signal& dst, const Signal& src, std::size_t startFrame, float gain = 1.0f);

// Raised-cosine fades at both ends, so a one-shot never starts or stops with a click.
void fadeEdges(Signal& signal, double fadeInSeconds, double fadeOutSeconds);
void removeMean(Signal& signal);
float peakOf(const Signal& signal);
// Scales the signal so that its largest magnitude sits at peakDb dBFS (silence stays silent).
void normalisePeak(Signal& signal, double peakDb);

// Folds the part of `rendered` beyond loopFrames back over its start with an equal-power
// crossfade, turning a texture rendered a little longer than the loop into a seamless loop.
Signal crossfadeLoop(const Signal& rendered, std::size_t loopFrames);

}  // namespace sfx
