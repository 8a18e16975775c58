#pragma once
// The composition root of vaultkeeper: everything the program plugs into its window and its
// start-up, installed by one explicit call from main before the server starts. Kept out of the
// libraries, so that tests wire only what they test and the program wires all of it.

namespace folioman::server {

// Installs the administration console into the window (its login and menu frames) and the
// self-update step of the start-up. Call once, after the application object exists and before
// TVaultServer starts.
void ComposeServer();

} // namespace folioman::server
