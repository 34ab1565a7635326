// The command line's page: progress bar on standard error when it is a terminal, messages on
// standard error, questions answered from the command's flags.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "presentation/time_remaining.h"
#include "worker/worker_page.h"

namespace velmora::cli {

class TerminalPage : public WorkerPage {
 public:
  TerminalPage();
  ~TerminalPage() override;
  TerminalPage(const TerminalPage&) = delete;
  TerminalPage& operator=(const TerminalPage&) = delete;

  void SendMessage(std::uint32_t message, std::uint64_t wParam, std::uint64_t lParam) override;
  void SetStatusText(const TableText& text) override;
  void StopAnimation() override {}
  void Redraw() override {}
  void StopTimer() override {}
  MessageAnswer ShowMessage(const TableText& text, const TableText& caption, MessageIcon icon,
                            MessageButtons buttons) override;
  bool AskNewName(std::string& name) override;

  // The answer to Yes/No questions (from a flag); No unless set.
  void SetYesNoAnswer(MessageAnswer answer) { yesNoAnswer_ = answer; }
  // Gives new names for names that cannot be created; none means Cancel.
  void SetNameProvider(std::function<bool(std::string&)> provider) {
    nameProvider_ = std::move(provider);
  }
  // Messages with the information icon are not printed (for commands whose output is data).
  void SetQuietInformation(bool quiet) { quietInformation_ = quiet; }
  // Ends the progress line so that what follows starts on a fresh line.
  void FinishProgress();

 private:
  void DrawBar(int percent);
  bool tty_;
  bool barShown_ = false;
  int lastPercent_ = -1;
  RemainingTime remaining_;
  std::chrono::steady_clock::time_point start_;  // of the job the bar shows
  std::string remainingText_ = "--:--:--";
  std::string status_;
  MessageAnswer yesNoAnswer_ = MessageAnswer::No;
  std::function<bool(std::string&)> nameProvider_;
  bool quietInformation_ = false;
};

// Ctrl+C clears the WorkerActive of the newest TerminalPage, so the running job ends tidily with
// what it found.
// SIGTERM and SIGHUP do the same.
void InstallInterruptHandler();
bool WasInterrupted();
// 128 + the signal that stopped the job (130 for Ctrl+C).
int InterruptedExitCode();

}  // namespace velmora::cli
