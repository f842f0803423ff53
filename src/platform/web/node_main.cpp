// The program as WebAssembly under node, on redirected standard streams.
#include <string>

#include "platform/web/stream_host.hpp"
#include "runtime/key_events.hpp"
#include "trainer/program.hpp"

int main() {
  static digipat::KeyEvents events;
  digipat::StreamHost host(events);
  // What escaped the program's own handling, reported after its output.
  std::string escaped;
  const int status =
      digipat::RunProgramAtTopLevel(host, events, host, nullptr, digipat::RunOptions{}, escaped);
  host.Finish();
  if (!escaped.empty()) host.WriteStderr("digipat: " + escaped + "\n");
  return status;
}
