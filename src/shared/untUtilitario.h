#pragma once

// Small helpers of the user-interface thread.

// Keeps processing the application's pending events for iMilliseconds (at least one pass, also
// for 0 or less). Busy: the calling thread does not sleep. Call on the UI thread only.
void Delay(int iMilliseconds);
