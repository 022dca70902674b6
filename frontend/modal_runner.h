#pragma once

class QDialog;

namespace kestrand {

// Runs every modal box of the window: choosers, notices, the failure display. Tests replace it
// to read and answer each box as it comes, without timers.
class TModalRunner {
public:
    virtual ~TModalRunner() = default;
    // Runs `dialog` to its end and returns its result code.
    virtual int Run(QDialog& dialog);
    // The same for a dialog that leaves its parent window unblocked (the caller keeps input
    // away from the parent itself), so that the window manager can still close the parent.
    virtual int RunBesideParent(QDialog& dialog);
};

} // namespace kestrand
