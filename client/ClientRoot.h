#pragma once
// The composition root of the archive client: every module frame of the main window and every
// step of the start-up that the program plugs in, installed by one explicit call from main.
// Kept out of the libraries, so that a test wires only what it tests and the program all of it.

namespace folioman::client {

// What the program's parts need of the process before the application object exists (the
// embedded browser of the status and about pages its sandbox switch). Call first in main.
void PrepareClientProcess();

// Registers the frames of module buttons 2 to 8 with TfmMain::RegisterModule (module 1, the
// home page, comes with the window), the updater steps of the start-up and the test probe.
// Call once, after the application object exists and before RunClient.
void ComposeClient();

} // namespace folioman::client
