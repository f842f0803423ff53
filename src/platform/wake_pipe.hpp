// Pipes that wake a waiting thread: made, posted to, drained and closed.
#pragma once

namespace digipat {

// A pipe whose ends are non-blocking and closed on exec. Returns false, with
// errno set, when it cannot be made.
bool MakePipe(int& read_fd, int& write_fd);
void CloseIfOpen(int& fd);
// One byte to a pipe, to wake whoever waits on its other end. A full pipe
// wakes its reader already, so a write that fails is of no concern.
void PostByte(int fd);
// Reads whatever a non-blocking pipe holds, so that it wakes nobody again.
void DrainPipe(int fd);

}  // namespace digipat
