#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/nec/ground.h"
#include "model/design.h"

// The NEC-2 model of the array that the engine analyses: the deck text,
// and whether the design can be modelled at all.

namespace torva {

// Why the array cannot be analysed, as the one line the analysis screens
// show; empty when it can. Refused: an element count the arrays cannot
// hold, a value that is not a finite number, a band whose lowest frequency
// is not below its highest, an element length or diameter, feeder
// impedance or TAU that is not positive (a zero length wire sends the
// engine into an endless loop), and two neighbouring elements no farther
// apart than either one's diameter (wires that touch or overlap give the
// engine nonsense to solve). The band analysis, the pattern and the feeder
// tuning all ask this before any engine starts.
std::string modelRefusal(const Design& design);

// Segments of each element (index 0 = element 1) for the analysis model:
// about ten per half wavelength at FH, an odd count so the feeder and the
// source meet the element's centre segment, at least five per element.
std::vector<int> modelSegments(const Design& design);

// The NEC-2 model of the array, shared by the band analysis and the
// pattern: the comment (a card for each of its lines), the wires, free
// space, the source, the crossed feeder lines; then for each frequency its card, no current tables and the
// pattern cards given (each ending in a line feed); then the end card.
std::string arrayModel(const Design& design, const std::vector<int>& segments, const std::vector<double>& frequencies,
                       std::string_view comment, std::string_view patternCards, const Ground& ground = Ground());

// The free-space NEC-2 model of the array at the frequencies given, one
// after the other: the elements as the NEC deck export writes them (inches
// scaled to metres, radii shrinking by TAU), the crossed feeder lines of
// ZCHAR between the centre segments, the source at the centre of the front
// element, and for each frequency the gains straight ahead of the front
// element and straight behind the rear one.
//
// Over ground: the same wires (turned upright for vertical elements) moved
// up to the boom's height, the ground's cards (perfect ground, or real
// ground by the Sommerfeld-Norton method), and for each frequency the gains
// in the vertical plane through the boom at elevations 0 to 90 degrees in
// steps of one, ahead (phi 0) and behind (phi 180); see readEngineOutput.
std::string analysisModel(const Design& design, const std::vector<int>& segments,
                          const std::vector<double>& frequencies, const Ground& ground = Ground());

// The deck of a band analysis for a user to rerun in the engine or a NEC
// front end: the cards analysisModel gives the engine, with the design's
// segments, for every frequency given (each once, in rising order), headed
// by comment cards that say what the model holds and how each column of
// the band's CSV table (bandResultsCsv) is read off the engine's output.
// The PT cards that spare the engine its current tables are left out (NEC
// front ends such as xnec2c refuse them; no number changes). Lines end in
// a line feed, as the engine's own models.
std::string bandAnalysisDeck(const Design& design, std::vector<double> frequencies, const Ground& ground = Ground());

// The array without its feeder, as the feeders shared take it
// (engine/response.h): the wires as in analysisModel, and at each frequency
// each element driven in turn with 1 V at its centre, every other centre
// shorted, with the gains straight ahead and straight behind for each;
// over ground, the wires and the ground as analysisModel has them and the
// vertical plane through the boom ahead and behind for each.
std::string responseModel(const Design& design, const std::vector<int>& segments,
                          const std::vector<double>& frequencies, const Ground& ground = Ground());

// The NEC-2 model of the array at one frequency, as the band analysis
// models it, with the pattern every 2 degrees in both planes (see
// readPatternOutput).
std::string patternModel(const Design& design, const std::vector<int>& segments, double frequency);

// The same over ground: the vertical plane through the boom at elevations
// 0 to 90 degrees in steps of one, ahead (phi 0) and behind (phi 180), then
// the plane at `takeOff_deg` of elevation all round from straight ahead in
// steps of 2 degrees (see readGroundPatternOutput).
std::string groundPatternModel(const Design& design, const std::vector<int>& segments, double frequency,
                               const Ground& ground, double takeOff_deg);

}  // namespace torva
