#pragma once

namespace tessaro::app {
/// Parses the command line and plays, runs headless, runs a script or opens the editor.
/// Returns the process exit code: 0 done, 1 a script step failed, 2 bad arguments or files.
int run(int argc, char** argv);
}  // namespace tessaro::app
