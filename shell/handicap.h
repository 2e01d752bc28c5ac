// The handicapper: start-up, then the loop of menus and flows until the
// user quits.  Each flow returns the next step instead of calling it.
#pragma once

// The whole program; 0 after "Quit the Program".
int handicap_main();
