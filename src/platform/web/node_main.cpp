// The program as WebAssembly under node, on redirected standard streams.
#include <exception>
#include <string>

#include "platform/web/stream_host.hpp"
#include "runtime/key_events.hpp"
#include "trainer/program.hpp"

int main() {
  static digipat::KeyEvents events;
  digipat::StreamHost host(events);
  int status = digipat::kExitRunError;
  // What escaped the program's own handling, reported after its output.
  std::string escaped;
  try {
    status = digipat::RunProgram(host, events, host, nullptr);
  } catch (const std::exception& error) {
    escaped = std::string("unexpected failure: ") + error.what();
  } catch (...) {
    escaped = "unexpected failure of an unknown kind";
  }
  host.Finish();
  if (!escaped.empty()) host.WriteStderr("digipat: " + escaped + "\n");
  return status;
}
