#pragma once
// The pre-archive library (module 2, TfrPrepare) and the formal library (module 3, TfrData) of
// the main window.
namespace folioman::client {

// Installs modules 2 and 3 in the main window.
void RegisterRecordModules();

} // namespace folioman::client
