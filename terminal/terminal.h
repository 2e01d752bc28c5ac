// The terminal backend: the cell array drawn with the terminfo strings, keys decoded to
// BIOS codes, the terminal restored on every way out.
#pragma once

// Take over the terminal and install the terminal backend.
void terminal_start();
// Restore the terminal; the last screen stays visible in the normal screen,
// the cursor where the program left it, or on the line below the screen
// when cursor_below is set (the program ended abnormally) or messages were
// held back: what follows must not overwrite the screen.
void terminal_stop(bool cursor_below = false);
// Replay what the program wrote to standard error while the screen was up.
void terminal_replay_stderr();
