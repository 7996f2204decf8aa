// Reads of pipes, FIFOs and terminals can wait for input without end, and
// a signal interrupts only the one thread it is delivered to, which need
// not be the reading one. A host that stops runs on signals (the program)
// turns cancellation on for the length of a run; its signal handler calls
// cancel_waiting_io(), after which every read that waits or is about to
// wait in read_some (io/file_descriptor.h), on any thread, fails at once as
// an interrupted system call (-1, errno EINTR). The run then fails like a
// run whose input fails, and removes its outputs; the host knows it was a
// signal. While cancellation is off (the R package, the C++ tests) reads
// are plain read(2) calls.
#ifndef TOLP_IO_IO_CANCEL_H
#define TOLP_IO_IO_CANCEL_H

namespace tolp_internal {

// On one thread, before a run: makes the wake-up pipe on first use and
// clears an earlier cancellation. False when no pipe could be made; reads
// then wait as before.
bool enable_io_cancellation();
// After the run: reads wait as plain read(2) again.
void disable_io_cancellation();

// Async-signal-safe: ends every waiting read while cancellation is on.
void cancel_waiting_io() noexcept;
// Whether cancel_waiting_io() was called since cancellation was enabled.
bool io_cancelled() noexcept;

// Blocks until `fd` has bytes, an end or an error to report, and returns
// true; false (errno EINTR) once waiting reads are cancelled. Returns true
// at once while cancellation is off.
bool wait_until_readable(int fd);

}  // namespace tolp_internal

#endif
