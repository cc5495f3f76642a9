// Runs doorstep on the inputs benchgen wrote.
//
//   benchrun check DOORSTEP DIR
//       lists every input once (outputs kept as NAME.out and NAME.err) and
//       fails unless each run ends with status 0, the listing ends with its
//       "end" line and no stored reference was left unnamed
//   benchrun time [--runs N] [--warmup N] DOORSTEP OBJDUMP FLOOR DIR
//       times the whole doorstep process on every input, its records view
//       (doorstep --records on the same files), its GNU as source (doorstep
//       --gas), the reference disassembler on the same program data
//       (NAME.bin) and the floor (benchfloor, given the two input files and
//       the sizes of NAME.out and NAME.err, so run check first), in rounds
//       that run every input once, doorstep, its records, its source, the
//       reference then the floor; prints the median wall time with its
//       interquartile range, doorstep's peak resident memory, the ratios of
//       doorstep's time to the other two and of the records' and the
//       source's time to the listing's, and the targets at 64 KB with
//       the growth from 32 KB (doorstep's 64 KB / 32 KB time against the
//       reference's, round by round); exit status 3 when a target is missed
//   benchrun propose [--runs N] DOORSTEP DIR
//       times "doorstep --propose NAME.89z" (no info file given) on every
//       64 KB input: the median wall time and the peak resident memory,
//       against the targets of 1 s and 64 MiB; exit status 3 when one is
//       missed
//
// Standard output and standard error of the timed runs go to /dev/null.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "files.h"

extern char **environ;

namespace fs = std::filesystem;

namespace {

struct Result {
  int Status = -1;     // exit status, -1 when the process did not exit
  double Ms = 0;       // wall time
  long PeakKiB = 0;    // peak resident memory
};

// Runs Argv with standard input from /dev/null and the two outputs to the
// files given, and waits for it.
Result Run(const std::vector<std::string> &Argv, const std::string &Out, const std::string &Err) {
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&Actions, 1, Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&Actions, 2, Err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> Copy = Argv;
  std::vector<char *> Args;
  for (auto &a : Copy)
    Args.push_back(a.data());
  Args.push_back(nullptr);

  Result r;
  const auto Start = std::chrono::steady_clock::now();
  pid_t Pid;
  if (posix_spawnp(&Pid, Args[0], &Actions, nullptr, Args.data(), environ) != 0) {
    posix_spawn_file_actions_destroy(&Actions);
    std::fprintf(stderr, "benchrun: cannot start %s\n", Args[0]);
    std::exit(1);
  }
  int WaitStatus = 0;
  struct rusage Usage {};
  wait4(Pid, &WaitStatus, 0, &Usage);
  const auto End = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&Actions);
  r.Ms = std::chrono::duration<double, std::milli>(End - Start).count();
  r.Status = WIFEXITED(WaitStatus) ? WEXITSTATUS(WaitStatus) : -1;
  r.PeakKiB = Usage.ru_maxrss;
  return r;
}

// An input: SHAPE-KBk, with its size in KB.
struct Case {
  std::string Name, Shape;
  unsigned Kb = 0;
  fs::path Base; // DIR/NAME, without extension
};

std::vector<Case> Cases(const fs::path &Dir) {
  static const std::vector<std::string> Order = {"code", "data", "tables", "dump"};
  std::vector<Case> All;
  for (const auto &e : fs::directory_iterator(Dir)) {
    if (e.path().extension() != ".89z")
      continue;
    Case c;
    c.Name = e.path().stem().string();
    const auto Dash = c.Name.rfind('-');
    if (Dash == std::string::npos)
      continue;
    c.Shape = c.Name.substr(0, Dash);
    c.Kb = static_cast<unsigned>(std::strtoul(c.Name.c_str() + Dash + 1, nullptr, 10));
    c.Base = Dir / c.Name;
    All.push_back(c);
  }
  auto Rank = [&](const Case &c) {
    return std::find(Order.begin(), Order.end(), c.Shape) - Order.begin();
  };
  std::sort(All.begin(), All.end(), [&](const Case &a, const Case &b) {
    return a.Kb != b.Kb ? a.Kb < b.Kb : Rank(a) != Rank(b) ? Rank(a) < Rank(b) : a.Name < b.Name;
  });
  return All;
}

