#pragma once
#include <complex>
#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/figures/band.h"
#include "engine/nec/ground.h"
#include "model/design.h"

// The array without its feeder, as the engine solves it at one frequency:
// what every element's centre takes and radiates when one of them is
// driven. The transposed feeder between the centres is then solved here
// for any feeder impedance, so that one engine solution of the array
// serves every feeder a search tries. The engine's own model of the array
// with its feeder (analysisModel) gives the same input impedance and gains
// to the digits it prints.

namespace torva {

// The far field of one excitation in one direction, the two components in
// volts (range times field), as the engine prints them.
struct FarField {
    std::complex<double> theta;
    std::complex<double> phi;
};

struct ArrayResponse {
    double F = 0;         // MHz, as analysisFrequency gives it
    size_t elements = 0;
    // admittance[k * elements + j]: the current, amperes, at the centre of
    // element k + 1 with 1 V at the centre of element j + 1 and every
    // other centre shorted.
    std::vector<std::complex<double>> admittance;
    // For 1 V at the centre of each element (the others shorted): the
    // field ahead of the front element and behind the rear one, at each
    // direction: in free space one, straight ahead and straight behind in
    // the horizontal plane; over ground one for each elevation of the
    // vertical plane through the boom. ahead[d * elements + k]: direction
    // d, element k + 1.
    std::vector<FarField> ahead;
    std::vector<FarField> behind;
    // Over ground, the elevation of each direction, degrees above the
    // horizon; empty in free space.
    std::vector<double> elevations;
};

// The elevations of the vertical plane responseModel has the engine give
// over `ground`: none in free space; over the reflection-coefficient
// ground, which only screens designs, every 2 degrees (46); over any other
// every degree (91), as the band analysis reads it.
size_t responseElevations(const Ground& ground);

// The responses in the engine's output of responseModel over `ground` for
// an array of `elements` elements, in the model's order: one for each
// frequency whose tables are all there as numbers, up to the first that is
// not (a short list says where the engine stopped).
std::vector<ArrayResponse> readArrayResponses(std::string_view output, size_t elements,
                                              const std::vector<double>& frequencies,
                                              const Ground& ground = Ground());

// The array's response at `f` between two frequencies analysed, each of
// its figures taken on the straight line between theirs. The array's
// admittances and fields change slowly with frequency next to the
// feeder's resonances, which come from the lines; solved with its lines at
// `f`, it shows where a resonance lies between two frequencies analysed.
ArrayResponse responseBetween(const ArrayResponse& a, const ArrayResponse& b, double f);

// The lengths, metres, of the feeder's lines between neighbouring element
// centres of the array, rear to front: the engine's lines are as long as
// the centres are apart.
std::vector<double> feederLines(const Design& array);

// What the engine finds for the array with its transposed feeder of `zchar`
// ohms (the lines `lines` long) and the source at the centre of the front
// element: the input impedance and the gains ahead and behind. Over
// ground, the gains at the take-off angle (the lowest elevation of the
// strongest forward radiation) and that angle. A point where the array
// would take no power (a negative input resistance) has the gains the
// engine gives no radiation, -999.99 dBi.
BandPoint feederPoint(const ArrayResponse& response, const std::vector<double>& lines, double zchar);

}  // namespace torva
