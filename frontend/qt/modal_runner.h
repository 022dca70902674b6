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
};

} // namespace kestrand