std::vector<std::string> DoorstepArgs(const std::string &Doorstep, const Case &c) {
  return {Doorstep, c.Base.string() + ".89z", c.Base.string() + ".nfo"};
}

// The same run writing the records for tools in place of the listing.
std::vector<std::string> RecordsArgs(const std::string &Doorstep, const Case &c) {
  return {Doorstep, "--records", c.Base.string() + ".89z", c.Base.string() + ".nfo"};
}

// The same run writing the GNU as source.
std::vector<std::string> SourceArgs(const std::string &Doorstep, const Case &c) {
  return {Doorstep, "--gas", c.Base.string() + ".89z", c.Base.string() + ".nfo"};
}

int Check(const std::string &Doorstep, const fs::path &Dir) {
  const auto All = Cases(Dir);
  if (All.empty()) {
    std::fprintf(stderr, "benchrun: no input in %s\n", Dir.c_str());
    return 1;
  }
  int Failed = 0;
  for (const auto &c : All) {
    const std::string Out = c.Base.string() + ".out", Err = c.Base.string() + ".err";
    const Result r = Run(DoorstepArgs(Doorstep, c), Out, Err);
    const std::string Listing = fixture::ReadFile(Out), Messages = fixture::ReadFile(Err);
    std::string Fault;
    if (r.Status != 0)
      Fault = "status " + std::to_string(r.Status);
    else if (Listing.size() < 5 || Listing.compare(Listing.size() - 5, 5, "\tend\n") != 0)
      Fault = "the listing does not end with its end line";
    else if (Messages.find("There might have been at least one error.") != std::string::npos)
      Fault = "stored references were left unnamed";
    std::printf("%-12s %s\n", c.Name.c_str(), Fault.empty() ? "ok" : Fault.c_str());
    Failed += !Fault.empty();
  }
  return Failed ? 1 : 0;
}

struct Stats {
  double Median, Q1, Q3;
};

Stats Summarise(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  auto At = [&](double q) {
    const double Pos = q * double(v.size() - 1);
    const std::size_t i = static_cast<std::size_t>(Pos);
    const double f = Pos - double(i);
    return i + 1 < v.size() ? v[i] * (1 - f) + v[i + 1] * f : v[i];
  };
  return {At(0.5), At(0.25), At(0.75)};
}

// The floor's command line for an input: the two files doorstep reads and the
// sizes of what doorstep wrote for it (kept by check), or an empty list when
// check has not been run.
std::vector<std::string> FloorArgs(const std::string &Floor, const Case &c) {
  std::error_code Out, Err;
  const auto OutBytes = fs::file_size(c.Base.string() + ".out", Out);
  const auto ErrBytes = fs::file_size(c.Base.string() + ".err", Err);
  if (Out || Err)
    return {};
  return {Floor, c.Base.string() + ".89z", c.Base.string() + ".nfo", std::to_string(OutBytes),
          std::to_string(ErrBytes)};
}

// "0.46 pass" or "0.46 MISS", counting the misses.
std::string Judge(double Value, double Limit, const char *Format, int &Missed) {
  char Text[32];
  std::snprintf(Text, sizeof Text, Format, Value);
  Missed += Value > Limit;
  return std::string(Text) + (Value > Limit ? " MISS" : " pass");
}

