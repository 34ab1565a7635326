// Following the wizard's pages in GUI tests: answering whatever modal windows come up, and going
// from Next on the drive page through the scan onto the found-data page.
#pragma once

#include <functional>

class QWidget;

namespace velmora::ui {
class CRecoveryWizard;
}

namespace velmora::test {

// Lets the wizard run on the event loop, as main's does, until its last page has closed or
// `timeoutMs` pass; true when it ended.
bool RunWizard(ui::CRecoveryWizard& wizard, int timeoutMs = 60000);

// Calls `atEnd` with `page` when it ends, while it still exists (the wizard destroys a page that
// has ended before it shows the next).
void AtPageEnd(QWidget* page, std::function<void()> atEnd);

// Hands each modal window that comes up, once, to `handle` (polling from the event loop) until
// `handle` returns true or `timeoutMs` pass. Call it before the action that opens them.
void RunModalScript(std::function<bool(QWidget*)> handle, int timeoutMs = 60000);

// Follows a scan about to start: notes the processing page, says OK to its messages (and to any
// other message before it), notes the found-data page, hands it to `check` (when given) and
// leaves it with Exit. Call it before pressing Next.
void FollowScan(bool* processing, bool* found, std::function<void(QWidget*)> check = {});

}  // namespace velmora::test
