// handicap: the greyhound race handicapper.
#include "platform/program.h"
#include "shell/handicap.h"

int main() {
    return run_program("handicap", handicap_main);
}