int Time(int Runs, int Warmup, const std::string &Doorstep, const std::string &Objdump,
         const std::string &Floor, const fs::path &Dir) {
  const auto All = Cases(Dir);
  if (All.empty()) {
    std::fprintf(stderr, "benchrun: no input in %s\n", Dir.c_str());
    return 1;
  }
  // The floor must write what doorstep wrote: one run into files, compared.
  std::vector<std::vector<std::string>> FloorRuns;
  for (const auto &c : All) {
    const auto Args = FloorArgs(Floor, c);
    if (Args.empty()) {
      std::fprintf(stderr, "benchrun: %s: no .out or .err beside it (run benchrun check first)\n",
                   c.Name.c_str());
      return 1;
    }
    const std::string Out = c.Base.string() + ".floor-out", Err = c.Base.string() + ".floor-err";
    const Result f = Run(Args, Out, Err);
    const bool Same = f.Status == 0 && fs::file_size(Out) == std::stoull(Args[3]) &&
                      fs::file_size(Err) == std::stoull(Args[4]);
    fs::remove(Out);
    fs::remove(Err);
    if (!Same) {
      std::fprintf(stderr, "benchrun: %s: the floor did not write doorstep's byte counts\n",
                   c.Name.c_str());
      return 1;
    }
    FloorRuns.push_back(Args);
  }

  std::printf("Wall time of the whole process in ms: median (interquartile range) of %d runs\n"
              "after %d warm-up runs; outputs to /dev/null. objdump: %s -D -b binary -m "
              "m68k:68000 on the same program data.\nfloor: %s, which reads the two input "
              "files and writes as many bytes as doorstep.\n\n",
              Runs, Warmup, Objdump.c_str(), Floor.c_str());
  std::printf("| input | data bytes | doorstep ms | doorstep peak MiB | objdump ms "
              "| doorstep/objdump | floor ms | doorstep/floor | records ms "
              "| records/listing | gas ms | gas/listing |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");

  // Rounds: each runs every input once, doorstep, its records and its source,
  // objdump, then the floor, so that a slower or faster spell of the machine
  // weighs on all inputs alike (the growth from one size to the next compares
  // runs made side by side).
  struct Samples {
    std::vector<double> Doorstep, Records, Source, Objdump, Floor;
    long PeakKiB = 0;
  };
  std::vector<Samples> Taken(All.size());
  for (int Round = 0; Round < Warmup + Runs; ++Round) {
    for (std::size_t k = 0; k < All.size(); ++k) {
      const Case &c = All[k];
      const std::vector<std::string> Reference = {Objdump, "-D", "-b", "binary", "-m",
                                                  "m68k:68000", c.Base.string() + ".bin"};
      const Result d = Run(DoorstepArgs(Doorstep, c), "/dev/null", "/dev/null");
      const Result r = Run(RecordsArgs(Doorstep, c), "/dev/null", "/dev/null");
      const Result g = Run(SourceArgs(Doorstep, c), "/dev/null", "/dev/null");
      const Result o = Run(Reference, "/dev/null", "/dev/null");
      const Result f = Run(FloorRuns[k], "/dev/null", "/dev/null");
      if (d.Status != 0 || r.Status != 0 || g.Status != 0 || o.Status != 0 || f.Status != 0) {
        std::fprintf(stderr,
                     "benchrun: %s: doorstep status %d, records status %d, source status %d, "
                     "objdump status %d, floor status %d\n",
                     c.Name.c_str(), d.Status, r.Status, g.Status, o.Status, f.Status);
        return 1;
      }
      if (Round < Warmup)
        continue;
      Taken[k].Doorstep.push_back(d.Ms);
      Taken[k].Records.push_back(r.Ms);
      Taken[k].Source.push_back(g.Ms);
      Taken[k].Objdump.push_back(o.Ms);
      Taken[k].Floor.push_back(f.Ms);
      Taken[k].PeakKiB = std::max(Taken[k].PeakKiB, d.PeakKiB);
    }
  }

  struct Row {
    Stats Doorstep, Records, Source, Objdump, Floor;
    double PeakMiB;
    std::size_t Index; // into Taken
  };
  std::map<std::string, Row> Rows;
  for (std::size_t k = 0; k < All.size(); ++k) {
    const Case &c = All[k];
    const auto Bytes = fs::file_size(c.Base.string() + ".bin");
    const Row r{Summarise(Taken[k].Doorstep), Summarise(Taken[k].Records),
                Summarise(Taken[k].Source),   Summarise(Taken[k].Objdump),
                Summarise(Taken[k].Floor),    double(Taken[k].PeakKiB) / 1024.0, k};
    Rows[c.Name] = r;
    std::printf("| %s | %ju | %.2f (%.2f–%.2f) | %.1f | %.2f (%.2f–%.2f) | %.2f "
                "| %.2f (%.2f–%.2f) | %.2f | %.2f (%.2f–%.2f) | %.2f | %.2f (%.2f–%.2f) "
                "| %.2f |\n",
                c.Name.c_str(), static_cast<std::uintmax_t>(Bytes), r.Doorstep.Median,
                r.Doorstep.Q1, r.Doorstep.Q3, r.PeakMiB, r.Objdump.Median, r.Objdump.Q1,
                r.Objdump.Q3, r.Doorstep.Median / r.Objdump.Median, r.Floor.Median, r.Floor.Q1,
                r.Floor.Q3, r.Doorstep.Median / r.Floor.Median, r.Records.Median, r.Records.Q1,
                r.Records.Q3, r.Records.Median / r.Doorstep.Median, r.Source.Median,
                r.Source.Q1, r.Source.Q3, r.Source.Median / r.Doorstep.Median);
  }

  // The targets, on the 64 KB inputs of every shape. The growth from 32 KB
  // is doorstep's against the reference's: in each round, doorstep's 64 KB
  // time over its 32 KB time, divided by the same ratio of objdump's, which
  // does work in proportion to the data; a spell of the machine that slows
  // one round weighs on both. Its median is judged; the two ratios shown are
  // the medians of their own per-round values.
  std::vector<std::string> Shapes;
  for (const auto &c : All)
    if (std::find(Shapes.begin(), Shapes.end(), c.Shape) == Shapes.end())
      Shapes.push_back(c.Shape);
  int Judged = 0, Missed = 0;
  for (const auto &s : Shapes) {
    const auto Small = Rows.find(s + "-32k"), Large = Rows.find(s + "-64k");
    if (Small == Rows.end() || Large == Rows.end())
      continue;
    if (Judged == 0) {
      std::printf("\nTargets at 64 KB: doorstep/objdump at most 0.20, doorstep/floor at most 4,\n"
                  "peak memory at most 8 MiB, growth from 32 KB at most 1.05 (the median over\n"
                  "the rounds of doorstep's 64 KB / 32 KB time divided by objdump's), records\n"
                  "at most 1.5 times the listing's time and the GNU as source at most 2 times\n"
                  "(the medians of the per-round ratios).\n\n");
      std::printf("| shape | doorstep/objdump | doorstep/floor | peak MiB | doorstep 64/32 "
                  "| objdump 64/32 | growth | records/listing | gas/listing |\n");
      std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    }
    const Row &l = Large->second;
    const Samples &Big = Taken[l.Index], &Half = Taken[Small->second.Index];
    std::vector<double> DoorstepGrowth, ObjdumpGrowth, Relative, RecordsToListing,
        SourceToListing;
    for (std::size_t r = 0; r < Big.Doorstep.size(); ++r) {
      DoorstepGrowth.push_back(Big.Doorstep[r] / Half.Doorstep[r]);
      ObjdumpGrowth.push_back(Big.Objdump[r] / Half.Objdump[r]);
      Relative.push_back(DoorstepGrowth.back() / ObjdumpGrowth.back());
      // Run right after the listing in the same round: the same spell of the
      // machine weighs on both.
      RecordsToListing.push_back(Big.Records[r] / Big.Doorstep[r]);
      SourceToListing.push_back(Big.Source[r] / Big.Doorstep[r]);
    }
    const std::string ToObjdump =
        Judge(l.Doorstep.Median / l.Objdump.Median, 0.20, "%.2f", Missed);
    const std::string ToFloor = Judge(l.Doorstep.Median / l.Floor.Median, 4, "%.2f", Missed);
    const std::string Memory = Judge(l.PeakMiB, 8, "%.1f", Missed);
    const std::string Growth = Judge(Summarise(Relative).Median, 1.05, "%.2f", Missed);
    const std::string Records = Judge(Summarise(RecordsToListing).Median, 1.5, "%.2f", Missed);
    const std::string Source = Judge(Summarise(SourceToListing).Median, 2, "%.2f", Missed);
    std::printf("| %s | %s | %s | %s | %.2f | %.2f | %s | %s | %s |\n", s.c_str(),
                ToObjdump.c_str(), ToFloor.c_str(), Memory.c_str(),
                Summarise(DoorstepGrowth).Median, Summarise(ObjdumpGrowth).Median,
                Growth.c_str(), Records.c_str(), Source.c_str());
    Judged += 6;
  }
  if (Judged == 0)
    std::printf("\nTargets not judged: they need the 32 KB and 64 KB inputs.\n");
  else
    std::printf("\n%d of %d targets missed.\n", Missed, Judged);
  return Missed ? 3 : 0;
}

