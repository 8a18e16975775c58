#pragma once
// The process's local time zone, read once.

namespace folioman::win {

// With TZ unset the C library looks at /etc/localtime again on every local-time conversion
// (a stat per QDateTime built from a date and a time), which costs more than the rest of
// decoding a date-time. Naming that same file in TZ makes the library read it once: values
// stay the same, only a change of the system's zone while the program runs goes unseen until
// it is started again. A TZ the user set is left as it is. Call it first thing in main,
// before any thread starts (it changes the environment).
void pinLocalTimeZone();

} // namespace folioman::win
