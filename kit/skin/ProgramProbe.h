#pragma once
// Lets a test drive the real program as built. When FOLIOMAN_PROBE names a script file, the
// program runs its steps from the event loop, one after the other, and writes what its windows
// show to the file FOLIOMAN_PROBE_OUT. Without the variable nothing is installed and the program
// behaves as always.
//
// One step per line (blank lines and lines starting with '#' are skipped). A NAME may be
// PARENT/NAME: the widget NAME inside the visible widget PARENT.
//   set NAME TEXT   the visible widget NAME gets TEXT as its "text" property
//   check NAME on|off  the visible check box NAME is ticked or cleared
//   click NAME      a left click in the middle of the visible widget NAME
//   click NAME SHOWN  the same, repeated every 3 seconds until a visible widget SHOWN exists
//   tool ID         a left click on the skinned window's toolbar button ID
//   wait NAME       until a visible widget NAME exists
//   pause MS        lets MS milliseconds pass (a photograph of the screen, say)
//   dump LABEL      appends "== LABEL" and the tree of visible widgets
//   windows LABEL   appends "== LABEL" and a line for each visible window: its class, its
//                   name and where it is on the screen ("[x,y wxh]")
//   quit            ends the program's event loops with code 0, any that starts later too
// A step whose widget does not show up within two minutes writes "!! timeout: STEP" and ends the
// program's event loops (modal ones too) with code 3.

namespace folioman::kit {

// Call once the application object exists.
void InstallProgramProbe();

} // namespace folioman::kit
