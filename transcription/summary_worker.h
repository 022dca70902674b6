#pragma once

#include "transcription/input_summary.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <string_view>
#include <thread>

namespace kestrand {

// Summarises the chunks of an input on a thread of its own, each while the transcriber works
// on the same chunk, so that a summary adds little to a conversion's time where a second core
// is free.
class TSummaryWorker {
public:
    // Raises std::system_error when no thread is to be had.
    explicit TSummaryWorker(TInputSummary& summary);
    // Waits for the chunk in hand, if any, so that no chunk is read after it is gone.
    ~TSummaryWorker();
    TSummaryWorker(const TSummaryWorker&) = delete;
    TSummaryWorker& operator=(const TSummaryWorker&) = delete;

    // Hands over a chunk, which must stay as it is until End.
    void Begin(std::string_view chunk);
    // Waits until the chunk is summarised, and raises what summarising it raised.
    void End();

private:
    void Run();

    TInputSummary& summary_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string_view chunk_;
    bool busy_ = false;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

} // namespace kestrand
