#include "gain.h"

#include <array>
#include <cstddef>

namespace torva {

namespace {

// One row of a lookup: the value holds from the previous row's TAU limit up
// to, not including, this row's limit. The last row of a table has no upper
// limit. Limits are singles, compared with the single TAU, so a typed 0.895
// equals the limit 0.895.
struct Step {
    float below;  // upper TAU limit (exclusive)
    float value;
};

template <std::size_t Rows>
float lookUp(const std::array<Step, Rows>& table, float last, float tau) {
    for (const Step& s : table)
        if (tau < s.below) return s.value;
    return last;
}

// Front-to-back ratio in dB; it depends on TAU alone.
constexpr std::array<Step, 5> kFrontToBack{{
    {0.80f, 8}, {0.85f, 12}, {0.90f, 16}, {0.93f, 20}, {0.96f, 25}}};
constexpr float kFrontToBackTop = 30;

// Gain in dBi for each SIGMA band, each with its own TAU limits.
constexpr std::array<Step, 5> kGainA{{
    {0.86f, 6.0f}, {0.895f, 6.5f}, {0.92f, 7.0f}, {0.95f, 7.5f}, {0.97f, 8.0f}}};
constexpr std::array<Step, 7> kGainB{{
    {0.80f, 6.0f}, {0.84f, 6.25f}, {0.86f, 6.5f}, {0.90f, 7.0f}, {0.92f, 7.5f}, {0.95f, 8.0f},
    {0.96f, 8.5f}}};
constexpr std::array<Step, 6> kGainC{{
    {0.82f, 6.5f}, {0.86f, 7.0f}, {0.90f, 7.5f}, {0.93f, 8.0f}, {0.95f, 8.5f}, {0.96f, 9.0f}}};
constexpr std::array<Step, 7> kGainD{{
    {0.80f, 6.5f}, {0.85f, 7.0f}, {0.89f, 7.5f}, {0.91f, 8.0f}, {0.93f, 8.5f}, {0.95f, 9.0f},
    {0.96f, 9.5f}}};
constexpr std::array<Step, 9> kGainE{{
    {0.80f, 6.0f}, {0.84f, 6.5f}, {0.86f, 7.0f}, {0.89f, 7.5f}, {0.91f, 8.0f}, {0.925f, 8.5f},
    {0.94f, 9.0f}, {0.95f, 9.5f}, {0.96f, 10.0f}}};

}  // namespace

GainEstimate estimateGain(float tau, float sigma, float lastGain) {
    GainEstimate e;
    // Written as "not at least 0.03" so that a SIGMA that is not a number
    // also counts as below the table.
    if (!(sigma >= 0.03f)) {
        e.sigma = SigmaRange::Below;
        return e;
    }
    e.FB = lookUp(kFrontToBack, kFrontToBackTop, tau);

    // Band A includes 0.03; every band includes its upper limit.
    if (sigma <= 0.08f) e.GAIN = lookUp(kGainA, 8.5f, tau);
    else if (sigma <= 0.12f) e.GAIN = lookUp(kGainB, 9.0f, tau);
    else if (sigma <= 0.14f) e.GAIN = lookUp(kGainC, 9.5f, tau);
    else if (sigma <= 0.16f) e.GAIN = lookUp(kGainD, 10.0f, tau);
    else if (sigma <= 0.20f) e.GAIN = lookUp(kGainE, 10.5f, tau);
    else {
        e.GAIN = lastGain;
        e.sigma = SigmaRange::Above;
    }
    return e;
}

float gainOverDipole(float GAIN) { return float(double(GAIN) - double(2.15f)); }

float frontToBackLow(float FB) { return float(double(FB) - 3.0); }
float frontToBackHigh(float FB) { return float(double(FB) + 3.0); }

}  // namespace torva
