/*
 * Runs conversions for tests and turns how they ended into a string, on the calling thread or in
 * the background, and polls a monitor until the conversion shows the wait a test needs.
 */
#include "fixtures.h"

#include "transcription/file_error.h"

#include <chrono>
#include <future>
#include <thread>

namespace kestrand::testing {

namespace {

std::string Described(const TFileError& failure) {
    return failure.Reason() == 0
               ? failure.what()
               : std::string(failure.what()) + ": " + ReasonText(failure.Reason());
}

} // namespace

std::string FailureOf(const TConversionRequest& request) {
    try {
        RunConversion(request);
    } catch (const TFileError& failure) {
        return Described(failure);
    }
    return "";
}

std::future<std::string> ConvertInBackground(const TConversionRequest& request,
                                             TConversionMonitor& monitor) {
    // The request is copied into the task, but the monitor is held by reference and must outlive
    // it. The future's destructor blocks until the task ends, so a conversion that still waits has
    // to be cancelled or released first.
    return std::async(std::launch::async, [request, &monitor]() -> std::string {
        try {
            return RunConversion(request, {.Monitor = &monitor}).Text;
        } catch (const TConversionCancelled&) {
            return "cancelled";
        } catch (const TFileError& failure) {
            return Described(failure);
        }
    });
}

bool ComesToWaitFor(const TConversionMonitor& monitor, TWaitingFor what) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (monitor.WaitingFor() != what) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace kestrand::testing
