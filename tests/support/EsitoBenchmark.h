#pragma once
// The end of a benchmark program: a benchmark that could not measure (SkipWithError: its data not
// made, a program it started that did not end by itself with code 0) fails the run of the program,
// as a failed test does, instead of leaving a line in the report and the code 0. The report itself
// is Google Benchmark's console report.
#include <benchmark/benchmark.h>

#include <vector>

class RapportoConErrori : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) errori_ = errori_ || r.error_occurred;
        ConsoleReporter::ReportRuns(runs);
    }
    // Whether a benchmark so far ended with an error.
    bool Errori() const { return errori_; }

  private:
    bool errori_ = false;
};

// Runs the benchmarks the command line asks for and gives the program's exit code: 1 when one of
// them ended with an error.
inline int EseguiBenchmark() {
    RapportoConErrori rapporto;
    benchmark::RunSpecifiedBenchmarks(&rapporto);
    return rapporto.Errori() ? 1 : 0;
}
