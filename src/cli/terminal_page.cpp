#include "cli/terminal_page.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>

#include "cli/item_path.h"
#include "presentation/progress_percent.h"
#include "presentation/string_table.h"

namespace velmora::cli {

namespace {
std::atomic<bool> interrupted{false};  // lock-free, so safe to set from the handler
std::atomic<int> interruptSignal{0};   // the first signal that stopped the job
// The page whose job Ctrl+C stops: a signal handler has no other way to reach it.
std::atomic<TerminalPage*> interruptedPage{nullptr};

extern "C" void OnInterrupt(int signal) {
  int none = 0;
  interruptSignal.compare_exchange_strong(none, signal);
  interrupted = true;
  // Both lock-free, so safe in a signal handler.
  if (TerminalPage* page = interruptedPage.load()) page->WorkerActive.store(0);
}
}  // namespace

void InstallInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // A closed terminal (SIGHUP) or a kill (SIGTERM) ends the job as Ctrl+C does, so that no file
  // is left cut short.
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

bool WasInterrupted() { return interrupted.load(); }

int InterruptedExitCode() {
  const int signal = interruptSignal.load();
  return 128 + (signal == 0 ? SIGINT : signal);
}

TerminalPage::TerminalPage() : tty_(::isatty(STDERR_FILENO) == 1) { interruptedPage = this; }

TerminalPage::~TerminalPage() {
  TerminalPage* self = this;
  interruptedPage.compare_exchange_strong(self, nullptr);
  FinishProgress();
}

void TerminalPage::DrawBar(int percent) {
  constexpr int kWidth = 40;
  // At 50 percent this gives 20 marks and 20 blanks, which keeps the closing bracket in place.
  const int filled = percent * kWidth / 100;
  std::fprintf(stderr, "\r[%.*s%*s] %3d%% %s %s %s", filled,
               "########################################", kWidth - filled, "", percent,
               LoadString(300).c_str(), remainingText_.c_str(), status_.c_str());
  std::fflush(stderr);
  barShown_ = true;
}

void TerminalPage::SendMessage(std::uint32_t message, std::uint64_t wParam, std::uint64_t lParam) {
  if (!tty_ || (message != WM_WORKER_PROGRESS && message != WM_SEARCH_PROGRESS)) return;
  const int percent = static_cast<int>(ProgressPercent(wParam, lParam));
  const auto now = std::chrono::steady_clock::now();
  // A bar that starts again (the next step of a job) gets an estimate of its own.
  if (lastPercent_ < 0 || percent < lastPercent_) {
    remaining_.Reset();
    start_ = now;
  }
  // Updated before the check below, so a changed estimate redraws the bar even at the same
  // percentage.
  remaining_.Update(wParam, lParam, now - start_);
  std::string text = remaining_.Text();
  if (percent == lastPercent_ && text == remainingText_) return;
  lastPercent_ = percent;
  remainingText_ = std::move(text);
  DrawBar(percent);
}

void TerminalPage::SetStatusText(const TableText& text) {
  status_ = TerminalText(text.English());
  if (tty_ && barShown_) DrawBar(lastPercent_ < 0 ? 0 : lastPercent_);
}

void TerminalPage::FinishProgress() {
  if (barShown_) {
    std::fputc('\n', stderr);
    barShown_ = false;
  }
  // The value -1 makes the next progress message restart the clock and the estimate.
  lastPercent_ = -1;
  remainingText_ = "--:--:--";
}

MessageAnswer TerminalPage::ShowMessage(const TableText& text, const TableText& caption,
                                        MessageIcon icon, MessageButtons buttons) {
  if (icon != MessageIcon::Information || !quietInformation_) {
    FinishProgress();
    // Texts can hold names from disk; their own line breaks stay.
    std::cerr << TerminalText(caption.English()) << ": " << TerminalText(text.English(), true)
              << '\n';
  }
  if (buttons == MessageButtons::YesNo) return yesNoAnswer_;
  return MessageAnswer::Ok;
}

bool TerminalPage::AskNewName(std::string& name) {
  return nameProvider_ ? nameProvider_(name) : false;
}

}  // namespace velmora::cli
