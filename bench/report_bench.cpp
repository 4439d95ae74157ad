// The report path end to end: a report manager reads the program's `data` file (its declaration,
// report definition and progress window) through a VIEW ordered by company and prints one detail
// band per record into a PDF file through the report engine. Prints records and pages per second
// and the peak RSS, then the same report without timer pacing: once with a time slice so long that
// one timer event prints everything, and once as a plain loop without any window (Reset,
// NextRecord, PRINT). The pacing cost is the paced run against the plain loop. Then both again with
// the pages dropped instead of rendered, which shows the managers and the layout without the PDF
// writer. Rates are by the process's CPU time, which a busy machine disturbs less than the wall
// clock.
//
// Timer events come from the scripted runtime at once, one after the other: the figures are the
// work of the pacing (clock reads, batch bookkeeping, event dispatch), not the idle time between
// a real window's timer ticks. Usage: report_bench [records] (default 100000).
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/data_dictionary.h"
#include "app/window_definitions.h"
#include "bench/bench_support.h"
#include "bench/program_data.h"
#include "framework/data/error_manager.h"
#include "framework/data/file_manager.h"
#include "framework/data/relation_manager.h"
#include "report/process_manager.h"
#include "report/qt/pdf_device.h"
#include "report/report_manager.h"
#include "runtime/error_state.h"
#include "runtime/value_ref.h"
#include "storage/statements.h"
#include "ui/qt/application_host.h"
#include "ui/scripted_runtime.h"

namespace {

using namespace ordilan;
using namespace ordilan::bench;
using SteadyClock = std::chrono::steady_clock;

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

struct Timing {
  double wall = 0;
  double cpu = 0;  // the process's CPU time: steadier than the wall clock on a shared machine
};

Timing Measure(const std::function<void()>& work) {
  const auto start = SteadyClock::now();
  const double cpu_start = CpuSeconds();
  work();
  return {std::chrono::duration<double>(SteadyClock::now() - start).count(),
          CpuSeconds() - cpu_start};
}

long PeakRssKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Takes the pages and drops them: the managers and the layout without the PDF renderer.
class DroppingDevice : public PageDevice {
 public:
  bool StartJob(const PageSetup&) override { return true; }
  bool OutputPage(const Page&) override { return true; }
  bool EndJob() override { return true; }
  void AbortJob() override {}
};

class PrintingProcess : public ProcessManager {
 public:
  explicit PrintingProcess(ReportObject& report) : report_(report) {}
  Level OnRecord() override {
    if (report_.Print(kReportDetailBand) != 0) Fail("print");
    return kLevelBenign;
  }

 private:
  ReportObject& report_;
};

// The pieces one run needs: the managers over the file, the report and its PDF device.
struct Setup {
  // An empty `pdf` drops the pages instead of writing them.
  Setup(ScriptedRuntime& runtime, const std::string& path, const std::string& pdf) : device(pdf) {
    errors.Init(&runtime);
    file.name = path;
    manager.Init(file, errors);
    manager.FILENAMEVALUE = path;
    for (KeyDesc& key : file.keys) manager.RegisterKey(key, key.name);
    relations.Init(manager, false);
    if (relations.Open() != kLevelBenign) Fail("open");
    view.label = "DATAVIEW";
    view.primary = &file;
    definition = DataReportDefinition();
    report = std::make_unique<ReportObject>(definition);
    report->SetDevice(pdf.empty() ? static_cast<PageDevice*>(&dropping) : &device);
    process = std::make_unique<PrintingProcess>(*report);
  }
  ~Setup() {
    relations.Close();
    relations.Kill();
    manager.Kill();
    errors.Kill();
  }
  void StartProcess() {
    if (process->Init(view, relations, kProgressPercentText, nullptr, nullptr, &percent) !=
        kLevelBenign) {
      Fail("process");
    }
    process->AddOrdering(&DataKeyDesc(kDatKeyCompany));
  }

