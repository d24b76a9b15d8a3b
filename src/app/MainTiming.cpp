// The main window's composition timing: play, restart and the composition clock.
#include "app/Main.h"

void TfrmMarovane::btItemRestartClick()
{
    // Filled in with the composition timing.
}
