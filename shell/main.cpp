// handicap: the greyhound race handicapper.
#include "platform/program.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

static int placeholder() {
    set_colour(15, 0, 0);
    cls();
    locate(12, 30);
    print_text("Greyhound Handicapper");
    read_key();
    return 0;
}

int main() { return run_program("handicap", placeholder); }