int Propose(int Runs, const std::string &Doorstep, const fs::path &Dir) {
  std::printf("\ndoorstep --propose from no info file, %d runs: median wall time and peak "
              "memory (targets 1000 ms, 64 MiB)\n\n| input | ms | peak MiB | records |\n"
              "|---|---:|---:|---:|\n",
              Runs);
  int Missed = 0;
  for (const Case &c : Cases(Dir)) {
    if (c.Kb < 64)
      continue;
    const std::string Out = c.Base.string() + ".propose-out";
    std::vector<double> Ms;
    long PeakKiB = 0;
    for (int k = 0; k < Runs; ++k) {
      const Result r = Run({Doorstep, "--propose", c.Base.string() + ".89z"}, Out, "/dev/null");
      if (r.Status != 0) {
        std::fprintf(stderr, "benchrun: %s: doorstep --propose ended with status %d\n",
                     c.Name.c_str(), r.Status);
        return 1;
      }
      Ms.push_back(r.Ms);
      PeakKiB = std::max(PeakKiB, r.PeakKiB);
    }
    const std::string Proposal = fixture::ReadFile(Out);
    fs::remove(Out);
    const double Median = Summarise(Ms).Median, PeakMiB = PeakKiB / 1024.0;
    Missed += Median > 1000 || PeakMiB > 64;
    std::printf("| %s | %.1f%s | %.1f%s | %ld |\n", c.Name.c_str(), Median,
                Median > 1000 ? " (missed)" : "", PeakMiB, PeakMiB > 64 ? " (missed)" : "",
                static_cast<long>(std::count(Proposal.begin(), Proposal.end(), '\n')));
  }
  return Missed ? 3 : 0;
}

