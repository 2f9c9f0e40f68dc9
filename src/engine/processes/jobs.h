#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/processes/run.h"
#include "model/design.h"

// The engine loop under every sweep: engine processes in a private folder,
// each on a few consecutive frequencies of one of the designs being swept,
// fed with runs as others finish. What a run's model holds and what is read
// from its output is the sweep's own: the array with its feeder (the band
// analysis), or the array with each element driven in turn (the feeders
// shared, engine/response.h).

namespace torva {

// One engine run: a few consecutive frequencies of one of the designs being
// swept, analysed by one process one after the other. Starting the engine
// and reading the model cost it about as much as a small array's
// frequency; a few frequencies a run leave most of that cost out. The
// engine solves the array afresh at each frequency card: what it prints
// for a frequency is what a run of that frequency alone prints (only its
// network loss, a rounding residue near 1e-17 W that is not read, can
// differ in the last digits).
struct Job {
    size_t design = 0;                // index into the designs of the run
    size_t index = 0;                 // index of the first frequency into that design's frequencies
    std::vector<double> frequencies;  // MHz, at least one
};

// The next run of a design's frequencies, from `started` on, which it moves
// past the run. A round of frequencies (a whole sweep, or the midpoints a
// refinement adds; the one beginning at `round` and ending with the list)
// is shared out in runs of at most `perRun` (kFrequenciesPerRun unless
// given), as even as they go: 41 as 4, 4, ... 3, 3. The runs depend only on the round, never on how
// many engines there are, so every machine gives the same points.
Job takeRun(size_t design, const std::vector<double>& frequencies, size_t round, size_t& started,
            size_t perRun = kFrequenciesPerRun);

// A design as the engines take it: its segments and the wire of its
// source (the front element).
struct EngineModel {
    const Design* design;
    std::vector<int> segments;
    int sourceTag;
};

// What feeds the engines and hears from them.
struct JobFeed {
    // The job to start on an idle engine, or nothing while none is ready (a
    // refined sweep waits for the end of its round).
    std::function<std::optional<Job>()> next;
    // The model of a job, for the engine to read.
    std::function<std::string(const EngineModel&, const Job&)> model;
    // Reads a finished job's output and keeps what it read for `finished`:
    // how many of the job's frequencies, from the first, have their tables.
    std::function<size_t(const EngineModel&, const Job&, std::string_view output)> read;
    // Takes what `read` kept for a job whose every frequency was read; may
    // make more jobs ready.
    std::function<void(const Job&)> finished;
    // Looks at the jobs at work once a round; returning false stops every
    // engine.
    std::function<bool(const std::vector<Job>& atWork)> watch;
};

// Runs up to `engines` engine processes (at least one) in a private folder,
// fed with jobs until none is ready and none runs. Done, Stopped by the
// watch (or a signal that ends the program), or Failed with `problem` set:
// a design the engine cannot model (modelRefusal), an engine that could
// not start or that failed, naming the first of its frequencies it left
// without tables. However it ends, every engine is stopped and collected
// and the folder removed.
AnalysisEnd runJobs(const std::vector<const Design*>& designs, size_t engines, const JobFeed& feed,
                    std::string& problem);

// Where a sweep of one design stands: finished frequencies and the jobs of
// that design at work.
SweepProgress progressOf(const std::vector<Job>& atWork, size_t design, size_t done);

// One engine run of a model at one frequency.
struct EngineRun {
    AnalysisEnd end = AnalysisEnd::Done;
    std::string output;   // the engine's output, when Done
    std::string problem;  // the one line that says what went wrong, when Failed
};

// Runs the engine once on `model` in a private temporary folder that is
// removed afterwards, however the run ends. `keepGoing` is asked before
// every wait for the engine, which lasts at most 30 ms and ends as soon as
// it finishes; false stops the engine (Stopped). Failures are one line, as
// the band analysis reports them, naming `frequency`.
EngineRun runEngineOnce(const std::string& model, double frequency, const std::function<bool()>& keepGoing);

}  // namespace torva
