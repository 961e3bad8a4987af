// The windowed install's steps after the main window has fixed the install folder:
//
//   DeleteRegList (thread 1, inside the window's StartInstall)
//   DelFile       old files and shortcuts            progress  0-10  (thread 2)
//   BeginUnzip    the payload into the install folder          10-90 (thread 2)
//   CreateLink    shortcuts                                    95    (thread 2)
//   WriteRegList  registration                                 95-100 (thread 2)
//   then the window's OnInstallFinished (thread 1): the completed page.
//
// Each worker step posts the next one to thread 2 when it is done. Progress reaches the
// window as SetProgress tasks on thread 1, only when the shown value changes; a failed
// extraction reaches it as ShowExtractFailure. Every step stops at its next check once
// MainWindowClosing is set.
//
// Ownership and threads: the window owns an InstallSteps through a shared pointer and every
// task posted to thread 2 holds another, so a step that runs on thread 2 never touches the
// window object: it reaches the window only through tasks that run on thread 1 and test
// the window's liveness token there (the window is destroyed on thread 1). A step still
// queued when the window has gone does nothing.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "frame/main_form.h"  // MainWindowClosing, polled by the steps
#include "setup/installer/unzip/payload_resource.h"
#include "setup/installer/unzip/unzip.h"

// The share of the install done, in percent, as the steps compute it. Process-wide: a
// second attempt after a failed extraction starts from the base the first one left (10).
struct InstallProgress {
  std::atomic<int> base{0};         // reached by the finished steps
  std::atomic<int> last_posted{0};  // last value posted to the window
};
InstallProgress& SharedInstallProgress();

// The window's side of the install: called on thread 1 only, and only while the window
// lives.
class InstallStepsHost {
 public:
  virtual void SetProgress(uint32_t value) = 0;
  virtual void ShowExtractFailure(const std::wstring& tip) = 0;
  virtual void OnInstallFinished(const std::wstring& text, int code) = 0;

 protected:
  ~InstallStepsHost() = default;
};

// The payload archive: its bytes, or false when there is none.
using PayloadSource = std::function<bool(const void** data, DWORD* size)>;

class InstallSteps : public UnZipCallback, public std::enable_shared_from_this<InstallSteps> {
 public:
  // `host_alive` expires when the host goes (tested on thread 1 before every host call
  // and on thread 2 before every step).
  InstallSteps(InstallStepsHost* host, std::weak_ptr<void> host_alive, InstallProgress& progress,
               PayloadSource payload = FindPayloadResource);
  InstallSteps(const InstallSteps&) = delete;
  InstallSteps& operator=(const InstallSteps&) = delete;

  // Whether there is a payload to install (thread 1). Without one the window hears of it
  // as of a failed extraction; the caller then ends, creates and deletes nothing.
  bool CheckPayload();
  // Applies the registry delete list (thread 1).
  void DeleteRegList();
  // Posts the first worker step (DelFile) to thread 2. Thread 1.
  void StartWorkerSteps();

  // The worker steps (thread 2).
  void DelFile();
  void BeginUnzip();
  void CreateLink();
  void WriteRegList();
  // The extraction's outcome (thread 2): the next step, or the failure box.
  void EndUnzip(int result, const std::wstring& tip);

  // Progress relative to the base; posts SetProgress to thread 1 when the value changes.
  // Any thread.
  void UpdateProgress(int value);

  // UnZipCallback: the extraction's share (done of total bytes, 0 when the total is 0)
  // and its outcome. Called during BeginUnzip (progress possibly on an engine thread).
  void OnProgressCallback(uint64_t done, uint64_t total) override;
  void OnCompletedCallback(const std::wstring& result) override;

  // The extraction's share of the bar for `done` of `total` bytes: 0 to 80.
  static int ExtractionShare(uint64_t done, uint64_t total);

 private:
  // Posts `step` to thread 2, bound to this object and skipped once the host is gone.
  void PostStep(void (InstallSteps::*step)());
  // Posts `call` to thread 1, run only while the host lives.
  void PostToHost(std::function<void(InstallStepsHost*)> call);

  InstallStepsHost* const host_;
  const std::weak_ptr<void> host_alive_;
  InstallProgress& progress_;
  const PayloadSource payload_;
};