  ErrorManager errors;
  FileDesc& file = DataDeclaration();
  FileManager manager;
  RelationManager relations;
  ViewDesc view;
  qt::PdfPageDevice device;
  DroppingDevice dropping;
  ReportDefinition definition;
  std::unique_ptr<ReportObject> report;
  std::unique_ptr<PrintingProcess> process;
  std::uint8_t percent = 0;
};

class BenchReportManager : public ReportManager {
 public:
  BenchReportManager(ScriptedRuntime& runtime, Setup& setup, std::uint16_t time_slice)
      : ReportManager(runtime), setup_(setup), time_slice_(time_slice) {}
  Level Init() override {
    if (const Level level = ReportManager::Init(); level != kLevelBenign) return level;
    ERRORS = &setup_.errors;
    percent_ref_ = MakeValueRef(TypeCode::kByte, &setup_.percent, 1);
    const WindowId window = Runtime().OpenDefinition(
        ProgressWindowDefinition(), WindowBindings().Bind(kProgressBar, percent_ref_.get()));
    SetWindow(window);
    Runtime().SetTimer(window, 1);
    setup_.StartProcess();
    ReportManager::Init(*setup_.process, nullptr, *setup_.report);
    AddButton(kProgressCancel, kResponseCancelled);
    TIMESLICE = time_slice_;
    return kLevelBenign;
  }

 private:
  Setup& setup_;
  std::uint16_t time_slice_;
  std::unique_ptr<ValueRef> percent_ref_;
};

struct Result {
  Timing time;
  int pages = 0;
};

Result RunManaged(const std::string& path, const std::string& pdf, std::uint16_t time_slice) {
  ScriptedRuntime runtime;
  runtime.SetFailureHandler([](const std::string& failure) {
    std::fprintf(stderr, "runtime: %s\n", failure.c_str());
    std::exit(1);
  });
  Setup setup(runtime, path, pdf);
  BenchReportManager manager(runtime, setup, time_slice);
  runtime.QueueTimersUntilClosed(100000000);
  Result result;
  std::uint8_t response = 0;
  result.time = Measure([&] { response = manager.Run(); });
  if (response != kResponseCompleted) Fail("report run");
  result.pages = setup.report->pages_produced();
  return result;
}

Result RunPlainLoop(const std::string& path, const std::string& pdf) {
  ScriptedRuntime runtime;
  Setup setup(runtime, path, pdf);
  Result result;
  result.time = Measure([&] {
    setup.StartProcess();
    setup.process->Reset();
    if (setup.report->Open() != 0) Fail("report open");
    while (setup.process->NextRecord() == kLevelBenign) (void)setup.process->OnRecord();
    if (setup.report->Close() != 0) Fail("report close");
    setup.process->Kill();
  });
  result.pages = setup.report->pages_produced();
  return result;
}

// Rates by CPU time; the wall time beside them.
void Print(const char* name, const Result& result, int records) {
  std::printf("%-35s cpu %7.2f s  wall %7.2f s  %8.0f records/s  %6.0f pages/s  (%d pages)\n", name,
              result.time.cpu, result.time.wall, records / result.time.cpu,
              result.pages / result.time.cpu, result.pages);
}

double PacingCost(const Result& paced, const Result& plain) {
  return (paced.time.cpu / plain.time.cpu - 1.0) * 100.0;
}

}  // namespace

int main(int argc, char** argv) {
  // The PDF writer draws with the application's fonts; no window is shown.
  qt::ApplicationHost host(argc, argv, qt::ApplicationHost::Mode::kHeadless);
  const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("report_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "data").string();
  {
    ScriptedRuntime runtime;
    Setup setup(runtime, path, (dir / "unused.pdf").string());
    const Timing fill = Measure([&] { FillProgramData(setup.file, records); });
    std::printf("%d records written in %.2f s\n", records, fill.wall);
  }
  const std::string pdf = (dir / "report.pdf").string();
  const Result paced = RunManaged(path, pdf, ReportManager::kDefaultTimeSlice);
  Print("paced (TIMESLICE 100)", paced, records);
  std::printf("peak RSS after the paced run: %.1f MiB; PDF %.1f MiB\n", PeakRssKilobytes() / 1024.0,
              std::filesystem::file_size(pdf) / (1024.0 * 1024.0));
  const Result one_slice = RunManaged(path, pdf, 65535);
  Print("one timer event (TIMESLICE 65535)", one_slice, records);
  const Result plain = RunPlainLoop(path, pdf);
  Print("plain loop, no window", plain, records);
  std::printf("pacing cost against the plain loop: %+.1f %%\n", PacingCost(paced, plain));
  // The same without the PDF renderer: reading, pacing, band recording and layout only.
  const Result paced_layout = RunManaged(path, "", ReportManager::kDefaultTimeSlice);
  Print("paced, pages dropped (no PDF)", paced_layout, records);
  const Result plain_layout = RunPlainLoop(path, "");
  Print("plain loop, pages dropped (no PDF)", plain_layout, records);
  std::printf("pacing cost without the renderer: %+.1f %%\n",
              PacingCost(paced_layout, plain_layout));
  std::filesystem::remove_all(dir);
  return 0;
}
