#pragma once

#include "transcription/conversion_monitor.h"
#include "transcription/file_identity.h"
#include "transcription/page_buffer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kestrand {

// The input of a conversion, read in large chunks until a read reports its end, whatever the
// input is: a regular file, a FIFO (whose open waits for a writer), a device, a socket, or a
// file of /proc or /sys whose size says nothing of its contents. It is opened read-only and
// never created or changed; on Windows, others may go on reading, writing, renaming or
// deleting it meanwhile, as they may on POSIX. Every failure is raised as a TFileError. On
// POSIX, a large regular file is read ahead on a second thread where one can be started.
// Other inputs are read as they are asked for, since their reads may wait for a writer, and
// so are smaller regular files, for which starting the thread would cost more than it saves.
//
// With a monitor, every chunk read is counted, and a cancel raises TConversionCancelled at the
// next read. On POSIX, a named input that is not a regular file is opened without waiting for
// a writer and then waits for its data together with the monitor's wake-up descriptor.
class TInputFile {
public:
    // One read: large enough that system calls cost little per byte, small enough for the
    // CPU's caches; whole pages, into a buffer that starts on one.
    static constexpr std::size_t kBufferSize = std::size_t{256} * 1024;
    static_assert(kBufferSize % kLargestPageSize == 0);
    // The size from which a regular file is read ahead: below it, starting the thread and
    // filling its buffers for the first time cost more than the overlap saves.
    static constexpr std::uint64_t kReadAheadFrom = std::uint64_t{32} * 1024 * 1024;

    explicit TInputFile(const std::string& name, TConversionMonitor* monitor = nullptr);
    static TInputFile StandardInput(TConversionMonitor* monitor = nullptr);

    TInputFile(const TInputFile&) = delete;
    TInputFile& operator=(const TInputFile&) = delete;
    ~TInputFile();

    // The file read, when it is a regular file (one an output could overwrite).
    const std::optional<TFileIdentity>& RegularFile() const;

    // Shows every chunk to `watch` as it is read, before Read returns it: on the reading thread
    // where the input is read ahead, so that the work `watch` does overlaps with the caller's.
    // Called before the first Read; what `watch` throws is raised by Read.
    using TChunkWatch = std::function<void(std::string_view chunk)>;
    void WatchChunks(TChunkWatch watch);

    // The next chunk of bytes, valid until the next call; empty once the input has ended.
    std::string_view Read();
    void Close();

private:
    // The open input and how it is read, which is the platform's.
    struct TState;
    explicit TInputFile(std::unique_ptr<TState> state);

    std::unique_ptr<TState> state_;
};

} // namespace kestrand
