// handicap: the greyhound race handicapper.
#include "shell/handicap.h"
#include "terminal/program.h"

int main() {
    return run_program("handicap", handicap_main);
}