int Usage() {
  std::fprintf(stderr, "usage: benchrun check DOORSTEP DIR\n"
                       "       benchrun time [--runs N] [--warmup N] DOORSTEP OBJDUMP FLOOR DIR\n"
                       "       benchrun propose [--runs N] DOORSTEP DIR\n");
  return 2;
}

} // namespace

int main(int argc, char **argv) {
  std::vector<std::string> Args(argv + 1, argv + argc);
  if (Args.empty())
    return Usage();
  const std::string Mode = Args[0];
  Args.erase(Args.begin());
  if (Mode == "check")
    return Args.size() == 2 ? Check(Args[0], Args[1]) : Usage();
  if (Mode == "propose") {
    int Runs = 5;
    if (Args.size() == 4 && Args[0] == "--runs" && std::atoi(Args[1].c_str()) > 0) {
      Runs = std::atoi(Args[1].c_str());
      Args.erase(Args.begin(), Args.begin() + 2);
    }
    return Args.size() == 2 ? Propose(Runs, Args[0], Args[1]) : Usage();
  }
  if (Mode != "time")
    return Usage();
  int Runs = 30, Warmup = 3;
  while (Args.size() >= 2 && Args[0].rfind("--", 0) == 0) {
    const int v = std::atoi(Args[1].c_str());
    if (Args[0] == "--runs" && v > 0)
      Runs = v;
    else if (Args[0] == "--warmup" && v >= 0)
      Warmup = v;
    else
      return Usage();
    Args.erase(Args.begin(), Args.begin() + 2);
  }
  return Args.size() == 4 ? Time(Runs, Warmup, Args[0], Args[1], Args[2], Args[3]) : Usage();
}
