#pragma once

#include "frontend/conversion_outcome.h"
#include "transcription/conversion_monitor.h"

#include <QObject>
#include <thread>

namespace kestrand {

// One conversion on a thread of its own. Its outcome comes as Finished, which reaches an
// object of the window's thread in that thread's event loop, queued; nothing else can read
// it. Going away cancels the conversion and waits for its thread, so a window that is closed
// or an application that quits never leaves one running.
class TConversionTask : public QObject {
    Q_OBJECT

public:
    // Raises std::system_error when no wake-up descriptor is to be had.
    explicit TConversionTask(TConversionRequest request);
    ~TConversionTask() override;

    // Starts the conversion, once Finished has been connected. Raises std::system_error when
    // no thread is to be had.
    void Start();

    void Cancel() { monitor_.Cancel(); }
    const TConversionMonitor& Monitor() const { return monitor_; }

signals:
    // Emitted on the conversion's thread, once, as its last act.
    void Finished(const kestrand::TConversionOutcome& outcome);

private:
    TConversionRequest request_;
    TConversionMonitor monitor_;
    std::jthread worker_;
};

} // namespace kestrand
